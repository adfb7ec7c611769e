#!/usr/bin/env bash
# The window benchmark alone, built as bench/run.sh builds it.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLINOTVOR_BENCH=ON -DLINOTVOR_TESTS=OFF >/dev/null
if ! cmake --build build-bench --target bench_window -j"$(nproc)" >build-bench/build.log 2>&1; then cat build-bench/build.log; exit 1; fi
QT_QPA_PLATFORM=offscreen ./build-bench/bench/window/bench_window "$@"
