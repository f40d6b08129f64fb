#!/usr/bin/env bash
# wine.sh setup STATE | cleanup STATE | run STATE PROGRAM ARGS...
# One Wine prefix per test run: setup makes a fresh one in a temporary folder (or takes
# the one named by MEX_WINEPREFIX, which scripts/test.sh shares between builds) and
# records it in STATE; run starts a Windows program in it; cleanup removes a prefix that
# setup made.
set -euo pipefail
action=$1
state=$2
shift 2
export WINEDEBUG=-all
# No Mono or Gecko installer prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

case $action in
  setup)
    command -v wine >/dev/null || { echo "wine is not installed (scripts/deps.sh windows)" >&2; exit 1; }
    if [ -n "${MEX_WINEPREFIX:-}" ] && [ -d "$MEX_WINEPREFIX" ]; then
      echo "$MEX_WINEPREFIX shared" >"$state"
      exit 0
    fi
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/mex-wine.XXXXXX")
    WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    # Keep the server up for a minute after the last program ends: otherwise it exits
    # whenever no program runs, and one started as it shuts down can fail to launch
    # ("ShellExecuteEx failed"). A minute also lets an interrupted run's server go.
    WINEPREFIX=$prefix wineserver -p60
    echo "$prefix owned" >"$state"
    ;;
  cleanup)
    [ -f "$state" ] || exit 0
    read -r prefix owner <"$state"
    if [ "$owner" = owned ] && [ -d "$prefix" ]; then
      WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
      rm -rf "$prefix"
    fi
    rm -f "$state"
    ;;
  run)
    [ -f "$state" ] || { echo "no Wine prefix: run the wine.prefix test first" >&2; exit 1; }
    read -r prefix _ <"$state"
    export WINEPREFIX=$prefix
    exec wine "$@"
    ;;
  *) echo "wine.sh: unknown action $action" >&2; exit 2 ;;
esac
