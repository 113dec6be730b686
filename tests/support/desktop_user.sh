# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that run a whole desktop as the unprivileged user
# nobody (Wayland compositors refuse root): skip and fail, a folder of the
# user's with a copy of the program, the sanitizers' options for the user's
# programs, clean-up, and the program's memory on an X display to compare with.
#   desktop_user_setup BKT   sets base, run, home and sanitizer_env; copies BKT
#                            to $base/bkt
#   measure_x11_reference    sets x11_kb: the resident memory of the copy on an
#                            Xvfb display
#   start_first NAME         starts the copy on the desktop (the caller's
#                            exec_as_user) as `first`; fails when it ends, loads
#                            an OpenGL stack or takes over 1.1 x the X11 memory
# What a test starts goes into the array `pids`, for the clean-up.
user=nobody
group=nogroup

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

desktop_user_setup() {
    [ "$(id -u)" = 0 ] || skip "needs root to run the desktop as another user"
    id "$user" >/dev/null 2>&1 || skip "no user $user"
    base=$(mktemp -d)
    chmod 755 "$base"
    run=$base/run
    home=$base/home
    mkdir -p "$run" "$home"
    chown "$user:$group" "$run" "$home"
    chmod 700 "$run"
    # A copy of its own, so that its settings file lies in the user's folder.
    cp "$1" "$base/bkt"
    chmod 755 "$base/bkt"
    # Under the sanitizers the user's programs get the test's options and a
    # copy of the suppressions they can read.
    sanitizer_env=()
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        local supp lsan
        supp=$(printf '%s' "${LSAN_OPTIONS:-}" | sed -n 's/.*suppressions=\([^:]*\).*/\1/p')
        lsan=${LSAN_OPTIONS:-}
        if [ -n "$supp" ] && [ -f "$supp" ]; then
            cp "$supp" "$base/lsan.supp" && chmod 644 "$base/lsan.supp"
            lsan=${lsan//$supp/$base/lsan.supp}
        fi
        # As on an X display: the keyboard library's strndup() is not ours to report.
        sanitizer_env=(ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0:fast_unwind_on_malloc=0"
                       LSAN_OPTIONS="$lsan")
    fi
    pids=()
    trap desktop_user_cleanup EXIT
}

desktop_user_cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    [ -f "$run/dbus.pid" ] && kill "$(cat "$run/dbus.pid")" 2>/dev/null
    rm -rf "$base"
}

measure_x11_reference() {
    local display=:$((90 + RANDOM % 400)) xrun=$base/xrun x11
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    sleep 2
    mkdir -p "$xrun" && chown "$user:$group" "$xrun" && chmod 700 "$xrun"
    (exec setpriv --reuid="$user" --regid="$group" --clear-groups env -i PATH="$PATH" \
        HOME="$home" XDG_RUNTIME_DIR="$xrun" BKT_INSTANCE_DIR="$xrun" DISPLAY="$display" \
        QT_QPA_PLATFORM=xcb "$base/bkt" >/dev/null 2>&1) &
    x11=$!
    pids+=($x11)
    sleep 6
    kill -0 $x11 2>/dev/null || skip "Bokarti did not run on the X display"
    x11_kb=$(rss_kb $x11)
    kill $x11
}

start_first() {
    local kb
    exec_as_user "$base/bkt" >"$base/bkt.log" 2>&1 &
    first=$!
    pids+=($first)
    sleep 6
    kill -0 $first 2>/dev/null || fail "Bokarti ended on $1: $(cat "$base/bkt.log")"
    kb=$(rss_kb $first)
    grep -qiE 'llvm|dri|libEGL_mesa' "/proc/$first/maps" && fail "an OpenGL stack is loaded on $1"
    measure_x11_reference
    echo "resident memory: $1 ${kb} kB, X11 ${x11_kb} kB"
    [ $((kb * 10)) -le $((x11_kb * 11)) ] || fail "$1 takes more than 1.1 x the X11 memory"
}
