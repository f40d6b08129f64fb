#!/usr/bin/env bash
# bench.sh: builds the benchmarks and runs them, writing the result tables to
# bench/RESULTS.md: every kernel beside its floor, then (when the Octave build and
# octave-cli are present) every extension beside the code an Octave user would write, then
# the Python package beside the NumPy code a Python user would write (built and installed
# into out/python/venv first), with a pybind11 binding of one kernel for the call overhead.
# Speed is never part of the test suite; this is the only place it is measured.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base
results=bench/RESULTS.md
# The machine beside the figures: they move with its load (it may be shared).
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
cmake --preset bench >/dev/null
cmake --build --preset bench
out/bench/bench/kernel_bench --benchmark_color=false --benchmark_min_time=0.2 \
  --benchmark_repetitions=5 --results="$results.kernels"

octave_part=""
if command -v octave-cli >/dev/null 2>&1 && grep -q '"name": "octave"' CMakePresets.json; then
  if cmake --preset octave >/dev/null && cmake --build --preset octave; then
    octave_part="$results.octave"
    octave-cli --no-gui --no-window-system --no-history -q bench/octave/bench_octave.m \
      "out/octave/mex" "$octave_part" || octave_part=""
  fi
fi

python_part="$results.python"
bash scripts/python_package.sh
probe=out/python/probe
mkdir -p "$probe"
# The pybind11 binding of rank_positions, only to compare the per-call overhead.
g++ -O2 -shared -fPIC -ffp-contract=off $(/usr/bin/python3 -m pybind11 --includes) \
  -I. bench/python/pybind11_probe.cpp utilities/ranks_in_sample.cpp \
  -o "$probe/pybind11_probe$(/usr/bin/python3-config --extension-suffix)" || true
(cd out && python/venv/bin/python ../bench/python/bench_python.py "../$python_part" "$PWD/../$probe") \
  || python_part=""
batch_part="$results.batch"
out/python/venv/bin/python bench/python/bench_batch.py "$batch_part" out/bench/bench/portfolio_loop \
  || batch_part=""

machine="Machine: $(nproc) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -n1)); load average (1, 5, 15 min) $load_start at the start of the run, $(cut -d' ' -f1-3 /proc/loadavg) at its end."
{
  # The machine's line after the opening paragraph of the kernel tables.
  awk -v m="$machine" '{ print } /^Written by/ && !done { print ""; print m; done = 1 }' \
    "$results.kernels"
  if [ -n "$octave_part" ] && [ -s "$octave_part" ]; then
    echo
    cat "$octave_part"
  else
    echo
    echo "## Octave"
    echo
    echo "Skipped: the Octave build (preset \`octave\`) or \`octave-cli\` is not available."
  fi
  if [ -n "$python_part" ] && [ -s "$python_part" ]; then
    echo
    cat "$python_part"
  fi
  if [ -n "$batch_part" ] && [ -s "$batch_part" ]; then
    echo
    cat "$batch_part"
  fi
} >"$results"
rm -f "$results.kernels" "$results.octave" "$results.python" "$results.batch"
echo "Results in $results"
