#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch folder (DESTDIR) and checks the tree:
# every file in its place and nothing else, valid desktop entries that name the
# installed program and icon, decodable icons, the help where bkt finds it, a
# manual page that man reads without a warning, and valid AppStream metainfo.
#   install_tree.sh BUILD_DIR PREFIX BINDIR DATADIR MANDIR AUTOSTART_DIR LAYOUT_TEST
set -euo pipefail
build=$1 prefix=$2 bindir=$3 datadir=$4 mandir=$5 autostart=$6 layout_test=$7

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream man:man-db; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "SKIP: ${tool%%:*} is missing (apt-get install ${tool#*:})"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
DESTDIR=$stage cmake --install "$build" >"$work/install.log"

# GNUInstallDirs folders may be relative to the prefix or absolute.
under_prefix() { case $1 in /*) echo "$1" ;; *) echo "$prefix/$1" ;; esac; }
bin=$(under_prefix "$bindir")
share=$(under_prefix "$datadir")
man=$(under_prefix "$mandir")
metainfo=$share/metainfo/org.example.bokarti.metainfo.xml

expected=("$bin/bkt" "$share/bkt/bkt.html" "$share/bkt/en/bkt.html" "$share/applications/bkt.desktop"
          "$autostart/bkt.desktop" "$man/man1/bkt.1" "$man/hu/man1/bkt.1" "$metainfo"
          "$share/qlogging-categories6/bkt.categories")
for size in 16 22 24 32 48 64 128 256; do
  expected+=("$share/icons/hicolor/${size}x${size}/apps/bkt.png")
done

fail=0
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$stage" && find . -type f | sed 's/^\.//' | sort) ||
  { echo "FAIL: the installed files differ from the list above (< expected, > installed)"; fail=1; }
[ -x "$stage$bin/bkt" ] || { echo "FAIL: $bin/bkt is not executable"; fail=1; }

for entry in "$stage$share/applications/bkt.desktop" "$stage$autostart/bkt.desktop"; do
  [ -f "$entry" ] || continue
  out=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$out" ] || { echo "FAIL: desktop-file-validate $entry:"; echo "$out"; fail=1; }
  # The entry starts the installed program by name and shows the installed icon.
  for key in Exec=bkt TryExec=bkt Icon=bkt Name=Bokarti 'Categories=Network;Dialup;'; do
    grep -qxF "$key" "$entry" || { echo "FAIL: $entry lacks $key"; fail=1; }
  done
  grep -q '^Comment\[hu\]=.' "$entry" || { echo "FAIL: $entry has no Hungarian comment"; fail=1; }
  grep -q '^Hidden=\|^NoDisplay=' "$entry" && { echo "FAIL: $entry hides itself"; fail=1; }
done

# Every version placeholder was filled in at build time.
if grep -l '@[A-Z_]*@' "$stage$man/man1/bkt.1" "$stage$man/hu/man1/bkt.1" "$stage$metainfo"; then
  echo "FAIL: placeholders left in the files above"; fail=1
fi
# The English page, and the Hungarian one that man shows a Hungarian locale.
for page in "man1/bkt.1:bkt - |BOKARTI_REASON|QT_LOGGING_RULES|EXIT STATUS" \
            "hu/man1/bkt.1:bkt - |BOKARTI_REASON|QT_LOGGING_RULES|KILÉPÉSI ÁLLAPOT"; do
  file=${page%%:*}
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage$man/$file" 2>&1 >"$work/bkt.1.txt") ||
    { echo "FAIL: man cannot show $file"; fail=1; }
  [ -z "$out" ] || { echo "FAIL: man warns on $file:"; echo "$out"; fail=1; }
  IFS='|' read -r -a texts <<<"${page#*:}"
  for text in "${texts[@]}"; do
    grep -qF -- "$text" "$work/bkt.1.txt" || { echo "FAIL: $file lacks '$text'"; fail=1; }
  done
done
appstreamcli validate --no-net "$stage$metainfo" >"$work/metainfo.log" 2>&1 ||
  { echo "FAIL: appstreamcli validate --no-net:"; cat "$work/metainfo.log"; fail=1; }

BKT_STAGED_BINDIR=$stage$bin BKT_STAGED_DATADIR=$stage$share "$layout_test" || fail=1

[ $fail -eq 0 ] && echo "install tree OK: ${#expected[@]} files under $prefix"
exit $fail
