#!/usr/bin/env bash
# Rename in a real window: a run deleting empty lines, then Rename; the source holds the result,
# the old content lies in the desktop's trash (trash-list names it), and the info line shows the
# file as it now is: pixel for pixel the line a fresh window opening the replaced file shows.
# Usage: rename.sh PROGRAM [SHOTS_DIR]. With SHOTS_DIR, saves the window after Rename there.
set -euo pipefail
program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"
xsession_prepare rename Xvfb openbox xdotool xwininfo import trash-list
xsession_start 1280x1024x24 wm
export LANG=C.UTF-8 LANGUAGE=en XDG_DATA_HOME=$work/data

printf 'one\r\n\r\ntwo\r\n\r\n\r\nthree\r\n' >"$work/notes.txt"
printf 'one\r\ntwo\r\nthree\r\n' >"$work/expected"
cd "$work"

# Starts the program on notes.txt; control positions are pixels of the client area below the menu.
launch() {
  "$program" notes.txt >>"$work/program.log" 2>&1 &
  app=$!
  pids+=("$app")
  xsession_window "$app" '^Линотвор: '
}
info_line() { import -window root -crop "661x13+$((X + 9))+$((Y + menu + 171))" -depth 8 "rgb:$1" 2>/dev/null; }
others() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" || true; }
popup_open() { [[ -n $(others) ]]; }
# The info line once the count is done and it holds still.
settled_info_line() {
  local i
  for ((i = 0; i < 50; i++)); do
    info_line "$1" && sleep 0.3 && info_line "$1.again" && cmp -s "$1" "$1.again" && return 0
  done
  fail "the info line never held still"
}
stop() { kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; }

launch
settled_info_line "$work/opened"
# «Удаление пустых строк», third in the operation list, walked to with the keys.
click 90 37
within 60 popup_open || fail "the operation list did not open"
xdotool key Home Down Down Return
within 60 sh -c "! xdotool search --onlyvisible --pid $app 2>/dev/null | grep -vqx $window" || fail "the list stayed open"
# Start is enabled by the refresh once it has seen the chosen operation; a click before finds it grey.
within 60 sh -c "xdotool mousemove $(at 110 210) sleep 0.1 click 1 sleep 0.5; test -e notes.ltv" || fail "no run"
within 60 cmp -s notes.ltv expected || fail "not the expected result"
# Rename shows once the refresh has seen the result; a click before that finds no button.
within 60 sh -c "xdotool mousemove $(at 83 126) sleep 0.1 click 1 sleep 0.5; cmp -s notes.txt expected && ! test -e notes.ltv" ||
  fail "Rename did not replace the source"
within 60 sh -c "import -window root -crop '661x13+$((X + 9))+$((Y + menu + 171))' -depth 8 rgb:'$work/look' 2>/dev/null && ! cmp -s '$work/look' '$work/opened'" ||
  fail "the info line still shows the figures of the file as opened"
settled_info_line "$work/renamed"
[[ -n $shots ]] && import -window "$window" "$shots/after-rename.png"
trash-list | grep -qx "[0-9-]* [0-9:]* $work/notes.txt" || fail "trash-list does not name the source: $(trash-list)"
cmp -s "$work/data/Trash/files/notes.txt" <(printf 'one\r\n\r\ntwo\r\n\r\n\r\nthree\r\n') || fail "the trash does not hold the old bytes"
stop

# A fresh window on the replaced file shows the same info line.
launch
settled_info_line "$work/fresh"
cmp -s "$work/renamed" "$work/fresh" || fail "after Rename the info line differs from a fresh open of the file"
stop
echo "rename: passed"
