#!/usr/bin/env bash
# Start-up of the program: from starting the process to its window shown on an X screen (Xvfb
# with openbox), against a bare Qt window started the same way in the same invocation.
# Prints startup_ms (the median), peer_ms and their ratio. Usage: bench/startup/run.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-9}
"$root/scripts/install-deps.sh"
out="$root/build-bench"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DLINOTVOR_BENCH=ON -DLINOTVOR_TESTS=OFF >/dev/null
if ! cmake --build "$out" --target linotvor bench_startup_peer -j"$(nproc)" >"$out/build.log" 2>&1; then
  cat "$out/build.log"
  exit 1
fi

source "$root/scripts/xsession.sh"
xsession_prepare startup Xvfb openbox xdotool xprop
xsession_start 1280x1024x24 wm

now() { date +%s%N; }
# One start: milliseconds from launching the program to a visible window of that exact title.
# (xdotool's own --sync waits half a second between its tries; this asks again at once.)
startOnce() {
  local title=$1 program=$2 begin end pid
  begin=$(now)
  "$program" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do :; done
  end=$(now)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo $(((end - begin) / 1000000))
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

program=() peer=()
startOnce "Линотвор" "$out/ui/linotvor" >/dev/null   # warms the file cache for both
startOnce "Пустое окно" "$out/bench/startup/bench_startup_peer" >/dev/null
for ((i = 0; i < runs; i++)); do
  program+=("$(startOnce "Линотвор" "$out/ui/linotvor")")
  peer+=("$(startOnce "Пустое окно" "$out/bench/startup/bench_startup_peer")")
done
startup=$(printf '%s\n' "${program[@]}" | median)
peerMs=$(printf '%s\n' "${peer[@]}" | median)
echo "runs=$runs program_ms=${program[*]} peer_ms_all=${peer[*]}"
echo "startup_ms=$startup"
echo "peer_ms=$peerMs"
awk -v a="$startup" -v b="$peerMs" 'BEGIN {printf "startup_ratio=%.2f\n", (b > 0 ? a / b : 0)}'
