#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A desktop without a tray (openbox alone, then no window manager at all), run
# through xsession_run.sh: a second start opens the first instance's program
# list, the verbs reach it, and the list is centred.
#   no_tray_session.sh BKT
set -u
bkt=$1
for tool in openbox xwininfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (openbox, x11-utils)"; exit 77; }
done
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/../support/wait_for.sh"
# Window names are UTF-8; xwininfo escapes them in a locale that is not.
lists() { LC_ALL=C.UTF-8 xwininfo -root -tree | grep -c '"Futtatandó programok"'; }
has_lists() { [ "$(lists)" = "$1" ]; }

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
openbox >/dev/null 2>&1 &
pids+=($!)
# A copy of its own, with its settings beside it.
cp "$bkt" "$work/bkt"
"$work/bkt" >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
wait_for 60 test -S "$XDG_RUNTIME_DIR/singleins-QX_Only1Msg" || fail "no instance channel"

"$work/bkt" 2>/dev/null || fail "the second start did not end cleanly"
wait_for 60 has_lists 1 || fail "the second start did not open the list"
"$work/bkt" --programs || fail "--programs did not reach the instance"
sleep 1
has_lists 1 || fail "--programs opened a second list"
"$work/bkt" --run-now || fail "--run-now did not reach the instance"
"$work/bkt" --quit || fail "--quit did not reach the instance"
wait "$first" || fail "the instance did not end cleanly on --quit"
"$work/bkt" --quit 2>"$work/quit.err" && fail "--quit without an instance succeeded"
[ "$(wc -l <"$work/quit.err")" = 1 ] || fail "not one line: $(cat "$work/quit.err")"

# Without a window manager the list is centred as it is, with no frame.
kill "${pids[0]}"
"$work/bkt" >"$work/bare.log" 2>&1 &
bare=$!
pids+=($bare)
wait_for 60 test -S "$XDG_RUNTIME_DIR/singleins-QX_Only1Msg" || fail "no instance channel"
"$work/bkt" --programs || fail "--programs did not reach the instance"
wait_for 60 has_lists 1 || fail "--programs did not open the list"
sleep 1
read -r w h x y < <(LC_ALL=C.UTF-8 xwininfo -root -tree | grep '"Futtatandó programok"' |
  grep -oE '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+' | head -1 | tr 'x+' '  ')
read -r sw sh < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
dx=$((2 * x + w - sw)) dy=$((2 * y + h - sh))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
  fail "the list is not centred without a window manager: ${w}x${h}+$x+$y on ${sw}x${sh}"
"$work/bkt" --quit || fail "--quit did not reach the instance"
wait "$bare" || fail "the instance did not end cleanly on --quit"
echo PASS
