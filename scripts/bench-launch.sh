#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the time from a dial-up link coming up to the last of 1024 programs
# started, and the longest stall of the event loop meanwhile.
# Needs root and /dev/net/tun; everything happens in a private network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_launch >/dev/null
build/bench/bench_launch "${1:-1024}"
