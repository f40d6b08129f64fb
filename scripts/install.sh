#!/usr/bin/env bash
# install.sh [PREFIX]: lays out PREFIX/cirjump_mex (default PREFIX: out/install), the one
# folder a user adds to the MATLAB or Octave path: the extensions of every host built in
# this tree (.mexa64 from out/linux, .mex from out/octave, .mexw32/.mexw64 from the
# Windows builds), the help texts and the examples; plus PREFIX/cirjump-<version>.tar.gz,
# the Octave package, when the Octave build exists.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-out/install}
found=0
for preset in linux octave windows-x86 windows-x64; do
  if [ -f "out/$preset/CMakeCache.txt" ]; then
    cmake --install "out/$preset" --prefix "$prefix" >/dev/null
    echo "installed out/$preset into $prefix"
    found=1
  fi
done
[ $found -eq 1 ] || { echo "install.sh: nothing built yet (run scripts/build.sh)" >&2; exit 1; }
