#!/usr/bin/env bash
# The GStreamer element as players use it: gst-launch-1.0 filesrc ! mivoxmdec ! filesink writes
# byte for byte what `mivoxm render` writes at the same rate and interpolation, for modules of
# the four formats; decodebin (with the element's typefinder for files GStreamer's own does not
# know, such as 15-sample MODs) and playbin (gst-play-1.0's) find it; a module pushed through
# a pipe plays too; and a program seeks through it and sees files that are no modules refused.
# Usage: mivoxmdec.sh PLUGIN_DIR MIVOXM SEEK_PROGRAM SOURCE
set -euo pipefail
plugins="$(cd "$1" && pwd)"; tool="$2"; seek="$3"; source="$(cd "$4" && pwd)"
fail() { echo "FAIL: $*"; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export GST_PLUGIN_PATH="$plugins" GST_REGISTRY="$scratch/registry.bin"
corpus="$source/tests/fuzz/corpus/play"
gst-inspect-1.0 mivoxmdec >/dev/null || fail "gst-inspect-1.0 does not find mivoxmdec"

# The PCM of a WAV file that mivoxm render wrote (a 44-byte header before the data).
pcm() { [ "$(dd if="$1" bs=1 skip=36 count=4 status=none)" = data ] || fail "$1: no data chunk at 36"; tail -c +45 "$1"; }
render() { # FILE RATE INTERPOLATION -> $scratch/ref.raw
  "$tool" render "$1" -o "$scratch/ref.wav" --rate "$2" --interpolation "$3" --seconds 86400 >/dev/null
  pcm "$scratch/ref.wav" >"$scratch/ref.raw"
}
while read -r module rate interpolation; do
  render "$corpus/$module" "$rate" "$interpolation"
  gst-launch-1.0 -q filesrc location="$corpus/$module" ! mivoxmdec interpolation="$interpolation" \
    ! "audio/x-raw,format=S16LE,rate=$rate" ! filesink location="$scratch/gst.raw"
  cmp "$scratch/gst.raw" "$scratch/ref.raw" || fail "$module at $rate Hz, $interpolation: mivoxmdec differs from mivoxm render"
  [ -s "$scratch/gst.raw" ] || fail "$module: nothing rendered"
done <<TABLE
instruments.it 44100 sinc
signed.s3m 48000 cubic
xm0104.xm 22050 linear
monday.mod 32000 none
15-samples.mod 44100 sinc
TABLE

# Found by type: decodebin and playbin (what gst-play-1.0 plays through), with nothing named.
for module in instruments.it 15-samples.mod; do
  render "$corpus/$module" 44100 sinc
  gst-launch-1.0 -q filesrc location="$corpus/$module" ! decodebin ! audio/x-raw,format=S16LE,rate=44100 \
    ! filesink location="$scratch/decodebin.raw"
  cmp "$scratch/decodebin.raw" "$scratch/ref.raw" || fail "$module through decodebin differs"
done
render "$corpus/signed.s3m" 44100 sinc
cp "$corpus/signed.s3m" "$scratch/song file.s3m"
timeout 60 gst-launch-1.0 -q playbin uri="$(python3 -c 'import pathlib,sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$scratch/song file.s3m")" \
  audio-sink="filesink location=$scratch/playbin.raw" video-sink=fakesink
cmp "$scratch/playbin.raw" "$scratch/ref.raw" || fail "signed.s3m through playbin differs"

# Pushed through a pipe (fdsrc cannot be pulled from): collected to the end, then played.
render "$corpus/xm0104.xm" 44100 sinc
gst-launch-1.0 -q fdsrc fd=0 ! mivoxmdec ! audio/x-raw,format=S16LE,rate=44100 \
  ! filesink location="$scratch/pushed.raw" <"$corpus/xm0104.xm"
cmp "$scratch/pushed.raw" "$scratch/ref.raw" || fail "xm0104.xm pushed through a pipe differs"

# Tags, duration, seeks and refusals, by a program.
head -c 5000 /dev/urandom >"$scratch/noise.mod"
: >"$scratch/empty.mod"
"$seek" "$corpus/monday.mod" "$scratch/noise.mod" "$scratch/empty.mod"
echo "mivoxmdec: as mivoxm render renders, found by type, seeks exactly"
