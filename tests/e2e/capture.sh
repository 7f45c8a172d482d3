#!/usr/bin/env bash
# The show recorded: 3 s at 50 fps with a fixed seed into .mkv, twice. Checks the streams
# (1024 x 768, 150 frames, 44100 Hz stereo sound of 3 s), that both recordings decode to the
# same frames, that the frames differ from each other, that a frame shows the sky, the blocks
# and the floor, and that the sound is exactly what the engine renders of the soundtrack.
#   capture.sh ZORVIK MIVOXM MONDAY_MOD
set -euo pipefail
zorvik="$1"; mivoxm="$2"; monday="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0
for run in 1 2; do
  "$zorvik" --capture "$work/show$run.mkv" --seconds 3 --fps 50 --seed 7 </dev/null 2>&1 | tail -1
done
probe() { ffprobe -v error -count_frames -select_streams "$1" -show_entries "stream=$2" -of default=nw=1:nk=1 "$work/show1.mkv" | tr '\n' ' '; }
[ "$(probe v codec_name,width,height,nb_read_frames)" = "h264 1024 768 150 " ] || fail "video stream: $(probe v codec_name,width,height,nb_read_frames)"
[ "$(probe a codec_name,sample_rate,channels)" = "flac 44100 2 " ] || fail "sound stream: $(probe a codec_name,sample_rate,channels)"
for run in 1 2; do
  ffmpeg -v error -i "$work/show$run.mkv" -map 0:v -f framemd5 - | grep -v '^#' | awk -F, '{print $6}' >"$work/frames$run"
done
cmp -s "$work/frames1" "$work/frames2" || fail "two recordings with the same seed differ"
distinct=$(sort -u "$work/frames1" | wc -l)
[ "$distinct" -ge 140 ] || fail "only $distinct of 150 frames differ from each other"
ffmpeg -v error -i "$work/show1.mkv" -vf "select=eq(n\,140)" -vframes 1 "$work/frame.png"
read -r sky floor blocks < <(python3 "$here/pixels.py" facts "$work/frame.png")
echo "frame 140: sky $sky floor $floor blocks $blocks"
awk -v s="$sky" -v f="$floor" -v b="$blocks" 'BEGIN { exit !(s > 0.02 && f > 0.05 && b > 0.005) }' ||
  fail "the picture does not hold sky, floor and blocks"
ffmpeg -v error -i "$work/show1.mkv" -map 0:a -f s16le "$work/sound.raw"
"$mivoxm" render "$monday" -o "$work/engine.wav" --seconds 3 >/dev/null
tail -c +45 "$work/engine.wav" >"$work/engine.raw"
[ "$(stat -c %s "$work/sound.raw")" -eq $((132300 * 4)) ] || fail "the sound is not 3 s long"
cmp -s "$work/sound.raw" "$work/engine.raw" || fail "the recording's sound differs from the engine's render"
echo "capture end to end: ok"
