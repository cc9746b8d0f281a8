#!/usr/bin/env bash
# Builds the release Debian package of this machine's architecture with Debian's hardening
# flags, and checks it with lintian: build-deb/tidyhome_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --with package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS; the preprocessor's flags (_FORTIFY_SOURCE) go with them.
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DTIDY_TESTS=OFF >/dev/null
cmake --build build-deb -j "$jobs"
(cd build-deb && cpack -G DEB)
deb=$(ls -t build-deb/tidyhome_*.deb | head -1)
lintian --no-cfg --fail-on error "$deb"
echo "$deb"
