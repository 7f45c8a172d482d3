# Shared by ./run and ./test: the Debian packages the project needs, and the builds.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# What the show and the tool need to build; what the tests and benchmarks add (with the Debian
# packages' checks and the GStreamer element, which is built where GStreamer's files are).
PACKAGES_BUILD=(cmake g++ make pkg-config libcli11-dev libsdl2-dev libgl-dev libglu1-mesa-dev libgles-dev libgl1-mesa-dri libflac-dev
  libavformat-dev libavcodec-dev libswscale-dev)
PACKAGES_TEST=(ninja-build googletest libgtest-dev libbenchmark-dev xvfb xauth x11-utils xdotool x11-apps imagemagick mesa-utils
  valgrind python3 ffmpeg
  lintian dpkg-dev man-db
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools gstreamer1.0-plugins-base)

# Installs whichever of the given Debian packages are missing (needs root).
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure DIR [cmake options...]: with Ninja where it is installed (it starts a program's
# own files while the libraries it links are still compiling), else with make. A folder made
# by the other generator is started afresh. CONFIGURE_WITH names a wrapper (emcmake).
configure() {
  local dir="$1"; shift
  local generator="Unix Makefiles"
  command -v ninja >/dev/null && generator=Ninja
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  ${CONFIGURE_WITH:-} cmake -G "$generator" -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
  configure "$@"
  cmake --build "$1" -j "$JOBS"
}
