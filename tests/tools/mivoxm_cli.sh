#!/usr/bin/env bash
# mivoxm as users run it: help texts, and play stopped cleanly by Ctrl-C (SIGINT).
set -u
tool="$1"; module="$2"
fail() { echo "FAIL: $*"; exit 1; }

"$tool" --help | grep -q "info" || fail "--help does not list info"
"$tool" info --help | grep -q "FILE" || fail "info --help does not explain FILE"
"$tool" info "$module" | grep -q "^format: MOD$" || fail "info does not print the format"

# No sound card here: SDL's dummy driver or the silent substitute plays it.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$tool" play "$module" </dev/null 2>/tmp/mivoxm_play.$$ &
pid=$!
sleep 1.5
kill -0 "$pid" 2>/dev/null || fail "play ended by itself: $(cat /tmp/mivoxm_play.$$)"
kill -INT "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "play did not stop on SIGINT"; }
wait "$pid"; status=$?
grep -q "order" /tmp/mivoxm_play.$$ || fail "play showed no position line"
rm -f /tmp/mivoxm_play.$$
[ "$status" -eq 0 ] || fail "play exited with $status"
echo "mivoxm cli: ok"
