#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints how long a second start of the program takes to end while a first one
# runs (offscreen, in a runtime folder of its own). Its floor is the splash's
# minimum time, 3.456 s.
# Usage: scripts/bench-second-start.sh [runs] [program]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
program=$(realpath "${2:-build/bkt}")
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime BKT_INSTANCE_DIR=$runtime QT_QPA_PLATFORM=offscreen
first=""
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT

"$program" >/dev/null 2>&1 &
first=$!
for _ in $(seq 1 300); do
    [ -S "$runtime/singleins-QX_Only1Msg" ] && break
    sleep 0.1
done
[ -S "$runtime/singleins-QX_Only1Msg" ] || { echo "the first instance never opened its channel" >&2; exit 1; }

times=()
for i in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    "$program" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    kill -0 "$first" 2>/dev/null || { echo "the first instance ended" >&2; exit 1; }
    times+=("$ms")
    echo "run $i: ${ms} ms"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
if ((n % 2)); then median=${sorted[n / 2]}; else median=$(((sorted[n / 2 - 1] + sorted[n / 2]) / 2)); fi
echo "second start ends after: median ${median} ms, min ${sorted[0]} ms, max ${sorted[n - 1]} ms ($n runs; floor 3456 ms)"
