#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints what Bokarti's animated icon costs a StatusNotifierItem tray, and how
# soon the icon appears when the panel starts after Bokarti:
#   - bytes per second on the session bus while the icon animates,
#   - CPU of the tray host and of Bokarti meanwhile,
#   - time from a late watcher's start to Bokarti's item being registered.
# Runs on a private X display and session bus of its own.
#   bench-tray.sh [BKT_EXECUTABLE]      (default build/bkt)
# Needs xvfb, dbus-bin, haskell-status-notifier-item-utils, haskell-gtk-sni-tray-utils.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/private-display.sh

bkt=$(readlink -f "${1:-build/bkt}")
seconds=${BENCH_SECONDS:-20}
for tool in Xvfb dbus-daemon dbus-monitor status-notifier-watcher gtk-sni-tray-standalone; do
  command -v "$tool" >/dev/null || { echo "bench-tray: $tool is missing" >&2; exit 77; }
done

bench_work

now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | grep -c 'string "' || true
}
has_items() { [ "$(items)" -gt 0 ]; }
wait_until() { # TIMEOUT_MS COMMAND...
  local end=$(($(now_ms) + $1))
  shift
  until "$@"; do
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.02
  done
}

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime BKT_INSTANCE_DIR=$work/runtime
private_display "$work"

# Bokarti first, the panel second, as autostart does it.
mkdir "$work/bkt"
cp "$bkt" "$work/bkt/bkt"
"$work/bkt/bkt" >"$work/bkt.log" 2>&1 &
bkt_pid=$!
pids+=("$bkt_pid")
sleep 5 # past start-up and the splash
watcher_started=$(now_ms)
status-notifier-watcher >/dev/null 2>&1 &
pids+=($!)
NO_AT_BRIDGE=1 gtk-sni-tray-standalone --top --end --size 32 >/dev/null 2>&1 &
host_pid=$!
pids+=("$host_pid")
if wait_until 10000 has_items; then
  echo "late watcher: item registered $(($(now_ms) - watcher_started)) ms after the watcher started"
else
  echo "late watcher: no item registered within 10 s"
  # Start Bokarti again so the animation can still be measured.
  kill "$bkt_pid"
  wait "$bkt_pid" 2>/dev/null || true
  "$work/bkt/bkt" >>"$work/bkt.log" 2>&1 &
  bkt_pid=$!
  pids+=("$bkt_pid")
  wait_until 10000 has_items || { echo "bench-tray: no item registered" >&2; cat "$work/bkt.log" >&2; exit 1; }
fi
sleep 2 # the host has fetched everything once

clock_ticks=$(getconf CLK_TCK)
dbus-monitor --session --binary >"$work/bus.bin" 2>/dev/null &
monitor_pid=$!
pids+=("$monitor_pid")
sleep 0.5
host_start=$(cpu_ticks "$host_pid")
bkt_start=$(cpu_ticks "$bkt_pid")
sleep "$seconds"
host_end=$(cpu_ticks "$host_pid")
bkt_end=$(cpu_ticks "$bkt_pid")
kill "$monitor_pid"
wait "$monitor_pid" 2>/dev/null || true

bytes=$(stat -c %s "$work/bus.bin")
pct() { awk -v t="$1" -v s="$seconds" -v c="$clock_ticks" 'BEGIN {printf "%.2f", t * 100 / (c * s)}'; }
echo "animation on a StatusNotifierItem host, ${seconds} s:"
echo "  session bus: $((bytes / seconds)) bytes/s"
echo "  tray host CPU: $(pct $((host_end - host_start))) % of a core"
echo "  bkt CPU: $(pct $((bkt_end - bkt_start))) % of a core"
