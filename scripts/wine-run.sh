#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine, in a Wine prefix of the build's own
# ($BKT_WINEPREFIX, else ~/.cache/bkt/wine), made on first use; with
# BKT_WINE_GRAPHICS=null its programs need no display. Ends with 77 (skipped),
# saying why, where Wine cannot start.
#   wine-run.sh PROGRAM.exe [ARGUMENT...]
set -uo pipefail
if ! command -v wine >/dev/null; then
  echo "wine-run: skipped: no wine here (Debian packages wine and wine64)" >&2
  exit 77
fi
# Wine names files in the locale's character set: without a UTF-8 one (a bare
# environment, no LANG) a Windows program cannot make a file named "régi".
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then export LC_ALL=C.UTF-8; fi
export WINEPREFIX=${BKT_WINEPREFIX:-$HOME/.cache/bkt/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No window asks to install Mono or Gecko.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.bkt-ready" ]; then
    if ! wine wineboot -i >"$WINEPREFIX.boot.log" 2>&1 && ! [ -f "$WINEPREFIX/system.reg" ]; then
      echo "wine-run: skipped: Wine cannot start here:" >&2
      tail -n 5 "$WINEPREFIX.boot.log" >&2
      exit 77
    fi
    # Qt writes its log lines and test results to standard error and output,
    # not to the debugger; Wine passes on no QT_ variable of the caller.
    wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1
    if [ "${BKT_WINE_GRAPHICS:-}" = null ]; then
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    fi
    wineserver -w
    touch "$WINEPREFIX/.bkt-ready"
  fi
) 9>"$WINEPREFIX.lock" || exit $?
exec wine "$@"
