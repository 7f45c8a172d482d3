#!/usr/bin/env bash
# A program outside the repository against the installed library: install the build into a
# temporary prefix, compile examples/render_wav.c with pkg-config alone, and check that it
# writes the same file as `mivoxm render`; build programs that use every 1.1 call and the 1.2
# calls, and the game-loop example against the shared library and, with pkg-config --static, as static
# programs, and check that they run alike.
# Usage: consumer.sh BUILD_DIR SOURCE_DIR MODULE
set -euo pipefail
build="$1"; source="$2"; module="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
for f in include/mivoxm/mivoxm.h lib/libmivoxm.a lib/libmivoxm.so.1 lib/cmake/MivoXM/MivoXMConfig.cmake bin/mivoxm; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ "$(pkg-config --modversion mivoxm)" = "1.2.0" ] || { echo "pkg-config: wrong version"; exit 1; }
cc -std=c99 -Wall -Wextra -pedantic -Werror "$source/examples/render_wav.c" $(pkg-config --cflags --libs mivoxm) \
  -o "$prefix/render_wav"
LD_LIBRARY_PATH="$prefix/lib" "$prefix/render_wav" "$module" "$prefix/example.wav"
# The player example builds too where SDL2 is there (the show's build installs it; the
# library-only build's test hides it).
if pkg-config --exists sdl2; then
  cc -std=c99 -Wall -Wextra -Werror "$source/examples/play_sdl.c" $(pkg-config --cflags --libs mivoxm sdl2) \
    -o "$prefix/play_sdl"
else
  echo "SDL2 is not visible: examples/play_sdl.c not built"
fi
"$prefix/bin/mivoxm" render "$module" -o "$prefix/tool.wav" --seconds 86400 >/dev/null
cmp "$prefix/example.wav" "$prefix/tool.wav"

# The 1.1 and 1.2 calls, linked to the shared library and then statically (no libmivoxm.so needed).
for program in tests/tools/consumer_calls.c tests/tools/consumer_calls12.c examples/game_loop.c; do
  name="$(basename "$program" .c)"
  cc -std=c99 -Wall -Wextra -pedantic -Werror "$source/$program" $(pkg-config --cflags --libs mivoxm) \
    -o "$prefix/$name"
  cc -static -std=c99 -Wall -Wextra -pedantic -Werror "$source/$program" \
    $(pkg-config --static --cflags --libs mivoxm) -o "$prefix/$name-static"
  if ldd "$prefix/$name-static" 2>/dev/null | grep -q mivoxm; then
    echo "$name-static: still needs the shared library"; exit 1
  fi
done
LD_LIBRARY_PATH="$prefix/lib" "$prefix/consumer_calls" "$module"
"$prefix/consumer_calls-static" "$module"
LD_LIBRARY_PATH="$prefix/lib" "$prefix/consumer_calls12" "$module"
"$prefix/consumer_calls12-static" "$module"
# A 1.2 call is bound to the library's 1.2 node, so an older library refuses the program by name.
for call in mivoxm_prepare_seeking mivoxm_prepare_seeking_step mivoxm_sfx_play_pcm mivoxm_set_seek_fade; do
  nm -D "$prefix/consumer_calls12" | grep -q "$call@MIVOXM_1.2" || { echo "consumer_calls12: $call not bound to MIVOXM_1.2"; exit 1; }
done
LD_LIBRARY_PATH="$prefix/lib" "$prefix/game_loop" "$module" "$prefix/game.raw" >"$prefix/game.txt"
"$prefix/game_loop-static" "$module" "$prefix/game-static.raw" >"$prefix/game-static.txt"
cmp "$prefix/game.raw" "$prefix/game-static.raw"
cmp "$prefix/game.txt" "$prefix/game-static.txt"
[ "$(stat -c %s "$prefix/game.raw")" = $((6 * 44100 * 4)) ] || { echo "game_loop: wrong length"; exit 1; }

# The same program through CMake's find_package(MivoXM).
mkdir -p "$prefix/project"
cat >"$prefix/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(consumer C)
find_package(MivoXM 1.2 REQUIRED)
add_executable(render_wav "$source/examples/render_wav.c")
target_link_libraries(render_wav PRIVATE MivoXM::mivoxm)
CMAKE
cmake -S "$prefix/project" -B "$prefix/project/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/project/build" >/dev/null
"$prefix/project/build/render_wav" "$module" "$prefix/cmake.wav" >/dev/null
cmp "$prefix/cmake.wav" "$prefix/tool.wav"
echo "the installed library renders what mivoxm render renders"
