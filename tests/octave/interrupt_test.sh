#!/usr/bin/env bash
# interrupt_test.sh OCTAVE_CLI FOLDER: a Ctrl-C (SIGINT) sent to octave-cli during a call of
# many seconds ends it between blocks of its work, as Octave ends an interrupted builtin:
# the statement after the call never runs, and Octave (run with --eval) exits at once.
set -uo pipefail
octave=$1 folder=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
for call in "factor_default_pmf_c2 (0.5 * ones (1, 2e5), 0.5 * ones (1, 2e5), 0.3)" \
            "sector_default_pmf_c (0.5 * ones (1, 2e5), 0.5 * ones (1, 2e5), 0.3, [ones(1, 1e5), 2 * ones(1, 1e5)], 0.1 * ones (1, 2e5), [0.1 0.2], [0.3 0.4])"; do
  "$octave" --no-gui --norc --quiet --no-history \
    --eval "addpath('$folder'); P = $call; disp('finished')" >"$dir/out" 2>&1 &
  pid=$!
  sleep 2
  kill -INT $pid
  # The call itself runs for ten seconds and more.
  for _ in $(seq 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then
    echo "FAIL: still running 3 s after SIGINT: $call"
    kill -KILL $pid
    fail=1
  elif grep -q finished "$dir/out"; then
    echo "FAIL: the statement after the interrupted call ran: $call"
    fail=1
  else
    echo "ok: interrupted: $call"
  fi
  wait $pid 2>/dev/null
done
exit $fail
