#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer as a user without administrator rights would meet it, under
# Wine as an unprivileged user in a prefix of that user's: a silent install
# with the start at login, the files in the user's programs folder, the Start
# menu entry, the "Programs and Features" entry and the Run value; the
# program started through its Start menu entry keeps its settings and its log
# in the user's application data; a copy in a folder the user cannot write
# starts from the list beside it and keeps its own in the same place; a
# silent uninstall leaves nothing but the user's settings.
#   wine_install.sh SETUP.exe ZIP
set -uo pipefail
setup=$(realpath "$1") zip=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then export LC_ALL=C.UTF-8; fi
command -v wine >/dev/null || { echo "wine_install: skipped: wine is not installed"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "wine_install: skipped: needs root to become another user"; exit 77; }
source "$here/../../support/wait_for.sh"

user=nobody
uid=$(id -u "$user") gid=$(id -g "$user")
work=$(mktemp -d)
chmod 755 "$work"
as_user() {
  setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    env HOME="$work/home" WINEPREFIX="$work/home/prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}
cleanup() {
  as_user wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
  echo "wine_install: FAILED: $*"
  failed=1
}

mkdir -p "$work/home"
cp "$setup" "$work/setup.exe"
chown -R "$uid:$gid" "$work/home"
chmod 644 "$work/setup.exe"
if ! as_user wine wineboot -i >"$work/boot.log" 2>&1; then
  echo "wine_install: skipped: Wine cannot make a prefix for $user"
  tail -n 5 "$work/boot.log"
  exit 77
fi
as_user wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
as_user wineserver -w
users=$work/home/prefix/drive_c/users/$user
local_programs=$users/AppData/Local/Programs/Bokarti
roaming=$users/AppData/Roaming/Bokarti
menu=$users/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Bokarti.lnk
reg_value() { as_user wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Bokarti'

# --- install, silently, with the start at login
as_user wine "$work/setup.exe" /S /AUTOSTART || fail "the installer ended with $?"
as_user wineserver -w
for file in bkt.exe bkt.html LICENSE.txt uninstall.exe; do
  [ -f "$local_programs/$file" ] || fail "not installed: $file"
done
[ -f "$menu" ] || fail "no Start menu entry"
[ "$(stat -c %u "$local_programs/bkt.exe")" = "$uid" ] || fail "bkt.exe is not the user's own"
exe=$(as_user winepath -w "$local_programs/bkt.exe")
[ "$(reg_value "$run_key" Bokarti)" = "\"$exe\"" ] ||
  fail "the Run value is '$(reg_value "$run_key" Bokarti)', not \"$exe\""
[ "$(reg_value "$uninstall_key" DisplayName)" = Bokarti ] || fail "no entry in Programs and Features"
[ "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$(as_user winepath -w "$local_programs/uninstall.exe")\" /S" ] ||
  fail "the uninstall entry's silent command: $(reg_value "$uninstall_key" QuietUninstallString)"

# --- started through its Start menu entry: the settings and the log in the user's application data
as_user wine start /wait /b "$(as_user winepath -w "$menu")" &
starter=$!
wait_for 30 test -s "$roaming/bkt.log" || fail "no log file in $roaming"
wait_for 10 grep -aq 'no settings file yet at C:\\users\\'"$user"'\\AppData\\Roaming\\Bokarti\\bkt.ini' "$roaming/bkt.log" ||
  fail "the installed copy does not keep its settings in the user's application data"
as_user wine "$exe" --quit || fail "--quit ended with $?"
wait_for 20 bash -c "! kill -0 $starter 2>/dev/null" || fail "the program did not end on --quit"
[ ! -e "$local_programs/bkt.log" ] && [ ! -e "$local_programs/bkt.ini" ] ||
  fail "the installed copy wrote into its program folder"

# --- a copy where the user cannot write: the list beside it is the starting list
readonly_dir=$work/home/prefix/drive_c/Program\ Files/Bokarti
mkdir -p "$readonly_dir"
(cd "$readonly_dir" && cmake -E tar xf "$zip") || fail "cannot unzip $zip"
printf 'Csatlakozaskor kilepes=0\r\n\r\n[Kezdő]\r\nFajl=C:\\windows\\notepad.exe\r\n' >"$readonly_dir/bkt.ini"
chown -R root:root "$readonly_dir"
chmod -R go-w "$readonly_dir"
as_user wine "$(as_user winepath -w "$readonly_dir/bkt.exe")" &
copy=$!
wait_for 30 grep -aq 'read C:\\Program Files\\Bokarti\\bkt.ini: 1 programs' "$roaming/bkt.log" ||
  fail "the read-only copy did not start from the list beside it"
as_user wine "$(as_user winepath -w "$readonly_dir/bkt.exe")" --quit || fail "--quit ended with $?"
wait_for 20 bash -c "! kill -0 $copy 2>/dev/null" || fail "the read-only copy did not end on --quit"

# The user's own list by now, which the uninstaller must leave.
printf 'Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=1\r\n' >"$roaming/bkt.ini"
chown "$uid:$gid" "$roaming/bkt.ini"

# --- uninstall, silently: only the user's settings stay
as_user wine "$(as_user winepath -w "$local_programs/uninstall.exe")" /S || fail "the uninstaller ended with $?"
as_user wineserver -w
wait_for 30 test ! -e "$local_programs" || fail "left behind: $(ls "$local_programs" 2>&1)"
[ ! -e "$menu" ] || fail "the Start menu entry stays"
[ -z "$(reg_value "$run_key" Bokarti)" ] || fail "the Run value stays"
[ -z "$(reg_value "$uninstall_key" DisplayName)" ] || fail "the uninstall entry stays"
[ -f "$roaming/bkt.ini" ] || fail "the user's settings were removed"
[ ! -e "$roaming/bkt.log" ] || fail "the log file stays"
[ "$failed" = 0 ] && echo "wine_install: installed, started from the Start menu, uninstalled"
exit "$failed"
