#!/usr/bin/env bash
# run_octave_test.sh OCTAVE_CLI TEST_FILE FOLDER SOURCE_DIR [FUNCTION[,FUNCTION...]]
# Runs the %! blocks of one test file in a fresh octave-cli with FOLDER (the installed
# extensions and help texts) and the test helpers on the path. Exits 77 (skipped) when
# a named FUNCTION's extension is not in FOLDER.
set -uo pipefail
octave=$1 file=$2 folder=$3 src=$4 fn=${5:-}
for f in ${fn//,/ }; do
  if [ ! -e "$folder/$f.mex" ]; then
    echo "skipped: $f.mex is not built in this tree"
    exit 77
  fi
done
export CIRJUMP_FOLDER=$folder CIRJUMP_SOURCE_DIR=$src
cd "$(mktemp -d)" || exit 1
# Octave may print "ignoring const execution_exception& while preparing to exit" as it
# leaves; only the test result decides.
"$octave" --no-gui --norc --quiet --no-history --eval "
  addpath('$src/tests/octave'); addpath('$folder');
  [n, nmax] = test('$file', 'quiet', stdout);
  printf('%d of %d passed\n', n, nmax);
  exit(double(nmax == 0 || n < nmax));"
rc=$?
rm -rf "$PWD"
exit $rc
