#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real bkt.exe under Wine, with a stand-in for the remote access service
# (rasapi32.dll in the prefix's system folder, preferred to Wine's own) whose
# answers a file sets. First the same stand-in beside bkt.exe alone, where it
# must not be loaded. Then:
# dial, a redial still negotiating, hang up and dial again, two connections at
# once; each connection starts the ticked entries once, in list order, and
# the log says why an entry did not start. Then two copies started at the
# same moment, many times: exactly one is left each time.
#   wine_connection.sh ZIP RECORDER.exe RASAPI32.dll
set -uo pipefail
zip=$1 recorder=$2 standin=$3
here=$(cd "$(dirname "$0")" && pwd)
# The list's folder and window names are not ASCII: Wine, unzip and the X
# tools need a UTF-8 locale for them, also in a bare environment.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then export LC_ALL=C.UTF-8; fi
wine_run=$here/../../../scripts/wine-run.sh
command -v wine >/dev/null || { echo "wine_connection: skipped: wine is not installed"; exit 77; }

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
  echo "wine_connection: FAILED: $*"
  failed=1
}
source "$here/../../support/wait_for.sh"

# The prefix, made before anything is timed.
bash "$wine_run" cmd /c exit 0 >"$work/boot.log" 2>&1 || exit $?
export WINEPREFIX=${BKT_WINEPREFIX:-$HOME/.cache/bkt/wine}
export WINEDLLOVERRIDES="rasapi32=n,b;mscoree,mshtml="
win() { WINEDEBUG=-all winepath -w "$1" 2>/dev/null; }

mkdir -p "$work/app" "$work/records" "$work/Programok"
(cd "$work/app" && cmake -E tar xf "$zip") || { echo "wine_connection: cannot unzip $zip"; exit 1; }
cp "$recorder" "$work/Programok/rogzito.exe"
# Wine's own placeholder is kept once, to be put back for the first part.
system32=$WINEPREFIX/drive_c/windows/system32
[ -f "$system32/rasapi32.dll.wine" ] || cp "$system32/rasapi32.dll" "$system32/rasapi32.dll.wine"
cp "$system32/rasapi32.dll.wine" "$system32/rasapi32.dll"
program=$(win "$work/Programok/rogzito.exe")
{
  printf 'Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n\r\n'
  printf '[Első]\r\nFajl=%s\r\nParancsok=egy\r\nFuttatas=1\r\n\r\n' "$program"
  printf '[Hiányzó]\r\nFajl=C:\\nincs ilyen\\program.exe\r\nFuttatas=1\r\n\r\n'
  printf '[Rossz mappa]\r\nFajl=%s\r\nParancsok=mappa\r\nKonyvtar=C:\\nincs ilyen mappa\\\r\nFuttatas=1\r\n\r\n' "$program"
  printf '[Második]\r\nFajl=%s\r\nParancsok=ketto\r\nFuttatas=1\r\n' "$program"
} >"$work/app/bkt.ini"
export BKT_RECORD_DIR BKT_RAS_STATE
BKT_RECORD_DIR=$(win "$work/records")
BKT_RAS_STATE=$(win "$work/ras-state")
state() { printf '%s' "$1" >"$work/ras-state"; }

# The second argument of each record: which entry started it.
started_entries() {
  local record
  for record in "$work"/records/*.rec; do
    [ -f "$record" ] || continue
    mapfile -d '' fields <"$record"
    printf '%s\n' "${fields[3]:-}"
  done | sort | tr '\n' ' '
}
records() { find "$work/records" -name '*.rec' | wc -l; }
has_records() { [ "$(records)" = "$1" ]; }
# Bytes, whatever code page the log was written in.
log_count() { LC_ALL=C grep -ac "$1" "$work/bkt.log"; }

# --- a rasapi32.dll beside the program is not the system's: it is never loaded
cp "$standin" "$work/app/rasapi32.dll"
state "up 192.0.2.7"
bash "$wine_run" "$work/app/bkt.exe" >"$work/beside.log" 2>&1 &
beside=$!
pids+=("$beside")
sleep 8 # the splash, and polls that would have seen the connection
has_records 0 || fail "the rasapi32.dll beside bkt.exe was loaded: $(started_entries)"
bash "$wine_run" "$work/app/bkt.exe" --quit >/dev/null 2>&1 || fail "--quit ended with $?"
wait_for 20 bash -c "! kill -0 $beside 2>/dev/null" || fail "--quit did not end the program"
rm -f "$work/app/rasapi32.dll" "$work"/records/*.rec
cp "$standin" "$system32/rasapi32.dll"

# --- dial, hang up, dial again
state none
bash "$wine_run" "$work/app/bkt.exe" >"$work/bkt.log" 2>&1 &
first=$!
pids+=("$first")
sleep 6 # the splash, and a few polls that see nothing
has_records 0 || fail "started without a connection: $(started_entries)"
state negotiating
sleep 3
has_records 0 || fail "started while PPP was still negotiating"
state "up 192.0.2.7"
wait_for 20 has_records 2 || fail "the first connection started: $(started_entries)"
sleep 3
has_records 2 || fail "one connection started the list more than once: $(started_entries)"
state none
sleep 3
state "up 192.0.2.8"
wait_for 20 has_records 4 || fail "the redial started: $(started_entries)"
state two
sleep 3
state "up 192.0.2.7"
wait_for 20 has_records 6 || fail "one link after two started: $(started_entries)"
sleep 2
[ "$(started_entries)" = "egy egy egy ketto ketto ketto " ] ||
  fail "the entries started were: $(started_entries)"
[ "$(log_count 'connection up: "Otthoni beh')" = 3 ] || fail "not three connections in the log"
[ "$(log_count 'Otthoni beh?v?s')" = 0 ] || fail "the connection's name lost its accents in the log"
[ "$(log_count 'connection down')" = 2 ] || fail "not two drops in the log"
# In list order each time: Első, then Második.
LC_ALL=C grep -ao 'started "[^"]*rogzito.exe"\|skipped "C:\\nincs ilyen\\program.exe"' "$work/bkt.log" |
  head -n 3 | tr '\n' '|' >"$work/order"
[ "$(cat "$work/order")" = "started \"$program\"|skipped \"C:\\nincs ilyen\\program.exe\"|started \"$program\"|" ] ||
  fail "the first connection's lines: $(cat "$work/order")"
[ "$(log_count 'skipped "C:\\nincs ilyen\\program.exe"')" = 3 ] ||
  fail "no line for the missing program at each connection"
[ "$(log_count 'no start folder "C:\\nincs ilyen mappa\\"')" = 3 ] ||
  fail "no line for the missing folder at each connection"
bash "$wine_run" "$work/app/bkt.exe" --quit >"$work/quit.log" 2>&1 || fail "--quit ended with $?"
for _ in $(seq 200); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "--quit did not end the program"
echo "--- bkt.log"
grep -a 'bkt\.' "$work/bkt.log"

# --- two copies started at the same moment leave exactly one
state none
tries=${BKT_TWIN_TRIES:-8}
for try in $(seq "$tries"); do
  bash "$wine_run" "$work/app/bkt.exe" >"$work/a.log" 2>&1 &
  a=$!
  bash "$wine_run" "$work/app/bkt.exe" >"$work/b.log" 2>&1 &
  b=$!
  pids+=("$a" "$b")
  one_ended() { ! kill -0 "$a" 2>/dev/null || ! kill -0 "$b" 2>/dev/null; }
  wait_for 30 one_ended
  sleep 2
  left=0
  for p in "$a" "$b"; do kill -0 "$p" 2>/dev/null && left=$((left + 1)); done
  if [ "$left" != 1 ]; then
    fail "try $try of two copies at once left $left running"
    kill "$a" "$b" 2>/dev/null
    wineserver -k 2>/dev/null
    wineserver -w
    continue
  fi
  bash "$wine_run" "$work/app/bkt.exe" --quit >/dev/null 2>&1 || fail "try $try: --quit ended with $?"
  wait_for 20 bash -c "! kill -0 $a 2>/dev/null && ! kill -0 $b 2>/dev/null" ||
    fail "try $try: the one left did not end on --quit"
done
[ "$failed" = 0 ] && echo "wine_connection: $tries tries of two copies at once left one each time"
exit "$failed"
