#!/usr/bin/env bash
# bench.sh: builds the benchmarks and runs them, writing the result tables to
# bench/RESULTS.md: every kernel beside its floor, then (when the Octave build and
# octave-cli are present) every extension beside the code an Octave user would write.
# Speed is never part of the test suite; this is the only place it is measured.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base
results=bench/RESULTS.md
cmake --preset bench >/dev/null
cmake --build --preset bench
out/bench/bench/kernel_bench --benchmark_color=false --benchmark_min_time=0.2 \
  --benchmark_repetitions=5 --results="$results.kernels"

octave_part=""
if command -v octave-cli >/dev/null 2>&1 && grep -q '"name": "octave"' CMakePresets.json; then
  if cmake --preset octave >/dev/null && cmake --build --preset octave; then
    octave_part="$results.octave"
    octave-cli --no-gui --no-window-system -q bench/octave/bench_octave.m \
      "out/octave/mex" "$octave_part" || octave_part=""
  fi
fi

{
  cat "$results.kernels"
  if [ -n "$octave_part" ] && [ -s "$octave_part" ]; then
    echo
    cat "$octave_part"
  else
    echo
    echo "## Octave"
    echo
    echo "Skipped: the Octave build (preset \`octave\`) or \`octave-cli\` is not available."
  fi
} >"$results"
rm -f "$results.kernels" "$results.octave"
echo "Results in $results"
