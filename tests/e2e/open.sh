#!/usr/bin/env bash
# `linotvor FILE`, as a file manager starts it through the desktop entry's "Exec=linotvor %f": the
# window comes up with FILE opened, its caption naming the file and its result.
# Usage: open.sh PROGRAM. Starts its own Xvfb on a free display and removes everything it made.
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"
xsession_prepare open Xvfb xdotool
xsession_start 1280x1024x24

mkdir "$work/папка"
printf 'один\r\nдва\r\n' >"$work/папка/письмо.txt"
cd "$work/папка"
"$program" -style Fusion письмо.txt >"$work/program.log" 2>&1 &   # relative, after an option of Qt's own
pids+=($!)
caption="^Линотвор: извращаем из $work/папка/письмо.txt в $work/папка/письмо.ltv\$"
timeout 60 xdotool search --sync --onlyvisible --name "$caption" >/dev/null ||
  fail "no window captioned for the file; windows: $(xdotool search --name 'Линотвор' getwindowname %@ 2>/dev/null)"
echo "open: passed"
