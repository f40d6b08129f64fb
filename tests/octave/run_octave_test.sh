#!/usr/bin/env bash
# run_octave_test.sh OCTAVE_CLI TEST_FILE MEX_DIR SOURCE_DIR [FUNCTION]
# Runs the %! blocks of one test file in a fresh octave-cli with the built extensions,
# the help texts and the test helpers on the path. Exit 77 (skipped) when FUNCTION is
# named but its extension has not been built.
set -uo pipefail
octave=$1 file=$2 mexdir=$3 src=$4 fn=${5:-}
if [ -n "$fn" ] && [ ! -e "$mexdir/$fn.mex" ]; then
  echo "skipped: $fn.mex is not built in this tree"
  exit 77
fi
export CIRJUMP_MEX_DIR=$mexdir CIRJUMP_SOURCE_DIR=$src
# Octave may print "ignoring const execution_exception& while preparing to exit" when it
# leaves; only the test result decides.
exec "$octave" --no-gui --norc --quiet --no-history --eval "
  addpath('$mexdir'); addpath('$src/help'); addpath('$src/tests/octave');
  [n, nmax] = test('$file', 'quiet', stdout);
  printf('%d of %d passed\n', n, nmax);
  exit(double(nmax == 0 || n < nmax));"
