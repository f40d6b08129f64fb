#!/usr/bin/env bash
# build.sh: builds every deliverable for Linux (.mexa64), 32-bit and 64-bit Windows
# (.mexw32, .mexw64) and Octave (.mex), lays out the install folder and runs the demos:
# the test-host demo, then the credit-portfolio demo in Octave (a table, a PNG plot and a
# Monte Carlo cross-check). Builds the Python package cirjump as a wheel, installs it into
# the virtual environment out/python/venv and runs the same demo in Python. Leaves nothing
# outside the clone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base windows octave
# Nothing left outside the clone: every step's temporary files in a folder of this run's
# own, removed at the end; Matplotlib's settings and font cache in the clone.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/cirjump-build.XXXXXX")
trap 'rm -rf "$TMPDIR"' EXIT
export TMPDIR MPLCONFIGDIR="$PWD/out/matplotlib"
for preset in linux windows-x86 windows-x64 octave; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
for preset in linux windows-x86 windows-x64 octave; do
  echo
  echo "Deliverables in out/$preset/mex:"
  ls "out/$preset/mex"
done
bash scripts/install.sh out/install
bash scripts/python_package.sh
echo
echo "Install folder out/install/cirjump_mex (add it to the MATLAB or Octave path):"
ls out/install/cirjump_mex
echo
out/linux/examples/demo
echo
mkdir -p out/demo
cd out/demo
# Octave may print "ignoring const execution_exception& while preparing to exit" as it
# leaves; the demo's own exit status decides.
LC_ALL=C.UTF-8 octave-cli --no-gui --norc --quiet --no-history \
  --eval "addpath('$PWD/../install/cirjump_mex/examples'); credit_portfolio_demo" \
  2> >(grep -v 'ignoring const execution_exception' >&2)
echo
# The Python demo, from the installed package (not the source tree): out/demo/python.
../python/venv/bin/python ../../examples/python/credit_portfolio_demo.py --out-dir python
