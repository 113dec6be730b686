#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from debian/ with dpkg-buildpackage in a clean
# scratch root, checks it with lintian and hardening-check, and tries it in
# another. A scratch root is a private mount namespace whose /usr, /etc and
# /var are copy-on-write overlays on a tmpfs. The build's root keeps only the
# essential packages, build-essential and what debian/control's Build-Depends
# name, so a missing build dependency fails here as it would on a build
# daemon. apt-get installs and removes the package in the other for real, the
# installed bkt runs from /usr/bin, man shows its page, and the host system is
# never written: the overlays vanish with the namespace.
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

# Sourced by each scratch root's script: /usr, /etc and /var as overlays.
cat >"$work/overlays.sh" <<'OVERLAYS'
ns=$1
mkdir -p "$ns"
mount -t tmpfs tmpfs "$ns"
for d in usr etc var; do
  mkdir -p "$ns/$d.up" "$ns/$d.work"
  mount -t overlay overlay -o "lowerdir=/$d,upperdir=$ns/$d.up,workdir=$ns/$d.work" "/$d"
done
OVERLAYS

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
echo "building the package in $pkg, in a clean scratch root"
cat >"$work/build.sh" <<'BUILD'
set -euo pipefail
work=$1 pkg=$2
source "$work/overlays.sh" "$work/build-ns"
export DEBIAN_FRONTEND=noninteractive

# What the build may use stands as the dependencies of one package: the
# Build-Depends, build-essential, and ccache (a compiler cache, no library).
deps=$(perl -MDpkg::Control::Info -MDpkg::Deps -e '
  my $source = Dpkg::Control::Info->new($ARGV[0])->get_source;
  print deps_parse($source->{"Build-Depends"}, build_dep => 1, reduce_arch => 1,
                   reduce_profiles => 1);' "$pkg/bkt/debian/control")
meta=$work/build-ns/bkt-build-deps
mkdir -p "$meta/DEBIAN"
cat >"$meta/DEBIAN/control" <<CONTROL
Package: bkt-build-deps
Version: 1
Architecture: all
Maintainer: Bokarti developers <dev@bokarti.invalid>
Depends: build-essential, ccache, $deps
Description: what building bkt may use
CONTROL
dpkg-deb --build "$meta" "$meta.deb" >/dev/null
dpkg -i "$meta.deb" >"$work/build-deps.log" 2>&1 ||
  { cat "$work/build-deps.log"; echo "FAIL: the Build-Depends are not installed (apt-get build-dep ./)"; exit 1; }

# Every other package goes, as apt's autoremove would take it. Removed the
# quick way: their files under /usr, /etc and /var (the overlays hide them)
# and dpkg's record of them; no maintainer script runs.
apt-mark showmanual | grep -vx bkt-build-deps | xargs -r apt-mark auto >/dev/null
apt-get -s autoremove | awk '/^Remv /{print $2}' >"$work/build-ns/gone"
perl -MCwd=realpath -e '
  my %gone;
  open my $list, "<", $ARGV[0] or die;
  while (<$list>) { chomp; $gone{(split /:/)[0]} = 1 }
  # dpkg keeps "NAME.EXT" or "NAME:ARCH.EXT" of each package in its info folder.
  my $info = "/var/lib/dpkg/info";
  opendir my $dir, $info or die;
  my @records = grep { /^(.+)\.[^.]+$/ && $gone{(split /:/, $1)[0]} } readdir $dir;
  for my $record (grep { /\.list$/ } @records) {
    open my $f, "<", "$info/$record" or next;
    chomp(my @paths = <$f>);
    for my $path (@paths) {
      next if -d $path;
      (my $parent = $path) =~ s|/[^/]*$||;
      my $real = realpath($parent eq "" ? "/" : $parent) // next;
      unlink $path if $real =~ m{^/(usr|etc|var)(/|$)};
    }
  }
  unlink map { "$info/$_" } @records;
  local $/ = "";
  open my $in, "<", "/var/lib/dpkg/status" or die;
  my @kept = grep { !(/^Package: (\S+)$/m && $gone{$1}) } <$in>;
  open my $out, ">", "/var/lib/dpkg/status" or die;
  print $out @kept;' "$work/build-ns/gone"
echo "clean build root: $(dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii') packages," \
  "$(wc -l <"$work/build-ns/gone") removed"

ccache_path=
[ -d /usr/lib/ccache ] && ccache_path=/usr/lib/ccache:
cd "$pkg/bkt"
PATH=$ccache_path$PATH dpkg-buildpackage -us -uc -j2
BUILD
unshare --mount --propagation private bash "$work/build.sh" "$work" "$pkg" >"$work/build.log" 2>&1 || {
  tail -40 "$work/build.log"
  grep -A4 '^CMake Error' "$work/build.log" | head -30 || true
  echo "FAIL: dpkg-buildpackage in a clean root"
  exit 1
}
grep '^clean build root' "$work/build.log"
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

files=(/usr/bin/bkt /usr/share/bkt/bkt.html /usr/share/bkt/en/bkt.html
       /usr/share/applications/bkt.desktop
       /etc/xdg/autostart/bkt.desktop /usr/share/man/man1/bkt.1.gz /usr/share/man/hu/man1/bkt.1.gz
       /usr/share/metainfo/org.example.bokarti.metainfo.xml
       /usr/share/doc/bkt/copyright /usr/share/doc/bkt/changelog.gz
       /usr/share/lintian/overrides/bkt /usr/share/qlogging-categories6/bkt.categories)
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
mkdir -p "$work/fakebin" "$work/probe"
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

source "$work/overlays.sh" "$work/ns"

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
HOME=$run_home XDG_RUNTIME_DIR=$work/rt BKT_INSTANCE_DIR=$work/rt QT_QPA_PLATFORM=offscreen $exec_cmd >"$work/run.log" 2>&1 &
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
      env HOME="$h" XDG_RUNTIME_DIR="$rt" BKT_INSTANCE_DIR="$rt" PATH="$work/fakebin:$PATH" BKT_OPENED="$opened" \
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
