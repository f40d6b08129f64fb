#!/usr/bin/env bash
# sweep_maxima.sh SCALE SEED...: the largest Linux-Windows differences over sweeps larger
# than the test suite runs, for the agreement table (docs/agreement.md) and the tolerances of
# tests/cases/cases.txt. For each seed it writes the sweep table at SCALE, runs it through
# the Linux build and, under Wine, through both Windows builds, and compares; then it
# prints, per width and per rule of the table, the largest difference over all seeds by
# that rule's unit. Needs the linux, windows-x86 and windows-x64 presets built. Results
# stay in out/sweep-maxima/ (large: about 35 MB per unit of SCALE, seed and build); with
# SWEEP_REUSE=1 results already there are compared again (after a change of the table's
# rules, say) instead of being run again.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: scripts/sweep_maxima.sh SCALE SEED..." >&2; exit 2; }
scale=$1
shift
dir=out/sweep-maxima
mkdir -p "$dir"
runner=out/linux/tests/cases/case_runner
state=$(mktemp)
trap 'bash tests/windows/wine.sh cleanup "$state"; rm -f "$state"' EXIT
bash tests/windows/wine.sh setup "$state"

for seed in "$@"; do
  table=$dir/sweeps-$scale-$seed.txt
  out/linux/tests/cases/sweep_table tests/cases/cases.txt "$table" "$scale" "$seed"
  if [ "${SWEEP_REUSE:-0}" != 1 ] || [ ! -s "$dir/x64-$scale-$seed.txt" ]; then
    "$runner" run "$table" "$dir/linux-$scale-$seed.txt" >/dev/null
    for width in x86 x64; do
      bash tests/windows/wine.sh run "$state" "out/windows-$width/testhost/case_runner.exe" run \
        "$table" "$dir/$width-$scale-$seed.txt" >/dev/null 2>&1 &
    done
    wait
  fi
  for width in x86 x64; do
    # A difference beyond the table's rule is what we are here to measure: the exit status
    # says nothing.
    "$runner" compare "$table" "$dir/linux-$scale-$seed.txt" "$dir/$width-$scale-$seed.txt" |
      grep -v '^DIFFER' >"$dir/compare-$width-$scale-$seed.txt" || true
  done
done

for width in x86 x64; do
  echo "== Linux against $width Windows, scale $scale, seeds $*"
  cat "$dir"/compare-"$width"-"$scale"-*.txt | awk '
    / largest / {
      n = split($0, w, " ")
      for (i = 1; i <= n; ++i) if (w[i] == "largest") { v = w[i + 1] + 0; break }
      rule = $0; sub(/.*rule: /, "", rule); sub(/;.*/, "", rule)
      where = substr($0, index($0, " largest ") + 9); sub(/^[^ ]+ /, "", where); sub(/;.*/, "", where)
      if (!($1 in max) || v > max[$1]) { max[$1] = v; at[$1] = where }
      unit[$1] = rule
      next
    }
    / differ;/ { if (!($1 in max)) { max[$1] = -1; unit[$1] = "bit for bit" } d = $0
                 sub(/.* values, +/, "", d); sub(/ differ.*/, "", d); diff[$1] += d }
    END { for (k in max) printf "%-34s %s\n", k, (max[k] < 0 ? "bit for bit, " diff[k] " values differ" : max[k] " (" at[k] ")") }' |
    sort
done
