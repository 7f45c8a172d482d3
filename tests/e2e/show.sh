#!/usr/bin/env bash
# The show end to end: the real zorvik under Xvfb (1024 x 768 x 24) with Mesa's software
# renderer and no sound card. Looks at the first frames (white sky, floor, blocks), at the
# music driving the picture (beats recolour the sky once the groove starts), then sends a
# real Escape key and expects a clean exit.
#   show.sh ZORVIK [SHOTS_DIR]
set -u
zorvik="$1"
shots="${2:-$(mktemp -d)}"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$shots"
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
set -u
zorvik="$1"; shots="$2"; here="$3"
fail() { echo "FAIL: $*"; kill -9 "$pid" 2>/dev/null; exit 1; }
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
"$zorvik" >"$shots/zorvik.log" 2>&1 &
pid=$!
timeout 20 xdotool search --sync --onlyvisible --name "^-=Zorvik=-\$" >/dev/null || fail "no window"
sleep 2
xwd -root -silent | convert xwd:- "$shots/start.png"
read -r sky floor blocks < <(python3 "$here/pixels.py" facts "$shots/start.png")
echo "start: sky $sky floor $floor blocks $blocks"
awk -v s="$sky" -v f="$floor" -v b="$blocks" "BEGIN { exit !(s > 0.02 && f > 0.05 && b > 0.01) }" ||
  fail "the first frames do not show sky, floor and blocks"
sleep 1
xwd -root -silent | convert xwd:- "$shots/moving.png"
moved=$(python3 "$here/pixels.py" differ "$shots/start.png" "$shots/moving.png")
echo "a second later: $moved of the picture changed"
awk -v m="$moved" "BEGIN { exit !(m > 0.05) }" || fail "nothing moves"
# The groove, with the beat on channel 4, starts 15.4 s into the music.
sleep 15
xwd -root -silent | convert xwd:- "$shots/groove1.png"
sleep 1
xwd -root -silent | convert xwd:- "$shots/groove2.png"
read -r r1 g1 b1 < <(python3 "$here/pixels.py" top "$shots/groove1.png")
read -r r2 g2 b2 < <(python3 "$here/pixels.py" top "$shots/groove2.png")
echo "sky in the groove: ($r1 $g1 $b1) then ($r2 $g2 $b2)"
awk -v a="$r1$g1$b1" -v b="$r2$g2$b2" "BEGIN { exit !(a != b) }" || fail "the beats do not recolour the sky"
W=$(xdotool search --onlyvisible --name "^-=Zorvik=-\$" | head -1)
xdotool windowfocus --sync "$W" key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after Escape"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { cat "$shots/zorvik.log"; fail "exit status $status"; }
echo "show end to end: ok"
' _ "$zorvik" "$shots" "$here"
