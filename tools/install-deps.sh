#!/usr/bin/env bash
# Installs the Debian packages of deps.txt that are missing.
# Usage: tools/install-deps.sh [--with-tests] [--with GROUP]...
# Lines of deps.txt without a group are always wanted; "test:" lines with --with-tests, and any
# other "GROUP:" line (e.g. "cross:", for tools/build-arm64.sh) only with --with GROUP.
# Runs apt-get only as root or through sudo; otherwise names what is missing and fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
groups=" "
while [ $# -gt 0 ]; do
  case "$1" in
    --with-tests) groups+="test " ;;
    --with) [ $# -ge 2 ] || { echo "error: --with needs a group name" >&2; exit 2; }; groups+="$2 "; shift ;;
    *) echo "error: unknown argument $1 (expected --with-tests or --with GROUP)" >&2; exit 2 ;;
  esac
  shift
done

wanted=()
while read -r line; do
  line=${line%%#*}
  line=$(echo "$line" | xargs)
  [ -z "$line" ] && continue
  if [[ $line =~ ^([a-z0-9-]+):(.*)$ ]]; then
    [[ $groups == *" ${BASH_REMATCH[1]} "* ]] || continue
    line=$(echo "${BASH_REMATCH[2]}" | xargs)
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
