#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the settings file's reader and its save/load round trip with libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded time.
#   fuzz.sh [seconds]   (default 40); fails on a crash, a report or an unstable round trip
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-40}
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -Wall -Wextra -Isrc \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
  src/core/inifile.cpp src/core/prgtable.cpp src/platform/linux/save_ops_linux.cpp \
  tests/fuzz/fuzz_inifile.cpp \
  -o "$out/fuzz_inifile"
# New finds go to the scratch corpus; the committed seeds stay as they are.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$out/fuzz_inifile" -max_total_time="$seconds" -max_len=8192 -timeout=10 -error_exitcode=1 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" tests/fuzz/seeds
