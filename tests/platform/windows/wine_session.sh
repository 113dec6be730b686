#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real bkt.exe, unzipped from its package into a folder of its own with a
# list written by a Windows-1250 program, under Wine on a virtual display: the
# splash for its time, the icon in Wine's system tray window, its menu opened
# with a right-click, the program list and the about box, an option switched
# (bkt.ini rewritten in CR LF, the list's bytes kept), "Futtatás" starting the
# recorder with the list's parameters, a second start ending while the first
# stays, the verbs of the command line, and "Kilépés". Wine's remote access
# service knows no connections, so the launch is covered through "Futtatás".
# Screenshots of every window go to SHOTS.
#   wine_session.sh ZIP RECORDER.exe SHOTS
set -uo pipefail
zip=$1 recorder=$2 shots=$3
here=$(cd "$(dirname "$0")" && pwd)
# The list's folder and window names are not ASCII: Wine, unzip and the X
# tools need a UTF-8 locale for them, also in a bare environment.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then export LC_ALL=C.UTF-8; fi
wine_run=$here/../../../scripts/wine-run.sh

skip() {
  echo "wine_session: skipped: $*"
  exit 77
}
for tool in wine Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  WINEPREFIX=${BKT_WINEPREFIX:-} wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
fail() {
  echo "wine_session: FAILED: $*"
  failed=1
}
finish() {
  for log in "$work"/*.log; do
    [ -f "$log" ] || continue
    echo "--- $(basename "$log")"
    grep -v '^$' "$log" | tail -n 40
  done
  exit "$failed"
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || skip "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
# A window manager while the splash is timed: without one Wine waits two
# seconds for a hidden window to be withdrawn. The menu is then driven by the
# keyboard with no window manager in the way.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox=$!
pids+=("$openbox")
sleep 1

# The prefix, made before anything is timed; a fresh Wine session on this display.
bash "$wine_run" cmd /c exit 0 >"$work/boot.log" 2>&1 || exit $?
export WINEPREFIX=${BKT_WINEPREFIX:-$HOME/.cache/bkt/wine}
wineserver -k 2>/dev/null
wineserver -w

mkdir -p "$shots" "$work/app" "$work/records" "$work/Programok ő"
rm -f "$shots"/*.png
(cd "$work/app" && cmake -E tar xf "$zip") || { fail "cannot unzip $zip"; finish; }
for f in bkt.exe bkt.html LICENSE; do
  [ -f "$work/app/$f" ] || fail "the zip holds no $f"
done
cp "$recorder" "$work/Programok ő/rögzítő.exe"

win() { WINEDEBUG=-all winepath -w "$1" 2>/dev/null; }
# The names, as a Windows program of code page 1250 writes them.
cp1250() { iconv -f UTF-8 -t WINDOWS-1250; }
program_dir=$(win "$work/Programok ő" | cp1250)
{
  printf 'Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n\r\n'
  printf '[%s]\r\n' "$(printf 'Levélolvasó' | cp1250)"
  printf 'Fajl=%s\\%s\r\n' "$program_dir" "$(printf 'rögzítő.exe' | cp1250)"
  printf 'Parancsok=%s\r\n' "$(printf -- '-név "árvíztűrő tükörfúrógép"' | cp1250)"
  printf 'Konyvtar=%s\r\n' "$program_dir"
  printf 'Futtatas=1\r\n'
} >"$work/app/bkt.ini"
list_bytes=$(tail -n +4 "$work/app/bkt.ini" | od -An -tx1 | tr -d ' \n')

# Wine's browser: a script that writes down what it was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/browser.txt"\n' "$work" >"$work/browser"
chmod +x "$work/browser"
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser" /f >/dev/null 2>&1

export BKT_RECORD_DIR
BKT_RECORD_DIR=$(win "$work/records")

visible() { xdotool search --onlyvisible --class "$1" 2>/dev/null; }
shot() { import -window root "$shots/$1.png" 2>/dev/null || fail "no screenshot $1"; }
source "$here/../../support/wait_for.sh"
records() { find "$work/records" -name '*.rec' | wc -l; }
more_records_than() { [ "$(records)" -gt "$1" ]; }

# --- start: the splash for its time, then the icon in Wine's tray window
started=$(date +%s%N)
bash "$wine_run" "$work/app/bkt.exe" >"$work/bkt.log" 2>&1 &
first=$!
pids+=("$first")
wait_for 30 visible bkt.exe || { fail "no splash within 30 s"; finish; }
shown=$(date +%s%N)
shot splash
wait_for 20 bash -c "! xdotool search --onlyvisible --class bkt.exe" || fail "the splash stays"
gone=$(date +%s%N)
splash_ms=$(((gone - shown) / 1000000))
echo "wine_session: splash shown for $splash_ms ms ($(((shown - started) / 1000000)) ms after the start)"
# 3456 ms from its creation, less the moments before it shows.
[ "$splash_ms" -ge 2800 ] && [ "$splash_ms" -le 4500 ] ||
  fail "the splash was shown for $splash_ms ms"

tray=
for _ in $(seq 100); do
  tray=$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -n 1)
  [ -n "$tray" ] && break
  sleep 0.1
done
[ -n "$tray" ] || { fail "no Wine System Tray window"; shot no-tray; finish; }
sleep 1
shot tray
kill "$openbox"
sleep 1

# Opens the tray menu with a right-click and picks the item `$1` steps down.
menu_pick() {
  xdotool mousemove --window "$tray" 8 8 click 3
  wait_for 10 visible bkt.exe || { fail "no menu after a right-click"; shot no-menu; return 1; }
  sleep 0.5
  [ -n "${2:-}" ] && shot "$2"
  for _ in $(seq "$1"); do xdotool key Down; sleep 0.1; done
  [ -n "${BKT_DEBUG_SHOTS:-}" ] && shot "pick-$1"
  xdotool key Return
}
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# --- the program list: the Windows-1250 name shown, closed with Esc
menu_pick 1 menu
wait_for 10 window_named 'Futtatandó programok' || fail "the program list did not open"
sleep 1
shot programs
# The entry, changed nothing: its fields show the Windows-1250 texts decoded.
list=$(window_named 'Futtatandó programok')
xdotool key --window "$list" alt+d
wait_for 10 window_named 'Futtatandó programok - Program módosítása' ||
  fail "Módosítás opened no entry dialog"
sleep 1
shot entry
entry=$(window_named 'Futtatandó programok - Program módosítása')
# The two pickers, opened with their buttons, looked at and left with Esc:
# the folder browser over the drives, the file chooser at the program's folder.
look_at_picker() { # BUTTON_Y TITLE SHOT
  xdotool mousemove --window "$entry" 336 "$1" click 1
  if ! wait_for 10 window_named "$2"; then
    fail "no window \"$2\" from its button"
    return
  fi
  sleep 2
  shot "$3"
  xdotool key --window "$(window_named "$2")" Escape
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '^$2\$'" || fail "\"$2\" stays open"
}
if [ -n "$entry" ]; then
  look_at_picker 154 'Mappa tallózása' browse-folder
  look_at_picker 74 'Bokarti - Futtatandó program kiválasztása' file-chooser
fi
# "Mégsem", clicked: the dialog's layout is fixed.
[ -n "$entry" ] && xdotool mousemove --window "$entry" 264 197 click 1
wait_for 10 bash -c "! xdotool search --onlyvisible --name 'Program módosítása'" ||
  fail "the entry dialog stays open"
xdotool key --window "$list" Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --class bkt.exe" || fail "the list stays open"
sleep 1
after=$(tail -n +4 "$work/app/bkt.ini" | od -An -tx1 | tr -d ' \n')
[ "$after" = "$list_bytes" ] || fail "closing the list changed the list's bytes"

# --- the about box
menu_pick 8
wait_for 10 window_named 'Névjegy' || fail "the about box did not open"
sleep 1
shot about
about=$(window_named 'Névjegy')
[ -n "$about" ] && xdotool key --window "$about" Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --class bkt.exe" || fail "the about box stays"

# --- an option switched: bkt.ini beside the exe, in CR LF, the list kept
menu_pick 4
wait_for 10 grep -q 'Animalt ikon a talcan=0' "$work/app/bkt.ini" ||
  fail "switching the animation did not write bkt.ini"
lines=$(wc -l <"$work/app/bkt.ini")
crlf=$(grep -c $'\r$' "$work/app/bkt.ini")
[ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "bkt.ini has $lines lines, $crlf of them in CR LF"
after=$(tail -n +4 "$work/app/bkt.ini" | od -An -tx1 | tr -d ' \n')
[ "$after" = "$list_bytes" ] || fail "saving the options changed the list's bytes"

# --- "Futtatás": the recorder with the list's parameters, in its folder
menu_pick 2
wait_for 20 more_records_than 0 || fail "Futtatás started nothing"
record=$(find "$work/records" -name '*.rec' | head -n 1)
if [ -n "$record" ]; then
  mapfile -d '' fields <"$record"
  echo "wine_session: the recorder ran in ${fields[0]} as ${fields[1]}"
  [ "${fields[0]}" = "$(win "$work/Programok ő")" ] || fail "started in ${fields[0]}"
  [ "${fields[3]:-}" = "-név" ] && [ "${fields[4]:-}" = "árvíztűrő tükörfúrógép" ] ||
    fail "the recorder got: ${fields[*]:2}"
fi

# --- a second start ends by itself; the first stays
bash "$wine_run" "$work/app/bkt.exe" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
for _ in $(seq 300); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$second" 2>/dev/null; then
  fail "the second start is still running after 30 s"
else
  wait "$second"
  status=$?
  [ "$status" = 0 ] || fail "the second start ended with $status"
fi
grep -q 'Another instance of the program is running' "$work/second.log" ||
  fail "the second start did not hear the first"
kill -0 "$first" 2>/dev/null || fail "the first instance ended with the second"

# --- the verbs of the command line reach the first
before=$(records)
bash "$wine_run" "$work/app/bkt.exe" --run-now >"$work/run-now.log" 2>&1 ||
  fail "--run-now ended with $?"
wait_for 20 more_records_than "$before" || fail "--run-now started nothing"

# --- "Súgó": bkt.html beside the exe at its topic, in the default browser
# (Wine hands it to the browser its settings name: here a recorder)
menu_pick 7
wait_for 20 test -s "$work/browser.txt" || fail "Súgó opened no browser"
echo "wine_session: the browser was asked for $(cat "$work/browser.txt" 2>/dev/null)"
grep -q 'bkt\.html#1000$' "$work/browser.txt" 2>/dev/null || fail "help opened not at #1000"

# --- "Kilépés" ends it
menu_pick 9
for _ in $(seq 200); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "Kilépés did not end the program"

echo "wine_session: screenshots in $shots: $(cd "$shots" && ls | tr '\n' ' ')"
finish
