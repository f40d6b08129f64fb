#!/usr/bin/env bash
# build.sh: builds every deliverable for Linux, 32-bit and 64-bit Windows, and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base windows
for preset in linux windows-x86 windows-x64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
for preset in linux windows-x86 windows-x64; do
  echo
  echo "Deliverables in out/$preset/mex:"
  ls "out/$preset/mex"
done
echo
out/linux/examples/demo
