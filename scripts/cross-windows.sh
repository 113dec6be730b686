#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles the Qt-free core with the Windows connection source, program
# starter and settings file calls (32-bit mingw-w64), and links a small
# program over them.
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=i686-w64-mingw32-g++
out=build-windows
mkdir -p "$out"
flags=(-std=c++20 -Wall -Wextra -Werror -O1 -Isrc)

objects=()
for src in src/core/*.cpp src/platform/windows/*.cpp tests/platform/windows/link_check.cpp; do
  obj="$out/$(echo "${src%.cpp}" | tr / _).o"
  "$cxx" "${flags[@]}" -c "$src" -o "$obj"
  objects+=("$obj")
done
"$cxx" -static -o "$out/link_check.exe" "${objects[@]}" -lshell32
echo "cross-windows: ${#objects[@]} files compiled, $out/link_check.exe linked"
