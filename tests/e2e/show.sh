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
shown=$SECONDS
# The first frames: the camera rig starts level with the floor, 400 units from the car, and
# sees the city against the white sky; then it chases the car, rising over it and sinking
# back. The city is random, so the facts are asked of three moments together: white sky,
# orange blocks and the dark blue floor each show in at least one of them.
for _ in $(seq 100); do # until the first frame is on the screen
  xwd -root -silent | convert xwd:- "$shots/first.png"
  read -r sky floor blocks < <(python3 "$here/pixels.py" facts "$shots/first.png")
  awk -v s="$sky" -v f="$floor" -v b="$blocks" "BEGIN { exit !(s + f + b > 0) }" && break
  sleep 0.1
done
sleep 2
xwd -root -silent | convert xwd:- "$shots/start.png"
sleep 1
xwd -root -silent | convert xwd:- "$shots/moving.png"
facts=""
for shot in first start moving; do
  read -r sky floor blocks < <(python3 "$here/pixels.py" facts "$shots/$shot.png")
  echo "$shot: sky $sky floor $floor blocks $blocks"
  facts="$facts $sky $floor $blocks"
done
echo "$facts" | awk "{ for (i = 0; i < 3; i++) { if (\$(i*3+1) > 0.02) s = 1; if (\$(i*3+2) > 0.05) f = 1; if (\$(i*3+3) > 0.005) b = 1 }
                      exit !(s && f && b) }" || fail "the scene does not show sky, blocks and floor"
moved=$(python3 "$here/pixels.py" differ "$shots/start.png" "$shots/moving.png")
echo "a second later: $moved of the picture changed"
awk -v m="$moved" "BEGIN { exit !(m > 0.05) }" || fail "nothing moves"
# The groove, with the beat on channel 4, starts 15.4 s into the music: from its first beat
# on, the sky takes random colours (white no more) and keeps changing. Awaited, a minute at most:
# not before 15 s have passed (the show cannot be ahead of the clock, only behind it on a busy
# machine), then three shots in a row without white whose top rows differ (a camera looking
# down at the floor also hides the sky, but shows the same colours there).
deadline=$((SECONDS + 75))
run=0; seen=""
while [ "$SECONDS" -lt "$deadline" ] && { [ $((SECONDS - shown)) -lt 15 ] || [ "$run" -lt 3 ] ||
      [ "$(echo "$seen" | tr "/" "\n" | sed "/^\$/d" | sort -u | wc -l)" -lt 2 ]; }; do
  xwd -root -silent | convert xwd:- "$shots/groove0.png"
  read -r sky floor blocks < <(python3 "$here/pixels.py" facts "$shots/groove0.png")
  if [ "$sky" = "0.000" ]; then
    run=$((run + 1)); seen="$seen/$(python3 "$here/pixels.py" top "$shots/groove0.png")"
  else
    run=0; seen=""
  fi
  sleep 0.5
done
[ "$run" -ge 3 ] || fail "no beat recoloured the sky within a minute"
tops=""
for k in 1 2 3; do
  xwd -root -silent | convert xwd:- "$shots/groove$k.png"
  read -r sky floor blocks < <(python3 "$here/pixels.py" facts "$shots/groove$k.png")
  [ "$sky" = "0.000" ] || fail "white sky in the groove (shot $k): no beats"
  tops="$tops/$(python3 "$here/pixels.py" top "$shots/groove$k.png")"
  sleep 0.5
done
echo "top of the picture in the groove: $tops"
[ "$(echo "$tops" | tr "/" "\n" | sed "/^\$/d" | sort -u | wc -l)" -ge 2 ] || fail "the beats do not recolour the picture"
W=$(xdotool search --onlyvisible --name "^-=Zorvik=-\$" | head -1)
xdotool windowfocus --sync "$W" key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after Escape"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { cat "$shots/zorvik.log"; fail "exit status $status"; }
echo "show end to end: ok"
' _ "$zorvik" "$shots" "$here"
