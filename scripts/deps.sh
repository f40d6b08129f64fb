#!/usr/bin/env bash
# deps.sh GROUP...: installs the Debian packages a group of steps needs, if missing.
# Groups: base (compilers, CMake, GoogleTest, Google Benchmark);
#         octave (octave-cli, mkoctfile and Octave's mex.h, make for `pkg install`, and
#         gnuplot with a font so that octave-cli draws PNG files without a display).
set -euo pipefail

packages_for() {
  case $1 in
    base) echo "g++ cmake ninja-build libgtest-dev libbenchmark-dev binutils" ;;
    octave) echo "octave liboctave-dev make gnuplot-nox fonts-freefont-otf" ;;
    *) echo "deps.sh: unknown group '$1'" >&2; exit 2 ;;
  esac
}

missing=()
for group in "$@"; do
  for p in $(packages_for "$group"); do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "deps.sh: missing packages (${missing[*]}); run as root or install them." >&2
  exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
