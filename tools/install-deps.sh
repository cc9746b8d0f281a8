#!/usr/bin/env bash
# Installs the Debian packages of deps.txt that are missing.
# Usage: tools/install-deps.sh [--with-tests]
# Runs apt-get only as root or through sudo; otherwise names what is missing and fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
with_tests=0
[ "${1:-}" = "--with-tests" ] && with_tests=1

wanted=()
while read -r line; do
  line=${line%%#*}
  line=$(echo "$line" | xargs)
  [ -z "$line" ] && continue
  if [[ $line == test:* ]]; then
    [ $with_tests -eq 1 ] || continue
    line=$(echo "${line#test:}" | xargs)
  fi
  wanted+=("$line")
done < "$here/deps.txt"

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: these packages are missing and I cannot install them without root: ${missing[*]}" >&2
  echo "       run: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
