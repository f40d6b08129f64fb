#!/usr/bin/env bash
# build.sh: builds every deliverable and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base
cmake --preset linux >/dev/null
cmake --build --preset linux
echo
echo "Deliverables in out/linux/mex:"
ls out/linux/mex
echo
out/linux/examples/demo
