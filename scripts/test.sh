#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the formatting, then builds and runs every test: the normal build,
# again with AddressSanitizer and UndefinedBehaviorSanitizer, the settings
# file's reader under libFuzzer, then bkt.exe for Windows (building the cached
# Qt for Windows first when it is missing) and its tests under Wine. Prints
# the time each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."

began=$SECONDS
stage_began=$SECONDS
times=()
stage() {
  times+=("$(printf '%-34s %5d s' "$1" $((SECONDS - stage_began)))")
  echo "test.sh: $1 took $((SECONDS - stage_began)) s"
  stage_began=$SECONDS
}
report() {
  echo "test.sh: time per stage"
  printf '  %s\n' "${times[@]}"
  echo "test.sh: all stages: $((SECONDS - began)) s"
}
trap report EXIT

jobs=$(nproc)
bash scripts/install-deps.sh --test
stage "packages"
bash scripts/format.sh --check
stage "format"

cmake --preset default
cmake --build --preset default -j "$jobs"
stage "build"
ctest --preset default -j "$jobs"
stage "tests"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
stage "build (sanitizers)"
# Benchmarks measure nothing under the sanitizers; the default build ran them.
ctest --preset asan -j "$jobs" -LE '^bench$'
stage "tests (sanitizers)"

# The settings file's reader and save/load round trip under libFuzzer (40 s).
bash scripts/fuzz.sh 40
stage "fuzz"

bash scripts/build-qt-windows.sh
stage "Qt for Windows (cached)"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
stage "build (Windows)"
ctest --preset windows -j "$jobs"
stage "tests (Windows, under Wine)"
