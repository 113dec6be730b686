#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a static Qt for 64-bit Windows from Debian's own qt6-base source, with
# only what Bokarti needs, into a cache folder:
#   build-qt-windows.sh [PREFIX]      (default ~/.cache/bkt/qt-6.4.2-mingw64)
# Does nothing when PREFIX already holds a finished build. The source comes
# through apt from the mirror the machine already uses; nothing else is fetched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$HOME/.cache/bkt/qt-6.4.2-mingw64}
stamp=$prefix/.bkt-build-complete
if [ -f "$stamp" ]; then
  echo "build-qt-windows: $prefix is ready"
  exit 0
fi

bash "$here/scripts/install-deps.sh" --windows

work=${BKT_QT_WORK:-$(dirname "$prefix")/qt-windows-work}
mkdir -p "$work"
cd "$work"

# A private apt state with deb-src entries for the mirrors and suites the
# system's own sources name, so the system's apt configuration stays untouched.
if ! ls qt6-base_*.dsc >/dev/null 2>&1; then
  apt_dir=$work/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
  done
  shopt -s nullglob
  deb822=()
  for f in /etc/apt/sources.list.d/*.sources; do
    out=$apt_dir/$(basename "$f")
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$out"
    deb822+=("$out")
  done
  shopt -u nullglob
  mkdir -p "$apt_dir/parts"
  for f in "${deb822[@]}"; do mv "$f" "$apt_dir/parts/"; done
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "APT::Sandbox::User=root")
  apt-get "${apt_opts[@]}" update
  apt-get "${apt_opts[@]}" source --download-only qt6-base
fi
src=$(find . -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
if [ -z "$src" ]; then
  dpkg-source -x qt6-base_*.dsc
  src=$(find . -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
fi

# Configured once; an interrupted build goes on where it stopped.
options=(-prefix "$prefix" -release -static -static-runtime
  -nomake examples -nomake tests -nomake benchmarks
  -no-opengl -no-dbus -no-pkg-config -no-icu -no-openssl -no-zstd
  -qt-zlib -qt-pcre -qt-libpng -qt-harfbuzz -qt-doubleconversion -no-libjpeg -no-freetype
  -no-direct2d -no-feature-directwrite3 -no-feature-tabletevent -no-feature-sql
  -no-feature-network -no-feature-printsupport -no-feature-concurrent -no-feature-xml -no-feature-vulkan
  -no-feature-androiddeployqt
  -qt-host-path /usr --
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake")
start=$(date +%s)
if [ ! -f build/build.ninja ] || [ "$(cat build/config.opt 2>/dev/null)" != "$(printf '%s\n' "${options[@]}")" ]; then
  rm -rf build
  mkdir build
  (cd build && "../$src/configure" "${options[@]}")
  echo "build-qt-windows: configured in $(($(date +%s) - start)) s"
fi
cmake --build build --parallel "$(nproc)"
cmake --install build
touch "$stamp"
# The build tree (about 2 GB) is not needed once Qt is installed.
rm -rf build
echo "build-qt-windows: built and installed in $(($(date +%s) - start)) s into $prefix"
