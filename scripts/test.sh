#!/usr/bin/env bash
# test.sh: builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base
cmake --preset linux >/dev/null
cmake --build --preset linux
ctest --preset linux -j "$(nproc)"

# The same deliverables built for Octave and run in Octave itself.
bash scripts/deps.sh octave
cmake --preset octave >/dev/null
cmake --build --preset octave
ctest --preset octave -j "$(nproc)"
