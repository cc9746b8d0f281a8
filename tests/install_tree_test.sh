#!/usr/bin/env bash
# The game as a user gets it: `cmake --install` into a DESTDIR, the installed tree copied to a
# folder of its own, and run from / with neither the build tree nor the source tree in reach
# (hidden behind empty folders in a private mount namespace where the system allows one).
#   install_tree_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$(realpath "$1") src=$(realpath "$2") version=$3
work=$(mktemp -d /tmp/tidy_install_XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install"; }
stage=$work/stage/usr
for f in bin/tidyhome share/tidyhome/scenes/bedroom.json share/tidyhome/assets/sounds/cheer.ogg \
  share/tidyhome/demo.play share/applications/com.tidyhome.game.desktop \
  share/metainfo/com.tidyhome.game.metainfo.xml share/man/man6/tidyhome.6.gz \
  share/icons/hicolor/scalable/apps/com.tidyhome.game.svg share/doc/tidyhome/copyright \
  share/doc/tidyhome/changelog.gz; do
  [ -f "$stage/$f" ] || fail "cmake --install did not install $f"
done
# Each PNG icon is the size its folder names (PNG header: width and height at bytes 16 to 23).
for size in 16 22 24 32 48 64 128 256 512; do
  png=$stage/share/icons/hicolor/${size}x${size}/apps/com.tidyhome.game.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  dims=$(od -An -tu1 -j16 -N8 "$png" | xargs)
  want="0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))"
  [ "$dims" = "$want" ] || fail "the ${size}x${size} icon has the header size $dims"
done
! find "$stage" -name '*.md' | grep -q . || fail "notes for developers were installed"
# The main menu's first frame, rasterised at build time.
seed=$stage/share/tidyhome/raster-seed
find "$seed" -name '*.raster' -printf '%f\n' >"$work/seed-files" 2>/dev/null || true
[ -s "$work/seed-files" ] || fail "cmake --install did not install the raster seed in share/tidyhome/raster-seed"

desktop-file-validate "$stage/share/applications/com.tidyhome.game.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$stage/share/metainfo/com.tidyhome.game.metainfo.xml" ||
  fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$stage/share/metainfo/com.tidyhome.game.metainfo.xml" ||
  fail "the metainfo has no release entry for $version"
[ "$(gzip -dc "$stage/share/doc/tidyhome/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "the changelog's latest entry is not $version"

# The installed tree, copied: the game must find its data from its own location.
cp -a "$stage" "$work/copy"
game=$work/copy/bin/tidyhome
root=$work/copy/share/tidyhome
# Sanitizer suppressions come along, as the source tree is out of reach.
if [[ ${LSAN_OPTIONS:-} =~ (^|:)suppressions=([^:]*) ]]; then
  supp=${BASH_REMATCH[2]}
  cp "$supp" "$work/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/$supp/$work/lsan.supp}
fi
if [[ ${TSAN_OPTIONS:-} =~ (^|[ :])suppressions=([^ :]*) ]]; then  # tools/tsan.sh
  supp=${BASH_REMATCH[2]}
  cp "$supp" "$work/tsan.supp"
  export TSAN_OPTIONS=${TSAN_OPTIONS/$supp/$work/tsan.supp}
fi
mkdir -p "$work/home"
cat >"$work/run.sh" <<RUN
set -euo pipefail
cd /
unset TIDY_ROOT
export HOME=$work/home XDG_DATA_HOME= XDG_CACHE_HOME= SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$game" --version
"$game" --help | grep -F "Tidy Home $version"
"$game" --check-content
# A first start in a window (SDL's dummy video driver draws into memory) takes the main menu's
# rasters from the installed seed, so it stores none of them in its fresh cache; with the seed
# moved away, the same first start stores what the seed would have given.
rm -rf "$work/home/.cache"
for seed in with without; do
  [ \$seed = with ] || mv "$root/raster-seed" "$work/seed-aside"
  "$game" --window 1280x720 --frames 1 >"$work/start-\$seed-seed.log"
  { find "$work/home/.cache" -name '*.raster' -printf '%f\n' 2>/dev/null || true; } >"$work/cached-\$seed-seed"
  rm -rf "$work/home/.cache" "$work/home/.local"
done
mv "$work/seed-aside" "$root/raster-seed"
"$game" --headless --play "$root/demo.play"
RUN
hidden=no
mkdir "$work/probe"
if unshare -rm mount -t tmpfs tidy-probe "$work/probe" 2>/dev/null; then
  hide="mount -t tmpfs tidy-hidden '$src'"
  case "$build/" in "$src"/*) ;; *) hide+=" && mount -t tmpfs tidy-hidden '$build'" ;; esac
  unshare -rm bash -c "$hide && bash '$work/run.sh'" >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the copied tree"; }
  hidden=yes
else
  bash "$work/run.sh" >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the copied tree"; }
fi
grep -qx "tidyhome $version" "$work/run.log" || fail "--version does not print tidyhome $version"
grep -qxF "check-content: every scene and asset in $root is fine" "$work/run.log" ||
  { cat "$work/run.log"; fail "--check-content did not check the copied tree"; }
grep -q '^play: .*demo.play: passed' "$work/run.log" || { tail -20 "$work/run.log"; fail "the demo play script"; }
for seed in with without; do
  grep -q '^log: video: .* 1280x720 pixels' "$work/start-$seed-seed.log" ||
    { cat "$work/start-$seed-seed.log"; fail "the first start in a window $seed the seed showed no frame"; }
done
from_seed=$(comm -12 <(sort "$work/cached-with-seed") <(sort "$work/seed-files") | xargs)
[ -z "$from_seed" ] || fail "the first start rasterised what the installed seed holds: $from_seed"
[ -s "$work/cached-without-seed" ] || fail "without the seed the first start stored no rasters (is the cache used?)"
not_seeded=$(comm -23 <(sort "$work/cached-without-seed") <(sort "$work/seed-files") | xargs)
[ -z "$not_seeded" ] || fail "the seed lacks rasters of the main menu's first frame: $not_seeded"
echo "installed tree copied to $work/copy runs from / (source and build trees hidden: $hidden)"
