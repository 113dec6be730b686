#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints Bokarti's figures: settings file load/save, the splash wait's CPU time,
# and build/bkt's resident memory and CPU time after 30 s idle, animation on and off.
# Needs a built tree (cmake --build --preset default), and xvfb, dbus-daemon and
# trayer for the idle run when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/private-display.sh

build=${BKT_BUILD_DIR:-build}
"$build/bench/bench_startup"

idle_seconds=${IDLE_SECONDS:-30}
work=$(mktemp -d)
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
pids=()
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  private_display "$work"
  private_tray
fi

clock_ticks=$(getconf CLK_TCK)
for animated in 1 0; do
  mkdir -p "$work/$animated"
  cp "$build/bkt" "$work/$animated/"
  printf 'Animalt ikon a talcan=%s\r\n' "$animated" >"$work/$animated/bkt.ini"
  XDG_RUNTIME_DIR=$work/$animated BKT_INSTANCE_DIR=$work/$animated "$work/$animated/bkt" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  sleep 5 # past start-up and the splash
  start_ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$idle_seconds"
  end_ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  total_ms=$((end_ticks * 1000 / clock_ticks))
  idle_ms=$(((end_ticks - start_ticks) * 1000 / clock_ticks))
  echo "build/bkt, animation $([ "$animated" = 1 ] && echo on || echo off): RSS $((rss / 1024)) MB," \
    "CPU ${idle_ms} ms in ${idle_seconds} s idle ($(awk -v c="$idle_ms" -v s="$idle_seconds" 'BEGIN {printf "%.2f", c / (s * 10)}') % of a core), ${total_ms} ms in all"
  kill "$pid"
done
