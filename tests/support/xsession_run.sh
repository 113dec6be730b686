#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private X display and session bus of its own, so tests
# can start trays, panels and window managers without touching the desktop.
#   xsession_run.sh COMMAND...
# Exits 77 (skipped) when Xvfb or dbus-daemon is missing.
set -euo pipefail

for tool in Xvfb dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (xvfb, dbus-bin)"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 500); do
  grep -q '[0-9]' "$work/display" && break
  sleep 0.02
done
grep -q '[0-9]' "$work/display" || { echo "SKIP: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
dbus-daemon --session --fork --nosyslog --address="unix:path=$work/bus" --print-address=1 \
  --print-pid=1 >"$work/dbus.out"
pids+=("$(sed -n 2p "$work/dbus.out")")

export DISPLAY=:$(tr -dc '0-9' <"$work/display")
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/dbus.out")
export XDG_RUNTIME_DIR=$work/runtime
export BKT_INSTANCE_DIR=$XDG_RUNTIME_DIR
export QT_QPA_PLATFORM=xcb
export NO_AT_BRIDGE=1 # no accessibility bus for GTK trays
# On a real display the X11 keyboard library strndup()s a buffer that is not
# NUL-terminated; that strict check reports the library, not our code. Qt's
# libraries have no frame pointers, so leak stacks are taken the slow way, deep
# enough for the suppressions to see whose allocation it was.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0:fast_unwind_on_malloc=0
fi
status=0
"$@" || status=$?
exit "$status"
