#!/usr/bin/env bash
# wine.sh setup STATE | cleanup STATE | run STATE PROGRAM ARGS...
# One Wine prefix per test run: setup makes a fresh one in a temporary folder (or takes
# the one named by MEX_WINEPREFIX, which scripts/test.sh shares between builds) and
# records it in STATE; run starts a Windows program in it; cleanup removes a prefix that
# setup made, with the server folders Wine keeps for it outside the prefix.
set -euo pipefail
action=$1
state=$2
shift 2
export WINEDEBUG=-all
# No Mono or Gecko installer prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Wine keeps a prefix's server folder (socket and lock) in <temp>/<name>/server-<dev>-<ino>
# and leaves the folder behind when the server exits: <name> is a wine-XXXXXX made once
# per prefix and recorded in its file "wineserver", <temp> the temporary folder (TMPDIR,
# else /tmp) of whichever process started the server, <dev> and <ino> the prefix's own,
# in hex. Removes that folder from each place it can be, and <name> when it is empty.
remove_server_folders() {
  local prefix=$1 name dev ino t
  [ -f "$prefix/wineserver" ] || return 0
  name=$(head -c 64 "$prefix/wineserver" | tr -d '\n')
  case $name in wine-??????) ;; *) return 0 ;; esac
  read -r dev ino < <(stat -c '%d %i' "$prefix")
  for t in "${2:-}" "${TMPDIR:-/tmp}" /tmp; do
    [ -n "$t" ] && [ -d "$t/$name" ] || continue
    rm -rf "$t/$name/$(printf 'server-%x-%x' "$dev" "$ino")"
    rmdir "$t/$name" 2>/dev/null || true
  done
}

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
    # The temporary folder the prefix's server started in, for cleanup.
    echo "$prefix owned ${TMPDIR:-/tmp}" >"$state"
    ;;
  cleanup)
    [ -f "$state" ] || exit 0
    read -r prefix owner started_in <"$state"
    if [ "$owner" = owned ] && [ -d "$prefix" ]; then
      # The server writes the registry as it goes: wait for it to be gone.
      WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
      WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
      remove_server_folders "$prefix" "$started_in"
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
