#!/usr/bin/env bash
# The show where no display can be opened: it says why on stderr and ends with status 1.
#   no_display.sh ZORVIK
set -u
out="$(SDL_VIDEODRIVER=nonexistent SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$1" 2>&1)"
status=$?
echo "$out" | tail -2
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, not 1"; exit 1; }
echo "$out" | grep -q "could not be activated: nonexistent not available" || { echo "FAIL: no reason given"; exit 1; }
