#!/usr/bin/env bash
# The library-only build (-DMIVOXM_LIBRARY_ONLY=ON) on a view of this machine without SDL2,
# OpenGL, FFmpeg, libFLAC, CLI11 or GStreamer: pkg-config sees nothing, and CMake's find_package
# is kept from SDL2 and CLI11 (OpenGL, FFmpeg and GoogleTest it must not even look for: the
# cache shows what it looked up). It must configure and build with the C++
# compiler alone, say what its tool leaves out, build nothing of the show, install a library that
# the consumer test (consumer.sh: the examples and every call, shared, static and through CMake)
# builds against, and give a tool whose render is byte for byte the full build's.
# Usage: library_only.sh SOURCE BUILD_DIR MODULE REFERENCE_MIVOXM
set -euo pipefail
source="$(cd "$1" && pwd)"; build="$2"; module="$(realpath "$3")"; reference="$4"
fail() { echo "FAIL: $*"; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/no-pkgconfig"
export PKG_CONFIG_LIBDIR="$scratch/no-pkgconfig" PKG_CONFIG_PATH=
generator="Unix Makefiles"; command -v ninja >/dev/null && generator=Ninja
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
cmake -G "$generator" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMIVOXM_LIBRARY_ONLY=ON \
  -DZORVIK_WERROR=ON "${launcher[@]}" \
  -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; fail "configure"; }
for said in "libFLAC not found" "SDL2 not found: play is left out" "CLI11 not found" "mivoxmdec element is left out"; do
  grep -q "$said" "$scratch/configure.log" || { cat "$scratch/configure.log"; fail "configure does not say: $said"; }
done
if grep -Eiq '^(SDL2_DIR|OPENGL_[A-Za-z_]*|CLI11_DIR|AV[A-Z_]*|FLAC_[A-Z_]*LIBRARIES|GTest_DIR)[^=]*=/' "$build/CMakeCache.txt"; then
  fail "the library-only build found one of what it must not need: $(grep -Ei '^(SDL2_DIR|OPENGL|CLI11_DIR|AV|FLAC_.*LIBRARIES|GTest_DIR)' "$build/CMakeCache.txt")"
fi
cmake --build "$build" -j "$(nproc)" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "build"; }
for absent in demo platform/app platform/render platform/audio tools/compose tests; do
  [ ! -e "$build/$absent" ] || fail "the library-only build made $absent"
done

# The tool without FLAC, SDL2 and CLI11.
tool="$build/tools/mivoxm/mivoxm"
"$tool" --help | grep -q "mivoxm render FILE -o OUT.wav" || fail "--help"
"$tool" info "$module" | grep -q "^format: MOD$" || fail "info"
status=0; "$tool" render "$module" --bogus 2>"$scratch/err" || status=$?
[ "$status" = 2 ] && grep -q "unknown option --bogus" "$scratch/err" || fail "an unknown option: status $status, $(cat "$scratch/err")"
for bad in "--rate 7999" "--seconds nan" "--seconds -1" "--buffer 0" "--interpolation best" "--rate 44100x"; do
  status=0
  # shellcheck disable=SC2086
  "$tool" render "$module" -o "$scratch/x.wav" $bad 2>/dev/null || status=$?
  [ "$status" = 2 ] || fail "render $bad was taken (status $status)"
done
status=0; "$tool" render "$module" -o "$scratch/song.flac" >/dev/null 2>"$scratch/err" || status=$?
[ "$status" = 1 ] && grep -q "no FLAC output" "$scratch/err" || fail "render to .flac: status $status, $(cat "$scratch/err")"
status=0; "$tool" play "$module" </dev/null 2>"$scratch/err" || status=$?
[ "$status" = 1 ] && grep -q "no sound output" "$scratch/err" || fail "play: status $status, $(cat "$scratch/err")"
for options in "" "--rate 22050 --interpolation cubic --mono" "--interpolation none --no-clip --buffer 333 --seconds 2.5"; do
  # shellcheck disable=SC2086
  "$tool" render "$module" -o "$scratch/plain.wav" $options >/dev/null
  # shellcheck disable=SC2086
  "$reference" render "$module" -o "$scratch/full.wav" $options >/dev/null
  cmp "$scratch/plain.wav" "$scratch/full.wav" || fail "render $options differs from the full build's tool"
done
"$tool" trace "$module" --ticks 50 --from-order 1 >"$scratch/plain.txt"
"$reference" trace "$module" --ticks 50 --from-order 1 >"$scratch/full.txt"
cmp "$scratch/plain.txt" "$scratch/full.txt" || fail "trace differs from the full build's tool"

# The installed library as a program outside the repository uses it.
"$source/tests/tools/consumer.sh" "$build" "$source" "$module"
echo "library-only build: the engine and the tool with a C++ compiler alone"
