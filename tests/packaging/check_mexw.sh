#!/usr/bin/env bash
# check_mexw.sh OBJDUMP FILE: machine, exports, imported DLLs and the absence of debug
# sections of one Windows deliverable.
set -euo pipefail
objdump=$1
file=$2
fail() { echo "FAIL $file: $*" >&2; exit 1; }

dump=$("$objdump" -p "$file")
case $file in
  *.mexw32) want_format=pei-i386; want_exports=$'_mexFunction\nmexFunction' ;;
  *.mexw64) want_format=pei-x86-64; want_exports=mexFunction ;;
  *) fail "neither .mexw32 nor .mexw64" ;;
esac
grep -q "file format $want_format\$" <<<"$dump" || fail "not $want_format"
grep -q 'DLL$' <<<"$(grep -A12 '^Characteristics' <<<"$dump")" || fail "not a DLL"

# Names in the export table, between its header line and the next blank line.
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && NF == 0 {t=0} t {print $NF}' \
  <<<"$dump" | sort)
[ "$exports" = "$want_exports" ] || fail "exports are [$(echo $exports)], want [$(echo $want_exports)]"

# Both names must lead to the one entry.
rvas=$(awk '/^Export Address Table/ {t=1; next} t && NF == 0 {t=0} t && /Export RVA/ {print $(NF-2)}' \
  <<<"$dump" | sort -u | wc -l)
[ "$rvas" -eq 1 ] || fail "the exports lead to $rvas different addresses"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | sort -u)
grep -qx 'libmx.dll' <<<"$imports" || fail "does not import libmx.dll"
extra=$(grep -v -i -x -E 'libmx\.dll|libmex\.dll|kernel32\.dll|msvcrt\.dll|ucrtbase\.dll|api-ms-win-[a-z0-9-]+\.dll' \
  <<<"$imports" || true)
[ -z "$extra" ] || fail "imports more than the host and the system: $(echo $extra)"
debug=$("$objdump" -h "$file" | awk '$2 ~ /^\.(debug|zdebug)/ {print $2}')
[ -z "$debug" ] || fail "carries debug sections: $(echo $debug)"
echo "ok $file: exports $(echo $exports); imports $(echo $imports)"
