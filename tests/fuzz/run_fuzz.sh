#!/usr/bin/env bash
# run_fuzz.sh replay TARGET CORPUS_DIR: runs every committed input once.
# run_fuzz.sh run TARGET CORPUS_DIR SECONDS: fuzzes from the committed inputs for a while;
#   new inputs go to a scratch folder, a finding is kept under artifacts/ beside TARGET.
set -euo pipefail
mode=$1 target=$2 corpus=$3
name=$(basename "$target")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allow_user_segv_handler=1:abort_on_error=1:quarantine_size_mb=64}
# ctest passes the symbolizer beside the compiler (tests/fuzz/CMakeLists.txt).
[ -n "${ASAN_SYMBOLIZER_PATH:-}" ] && export ASAN_SYMBOLIZER_PATH
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
artifacts="$(dirname "$target")/artifacts/$name"
mkdir -p "$artifacts"

case $mode in
  replay)
    shopt -s nullglob
    inputs=("$corpus"/*)
    if [ ${#inputs[@]} -eq 0 ]; then
      # Every deliverable has its corpus: an empty one would replay nothing and pass.
      echo "$name: no committed inputs in $corpus"
      exit 1
    fi
    set +e
    "$target" -artifact_prefix="$artifacts/" "${inputs[@]}" >"$artifacts/replay.log" 2>&1
    status=$?
    tail -n 40 "$artifacts/replay.log"
    exit $status
    ;;
  run)
    seconds=$4
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
    set +e
    "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$work" >"$artifacts/run.log" 2>&1
    status=$?
    grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' "$artifacts/run.log" | tail -n 60
    exit $status
    ;;
  *) echo "run_fuzz.sh: unknown mode $mode" >&2; exit 2 ;;
esac
