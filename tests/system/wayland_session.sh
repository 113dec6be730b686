#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bokarti on Wayland: sway (headless, as an unprivileged user, since it refuses
# root) with waybar as the tray. The icon, a second start, the verbs, the list
# opening where no tray is, and the resident memory against the same program
# on an X display. Ends with 77 (skipped) where it cannot run.
set -u
bkt=$1
source "$(dirname "$0")/../support/desktop_user.sh"
for p in sway swaymsg waybar grim dbus-daemon dbus-send setpriv Xvfb; do
    command -v "$p" >/dev/null || skip "$p is missing (apt-get install sway waybar grim xvfb)"
done
desktop_user_setup "$bkt"
printf 'output HEADLESS-1 resolution 1024x768\n' >"$base/sway.conf"
printf '{"position":"top","height":24,"modules-right":["tray"]}\n' >"$base/waybar.json"
chmod 644 "$base/sway.conf" "$base/waybar.json"

as_user() {
    exec_as_user "$@" &
    wait $!
}
# In a background job the job's own process becomes the program, so $! is its id.
exec_as_user() {
    exec setpriv --reuid="$user" --regid="$group" --clear-groups env -i PATH="$PATH" \
        XDG_RUNTIME_DIR="$run" BKT_INSTANCE_DIR="$run" HOME="$home" DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" \
        WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland SWAYSOCK="$run/sway.sock" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 "${sanitizer_env[@]}" "$@"
}
source "$(dirname "$0")/../support/wait_for.sh"
tree() { as_user swaymsg -s "$run/sway.sock" -t get_tree; }
list_open() { tree | grep -q '"name": "Futtatandó programok"'; }
list_closed() { ! list_open; }
first_ended() { ! kill -0 "$first" 2>/dev/null; }
list_focused() {
    tree | grep -B40 '"name": "Futtatandó programok"' | grep -q '"focused": true'
}
tray_items() {
    as_user dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
        /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems 2>/dev/null |
        grep -c 'string "'
}
has_items() { [ "$(tray_items)" = "$1" ]; }

as_user dbus-daemon --session --address="unix:path=$run/bus" --fork --print-pid >"$run/dbus.pid" ||
    skip "no session bus"
exec_as_user sway -c "$base/sway.conf" >"$base/sway.log" 2>&1 &
pids+=($!)
# sway makes its socket where SWAYSOCK says.
wait_for 30 test -S "$run/sway.sock" -a -S "$run/wayland-1" ||
    skip "sway did not start: $(tail -3 "$base/sway.log")"

# Memory first, on a desktop without a bar, against an X display without a tray.
start_first Wayland
grep -q 'client buffer' "$base/bkt.log" && fail "Qt warned about its buffers: $(cat "$base/bkt.log")"

# No tray: a second start opens the list, and the verbs work.
as_user "$base/bkt" >/dev/null 2>&1 || fail "a second start did not end cleanly"
wait_for 20 list_open || fail "a second start without a tray did not open the list"
wait_for 10 list_focused || fail "the list opened without the focus"
as_user grim "$run/list.png" || fail "no screenshot"
as_user "$base/bkt" --programs || fail "--programs did not reach the instance"
[ "$(tree | grep -c '"name": "Futtatandó programok"')" = 1 ] || fail "a second list opened"
# Activation tokens a launcher may hand over, the longest the desktop takes and
# far longer, odd bytes: the running instance and its open list survive each.
for token in "$(printf 'a%.0s' {1..255})" "$(printf 'b%.0s' {1..256})" \
    "$(printf 'c%.0s' {1..4096})" "$(printf 'tok\303\251n')" "$(printf 'tok\033[2Jen')"; do
    as_user env XDG_ACTIVATION_TOKEN="$token" "$base/bkt" --programs ||
        fail "a second start with a ${#token}-character token did not reach the instance"
    kill -0 "$first" 2>/dev/null ||
        fail "a ${#token}-character token ended Bokarti: $(tail -3 "$base/bkt.log")"
done
[ "$(tree | grep -c '"name": "Futtatandó programok"')" = 1 ] || fail "the list did not stay open once"
as_user swaymsg -s "$run/sway.sock" kill >/dev/null # closes the list as its title bar would
wait_for 10 list_closed || fail "the list did not close"

# With waybar as the tray: the icon comes, a second start adds none and opens nothing.
exec_as_user waybar -c "$base/waybar.json" >"$base/waybar.log" 2>&1 &
pids+=($!)
wait_for 30 has_items 1 || fail "no tray item in waybar: $(cat "$base/bkt.log")"
exec_as_user "$base/bkt" >/dev/null 2>&1 &
second=$!
sleep 2
has_items 1 || fail "the second start put up an icon of its own"
wait "$second" || fail "the second start did not end cleanly"
sleep 1
list_open && fail "the list opened although a tray is there"
as_user grim "$run/tray.png" || fail "no screenshot"

echo "SKIP row: focus after a second start with an activation token: sway 1.7 hands its" \
    "programs no token, and making one needs a Wayland client with a focused surface"

as_user "$base/bkt" --quit || fail "--quit did not reach the instance"
wait_for 20 first_ended || fail "Bokarti did not end on --quit"
wait "$first" || fail "Bokarti ended with a failure"
as_user "$base/bkt" --quit 2>"$base/quit.err" && fail "--quit without an instance succeeded"
[ "$(wc -l <"$base/quit.err")" = 1 ] || fail "not one line: $(cat "$base/quit.err")"
echo "PASS"
