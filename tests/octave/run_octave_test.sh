#!/usr/bin/env bash
# run_octave_test.sh OCTAVE_CLI TEST_FILE FOLDER SOURCE_DIR [NEED[,NEED...]]
# Runs the %! blocks of one test file in a fresh octave-cli with FOLDER (the installed
# extensions and help texts) and the test helpers on the path. Exits 77 (skipped) when
# a NEED is missing: a function whose extension is not in FOLDER, or a file (a path).
set -uo pipefail
octave=$1 file=$2 folder=$3 src=$4 fn=${5:-}
for f in ${fn//,/ }; do
  case $f in
    /*) need=$f ;;
    *) need=$folder/$f.mex ;;
  esac
  if [ ! -e "$need" ]; then
    echo "skipped: $need is not built in this tree"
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
