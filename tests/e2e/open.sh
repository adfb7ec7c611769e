#!/usr/bin/env bash
# `linotvor FILE`, as a file manager starts it through the desktop entry's "Exec=linotvor %f": the
# window comes up with FILE opened, its caption naming the file and its result.
# Usage: open.sh PROGRAM. Starts its own Xvfb on a free display and removes everything it made.
set -euo pipefail
program=$(realpath "$1")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "open: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
finish() {
  local status=$?
  [[ $status != 0 && -s $work/program.log ]] && { echo "open: the program said:" >&2; cat "$work/program.log" >&2; }
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
fail() { echo "open: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for ((i = 0; i < 600; i++)); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb HOME=$work XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

mkdir "$work/папка"
printf 'один\r\nдва\r\n' >"$work/папка/письмо.txt"
cd "$work/папка"
"$program" -style Fusion письмо.txt >"$work/program.log" 2>&1 &   # relative, after an option of Qt's own
pids+=($!)
caption="^Линотвор: извращаем из $work/папка/письмо.txt в $work/папка/письмо.ltv\$"
timeout 60 xdotool search --sync --onlyvisible --name "$caption" >/dev/null ||
  fail "no window captioned for the file; windows: $(xdotool search --name 'Линотвор' getwindowname %@ 2>/dev/null)"
echo "open: passed"
