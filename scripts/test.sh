#!/usr/bin/env bash
# test.sh: builds everything (Linux, 32-bit and 64-bit Windows, Octave) and runs the whole
# test suite; the Windows builds run under Wine, in one prefix made for this run; the
# Octave build runs in octave-cli; the Python package, built as a wheel and installed into
# out/python/venv, runs its suite against the Linux build (and checks the wheel, the sdist
# and the type stubs), the same wheel runs its own tests in a fresh environment that sees
# only NumPy and pytest, and its documentation site is built with warnings as errors.
# Then the Linux suite again under AddressSanitizer and UndefinedBehaviorSanitizer (and
# the Python racing-caller tests against an extension built so), its worker-thread tests under
# ThreadSanitizer, and every fuzz target over its committed corpus and for a short fresh
# run (FUZZ_SECONDS each, default 10). Last, the run's own footprint: every step keeps its
# temporary files in a private TMPDIR, which must be empty at the end, and the user's
# settings must be as they were (tests/footprint/footprint.sh).
# The last line of the output names the suites that passed and those that failed, also
# when a build step stops the run early.
set -euo pipefail
cd "$(dirname "$0")/.."

passed=() failed=() step="installing the dependencies" state="" footprint=""
# run_suite NAME COMMAND...: runs one suite; its result goes into the closing line.
run_suite() {
  local name=$1
  shift
  step="the $name suite"
  if "$@"; then passed+=("$name"); else failed+=("$name"); fi
}
finish() {
  local rc=$? stopped_in=$step
  set +e
  [ -z "$state" ] || bash tests/windows/wine.sh cleanup "$state"
  if [ -n "$footprint" ]; then
    run_suite footprint bash tests/footprint/footprint.sh check "$footprint"
    [ ${#failed[@]} -eq 0 ] || [ $rc -ne 0 ] || rc=1
  fi
  step=$stopped_in
  local line="suites: ${#passed[@]} passed, ${#failed[@]} failed"
  [ ${#failed[@]} -eq 0 ] || line="$line (failed: ${failed[*]})"
  if [ $rc -ne 0 ] && [ ${#failed[@]} -eq 0 ]; then
    line="$line; stopped in $step (exit $rc), later suites not run"
  fi
  echo "$line"
  exit $rc
}
trap finish EXIT

bash scripts/deps.sh base windows octave fuzz python typing docs
# Every step's temporary files in a folder of this run's own; Matplotlib's settings and
# font cache in the clone.
mkdir -p out
TMPDIR=$(bash tests/footprint/footprint.sh begin out/footprint.state)
footprint=out/footprint.state
export TMPDIR MPLCONFIGDIR="$PWD/out/matplotlib"
for preset in linux windows-x86 windows-x64 octave; do
  step="the $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

run_suite linux ctest --preset linux -j "$(nproc)"

# The Python package as a user installs it, tested from outside the source tree against
# the Linux build's case runner (and, for the demo, the Octave build); pytest's temporary
# folders go under out/, not into the system's.
python_suite() {
  (cd tests/python && CIRJUMP_LINUX_BUILD="$PWD/../../out/linux" \
     ../../out/python/venv/bin/python -m pytest -q -p no:cacheprovider \
     --basetemp="$PWD/../../out/python/pytest" .)
}
step="the Python package"
bash scripts/python_package.sh
run_suite python python_suite
run_suite python-user bash scripts/python_user_tests.sh
run_suite python-docs env CIRJUMP_DOCS_INSTALLED=1 bash scripts/docs.sh

step="the Wine prefix"
state=$(mktemp)
bash tests/windows/wine.sh setup "$state"
read -r MEX_WINEPREFIX _ <"$state"
export MEX_WINEPREFIX
for preset in windows-x86 windows-x64; do
  run_suite "$preset" ctest --preset "$preset" -j "$(nproc)"
done

# The same deliverables built for Octave and run in Octave itself (after the Linux build:
# its test host replays the Octave suite's calls for the cross-host check).
run_suite octave ctest --preset octave -j "$(nproc)"

step="the linux-asan build"
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
run_suite linux-asan ctest --preset linux-asan -j "$(nproc)"

# Callers that rewrite the arguments from another thread while a Python call runs, against
# the extension built under the same sanitizers, loaded by Debian's Python with their
# runtimes preloaded (the package staged beside the build, as the wheel lays it out).
python_asan_suite() {
  local pkg=out/python-asan/package installed
  installed=$(out/python/venv/bin/python -c \
    "import cirjump, os; print(os.path.dirname(cirjump.__file__))")
  # The installed package's modules (generated ones included), with the sanitized core.
  rm -rf "$pkg" && mkdir -p "$pkg"
  cp -r "$installed" "$pkg/cirjump"
  rm -f "$pkg"/cirjump/_core*.so
  cp out/python-asan/python/cirjump/_core*.so "$pkg/cirjump/"
  (cd tests/python && ASAN_OPTIONS=detect_leaks=0 \
     LD_PRELOAD="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so)" \
     PYTHONPATH="$PWD/../../$pkg" /usr/bin/python3 -m pytest -q -p no:cacheprovider \
     --basetemp="$PWD/../../out/python-asan/pytest" -k "rewriting or reported" \
     test_interrupts_and_races.py)
}
step="the python-asan build"
cmake --preset python-asan >/dev/null
cmake --build --preset python-asan --target cirjump_core
run_suite python-asan python_asan_suite

# The worker-thread paths (the parallel test and the case table with threads allowed)
# under ThreadSanitizer.
step="the linux-tsan build"
cmake --preset linux-tsan >/dev/null
cmake --build --preset linux-tsan
run_suite linux-tsan ctest --preset linux-tsan -j "$(nproc)"

step="the fuzz build"
cmake --preset fuzz -DFUZZ_SECONDS="${FUZZ_SECONDS:-10}" >/dev/null
cmake --build --preset fuzz
run_suite fuzz ctest --preset fuzz -j "$(nproc)"

[ ${#failed[@]} -eq 0 ]
