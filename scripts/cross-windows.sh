#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles the Qt-free core and the Windows platform folder (32-bit
# mingw-w64), the files src/sources.cmake lists for a Windows build, and links
# a small program over them.
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=i686-w64-mingw32-g++
out=build-windows
mkdir -p "$out"
flags=(-std=c++20 -Wall -Wextra -Werror -O1 -Isrc)

# The lists as the real build reads them.
cat >"$out/sources.cmake" <<'LIST'
include(src/sources.cmake)
set(files ${bkt_core_sources} ${bkt_windows_sources})
list(TRANSFORM files PREPEND src/)
list(JOIN files "\n" text)
file(WRITE "${out}" "${text}\n")
LIST
cmake -Dout="$out/sources.txt" -P "$out/sources.cmake"
mapfile -t sources <"$out/sources.txt"

objects=()
for src in "${sources[@]}" tests/platform/windows/link_check.cpp; do
  obj="$out/$(echo "${src%.cpp}" | tr / _).o"
  "$cxx" "${flags[@]}" -c "$src" -o "$obj"
  objects+=("$obj")
done
"$cxx" -static -o "$out/link_check.exe" "${objects[@]}" -lshell32
echo "cross-windows: ${#objects[@]} files compiled, $out/link_check.exe linked"
