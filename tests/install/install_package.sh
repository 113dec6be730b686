#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from debian/ with dpkg-buildpackage, checks it with
# lintian and hardening-check, and tries it in a scratch root: a private mount
# namespace whose /usr, /etc and /var are copy-on-write overlays on a tmpfs.
# apt-get installs and removes the package there for real, the installed bkt
# runs from /usr/bin, man shows its page, and the host system is never
# written: the overlays vanish with the namespace.
#   install_package.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
src=$1 build=$2 version=$3

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root for a private mount namespace"
for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian hardening-check:devscripts \
            man:man-db apt-get:apt unshare:util-linux setpriv:util-linux; do
  command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is missing (apt-get install ${tool#*:})"
done
unshare --mount true 2>/dev/null || skip "cannot make a mount namespace here"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The package's version is the program's.
changelog_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
  bad "debian/changelog says $changelog_version, project(VERSION) says $version"

# Built from a copy of the sources (what git would commit, plus new files), so
# the source tree gets no build litter; a fixed place keeps ccache's hits.
pkg=$build/package-test
rm -rf "$pkg" && mkdir -p "$pkg/bkt"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 cp --parents -a -t "$pkg/bkt" 2>/dev/null) || true
else
  tar -C "$src" --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . |
    tar -C "$pkg/bkt" -xf -
fi
[ -x "$pkg/bkt/debian/rules" ] || { echo "FAIL: no debian/rules in the copy"; exit 1; }
echo "building the package in $pkg"
ccache_path=
[ -d /usr/lib/ccache ] && ccache_path=/usr/lib/ccache:
(cd "$pkg/bkt" && PATH=$ccache_path$PATH dpkg-buildpackage -us -uc -j2) >"$work/build.log" 2>&1 ||
  { tail -60 "$work/build.log"; echo "FAIL: dpkg-buildpackage"; exit 1; }
arch=$(dpkg --print-architecture)
deb=$pkg/bkt_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$pkg"; echo "FAIL: no $deb"; exit 1; }

# --- lintian, on the source and the binary package
lintian --fail-on error,warning --display-info "$pkg/bkt_${version}_${arch}.changes" \
  >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; bad "lintian"; }
grep -v 'root privileges' "$work/lintian.log" || true

# --- Debian's hardening reached the program
dpkg-deb -x "$deb" "$work/extracted"
# Control-flow protection is not among Debian 12's default flags.
hardening-check --nocfprotection "$work/extracted/usr/bin/bkt" ||
  bad "the program lacks Debian's hardening"

# --- the package's control data and contents
field() { dpkg-deb -f "$deb" "$1"; }
for pair in Package=bkt Version="$version" Architecture="$arch" Section=net \
            "Maintainer=Bokarti developers <dev@bokarti.invalid>" \
            Recommends=qt6-translations-l10n; do
  [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || bad "${pair%%=*} is '$(field "${pair%%=*}")'"
done
depends=$(field Depends)
for dep in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins xdg-utils libc6; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || bad "Depends lacks $dep: $depends"
done
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)
[ "$conffiles" = /etc/xdg/autostart/bkt.desktop ] || bad "conffiles: '$conffiles'"

files=(/usr/bin/bkt /usr/share/bkt/bkt.html /usr/share/applications/bkt.desktop
       /etc/xdg/autostart/bkt.desktop /usr/share/man/man1/bkt.1.gz
       /usr/share/metainfo/org.example.bokarti.metainfo.xml
       /usr/share/doc/bkt/copyright /usr/share/doc/bkt/changelog.gz
       /usr/share/lintian/overrides/bkt)
for size in 16 22 24 32 48 64 128 256; do
  files+=("/usr/share/icons/hicolor/${size}x${size}/apps/bkt.png")
done
diff <(printf '%s\n' "${files[@]}" | sort) \
     <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | sort) ||
  bad "the package's files differ (< expected, > in the package)"

# --- install, run and remove it in the scratch root
# Offline, apt-get can only use what is already here; the package itself must
# bring nothing else.
missing=()
for dep in $(sed 's/([^)]*)//g; s/,/ /g' <<<"$depends"); do
  dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$dep")
done
[ ${#missing[@]} -eq 0 ] || skip "the runtime dependencies ${missing[*]} are not installed" \
  "(bash scripts/install-deps.sh)"
host_before=$(dpkg-query -W -f='${Status}' bkt 2>&1 || true; ls -l /usr/bin/bkt 2>&1 || true)
mkdir -p "$work/ns" "$work/fakebin" "$work/probe"
chmod 777 "$work/probe"
# Stands in for the desktop's opener: records what bkt asks it to open.
cat >"$work/fakebin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$@" >>"$BKT_OPENED"
OPENER
chmod 755 "$work/fakebin/xdg-open"
cat >"$work/scratch.sh" <<'SCRATCH'
set -euo pipefail
work=$1 deb=$2 version=$3
shift 3
files=("$@")
fail=0
bad() { echo "FAIL: $*"; fail=1; }

mount -t tmpfs tmpfs "$work/ns"
for d in usr etc var; do
  mkdir -p "$work/ns/$d.up" "$work/ns/$d.work"
  mount -t overlay overlay \
    -o "lowerdir=/$d,upperdir=$work/ns/$d.up,workdir=$work/ns/$d.work" "/$d"
done

# The user's own settings, from before the package came.
home=$work/home
mkdir -p "$home/.config/bkt"
printf 'Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=1\r\n' >"$home/.config/bkt/bkt.ini"
cp "$home/.config/bkt/bkt.ini" "$work/settings.orig"

# A slim system may tell dpkg to leave manual pages out; not in here.
for f in /etc/dpkg/dpkg.cfg.d/*; do
  [ -f "$f" ] && sed -i '\|^path-exclude.*/usr/share/man|d' "$f"
done

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends -o Dpkg::Use-Pty=0 "$deb" >"$work/apt-install.log" 2>&1 ||
  { cat "$work/apt-install.log"; echo "FAIL: apt-get install"; exit 1; }
[ "$(dpkg-query -W -f='${Status}' bkt)" = "install ok installed" ] || bad "not installed"
for f in "${files[@]}"; do [ -f "$f" ] || bad "$f missing after install"; done
[ "$(man -w bkt 2>&1)" = /usr/share/man/man1/bkt.1.gz ] || bad "man -w bkt: $(man -w bkt 2>&1)"
LC_ALL=C.UTF-8 MANWIDTH=80 man bkt 2>&1 | grep -q "Bokarti $version" || bad "man bkt does not show the page"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY bkt --version 2>&1)" = "Bokarti $version" ] ||
  bad "bkt --version: $(bkt --version 2>&1)"

# Started from the menu entry's command, bkt must stay up behind its splash and
# write nothing at start-up: no settings file anywhere.
run_home=$work/run-home
mkdir -p "$run_home" && chmod 700 "$run_home"
mkdir -p "$work/rt" && chmod 700 "$work/rt"
# The entry's own command, not one of its actions'.
exec_cmd=$(sed -n '/^\[Desktop Entry\]/,/^\[/ s/^Exec=//p' /usr/share/applications/bkt.desktop)
HOME=$run_home XDG_RUNTIME_DIR=$work/rt QT_QPA_PLATFORM=offscreen $exec_cmd >"$work/run.log" 2>&1 &
pid=$!
sleep 6
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"; wait "$pid" 2>/dev/null || true
else
  wait "$pid" || true
  cat "$work/run.log"; bad "bkt ended within 6 s of starting"
fi
[ ! -e "$run_home/.config/bkt" ] && [ ! -e /usr/bin/bkt.ini ] || bad "bkt wrote settings at start-up"

# F1 on the splash opens the installed help at its main topic, for root and
# for an ordinary user. Needs a display: Xvfb, with xdotool for the key.
help_check() { # USER_ID
  local uid=$1 h=$work/home-$1 rt=$work/rt-$1 opened=$work/probe/opened-$1 try pid win
  mkdir -p "$h" "$rt" && chmod 700 "$h" "$rt" && chown "$uid:$uid" "$h" "$rt"
  for try in 1 2 3; do
    rm -f "$opened"
    setpriv --reuid="$uid" --regid="$uid" --clear-groups \
      env HOME="$h" XDG_RUNTIME_DIR="$rt" PATH="$work/fakebin:$PATH" BKT_OPENED="$opened" \
      DISPLAY="$display" QT_QPA_PLATFORM=xcb /usr/bin/bkt >"$work/help-$uid.log" 2>&1 &
    pid=$!
    win=
    for _ in $(seq 1 100); do
      win=$(xdotool search --onlyvisible --classname bkt 2>/dev/null | head -1) || true
      [ -n "$win" ] && break
      sleep 0.1
    done
    if [ -n "$win" ]; then
      # The splash is centred; the pointer over it gives it the keyboard.
      xdotool mousemove 400 300 key F1 || true
      for _ in $(seq 1 50); do [ -s "$opened" ] && break; sleep 0.1; done
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -s "$opened" ] && break
  done
  [ "$(cat "$opened" 2>/dev/null)" = "file:///usr/share/bkt/bkt.html#1000" ] ||
    { cat "$work/help-$uid.log"; bad "user $uid: F1 opened '$(cat "$opened" 2>/dev/null)'"; }
}
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=:$(cat "$work/display")
  export DISPLAY=$display
  help_check 0
  help_check 65534
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
else
  echo "NOTE: no Xvfb or xdotool: the help check was left out (apt-get install xvfb xdotool)"
fi

# Remove keeps only the autostart entry, a configuration file; its TryExec
# makes the desktop skip it while bkt is gone. Purge takes that too.
apt-get remove -y -o Dpkg::Use-Pty=0 bkt >"$work/apt-remove.log" 2>&1 ||
  { cat "$work/apt-remove.log"; bad "apt-get remove"; }
[ "$(dpkg-query -W -f='${Status}' bkt)" = "deinstall ok config-files" ] || bad "remove: state"
for f in "${files[@]}"; do
  [ "$f" = /etc/xdg/autostart/bkt.desktop ] && continue
  [ ! -e "$f" ] || bad "$f left after remove"
done
[ ! -e /usr/share/bkt ] || bad "/usr/share/bkt left after remove"
grep -qx 'TryExec=bkt' /etc/xdg/autostart/bkt.desktop || bad "the kept autostart entry is not inert"
apt-get purge -y -o Dpkg::Use-Pty=0 bkt >"$work/apt-purge.log" 2>&1 ||
  { cat "$work/apt-purge.log"; bad "apt-get purge"; }
# (man's own cache of formatted pages is not the package's)
left=$(cd "$work/ns" && find usr.up etc.up var.up -path var.up/cache/man -prune -o -iname '*bkt*' -print)
[ -z "$left" ] || bad "left behind: $left"
cmp -s "$home/.config/bkt/bkt.ini" "$work/settings.orig" || bad "the user's settings file changed"
exit $fail
SCRATCH
unshare --mount --propagation private bash "$work/scratch.sh" "$work" "$deb" "$version" "${files[@]}" ||
  fail=1

host_after=$(dpkg-query -W -f='${Status}' bkt 2>&1 || true; ls -l /usr/bin/bkt 2>&1 || true)
[ "$host_before" = "$host_after" ] || bad "the host system changed: $host_before -> $host_after"

[ $fail -eq 0 ] && echo "package OK: $(basename "$deb"), installed, ran and purged in a scratch root"
exit $fail
