#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints how soon the tray icon is up after the program starts, Bokarti against
# the bare Qt tray program, alternating in one run, on an XEmbed tray (trayer:
# the panel maps the icon's socket) and a StatusNotifierItem host (the item's
# registration with the watcher), each on a private display and session bus;
# as root with sway and waybar installed, also on Wayland (sway, headless, as
# the user nobody, with waybar as the tray).
#   bench-start.sh [ROUNDS]     (default 15)
# Needs xvfb, dbus-bin, x11-utils, trayer, haskell-status-notifier-item-utils
# and haskell-gtk-sni-tray-utils.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/private-display.sh
rounds=${1:-15}

build=${BKT_BUILD_DIR:-build}
if [ -z "${BKT_BUILD_DIR:-}" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target bkt bench_bare_tray >/dev/null
fi
for tool in Xvfb dbus-daemon dbus-monitor xev xwininfo trayer status-notifier-watcher \
  gtk-sni-tray-standalone; do
  command -v "$tool" >/dev/null || { echo "bench-start: $tool is missing" >&2; exit 77; }
done

bench_work
mkdir -p "$work/bkt"
cp "$build/bkt" "$work/bkt/"
printf 'Csatlakozaskor kilepes=0\r\n' >"$work/bkt/bkt.ini"
bare=$(realpath "$build/bench/bench_bare_tray")

usec() { local t=${EPOCHREALTIME/./}; echo "$t"; }
# Waits for the next line in FILE after line count FROM, up to 10 s.
wait_mark() { # FILE FROM
  local i
  for ((i = 0; i < 1000; i++)); do
    [ "$(wc -l <"$1")" -gt "$2" ] && return 0
    sleep 0.01
  done
  return 1
}
# Where each start runs; on Wayland a command that runs it as the session's user.
as=()
# One start of a program; prints the microseconds from its start to the mark.
one_start() { # MARKS COMMAND...
  local marks=$1 before start pid dir
  shift
  dir=$(mktemp -d -p "$work")
  chmod 700 "$dir"
  [ ${#as[@]} = 0 ] || chown nobody "$dir"
  before=$(wc -l <"$marks")
  start=$(usec)
  "${as[@]}" env XDG_RUNTIME_DIR=$dir BKT_INSTANCE_DIR=$dir "$@" >/dev/null 2>&1 &
  pid=$!
  wait_mark "$marks" "$before" || { kill $pid; echo "bench-start: no icon from $1" >&2; return 1; }
  echo $(($(sed -n "$((before + 1))p" "$marks") - start))
  kill $pid
  wait $pid 2>/dev/null || true
  sleep 0.3 # the tray settles after the icon is gone
}
median_ms() { sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1000}'; }

measure() { # TRAY MARKS
  local tray=$1 marks=$2 r
  : >"$work/bare.$tray"
  : >"$work/bkt.$tray"
  for ((r = 0; r < rounds; r++)); do
    one_start "$marks" "$bare" >>"$work/bare.$tray"
    one_start "$marks" "$work/bkt/bkt" >>"$work/bkt.$tray"
  done
  local b k
  b=$(median_ms <"$work/bare.$tray")
  k=$(median_ms <"$work/bkt.$tray")
  printf '%-28s %10s %10s %7.2f\n' "$tray" "$b" "$k" "$(awk -v a="$k" -v b="$b" 'BEGIN {print a / b}')"
}

printf '%-28s %10s %10s %7s\n' "start -> icon (median ms)" "bare" "Bokarti" "ratio"

# XEmbed: trayer maps a socket on its panel for each icon it docks.
private_display "$work"
private_tray
panel=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {print $1; exit}')
[ -n "$panel" ] || { echo "bench-start: trayer's panel not found" >&2; exit 1; }
: >"$work/xembed.marks"
(xev -id "$panel" -event substructure 2>/dev/null | while read -r line; do
  case $line in MapNotify*) usec >>"$work/xembed.marks" ;; esac
done) &
pids+=($!)
sleep 0.5
measure "XEmbed (trayer)" "$work/xembed.marks"
for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
wait 2>/dev/null || true
pids=()

# StatusNotifierItem: the watcher hears the item register.
registrations() { # MARKS
  ("${as[@]}" dbus-monitor "type='method_call',member='RegisterStatusNotifierItem'" 2>/dev/null |
    while read -r line; do
      case $line in *RegisterStatusNotifierItem*)
        t=${line#*time=}
        t=${t%% *}
        echo "${t/./}" >>"$1"
        ;;
      esac
    done) &
  pids+=($!)
  sleep 0.5
}
private_display "$work"
status-notifier-watcher >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
gtk-sni-tray-standalone --top --end --size 32 >/dev/null 2>&1 &
pids+=($!)
sleep 1.5
: >"$work/sni.marks"
registrations "$work/sni.marks"
measure "StatusNotifierItem (gtk-sni)" "$work/sni.marks"
for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
wait 2>/dev/null || true
pids=()

# Wayland: sway refuses root, so the desktop and the programs run as nobody.
if [ "$(id -u)" = 0 ] && command -v sway >/dev/null && command -v waybar >/dev/null &&
  command -v setpriv >/dev/null; then
  run=$work/wayland
  mkdir -m 700 "$run"
  chown nobody "$run"
  chmod 755 "$work" "$work/bkt"
  chmod 644 "$work/bkt/bkt.ini"
  printf 'output HEADLESS-1 resolution 1024x768\n' >"$work/sway.conf"
  printf '{"position":"top","height":24,"modules-right":["tray"]}\n' >"$work/waybar.json"
  chmod 644 "$work/sway.conf" "$work/waybar.json"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH="$PATH"
      HOME="$run" DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" WAYLAND_DISPLAY=wayland-1
      QT_QPA_PLATFORM=wayland WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1)
  "${as[@]}" XDG_RUNTIME_DIR="$run" dbus-daemon --session --address="unix:path=$run/bus" \
    --fork --print-pid >"$work/wayland.dbus"
  pids+=("$(cat "$work/wayland.dbus")")
  "${as[@]}" XDG_RUNTIME_DIR="$run" SWAYSOCK="$run/sway.sock" sway -c "$work/sway.conf" \
    >/dev/null 2>&1 &
  pids+=($!)
  sleep 2
  "${as[@]}" XDG_RUNTIME_DIR="$run" waybar -c "$work/waybar.json" >/dev/null 2>&1 &
  pids+=($!)
  sleep 2
  : >"$work/wayland.marks"
  registrations "$work/wayland.marks"
  # The programs find the compositor in the desktop's runtime folder.
  as+=(WAYLAND_DISPLAY="$run/wayland-1")
  measure "Wayland (sway, waybar)" "$work/wayland.marks"
fi
echo "(${rounds} starts each, alternating; load average $(cut -d' ' -f1-3 /proc/loadavg))"
