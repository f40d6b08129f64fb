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

# The machine field of a PE file's header, in hex (8664 for x86-64, 14c for x86).
pe_machine() {
  local at
  at=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 0
  [ -n "$at" ] || return 0
  od -An -tx2 -j$((at + 4)) -N2 "$1" 2>/dev/null | tr -d ' '
}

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
    # Debian's wine command starts every program in its 32-bit loader, which hands a
    # 64-bit one on through start.exe; under load that hand-over can fail ("ShellExecuteEx
    # failed"). A 64-bit program goes straight to the 64-bit loader where there is one.
    if [ -x /usr/lib/wine/wine64 ] && [ "$(pe_machine "$1")" = 8664 ]; then
      exec /usr/lib/wine/wine64 "$@"
    fi
    exec wine "$@"
    ;;
  *) echo "wine.sh: unknown action $action" >&2; exit 2 ;;
esac
