#!/usr/bin/env bash
# The Search menu by real X input under a window manager: Alt+И opens it and Enter checks an
# item; a pattern typed into the search box deletes the comment lines however they are indented,
# then every ";" of a line takes the one entry; the result's bytes are checked each time.
# Usage: search.sh PROGRAM [SHOTS_DIR]. With SHOTS_DIR, saves a picture of the open menu there.
# Starts its own Xvfb on a free display and removes everything it made.
set -euo pipefail
program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"
xsession_prepare search Xvfb openbox xdotool xwininfo import iconv
xsession_start 1280x1024x24 wm
export LANG=C.UTF-8 LANGUAGE=en
tick() { sleep 1.2; }   # the refresh runs once a second

cp1251_lines() { printf '%s\r\n' "$@" | iconv -f UTF-8 -t WINDOWS-1251; }
cp1251_lines '   # комментарий' 'a;b;c' 'x = 1 # не комментарий;' '#;' >"$work/письма.txt"
cp1251_lines 'a;b;c' 'x = 1 # не комментарий;' >"$work/uncommented"
cp1251_lines '   # комментарий' 'a, b, c' 'x = 1 # не комментарий, ' '#, ' >"$work/commas"
result=$work/письма.ltv
cd "$work"

"$program" письма.txt >"$work/program.log" 2>&1 &
app=$!
pids+=("$app")
xsession_window "$app" '^Линотвор: извращаем'
tap() { xdotool mousemove $(at "$1" "$2") mousedown 1 mouseup 1; }
shot() { import -window root -crop "$4x$5+$((X + $2))+$((Y + menu + $3))" -depth 8 "rgb:$1" 2>/dev/null; }
changed() { shot "$work/look" "$1" "$2" "$3" "$4" && ! cmp -s "$work/look" "$5"; }
# The region x y width height drawn the same twice: a menu that closed over it has been repainted.
still() {
  shot "$work/before" "$@" && sleep 0.3 && shot "$work/after" "$@" && cmp -s "$work/before" "$work/after"
}
# Clicks the input field at x y and waits until its frame x y width height shows the focus: keys
# typed before that would go to the field that had it. The frame is taken unfocused only once it
# is still, or a repaint under way would pass for the focus.
focus_field() {
  within 30 still $3 || fail "the field at $1 $2 did not settle"
  shot "$work/unfocused" $3
  click "$1" "$2"
  xdotool mousemove 1270 1010   # no tooltip over the field
  within 30 changed $3 "$work/unfocused" || fail "the field at $1 $2 did not take the focus"
}
popup_open() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vqx "$window"; }
# The menu by its access key; then the keys that walk it and take an item.
# xdotool lends the letter a spare key of the US layout; the first press can reach the program
# before the program has seen the new layout, so a press that opened nothing is given again.
search_menu() {
  local tries
  for ((tries = 0; tries < 5; tries++)); do
    xdotool key alt+Cyrillic_i
    within 10 popup_open && break
  done
  popup_open || fail "Alt+И did not open the menu «Поиск»"
  if [[ -n $shots && ! -e $shots/search-menu.png ]]; then
    sleep 0.3
    import -window root -crop "700x140+$X+$Y" "$shots/search-menu.png"
  fi
  xdotool key "$@"
  within 30 not_open || fail "the menu «Поиск» stayed open"
}
# The choice as the program remembers it: KEY=true or false in its settings file.
remembered() { grep -qx "$1" "$HOME/.config/linotvor/linotvor.conf" 2>/dev/null; }
not_open() { ! popup_open; }
# Operation $1 from its list: opened by a click, walked with the keys.
choose() {
  click 90 37
  within 30 popup_open || fail "the operation list did not open"
  xdotool key Home
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
  within 30 not_open || fail "the operation list stayed open"
  tick   # the refresh shows the operation's panel
}
start_and_compare() { # expected file, what it shows
  rm -f "$result"
  tick
  tap 110 210
  within 60 cmp -s "$result" "$1" || fail "$2: no run, or not the expected bytes"
}

# A pattern: delete the comment lines, indented or not.
choose 1
focus_field 305 55 "190 46 230 17"
xdotool type --delay 15 '^\s*#'
search_menu Return   # «Регулярное выражение», the first item
within 30 remembered regex=true || fail "Enter did not check «Регулярное выражение»"
start_and_compare "$work/uncommented" "delete by the pattern ^\\s*#"

# Every occurrence: the pattern off again, ";" plain, one entry ", ".
choose 0
focus_field 305 55 "190 46 230 17"
xdotool key ctrl+a
xdotool type --delay 15 ';'
search_menu Return   # «Регулярное выражение» off
within 30 remembered regex=false || fail "Enter did not uncheck «Регулярное выражение»"
search_menu Down Return   # «Последняя замена — для всех остальных вхождений»
within 30 remembered every-occurrence=true || fail "Enter did not check the every occurrence item"
focus_field 573 61 "470 52 200 18"
xdotool type --delay 15 ', '
xdotool key Return
start_and_compare "$work/commas" "every ; replaced by the one entry"

xdotool windowactivate --sync "$window" key Escape
within 60 sh -c "! kill -0 $app 2>/dev/null" || fail "Esc did not end the program"
echo "search: passed"
