#!/usr/bin/env bash
# The program as a person uses it, by real X input under a window manager:
#  - panels: every operation's panel chosen after every other one looks, pixel for pixel, as it
#    does when that operation is the first one chosen;
#  - popups: Esc on the menu, the drop-down lists and every context menu closes only that popup;
#  - taps: a press and release with no time between on Start and on Rename, right after leaving
#    each input field, starts the run or replaces the source; the result's bytes are checked;
#  - About stays in front of the main window, whatever is clicked there;
#  - Esc on the window ends the program.
# Usage: road.sh PROGRAM [SHOTS_DIR]. With SHOTS_DIR, saves pictures of the append panel and the
# file dialog there. Starts its own Xvfb on a free display and removes everything it made.
set -euo pipefail
program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession.sh"
xsession_prepare road Xvfb openbox xdotool xprop xwininfo import iconv
app=
same() { cmp -s "$1" "$2"; }
not() { ! "$@"; }
running() { kill -0 "$app" 2>/dev/null; }
# The refresh runs once a second: a little more than that has seen a change on an idle machine.
# Only pictures that must hold still wait so; a click waits for what it needs to be on screen.
tick() { sleep 1.2; }

xsession_start 1280x1024x24 wm
# An English system: the program speaks Russian all the same.
export LANG=C.UTF-8 LANGUAGE=en

# The source: Windows-1251 lines ended by CR LF, with Cyrillic letters and an empty line.
cp1251_lines() { printf '%s\r\n' "$@" | iconv -f UTF-8 -t WINDOWS-1251; }
cp1251_lines 'a/b/cde/f/' 'Привет/мир/' '' 'без черты' 'x/y/z/w/v' >"$work/original"
# Search "/", replacements "(", ")", "(", ")".
cp1251_lines 'a(b)cde(f)' 'Привет(мир)' '' 'без черты' 'x(y)z(w)v' >"$work/replaced"
# Append "++++++++", cut to 12.
cp1251_lines 'a/b/cde/f/++' 'Привет/мир/+' '++++++++' 'без черты+++' 'x/y/z/w/v+++' >"$work/appended"
source=$work/road.txt
result=$work/road.ltv
cp "$work/original" "$source"
cd "$work"

# Starts the program; control positions are pixels of its client area below the menu bar.
launch() {
  "$program" >>"$work/program.log" 2>&1 &
  app=$!
  pids+=("$app")
  xsession_window "$app" '^Линотвор$'
}
# A press and a release with no time between, as a touchpad or a remote desktop sends them.
tap() { xdotool mousemove $(at "$1" "$2") mousedown 1 mouseup 1; }
away() { xdotool mousemove 1270 1010; }   # no hover, no tooltip
# Pixels of the client area as raw RGB, to compare byte for byte.
shot() { # file x y width height
  import -window root -crop "$4x$5+$((X + $2))+$((Y + menu + $3))" -depth 8 "rgb:$1" 2>/dev/null
}
# True when the point x y of the client area shows white: an edit field is there on screen.
white() {
  import -window root -crop "1x1+$((X + $1))+$((Y + menu + $2))" -depth 8 txt:- 2>/dev/null | grep -q '#FFFFFF'
}
# Whether the region x y width height of the client area now looks other than the picture $5.
changed() { shot "$work/look" "$1" "$2" "$3" "$4" && ! cmp -s "$work/look" "$5"; }
# Start's and Rename's captions, against their pictures while Start is disabled and Rename hidden
# (taken with an open file, no result and no search text).
start_region="60 203 100 15"
rename_region="33 119 100 15"
start_enabled() { changed $start_region "$work/start-disabled"; }
rename_shown() { changed $rename_region "$work/rename-hidden"; }
# The program's windows on screen besides the main one: popups, tooltips, dialogs.
others() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" || true; }
# Whether a popup of the program (a menu, a drop-down list) is on screen: a window of its own,
# which neither a tooltip nor a late repaint can pass for.
popup_open() {
  local id type
  for id in $(others); do
    type=$(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null) || continue   # gone meanwhile
    [[ $type == *TOOLTIP* ]] || return 0
  done
  return 1
}
main_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]]; }
# The main window has the keyboard and nothing of the program lies over it, not even a tooltip,
# which would take a click meant for the control beneath it.
ready() {
  away
  within 60 main_active || fail "the main window does not have the keyboard"
  within 60 sh -c "! xdotool search --onlyvisible --pid $app 2>/dev/null | grep -vqx $window" ||
    fail "a window of the program stays over the main window: $(others)"
}
# Ends the program with Esc on its window.
end_with_esc() {
  xdotool windowactivate --sync "$window" key Escape
  within 60 not running || fail "Esc did not end the program"
  wait "$app" 2>/dev/null || fail "the program ended with a failure"
}

# Opens the source through the file dialog; the main window then has the keyboard again.
open_source() {
  shot "$work/bare" 9 27 163 21   # where the operation list shows once a file is open
  click 23 209   # the open button
  local dialog
  dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Файл для чтения$' | head -n 1) || fail "no file dialog"
  xdotool windowactivate --sync "$dialog"
  if [[ -n $shots && ! -e $shots/file-dialog.png ]]; then
    sleep 0.5
    import -window "$dialog" "$shots/file-dialog.png"
  fi
  xdotool type --delay 15 "$source"
  xdotool key Return
  within 60 sh -c "! xdotool search --onlyvisible --name '^Файл для чтения\$' >/dev/null 2>&1" || fail "the file dialog stayed"
  within 60 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $window ]" || fail "the main window did not come back"
  within 60 changed 9 27 163 21 "$work/bare" || fail "the settings did not show"
  sleep 0.3
}

# Chooses operation $1 in its drop-down list: opened by a click, walked with the keys, taken with
# Enter, so that no other operation is chosen on the way. One click and one walk: a click or a key
# sent again could land on the list, or on the closed field, and choose another operation.
choose() {
  ready
  click 90 37
  within 60 popup_open || fail "the operation list did not open"
  xdotool key Home
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
  within 60 not popup_open || fail "the operation list stayed open"
  away
}

# --- Panels: every one after every other, against the same panel chosen first. ---------------
settings() { shot "$1" 0 0 697 163; }
# The settings once they hold still for a whole refresh: a refresh late on a busy machine shows
# its panel before the look is taken.
settled_settings() {
  settings "$1"
  local i unchanged=0
  for ((i = 0; i < 100; i++)); do
    sleep 0.2
    settings "$1.again"
    if cmp -s "$1" "$1.again"; then
      ((++unchanged < 7)) || return 0
    else
      unchanged=0
      mv "$1.again" "$1"
    fi
  done
  fail "the settings never held still"
}
for type in 0 1 2 3 4; do
  launch
  open_source
  choose "$type"
  tick
  settled_settings "$work/first$type"
  if ((type == 1)); then # the refresh that showed the panel disabled Start: no search text
    shot "$work/start-disabled" $start_region
    shot "$work/rename-hidden" $rename_region
  fi
  ((type == 4)) || end_with_esc
done
# A walk through all twenty ordered pairs of the five operations, from 4.
previous=4
for type in 0 1 0 2 0 3 0 4 1 2 1 3 1 4 2 3 2 4 3 4; do
  choose "$type"
  tick
  settings "$work/now"
  if ! within 30 sh -c "import -window root -crop '697x163+$X+$((Y + menu))' -depth 8 rgb:'$work/now' 2>/dev/null && cmp -s '$work/now' '$work/first$type'"; then
    for picture in first$type now; do
      convert -size 697x163 -depth 8 "rgb:$work/$picture" "${TMPDIR:-/tmp}/linotvor-road-$picture.png" 2>/dev/null || true
    done
    fail "operation $type after $previous looks other than when chosen first: see ${TMPDIR:-/tmp}/linotvor-road-{first$type,now}.png"
  fi
  if [[ -n $shots && $previous == 0 && $type == 3 ]]; then
    import -window root -crop "697x163+$X+$((Y + menu))" "$shots/append-after-search.png"
  fi
  previous=$type
done

# --- Popups: Esc closes the one that is open, and nothing else. -------------------------------
# $1 names it, $2 is a region of the client area it covers, which looks as before once it has
# closed; the rest opens it.
esc_closes() {
  local name=$1 region=$2; shift 2
  ready
  shot "$work/before" $region
  "$@"
  within 60 popup_open || fail "$name did not open"
  away
  xdotool key Escape
  within 60 not popup_open || fail "Esc left $name open"
  sleep 0.2
  running || fail "Esc on $name ended the program"
  within 60 not changed $region "$work/before" || fail "$name left its picture on the window"
}
# «Помощь» stands after «Текст» and «Поиск», «Текст» marked («Текст •») or not: from about 98
# to 140 pixels, or 105 to 147.
help_menu() { xdotool mousemove $((X + 122)) $((Y + menu / 2)) sleep 0.1 click 1; }
choose 0
within 60 white 573 61 || fail "the replacement box did not show"
esc_closes "the menu «Помощь»" "105 5 60 30" help_menu
esc_closes "the operation list" "20 52 130 15" click 90 37
click 573 61
xdotool type --delay 15 'x'
xdotool key Return   # an entry, so that the list has something to show
esc_closes "the replacement list" "470 75 150 15" click 672 61
click 536 90         # «Удалить выбранную строку» with none selected removes them all
esc_closes "the search box's context menu" "310 67 60 30" click 305 55 3
esc_closes "the replacement box's context menu" "578 73 60 30" click 573 61 3
esc_closes "the preview's context menu" "346 326 60 30" click 341 314 3
shot "$work/no-cut-box" 200 85 20 15   # where the append panel's cut check box shows
choose 3
within 60 changed 200 85 20 15 "$work/no-cut-box" || fail "the append panel did not show"
click 207 92   # the cut check box: the cut length box shows
within 60 white 387 95 || fail "the cut length box did not show"
esc_closes "the append box's context menu" "319 70 60 30" click 314 58 3
esc_closes "the cut length box's context menu" "392 107 60 30" click 387 95 3

# --- Taps on Start and on Rename, right after leaving each input field. -----------------------
# $1 names the field, $2 $3 is where it is, $4 the file the run makes.
tap_start_and_rename() {
  local name=$1 x=$2 y=$3 expected=$4
  rm -f "$result"
  cp "$work/original" "$source"
  click "$x" "$y"
  within 60 start_enabled || fail "Start is not enabled before the tap after $name"
  tap 110 210
  within 60 same "$result" "$expected" || fail "a tap on Start after $name: no run, or not the expected result"
  within 60 rename_shown || fail "the refresh did not show Rename after $name"
  click "$x" "$y"
  tap 83 126
  within 60 sh -c "cmp -s '$source' '$expected' && ! test -e '$result'" ||
    fail "a tap on Rename after $name did not replace the source"
}
# The text to append, and the cut length typed over its whole text, which a click selects.
click 314 58
xdotool type --delay 15 '++++++++'
click 387 95
xdotool type --delay 15 '12'
tap_start_and_rename "the cut length box" 387 95 "$work/appended"
tap_start_and_rename "the append box" 314 58 "$work/appended"
choose 0
within 60 white 573 61 || fail "the replacement box did not show"
click 305 55
xdotool type --delay 15 '/'
click 573 61
for entry in '(' ')' '(' ')'; do
  xdotool type --delay 15 "$entry"
  xdotool key Return
done
tap_start_and_rename "the search box" 305 55 "$work/replaced"
tap_start_and_rename "the replacement box" 573 61 "$work/replaced"

# --- About: in front of the main window, whatever is clicked there. ---------------------------
ready
help_menu
within 60 popup_open || fail "the menu «Помощь» did not open"
xdotool key Down Down Return
about=$(timeout 60 xdotool search --sync --onlyvisible --name '^О программе "Линотвор"$' | head -n 1) || fail "no About window"
click 600 300                                       # the main window's client area
xdotool mousemove $((X + 300)) $((Y - 8)) sleep 0.1 click 1 sleep 0.3   # its title bar
on_top() {
  local stacking main_at about_at
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g')
  main_at=$(grep -nix "$(printf '0x%x' "$window")" <<<"$stacking" | cut -d: -f1)
  about_at=$(grep -nix "$(printf '0x%x' "$about")" <<<"$stacking" | cut -d: -f1)
  [[ -n $main_at && -n $about_at ]] && ((about_at > main_at))
}
within 30 on_top || fail "the About window is behind the main window"
about_geometry=$(xwininfo -id "$about")
ax=$(awk '/Absolute upper-left X/ {print $4}' <<<"$about_geometry")
ay=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$about_geometry")
xdotool mousemove $((ax + 423)) $((ay + 153)) sleep 0.1 click 1   # its Ok
within 60 sh -c "! xdotool search --onlyvisible --name '^О программе' >/dev/null 2>&1" || fail "Ok did not close About"

# --- Esc on the window ends the program. ------------------------------------------------------
end_with_esc
echo "road: passed"
