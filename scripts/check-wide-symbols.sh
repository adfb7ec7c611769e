#!/usr/bin/env bash
# The build of the block forms for AVX2, BMI2 and POPCNT defines no code that the rest of the
# program could take for its own: every function it defines for others to link is in the
# namespace linotvor::wide (core/isa.h). An inline function left outside it, compiled with AVX2
# here and without it elsewhere, might be the one copy the linker keeps, and stop the program on
# a processor without AVX2. Usage: check-wide-symbols.sh OBJECT...
set -euo pipefail
status=0
for object in "$@"; do
  # T: code, W: weak code (an inline function or template), i: an indirect function; by their
  # mangled names, which begin with the namespaces.
  if stray=$(nm --defined-only "$object" | grep -E '^[0-9a-f]+ [TWi] ' | grep -vE ' [TWi] _ZNK?8linotvor4wide'); then
    echo "$object defines code outside linotvor::wide:" >&2
    echo "$stray" | c++filt >&2
    status=1
  fi
done
exit $status
