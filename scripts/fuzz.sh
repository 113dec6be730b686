#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the settings file's reader and its save/load round trip with libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded time.
#   fuzz.sh [seconds]   (default 40); fails on a crash, a report or an unstable round trip
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-40}
out=build-fuzz
# The fuzzer's files come from CMake's lists (tests/fuzz/CMakeLists.txt).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p "$out/corpus"
# New finds go to the scratch corpus; the committed seeds stay as they are.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$out/fuzz_inifile" -max_total_time="$seconds" -max_len=8192 -timeout=10 -error_exitcode=1 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" tests/fuzz/seeds
