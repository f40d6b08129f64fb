#!/usr/bin/env bash
# deps.sh GROUP...: installs the Debian packages a group of steps needs, if missing.
# Groups: base (compilers, CMake, GoogleTest, Google Benchmark); windows (MinGW-w64
# cross compilers for 32-bit and 64-bit Windows, Wine 8 with its 32-bit half);
# octave (octave-cli, mkoctfile and Octave's mex.h, make for `pkg install`, and gnuplot
# with a font so that octave-cli draws PNG files without a display); fuzz (clang with
# libFuzzer and the sanitizer runtimes, the symbolizer for their reports); python (Debian's
# Python with its headers, NumPy, SciPy, pytest, Matplotlib, the wheel builder, venv and
# Dask distributed for the Python package, its tests, demo and benchmarks); typing (mypy,
# and pyright from npm where npm is present, for the tests of the type stubs); docs
# (Sphinx, numpydoc and the furo theme for the documentation site).
set -euo pipefail

# The fuzzing clang is the one the fuzz preset names (its only statement of a version).
clang_version=$(sed -n 's/.*"CMAKE_CXX_COMPILER": "clang++-\([0-9]*\)".*/\1/p' \
  "$(dirname "$0")/../CMakePresets.json")

packages_for() {
  case $1 in
    base) echo "g++ cmake ninja-build libgtest-dev libbenchmark-dev binutils" ;;
    windows) echo "g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64" ;;
    octave) echo "octave liboctave-dev make gnuplot-nox fonts-freefont-otf" ;;
    fuzz) echo "clang-$clang_version libclang-rt-$clang_version-dev llvm-$clang_version" ;;
    python) echo "python3 python3-dev python3-numpy python3-scipy python3-pytest python3-matplotlib python3-build python3-setuptools python3-wheel python3-venv python3-distributed python3-pybind11 python3-hypothesis python3-xarray" ;;
    typing) echo "mypy" ;;
    docs) echo "python3-sphinx python3-numpydoc furo" ;;
    *) echo "deps.sh: unknown group '$1'" >&2; exit 2 ;;
  esac
}

# pyright is an npm package; its test is skipped where npm is missing.
for group in "$@"; do
  if [ "$group" = typing ] && ! command -v pyright >/dev/null && command -v npm >/dev/null; then
    echo "Installing pyright (npm)"
    npm install --global --silent --no-audit --no-fund pyright@1.1.414 >/dev/null ||
      echo "deps.sh: pyright could not be installed; its test is skipped" >&2
  fi
done

missing=()
for group in "$@"; do
  for p in $(packages_for "$group"); do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

# 32-bit Wine needs the i386 architecture known to dpkg before apt can see its packages.
needs_i386=no
for p in "${missing[@]}"; do
  case $p in *:i386) needs_i386=yes ;; esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "deps.sh: missing packages (${missing[*]}); run as root or install them." >&2
  exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [ "$needs_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get -o DPkg::Lock::Timeout=1200 update -qq
apt-get -o DPkg::Lock::Timeout=1200 install -y -qq --no-install-recommends "${missing[@]}"
