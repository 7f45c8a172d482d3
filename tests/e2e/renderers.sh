#!/usr/bin/env bash
# The two renderers side by side, offscreen: the same moment of the show (seed 5 at 16 s, in
# the groove: beat colours, outlines, reflection, both texts) drawn by the desktop renderer
# (OpenGL 1.x) and by the browser's shader renderer (OpenGL ES 3.0 on Mesa) differs by at most
# 1 % of full scale in each colour channel, while two different moments differ by far more.
# (The browser's test compares its frames at 2, 16 and 40 s with the desktop's.) And a still (.ppm) is the frame a recording draws at
# that time: the last frame of a 1-second recording, up to the video codec's loss.
#   renderers.sh ZORVIK
set -euo pipefail
zorvik="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0
status=0
mae() { # the largest of the three channels' mean absolute differences, 0..1
  local worst=0 c v
  for c in R G B; do
    v=$(compare -channel "$c" -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    worst=$(python3 -c "print(max($worst, $v))")
  done
  echo "$worst"
}
check() { # VALUE OP LIMIT WHAT
  if python3 -c "import sys; sys.exit(0 if $1 $2 $3 else 1)"; then echo "ok   $4 ($1)"; else echo "FAIL $4 ($1)"; status=1; fi
}
"$zorvik" --seed 5 --capture "$work/fixed-16.ppm" --seconds 16
"$zorvik" --seed 5 --shaders --capture "$work/shaders-16.ppm" --seconds 16
check "$(mae "$work/fixed-16.ppm" "$work/shaders-16.ppm")" "<=" 0.01 "at 16 s the renderers agree"

"$zorvik" --seed 5 --capture "$work/second.mkv" --seconds 1 --fps 25 </dev/null >/dev/null 2>&1
ffmpeg -v error -sseof -0.04 -i "$work/second.mkv" -frames:v 1 -update 1 "$work/last.png"
"$zorvik" --seed 5 --capture "$work/still-1.ppm" --seconds 1
"$zorvik" --seed 5 --capture "$work/still-0.96.ppm" --seconds 0.96
near=$(mae "$work/last.png" "$work/still-1.ppm")
check "$near" "<=" 0.02 "the still at 1 s is the recording's last frame"
check "$(mae "$work/still-1.ppm" "$work/fixed-16.ppm")" ">" 0.05 "two moments differ"
check "$(mae "$work/last.png" "$work/still-0.96.ppm")" ">" "$near" "and the frame before it is farther from it"
exit $status
