#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the formatting, then builds and runs every test: the normal build, then
# again with AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows
# layers cross-compiled.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --test
bash scripts/format.sh --check

jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

bash scripts/cross-windows.sh

# The settings file's reader and save/load round trip under libFuzzer (40 s).
bash scripts/fuzz.sh 40
