#!/usr/bin/env bash
# build.sh: builds every deliverable for MATLAB (.mexa64) and for Octave (.mex), lays out
# the install folder and runs the demos: the test-host demo, then the credit-portfolio
# demo in Octave (a table, a PNG plot and a Monte Carlo cross-check).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base octave
cmake --preset linux >/dev/null
cmake --build --preset linux
cmake --preset octave >/dev/null
cmake --build --preset octave
bash scripts/install.sh out/install
echo
echo "Install folder out/install/cirjump_mex:"
ls out/install/cirjump_mex
echo
out/linux/examples/demo
echo
mkdir -p out/demo
cd out/demo
# Octave may print "ignoring const execution_exception& while preparing to exit" as it
# leaves; the demo's own exit status decides.
octave-cli --no-gui --norc --quiet --no-history \
  --eval "addpath('$PWD/../install/cirjump_mex/examples'); credit_portfolio_demo" \
  2> >(grep -v 'ignoring const execution_exception' >&2)
