#!/usr/bin/env bash
# The SDL2 family for WebAssembly, built once from Debian's own source packages into a cache
# folder outside the clone, keyed by the versions that went into it.
#
#   tools/web/deps.sh path    prints the cache folder for this machine's versions (no network)
#   tools/web/deps.sh check   exit 0 when that folder holds a finished build
#   tools/web/deps.sh build   builds it when it is missing, then prints it
#
# The sources come through apt-get source with a private sources list and private state,
# written here from the machine's own apt sources (Types: deb-src), so the system's apt setup
# stays as it is. $TIDY_WEB_CACHE overrides the cache root (default ~/.cache/tidyhome-web).
set -euo pipefail

# Bump when the way the libraries are built changes, so an old cache is not used.
recipe=1
packages=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype)
# The binary package whose candidate version names each source package's version.
binaries=(libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfreetype-dev)

die() {
  echo "web deps: $*" >&2
  exit 1
}

emscripten_version() {
  dpkg-query -W -f='${Version}' emscripten 2>/dev/null || true
}

candidate() {
  apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ {print $2; exit}'
}

key() {
  local em
  em=$(emscripten_version)
  [ -n "$em" ] || die "emscripten is not installed (./web.sh installs it)"
  local k="em${em}-r${recipe}"
  for i in "${!packages[@]}"; do
    local v
    v=$(candidate "${binaries[$i]}")
    [ -n "$v" ] && [ "$v" != "(none)" ] || die "apt knows no version of ${binaries[$i]}"
    k+="-${packages[$i]#lib}${v}"
  done
  echo "${k//[^A-Za-z0-9.+_-]/_}"
}

cache_dir() {
  echo "${TIDY_WEB_CACHE:-$HOME/.cache/tidyhome-web}/$(key)"
}

# The machine's apt sources as source-package sources, in a private apt state under $1.
private_apt() {
  local dir=$1
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/sources.list.d"
  : >"$dir/sources.list"
  local found=0
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    # deb822 stanzas: every "Types:" line that names deb becomes deb-src.
    sed -E 's/^Types:.*$/Types: deb-src/' "$f" >"$dir/sources.list.d/$(basename "$f")"
    found=1
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]]' "$f" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >>"$dir/sources.list" || true
    found=1
  done
  shopt -u nullglob
  [ $found -eq 1 ] || die "no apt sources found in /etc/apt"
}

build() {
  local out
  out=$(cache_dir)
  if [ -f "$out/done" ]; then
    echo "$out"
    return
  fi
  command -v emcmake >/dev/null || die "emcmake not found (install the Debian package emscripten)"
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  local jobs=${TIDY_JOBS:-$(nproc 2>/dev/null || echo 2)}
  [ "$jobs" -gt 6 ] && jobs=6
  local work="$out.work"
  rm -rf "$work" "$out"
  mkdir -p "$out"
  mkdir -p "$work/src"
  local apt="$work/apt"
  private_apt "$apt"
  local O=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=1")
  # As root, apt would hand the download to its _apt user, who cannot write into this folder.
  [ "$(id -u)" -eq 0 ] && O+=(-o "APT::Sandbox::User=root")
  echo "web deps: fetching the source packages" >&2
  apt-get "${O[@]}" -qq update >&2 || die "apt-get update of the source lists failed"
  local want=()
  for i in "${!packages[@]}"; do want+=("${packages[$i]}=$(candidate "${binaries[$i]}")"); done
  (cd "$work/src" && apt-get "${O[@]}" -qq source --download-only "${want[@]}" >&2) ||
    die "apt-get source failed for ${want[*]}"
  for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null) || die "cannot unpack $dsc"
  done
  local prefix="$out"
  local cflags="-O2"
  local common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_C_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF)
  src() { echo "$work"/src/"$1"-[0-9]*/; }
  one() {  # name, source folder, cmake options...
    local name=$1 dir=$2
    shift 2
    echo "web deps: building $name" >&2
    emcmake cmake -S "$dir" -B "$work/build/$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
      die "configuring $name failed (see $work/$name.log)"
    cmake --build "$work/build/$name" -j "$jobs" >>"$work/$name.log" 2>&1 || die "building $name failed (see $work/$name.log)"
    cmake --install "$work/build/$name" >>"$work/$name.log" 2>&1 || die "installing $name failed (see $work/$name.log)"
  }
  # Only what the game uses: video, render, events, audio, timers, files.
  one sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  one freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  one sdl2_image "$(src libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  one sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON
  one sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  printf '%s\n' "${want[@]}" >"$out/versions.txt"
  rm -rf "$work"
  touch "$out/done"  # last: a build that stopped half way is never taken for a finished one
  echo "$out"
}

case "${1:-}" in
  path) cache_dir ;;
  check) [ -f "$(cache_dir 2>/dev/null)/done" ] ;;
  build) build ;;
  *) die "usage: tools/web/deps.sh path|check|build" ;;
esac
