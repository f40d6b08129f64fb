#!/usr/bin/env bash
# check_mexa64.sh [--sanitizer-runtimes] FILE: exports, symbol versions, needed libraries
# and the glibc versions of one deliverable. The option also allows the sanitizers'
# runtimes.
set -euo pipefail
export LC_ALL=C
runtimes=""
if [ "$1" = --sanitizer-runtimes ]; then
  runtimes='|lib(a|ub|l)san\.so\.[0-9]+'
  shift
fi
file=$1
fail() { echo "FAIL $file: $*" >&2; exit 1; }

[ "$(readelf -h "$file" | awk '/Class:/ {print $2}')" = ELF64 ] || fail "not a 64-bit ELF file"
readelf -h "$file" | grep -q 'Machine:.*X86-64' || fail "not x86-64"

# Defined dynamic symbols, name@version, without the version node's own entry.
exports=$(readelf --dyn-syms -W "$file" | awk '$7 != "UND" && NR > 3 && $8 != "" {print $8}' \
  | grep -v -E '^MEX$' | sort)
want=$'mexFunction@@MEX\nmexVersion@@MEX'
[ "$exports" = "$want" ] || fail "exports are [$(echo $exports)], want [$(echo $want)]"

needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
for lib in libmx.so libmex.so libmat.so; do
  grep -qx "$lib" <<<"$needed" || fail "does not need $lib"
done
# libpthread.so.0: where an older glibc keeps the thread functions of the worker threads.
extra=$(grep -v -x -E 'libmx\.so|libmex\.so|libmat\.so|libc\.so\.6|libm\.so\.6|libpthread\.so\.0'"$runtimes" <<<"$needed" || true)
[ -z "$extra" ] || fail "needs more than the host libraries: $(echo $extra)"
# Loads on every glibc from 2.17 on: no version needed from the C library newer than that,
# and every imported C-library function bound to the oldest version this machine's libc
# and libm define for it (a newer default would raise the floor on the next glibc).
needs=$(readelf -V -W "$file" | sed -n 's/.*Name: \(GLIBC_[0-9.]*\).*/\1/p' | sort -u -V)
newest=$(tail -n 1 <<<"$needs")
[ "$(printf '%s\nGLIBC_2.17\n' "$newest" | sort -V | tail -n 1)" = GLIBC_2.17 ] \
  || fail "needs $newest (versions needed: $(echo $needs))"
oldest=$(for lib in libc.so.6 libm.so.6; do
    objdump -T "$(${CXX:-g++} -print-file-name="$lib")"
  done | awk 'NF > 2 && $0 !~ /\*UND\*/ && $(NF-1) ~ /^\(?GLIBC_2/ {v = $(NF-1); gsub(/[()]/, "", v); print $NF, v}' \
  | sort -k1,1 -k2,2V | awk '$1 != last {print; last = $1}')
[ -n "$oldest" ] || fail "cannot read the versions of the C library"
imports=$(objdump -T "$file" | awk 'NF > 2 && /\*UND\*/ && $(NF-1) ~ /^\(?GLIBC_2/ {v = $(NF-1); gsub(/[()]/, "", v); print $NF, v}' | sort -u)
late=$(join <(echo "$imports") <(echo "$oldest") | awk '$2 != $3 {print $1 "@" $2 " (oldest " $3 ")"}')
[ -z "$late" ] || fail "imports not at their oldest glibc version: $(echo $late)"
echo "ok $file: glibc $(echo $needs)"
