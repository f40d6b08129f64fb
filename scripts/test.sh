#!/usr/bin/env bash
# test.sh: builds everything (Linux, 32-bit and 64-bit Windows, Octave) and runs the whole
# test suite; the Windows builds run under Wine, in one prefix made for this run; the
# Octave build runs in octave-cli; the Python package, built as a wheel and installed into
# out/python/venv, runs its suite against the Linux build. Then the Linux suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, its worker-thread tests under
# ThreadSanitizer, and every fuzz target over its committed corpus and for a short fresh
# run (FUZZ_SECONDS each, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh base windows octave fuzz python
for preset in linux windows-x86 windows-x64 octave; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
ctest --preset linux -j "$(nproc)" || status=1

# The Python package as a user installs it, tested from outside the source tree against
# the Linux build's case runner.
bash scripts/python_package.sh
(cd tests/python && CIRJUMP_LINUX_BUILD="$PWD/../../out/linux" \
   ../../out/python/venv/bin/python -m pytest -q -p no:cacheprovider .) || status=1

state=$(mktemp)
trap 'bash tests/windows/wine.sh cleanup "$state"' EXIT
bash tests/windows/wine.sh setup "$state"
read -r MEX_WINEPREFIX _ <"$state"
export MEX_WINEPREFIX
for preset in windows-x86 windows-x64; do
  ctest --preset "$preset" -j "$(nproc)" || status=1
done

# The same deliverables built for Octave and run in Octave itself (after the Linux build:
# its test host replays the Octave suite's calls for the cross-host check).
ctest --preset octave -j "$(nproc)" || status=1

cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
ctest --preset linux-asan -j "$(nproc)" || status=1

# The worker-thread paths (the parallel test and the case table with threads allowed)
# under ThreadSanitizer.
cmake --preset linux-tsan >/dev/null
cmake --build --preset linux-tsan
ctest --preset linux-tsan -j "$(nproc)" || status=1

cmake --preset fuzz -DFUZZ_SECONDS="${FUZZ_SECONDS:-10}" >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz -j "$(nproc)" || status=1
exit $status
