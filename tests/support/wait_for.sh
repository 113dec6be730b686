# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the session scripts.
# wait_for SECONDS COMMAND...: runs the command, quietly, until it succeeds;
# fails when it has not within the time.
wait_for() {
  local until=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $until ] && return 1
    sleep 0.2
  done
}
