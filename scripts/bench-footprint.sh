#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints, side by side in one run with a bare Qt tray program built here: the
# resident memory and the CPU time per minute of idling (all threads), Bokarti
# with its icon animated and still, docked in an XEmbed tray on a virtual
# display; then the time from a dial-up link coming up to the first program
# started (bench_connect, which needs root and /dev/net/tun).
#   bench-footprint.sh [IDLE_SECONDS [CYCLES]]
# Needs xvfb, trayer and dbus-daemon.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/private-display.sh
idle_seconds=${1:-60}
cycles=${2:-20}

build=${BKT_BUILD_DIR:-build}
# CTest's quick run hands over a built tree of its own.
if [ -z "${BKT_BUILD_DIR:-}" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target bkt bench_bare_tray >/dev/null
  cmake --build --preset default --target bench_connect >/dev/null 2>&1 || true
fi

bench_work

# A display of our own with a tray, and a session bus of our own.
private_display "$work"
private_tray

# Each program runs from a folder of its own with a private runtime folder.
start() { # NAME COMMAND...
  local name=$1 dir=$work/$1
  shift
  mkdir -p -m 700 "$dir"
  (cd "$dir" && XDG_RUNTIME_DIR=$dir BKT_INSTANCE_DIR=$dir exec "$@" >/dev/null 2>&1) &
  pids+=($!)
  eval "pid_$name=$!"
}
cpu_ns() { # PID: CPU time of all its threads
  local total=0 t
  for t in /proc/"$1"/task/*/schedstat; do total=$((total + $(cut -d' ' -f1 "$t"))); done
  echo "$total"
}

names=(bare bare_tick animated still)
labels=("bare tray program" "bare tray program, 1 s timer" "Bokarti, animation on"
        "Bokarti, animation off")
for name in animated still; do
  mkdir -p -m 700 "$work/$name"
  cp "$build/bkt" "$work/$name/"
  printf 'Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=%s\r\n' \
    "$([ $name = animated ] && echo 1 || echo 0)" >"$work/$name/bkt.ini"
done
start bare "$(realpath "$build")/bench/bench_bare_tray"
start bare_tick "$(realpath "$build")/bench/bench_bare_tray" --tick
start animated "$work/animated/bkt"
start still "$work/still/bkt"
sleep 6 # past start-up and the splash

declare -A before
for name in "${names[@]}"; do
  pid_var=pid_$name
  before[$name]=$(cpu_ns "${!pid_var}")
done
sleep "$idle_seconds"
bare_rss=
printf '%-32s %10s %7s %18s\n' "" "RSS (kB)" "ratio" "CPU (ms/min idle)"
for i in "${!names[@]}"; do
  name=${names[$i]}
  pid_var=pid_$name
  pid=${!pid_var}
  if [ ! -d "/proc/$pid" ]; then
    echo "${labels[$i]}: ended early" >&2
    exit 1
  fi
  cpu=$(($(cpu_ns "$pid") - before[$name]))
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  [ -n "$bare_rss" ] || bare_rss=$rss
  printf '%-32s %10d %7.3f %18.2f\n' "${labels[$i]}" "$rss" \
    "$(awk -v a="$rss" -v b="$bare_rss" 'BEGIN {print a / b}')" \
    "$(awk -v c="$cpu" -v s="$idle_seconds" 'BEGIN {print c / 1e6 * 60 / s}')"
done
echo "(idle over ${idle_seconds} s; load average $(cut -d' ' -f1-3 /proc/loadavg))"

if [ -x "$build/bench/bench_connect" ]; then
  "$build/bench/bench_connect" "$cycles" 2>/dev/null || echo "bench_connect: skipped (needs root and /dev/net/tun)"
fi
