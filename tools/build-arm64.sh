#!/usr/bin/env bash
# Cross-builds the arm64 Debian package (ARM laptops, Raspberry Pi, Linux phones) and plays the
# demo script with the arm64 program under qemu:
#   tools/build-arm64.sh [OUT_DIR]   ->  OUT_DIR/tidyhome_VERSION_arm64.deb (default build-arm64)
#
# Debian's arm64 -dev packages (and what they depend on) are fetched by apt from the machine's own
# sources, with private state and cache under OUT_DIR/apt, and unpacked into the sysroot
# OUT_DIR/sysroot; the system's dpkg architectures and package database are left as they are.
# Compiled with g++-aarch64-linux-gnu against the sysroot; the icons are rasterised and the demo
# played by the arm64 program under qemu-aarch64.
# The test suite runs it as install.arm64 (about two minutes of a six-core machine). Downloaded
# packages are kept in OUT_DIR/apt/cache for the next run.
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../build-arm64}")
cd "$(dirname "$0")/.."
src=$PWD
mkdir -p "$out"
apt_dir=$out/apt
sysroot=$out/sysroot
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
arch=arm64 triple=aarch64-linux-gnu
stamp() { echo "[$(date -u +%T)] $*"; }
t0=$(date +%s)

tools/install-deps.sh --with package --with cross

# --- private apt: the machine's own sources, read for arm64 only ---
# apt reads /etc/apt/sources.list(.d) as they are; a source that names no architecture is read
# for APT::Architectures, here arm64 alone. Lists, cache and package status are private.
rm -rf "$apt_dir/state"
mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/state/status"
apt_opts=(-o "Dir::State=$apt_dir/state" -o "Dir::State::status=$apt_dir/state/status"
  -o "Dir::Cache=$apt_dir/cache" -o "APT::Architecture=$arch"
  -o "APT::Architectures::=$arch" -o "pkgCacheGen::Essential=none" -o "APT::Install-Recommends=false"
  -o "Debug::NoLocking=true" -o "APT::Sandbox::User=root")
stamp "apt-get update (private state)"
apt-get "${apt_opts[@]}" -qq update
# What the build finds with pkg-config and find_package, the C and C++ libraries, and the font.
wanted=(libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libcurl4-openssl-dev
  nlohmann-json3-dev libc6-dev libstdc++-12-dev fonts-dejavu-core)
stamp "downloading ${wanted[*]} and their dependencies"
apt-get "${apt_opts[@]}" -qq -y --download-only install "${wanted[@]}" >"$out/apt-download.log" 2>&1 ||
  { cat "$out/apt-download.log"; exit 1; }
# Exactly the versions apt chose now (the cache may hold others from an earlier run).
debs=()
while read -r name ver; do
  f=("$apt_dir/cache/archives/${name%:*}_${ver//:/%3a}"_*.deb)
  [ -f "${f[0]}" ] || { echo "FAIL: apt chose $name $ver but did not download it" >&2; exit 1; }
  debs+=("${f[0]}")
done < <(apt-get "${apt_opts[@]}" -s install "${wanted[@]}" | sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p')
[ ${#debs[@]} -gt 0 ] || { echo "FAIL: apt chose no packages for the sysroot" >&2; exit 1; }
# The sysroot is unpacked again only when apt chose other packages than last time.
if [ -d "$sysroot" ] && [ -f "$out/sysroot.list" ] && [ "$(cat "$out/sysroot.list")" = "$(printf '%s\n' "${debs[@]##*/}")" ]; then
  stamp "the sysroot already holds these ${#debs[@]} packages"
else
  # Other libraries and headers: the build starts afresh (their files keep the packages' dates).
  rm -rf "$out/sysroot.list" "$out/build"
  stamp "unpacking ${#debs[@]} packages into the sysroot"
  rm -rf "$sysroot"
  mkdir -p "$sysroot"
  for d in "${debs[@]}"; do dpkg-deb -x "$d" "$sysroot"; done
  # Merged /usr as on an installed system, and absolute links made to point inside the sysroot.
  for d in bin sbin lib; do
    if [ -d "$sysroot/$d" ] && [ ! -L "$sysroot/$d" ]; then
      mkdir -p "$sysroot/usr/$d"
      cp -a "$sysroot/$d/." "$sysroot/usr/$d/"
      rm -rf "${sysroot:?}/$d"
    fi
    [ -e "$sysroot/$d" ] || ln -s "usr/$d" "$sysroot/$d"
  done
  find "$sysroot" -type l -lname '/*' | while read -r link; do
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$(readlink "$link")")" "$link"
  done
  printf '%s\n' "${debs[@]##*/}" >"$out/sysroot.list"
fi

# --- the cross build ---
cat >"$out/toolchain.cmake" <<TC
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER $triple-gcc)
set(CMAKE_CXX_COMPILER $triple-g++)
set(CMAKE_SYSROOT $sysroot)
set(CMAKE_LIBRARY_ARCHITECTURE $triple)
set(CMAKE_FIND_ROOT_PATH $sysroot)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L $sysroot)
set(ENV{PKG_CONFIG_SYSROOT_DIR} $sysroot)
set(ENV{PKG_CONFIG_LIBDIR} $sysroot/usr/lib/$triple/pkgconfig:$sysroot/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
TC
stamp "configuring and building for $arch"
tb=$(date +%s)
build=$out/build
# Debian's hardening flags for arm64, as tools/build-deb.sh uses them for the build machine.
flags=$(DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)
cflags=$(eval "$flags"; echo "$CFLAGS $CPPFLAGS") cxxflags=$(eval "$flags"; echo "$CXXFLAGS $CPPFLAGS")
ldflags=$(eval "$flags"; echo "$LDFLAGS")
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$out/toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_INSTALL_PREFIX=/usr -DTIDY_TESTS=OFF -DTIDY_DEB_ARCHITECTURE=$arch >"$out/configure.log" ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" >"$out/build.log" 2>&1 || { tail -40 "$out/build.log"; exit 1; }
build_s=$(( $(date +%s) - tb ))
file "$build/tidyhome"

# --- the package ---
# dpkg-shlibdeps reads the system's package database, which knows no arm64 package; the Depends
# of the libraries the program links come from the shlibs files of the sysroot's packages.
stamp "packaging"
declare -A lib_pkg
for d in "${debs[@]}"; do
  dpkg-deb -e "$d" "$out/ctl" && [ -f "$out/ctl/shlibs" ] &&
    while read -r lib ver dep; do
      [[ $lib == udeb: ]] && continue
      [ -n "$dep" ] && lib_pkg["$lib.so.$ver"]=$dep
      [ -n "$dep" ] && lib_pkg["$lib-$ver.so"]=$dep
    done <"$out/ctl/shlibs"
  rm -rf "$out/ctl"
done
shlib_depends=()
for soname in $($triple-readelf -d "$build/tidyhome" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  dep=${lib_pkg[$soname]:-}
  [ -n "$dep" ] || { echo "FAIL: no package in the sysroot gives $soname" >&2; exit 1; }
  [[ " ${shlib_depends[*]} " == *" $dep,"* ]] || shlib_depends+=("$dep,")
done
depends=$(echo "${shlib_depends[*]}" | sed 's/,$//')
cmake -S "$src" -B "$build" -DTIDY_DEB_SHLIB_DEPENDS="$depends" >/dev/null
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls -t "$out"/tidyhome_*_arm64.deb | head -1)
dpkg-deb -f "$deb" Package Version Architecture Depends
lint=0
lintian --no-cfg --fail-on error "$deb" >"$out/lintian.log" 2>&1 || lint=$?
grep -v 'running with root privileges' "$out/lintian.log" || true
[ $lint -eq 0 ] || { echo "FAIL: lintian"; exit 1; }

# --- the packaged game, run from / by qemu: its data found from its own folder ---
# (No --check-content here: it limits how long a sprite may take to draw, and emulation is
# several times slower; install.tree checks the same files natively.)
stamp "the package's program under qemu-aarch64: --version and the demo play script"
rm -rf "$out/unpacked"
dpkg-deb -x "$deb" "$out/unpacked"
game=$out/unpacked/usr/games/tidyhome
tq=$(date +%s.%N)
(cd / && unset TIDY_ROOT && export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy &&
  qemu-aarch64 -L "$sysroot" "$game" --version &&
  qemu-aarch64 -L "$sysroot" "$game" --headless --play "$out/unpacked/usr/share/tidyhome/demo.play") >"$out/demo.log" 2>&1 ||
  { tail -20 "$out/demo.log"; echo "FAIL: the packaged game under qemu"; exit 1; }
qemu_s=$(awk -v a="$tq" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
head -1 "$out/demo.log"
tail -1 "$out/demo.log"
stamp "done in $(( $(date +%s) - t0 )) s (cross build ${build_s} s, the runs under qemu ${qemu_s} s): $deb"
