#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench and runs them; the data stays in bench/data.
# Each prints key=value lines measured against a peer in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/install-deps.sh bench/packages.txt
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLINOTVOR_BENCH=ON -DLINOTVOR_TESTS=OFF >/dev/null
if ! cmake --build build-bench -j"$(nproc)" >build-bench/build.log 2>&1; then cat build-bench/build.log; exit 1; fi
./build-bench/bench/bench_run "$@"
./build-bench/bench/text/bench_text "$@"
QT_QPA_PLATFORM=offscreen ./build-bench/bench/window/bench_window
./bench/startup/run.sh
