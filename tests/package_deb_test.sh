#!/usr/bin/env bash
# `cpack -G DEB` from a configured build: the package's Depends name what the game opens at run
# time, its program is stripped and sits in /usr/games, the raster seed is in, and lintian finds
# no error.
#   package_deb_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1") version=$2
work=$(mktemp -d /tmp/tidy_deb_XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$work/tidyhome_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work"; fail "no $deb"; }

depends=$(dpkg-deb -f "$deb" Depends)
# dlopened (SDL2_mixer, SDL2_ttf, curl), read as a file (the font), and linked (SDL2, SDL2_image).
for pkg in libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 fonts-dejavu-core libsdl2-2.0-0 libsdl2-image-2.0-0 libcurl4 libc6; do
  [[ ", $depends," == *", $pkg"[\ ,]* ]] || fail "Depends lacks $pkg: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"

dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/games/tidyhome
[ -x "$bin" ] || fail "no /usr/games/tidyhome in the package"
! readelf -S "$bin" | grep -qE '\.symtab|\.debug_' || fail "the program is not stripped"
for f in usr/share/doc/tidyhome/copyright usr/share/doc/tidyhome/changelog.gz usr/share/man/man6/tidyhome.6.gz; do
  [ -f "$work/root/$f" ] || fail "no $f in the package"
done
# The main menu's first frame rasterised at build time, for a quick first start.
find "$work/root/usr/share/tidyhome/raster-seed" -name '*.raster' 2>/dev/null | grep -q . ||
  fail "no raster seed in /usr/share/tidyhome/raster-seed"

lintian --no-cfg --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
grep -v 'running with root privileges' "$work/lintian.log" || true
echo "$(basename "$deb"): Depends: $depends"
