#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bokarti on GNOME's compositor (mutter, headless, as an unprivileged user),
# which draws no frames for Wayland windows: the list must still have a title
# bar, a close box and a place of its own, with no OpenGL stack loaded and the
# memory of the same program on an X display. Ends with 77 (skipped) where it
# cannot run.
set -u
bkt=$1
source "$(dirname "$0")/../support/desktop_user.sh"
for p in mutter Xwayland Xvfb xprop xwininfo xdotool dbus-daemon setpriv; do
    command -v "$p" >/dev/null || skip "$p is missing (apt-get install mutter xwayland xvfb x11-utils xdotool)"
done
desktop_user_setup "$bkt"
# A starting list beside the copy: one program that writes down the
# environment it was given.
printf 'Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n\r\n[Környezet]\r\nFajl=/bin/sh\r\nParancsok=-c "env > %s/child.env"\r\nKonyvtar=/\r\nFuttatas=1\r\n' \
    "$run" >"$base/bkt.ini"
chmod 644 "$base/bkt.ini"

display=
xauthority=
# In a background job the job's own process becomes the program, so $! is its id.
exec_as_user() {
    exec setpriv --reuid="$user" --regid="$group" --clear-groups env -i PATH="$PATH" \
        XDG_RUNTIME_DIR="$run" BKT_INSTANCE_DIR="$run" HOME="$home" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" XDG_SESSION_TYPE=wayland \
        XDG_CURRENT_DESKTOP=GNOME WAYLAND_DISPLAY=wayland-0 DISPLAY="$display" \
        XAUTHORITY="$xauthority" "${sanitizer_env[@]}" "$@"
}
as_user() {
    exec_as_user "$@" &
    wait $!
}
source "$(dirname "$0")/../support/wait_for.sh"
list_window() { as_user xdotool search --name '^Futtatand.* programok$' 2>/dev/null | head -1; }
list_open() { [ -n "$(list_window)" ]; }
first_ended() { ! kill -0 "$first" 2>/dev/null; }

as_user dbus-daemon --session --address="unix:path=$run/bus" --fork --print-pid >"$run/dbus.pid" ||
    skip "no session bus"
# mutter hands its X server's name and key to the command it runs.
exec_as_user mutter --wayland --headless --virtual-monitor 1024x768 -- \
    sh -c "printf '%s\n%s\n' \"\$DISPLAY\" \"\$XAUTHORITY\" >'$run/x11'; while [ -d '$run' ]; do sleep 1; done" \
    >"$base/mutter.log" 2>&1 &
pids+=($!)
wait_for 30 test -S "$run/wayland-0" -a -s "$run/x11" ||
    skip "mutter did not start: $(tail -3 "$base/mutter.log")"
display=$(sed -n 1p "$run/x11")
xauthority=$(sed -n 2p "$run/x11")
[ -n "$display" ] || skip "mutter started no X server"

start_first GNOME

# No tray on a bare GNOME: a second start opens the list, framed by the desktop.
as_user "$base/bkt" >/dev/null 2>&1 || fail "a second start did not end cleanly"
wait_for 20 list_open || fail "a second start did not open the list: $(cat "$base/bkt.log")"
window=$(list_window)
list_focused() { as_user xprop -root _NET_ACTIVE_WINDOW | grep -q "# $(printf '0x%x' "$window")\$"; }
wait_for 10 list_focused || fail "the list opened without the focus"
extents=$(as_user xprop -id "$window" _NET_FRAME_EXTENTS)
echo "frame: $extents"
top=$(printf '%s' "$extents" | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\), *[0-9]*$/\1/p')
[ "${top:-0}" -ge 20 ] || fail "the list has no title bar: $extents"
actions=$(as_user xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
for action in MOVE CLOSE; do
    printf '%s' "$actions" | grep -q "_NET_WM_ACTION_$action" || fail "the list cannot $action: $actions"
done
as_user xwininfo -id "$window" -tree | grep -q 'Parent window id: .*(the root window)' &&
    fail "the list is not in a frame"
# The programs it starts get the session's own environment, none of its choice.
as_user "$base/bkt" --run-now || fail "--run-now did not reach the instance"
wait_for 10 test -s "$run/child.env" || fail "the program did not start: $(cat "$base/bkt.log")"
grep -q '^QT_QPA_PLATFORM=' "$run/child.env" && fail "a started program inherited the platform choice"
grep -q '^WAYLAND_DISPLAY=wayland-0$' "$run/child.env" || fail "a started program lost the Wayland session"

as_user "$base/bkt" --quit || fail "--quit did not reach the instance"
wait_for 20 first_ended || fail "Bokarti did not end on --quit"
wait "$first" || fail "Bokarti ended with a failure"
echo "SKIP row: mutter without an X server (Qt's own frames, drawn with the OpenGL stack) has" \
    "no way to read a Wayland window's frame without GNOME Shell"
echo "PASS"
