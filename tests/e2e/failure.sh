#!/usr/bin/env bash
# A failed run in a real window: Start on an empty file brings the error box under its title, its
# text in two lines (the fixed text, then the reason: the rows of ink left of the button, counted
# on the box's picture); after OK the window is given back, and a second Start brings the same box,
# not a frozen window. The words themselves are the offscreen tests' to check.
# Usage: failure.sh PROGRAM [SHOTS_DIR]. With SHOTS_DIR, saves the box there.
set -euo pipefail
program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"
xsession_prepare failure Xvfb openbox xdotool xwininfo import convert
xsession_start 1280x1024x24 wm
export LANG=C.UTF-8 LANGUAGE=en
: >"$work/empty.txt"
cd "$work"

"$program" empty.txt >>"$work/program.log" 2>&1 &
app=$!
pids+=("$app")
xsession_window "$app" '^Линотвор: '
others() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" || true; }
popup_open() { [[ -n $(others) ]]; }
box() { xdotool search --all --onlyvisible --pid "$app" --name '^Ошибка открытия файла:$' 2>/dev/null | head -n 1; }
box_open() { [[ -n $(box) ]]; }
box_closed() { ! box_open; }
list_closed() { ! popup_open; }
# Start is enabled by the refresh once it has seen the chosen operation; a click before finds it grey.
start_brings_box() { click 110 210; sleep 0.3; box_open; }

# «Удаление пустых строк», third in the operation list: it needs no text, so Start is offered.
click 90 37
within 60 popup_open || fail "the operation list did not open"
xdotool key Home Down Down Return
within 60 list_closed || fail "the list stayed open"

# The bands of rows with ink in the box's picture, between its icon and its button.
text_lines() {
  local height
  import -window "$1" "$work/box.png" 2>/dev/null || return 1
  height=$(identify -format '%h' "$work/box.png")
  convert "$work/box.png" -crop "140x$height+60+0" +repage -colorspace gray -threshold 60% \
    -scale "1x$height!" -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 {ink = $3 < 255; if (ink && !was) bands++; was = ink} END {print bands + 0}'
}
for round in first second; do
  within 60 start_brings_box || fail "$round Start: no error box"
  message=$(box)
  xdotool windowactivate --sync "$message"
  [[ -n $shots && $round == first ]] && import -window "$message" "$shots/failure-box.png"
  lines=$(text_lines "$message") || fail "$round box: no picture"
  [[ $lines == 2 ]] || fail "$round box: $lines lines of text, not the text and its reason"
  xdotool key Return
  within 30 box_closed || fail "$round box: OK did not close it"
done
echo "failure: passed"
