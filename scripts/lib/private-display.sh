# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmarks: an X display and a session bus of their own, so
# that nothing else on the machine shares in what is measured.
#   bench_work             a temporary folder in `work`, and the array `pids`;
#                          on exit what was started is ended and the folder goes
#   private_display WORK   starts Xvfb and dbus-daemon with their files in the
#                          folder WORK; exports DISPLAY and DBUS_SESSION_BUS_ADDRESS
#   private_tray           docks an XEmbed tray (trayer) on that display, if
#                          trayer is installed
# Each adds what it starts to the caller's array `pids`, for its clean-up.

private_display() {
  local work=$1 tries
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for ((tries = 0; tries < 500; tries++)); do
    grep -q '[0-9]' "$work/display" && break
    sleep 0.02
  done
  grep -q '[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(tr -dc '0-9' <"$work/display")
  dbus-daemon --session --fork --nosyslog --address="unix:path=$work/bus" --print-address=1 \
    --print-pid=1 >"$work/dbus.out"
  pids+=("$(sed -n 2p "$work/dbus.out")")
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/dbus.out")
}

private_tray() {
  command -v trayer >/dev/null || return 0
  trayer --edge bottom --align right --height 32 >/dev/null 2>&1 &
  pids+=($!)
  sleep 1 # docked before anything looks for it
}

bench_work() {
  work=$(mktemp -d)
  pids=()
  trap bench_cleanup EXIT
}

bench_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
