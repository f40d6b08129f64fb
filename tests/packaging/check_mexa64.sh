#!/usr/bin/env bash
# check_mexa64.sh [--sanitizer-runtimes] FILE: exports, symbol versions and needed
# libraries of one deliverable. The option also allows the sanitizers' runtimes.
set -euo pipefail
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
extra=$(grep -v -x -E 'libmx\.so|libmex\.so|libmat\.so|libc\.so\.6|libm\.so\.6'"$runtimes" <<<"$needed" || true)
[ -z "$extra" ] || fail "needs more than the host libraries: $(echo $extra)"
echo "ok $file"
