#!/usr/bin/env bash
# check_sse2.sh OBJDUMP LIBRARY...: the 32-bit x86 code of our own libraries computes in
# SSE2 registers. The x87 unit may only move values (32-bit x86 returns doubles in it)
# and convert integers; x87 arithmetic would mean extended-precision intermediates.
set -euo pipefail
objdump=$1
shift
status=0
for lib in "$@"; do
  found=$("$objdump" -d --no-show-raw-insn "$lib" | awk -F'\t' 'NF >= 2 {split($2, w, " "); print w[1]}' \
    | grep -E '^(fadd|faddp|faddl|fiadd|fsub|fsubr|fsubp|fsubrp|fsubl|fmul|fmulp|fmull|fimul|fdiv|fdivr|fdivp|fdivrp|fdivl|fsqrt|fsin|fcos|fsincos|fptan|fpatan|f2xm1|fyl2x|fyl2xp1|fscale|fprem|fprem1|frndint)[a-z]*$' \
    | grep -v -x 'fadds' | sort | uniq -c || true)
  if [ -n "$found" ]; then
    echo "FAIL $lib uses x87 arithmetic:" >&2
    echo "$found" >&2
    status=1
  else
    echo "ok $lib"
  fi
done
exit $status
