#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the time from a dial-up link coming up to the first program started
# (over at least 20 up/down cycles), and the CPU time of one detector poll, for
# a PPP link and a mobile-broadband (RAWIP) one.
#   bench-connect.sh [CYCLES] [--many-links]   (also the cost of 1000 idle links:
#   the program's CPU time over unrelated changes, the wait, and the answer
#   after a report about the PPP link)
# Needs root and /dev/net/tun; everything happens in a private network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target bench_connect >/dev/null
build/bench/bench_connect "${1:-20}" ${2:+"$2"}
