#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check-format.sh   # the layout of the lines this change wrote, before a long build
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLINOTVOR_TESTS=ON -DLINOTVOR_WERROR=ON >/dev/null
build() { # quiet on success, the whole log on failure
  if ! cmake --build "$1" -j"$jobs" >"$1/build.log" 2>&1; then cat "$1/build.log"; exit 1; fi
}
build build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
./scripts/check-package.sh build
# The same suite under ASan and UBSan, then each fuzz target for a bounded time.
./scripts/sanitize.sh
./scripts/fuzz.sh
