#!/usr/bin/env bash
# run_octave_test.sh OCTAVE_CLI TEST_FILE FOLDER SOURCE_DIR [FILE]
# Runs the %! blocks of one test file in a fresh octave-cli with FOLDER (the installed
# extensions and help texts) and the test helpers on the path. Fails before starting
# Octave when the test file, the extension of a function of CIRJUMP_FUNCTIONS (the
# build's list) in FOLDER, or FILE (another program the test calls) is missing.
set -uo pipefail
octave=$1 file=$2 folder=$3 src=$4 extra=${5:-}
: "${CIRJUMP_FUNCTIONS:?is not set (the functions of the build)}"
missing=0
for need in "$file" $extra; do
  [ -e "$need" ] || { echo "missing: $need"; missing=1; }
done
for f in ${CIRJUMP_FUNCTIONS//,/ }; do
  [ -e "$folder/$f.mex" ] || { echo "missing: $folder/$f.mex is not built"; missing=1; }
done
[ $missing -eq 0 ] || exit 1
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
