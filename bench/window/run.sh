#!/usr/bin/env bash
# Builds the window benchmark in Release into build-bench-window and runs it on the offscreen
# platform. Works whether or not bench/CMakeLists.txt adds this folder: it builds through a
# small wrapper project of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps.sh"
out="$root/build-bench-window"
mkdir -p "$out/wrapper"
cat >"$out/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(LinotvorWindowBench LANGUAGES CXX)
set(LINOTVOR_TESTS OFF CACHE BOOL "" FORCE)
set(LINOTVOR_BENCH OFF CACHE BOOL "" FORCE)
add_subdirectory("$root" linotvor)
add_subdirectory("$root/bench/window" window)
CMAKE
cmake -S "$out/wrapper" -B "$out" -DCMAKE_BUILD_TYPE=Release >/dev/null
if ! cmake --build "$out" --target bench_window -j"$(nproc)" >"$out/build.log" 2>&1; then cat "$out/build.log"; exit 1; fi
QT_QPA_PLATFORM=offscreen "$out/window/bench_window" "$@"
