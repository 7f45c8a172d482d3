#!/usr/bin/env bash
# The Debian packages as a user gets them: `cmake --build BUILD --target package` writes
# libmivoxmN, libmivoxm-dev and mivoxm-tools; lintian finds no error in them; their soname,
# dependencies and symbols file are right (dpkg-gensymbols checks the symbols file against the
# library, and every call of the header is in it); unpacked into a scratch root (never the
# machine's own system), they build a C program with pkg-config and with CMake that renders
# what the packaged mivoxm renders, and the man page reads.
# Usage: debian_packages.sh BUILD SOURCE MODULE
set -euo pipefail
build="$(cd "$1" && pwd)"; source="$(cd "$2" && pwd)"; module="$(realpath "$3")"
fail() { echo "FAIL: $*"; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

rm -f "$build"/*.deb
cmake --build "$build" --target package >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack"; }
major="$(sed -n 's/^#define MIVOXM_VERSION_MAJOR \([0-9]*\)/\1/p' "$source/include/mivoxm/mivoxm.h")"
version="$major.$(sed -n 's/^#define MIVOXM_VERSION_MINOR \([0-9]*\)/\1/p' "$source/include/mivoxm/mivoxm.h").$(sed -n 's/^#define MIVOXM_VERSION_PATCH \([0-9]*\)/\1/p' "$source/include/mivoxm/mivoxm.h")"
arch="$(dpkg --print-architecture)"
lib="$build/libmivoxm${major}_${version}_$arch.deb"
dev="$build/libmivoxm-dev_${version}_$arch.deb"
tools="$build/mivoxm-tools_${version}_$arch.deb"
for deb in "$lib" "$dev" "$tools"; do [ -f "$deb" ] || fail "not written: $(basename "$deb") (the header says $version)"; done

# lintian: no errors (warnings are printed).
lintian --tag-display-limit 0 "$lib" "$dev" "$tools" >"$scratch/lintian.txt" 2>&1 || true
cat "$scratch/lintian.txt"
grep -q '^E: ' "$scratch/lintian.txt" && fail "lintian reports errors"

# Relations: the library's from dpkg-shlibdeps, the -dev package on this very library, the tool
# on what it links.
depends() { dpkg-deb -f "$1" Depends; }
depends "$lib" | grep -q 'libc6 (>=' || fail "libmivoxm$major does not depend on libc6: $(depends "$lib")"
depends "$lib" | grep -q 'libstdc++6 (>=' || fail "libmivoxm$major does not depend on libstdc++6"
[ "$(depends "$dev")" = "libmivoxm$major (= $version)" ] || fail "libmivoxm-dev depends on: $(depends "$dev")"
depends "$tools" | grep -q 'libc6 (>=' || fail "mivoxm-tools has no shlibs dependencies"

# The library package: soname, shlibs, trigger, and a symbols file that matches the library.
mkdir "$scratch/pkg"
dpkg-deb -R "$lib" "$scratch/pkg"
so="$(find "$scratch/pkg/usr/lib" -name "libmivoxm.so.$major.*" -type f)"
[ -n "$so" ] || fail "no libmivoxm.so.$major.* in the library package"
objdump -p "$so" | grep -q "SONAME *libmivoxm.so.$major\$" || fail "soname is not libmivoxm.so.$major"
[ "$(readlink "$scratch/pkg/usr/lib/libmivoxm.so.$major")" = "$(basename "$so")" ] || fail "no libmivoxm.so.$major link"
grep -qx "libmivoxm $major libmivoxm$major (>= $version)" "$scratch/pkg/DEBIAN/shlibs" || fail "shlibs: $(cat "$scratch/pkg/DEBIAN/shlibs")"
grep -qx "activate-noawait ldconfig" "$scratch/pkg/DEBIAN/triggers" || fail "no ldconfig trigger"
symbols="$scratch/pkg/DEBIAN/symbols"
head -n1 "$symbols" | grep -qx "libmivoxm.so.$major libmivoxm$major #MINVER#" || fail "symbols header: $(head -n1 "$symbols")"
(cd "$scratch" && dpkg-gensymbols -plibmivoxm"$major" -v"$version" -Ppkg -I"$symbols" -e"$so" -c4 -O/dev/null) \
  || fail "the symbols file does not match the library's exports"
# Every call the header declares is exported, and the first calls date from 1.0.
for call in $(sed -n 's/^MIVOXM_API [^(]*[ *]\(mivoxm_[a-z0-9_]*\)(.*/\1/p' "$source/include/mivoxm/mivoxm.h"); do
  grep -q "^ $call@MIVOXM_" "$symbols" || fail "$call is in the header but not in the symbols file"
done
grep -qx " mivoxm_create@MIVOXM_1 1.0.0" "$symbols" || fail "mivoxm_create is not dated 1.0.0"
grep -qx " mivoxm_create2@MIVOXM_1.1 1.1.0" "$symbols" || fail "mivoxm_create2 is not dated 1.1.0"

# Unpacked into a scratch root, as dpkg would lay them out.
root="$scratch/root"
for deb in "$lib" "$dev" "$tools"; do dpkg-deb -x "$deb" "$root"; done
for f in usr/include/mivoxm/mivoxm.h usr/lib/libmivoxm.a usr/lib/libmivoxm.so usr/lib/pkgconfig/mivoxm.pc \
         usr/lib/cmake/MivoXM/MivoXMConfig.cmake usr/bin/mivoxm usr/share/man/man1/mivoxm.1.gz \
         usr/share/doc/libmivoxm$major/copyright; do
  [ -e "$root/$f" ] || fail "not in the packages: /$f"
done
export PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$root/usr/lib/pkgconfig" PKG_CONFIG_PATH=
[ "$(pkg-config --modversion mivoxm)" = "$version" ] || fail "pkg-config --modversion: $(pkg-config --modversion mivoxm)"
grep -q '^prefix=/usr$' "$root/usr/lib/pkgconfig/mivoxm.pc" || fail "mivoxm.pc's prefix is not /usr"
export LD_LIBRARY_PATH="$root/usr/lib"
cc -std=c99 -Wall -Wextra -pedantic -Werror "$source/examples/render_wav.c" $(pkg-config --cflags --libs mivoxm) \
  -o "$scratch/render_wav"
ldd "$scratch/render_wav" | grep -q "libmivoxm.so.$major => $root/usr/lib/" || fail "render_wav does not use the packaged library"
"$scratch/render_wav" "$module" "$scratch/example.wav" >/dev/null
"$root/usr/bin/mivoxm" render "$module" -o "$scratch/tool.wav" --seconds 86400 >/dev/null
cmp "$scratch/example.wav" "$scratch/tool.wav" || fail "the program and the packaged tool render differently"
cc -static -std=c99 -Wall -Wextra -pedantic -Werror "$source/tests/tools/consumer_calls.c" \
  $(pkg-config --static --cflags --libs mivoxm) -o "$scratch/consumer_calls-static"
"$scratch/consumer_calls-static" "$module" >/dev/null

# find_package(MivoXM) from the packaged CMake files.
mkdir "$scratch/project"
cat >"$scratch/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(consumer C)
find_package(MivoXM $major.0 REQUIRED)
add_executable(render_wav "$source/examples/render_wav.c")
target_link_libraries(render_wav PRIVATE MivoXM::mivoxm)
CMAKE
cmake -S "$scratch/project" -B "$scratch/project/build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
cmake --build "$scratch/project/build" >/dev/null
"$scratch/project/build/render_wav" "$module" "$scratch/cmake.wav" >/dev/null
cmp "$scratch/cmake.wav" "$scratch/tool.wav" || fail "the CMake-built program renders differently"

# The man page reads without warnings.
man_warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/mivoxm.1.gz" 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "man page: $man_warnings"
LC_ALL=C.UTF-8 man -l "$root/usr/share/man/man1/mivoxm.1.gz" 2>/dev/null | grep -q "mivoxm render" || fail "man page lacks render"
echo "debian packages: libmivoxm$major, libmivoxm-dev, mivoxm-tools $version: lintian without errors, installed into a scratch root, a program built and run"
