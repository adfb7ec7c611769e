#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in ./build-fuzz and runs each one
# for a bounded time, all at once, starting from its kept corpus. Quiet on success; on a finding
# prints the log and leaves the input in build-fuzz/artifacts/.
#   scripts/fuzz.sh [seconds]         each target runs this long (default 15)
#   scripts/fuzz.sh --grow [seconds]  also merges what was found into tests/fuzz/corpus/
set -euo pipefail
cd "$(dirname "$0")/.."
grow=0
if [[ ${1:-} == --grow ]]; then grow=1; shift; fi
seconds=${1:-15}
out=build-fuzz
mkdir -p "$out/artifacts"

sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINOTVOR_UI=OFF -DLINOTVOR_TESTS=ON -DLINOTVOR_FUZZ=ON \
  -DLINOTVOR_WERROR=ON \
  "-DCMAKE_CXX_FLAGS=$sanitizers" >"$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }

targets=()
for dir in tests/fuzz/corpus/*/; do
  targets+=("$(basename "$dir")")
done
if ! cmake --build "$out" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >"$out/build.log" 2>&1; then
  cat "$out/build.log"; exit 1
fi

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  # New inputs go to the scratch folder first; the kept corpus is only read.
  "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/artifacts/$t-" -print_final_stats=1 \
    "$work/$t" "tests/fuzz/corpus/$t" >"$out/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz target ${targets[$i]} failed:"; tail -n 60 "$out/${targets[$i]}.log"; failed=1
  fi
done
((failed == 0)) || exit 1

if ((grow)); then
  for t in "${targets[@]}"; do
    "$out/tests/fuzz/fuzz_$t" -merge=1 "tests/fuzz/corpus/$t" "$work/$t" >>"$out/$t.log" 2>&1
  done
fi
