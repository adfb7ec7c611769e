#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in ./build-asan and runs
# the test suite there, all but the X-driven end-to-end tests; the first report fails the run.
# Quiet on success.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-asan
mkdir -p "$out"
jobs=$(nproc)

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
# -Og -g1: the sanitizers' checks at a third of -O2 -g's compile time (976 s of CPU against 401 s for
# the whole tree here, as much as the plain build), with names and lines in every report; the tests
# still run in under a minute on six cores.
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG" \
  -DLINOTVOR_TESTS=ON -DLINOTVOR_WERROR=ON \
  "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  >"$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
if ! cmake --build "$out" -j"$jobs" >"$out/build.log" 2>&1; then cat "$out/build.log"; exit 1; fi

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# The X-driven end-to-end tests stay in the plain build: they drive the same code the offscreen
# window tests run here, and under the sanitizers they alone took most of this pass's test time
# (about 100 of 117 s on two cores, since they run one at a time).
if ! (cd "$out" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" -E '^e2e/' \
        >test.log 2>&1); then
  echo "tests under sanitizers failed:"; cat "$out/test.log"; exit 1
fi
