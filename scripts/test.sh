#!/usr/bin/env bash
# test.sh: builds everything and runs the whole test suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target over its
# committed corpus and for a short fresh run. JOBS (default: all cores) bounds parallelism;
# FUZZ_SECONDS (default 10) is the fresh run per target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
bash scripts/deps.sh base fuzz

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs"

cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan -j "$jobs"
ctest --preset linux-asan -j "$jobs"

cmake --preset fuzz -DFUZZ_SECONDS="${FUZZ_SECONDS:-10}" >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
