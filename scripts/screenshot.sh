#!/usr/bin/env bash
# Makes the README's picture of the window in use: under Xvfb and openbox it opens a small
# Windows-1251 list of staff through the file dialog, replaces "/" by " (" and ") ", runs, and
# saves the window with its frame. Everything is done with xdotool keys and clicks.
# Usage: scripts/screenshot.sh [--scale F] [PROGRAM [OUT.png]]
#   (defaults: build/ui/linotvor, docs/screenshot.png; --scale draws the window F times larger)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scale=1
if [[ ${1:-} == --scale ]]; then scale=$2; shift 2; fi
program=$(realpath "${1:-$root/build/ui/linotvor}")
out=$(realpath -m "${2:-$root/docs/screenshot.png}")
source "$root/scripts/xsession.sh"
xsession_template=/tmp/demo.XXXX   # the caption in the picture names it
xsession_prepare screenshot Xvfb openbox xdotool xprop xwininfo import convert iconv
px() { awk -v v="$1" -v s="$scale" 'BEGIN {printf "%d", v * s + 0.5}'; }   # window pixels to screen pixels
xsession_start "$(px 1024)x$(px 768)x24" wm
export QT_SCALE_FACTOR=$scale

source=$work/sotrudniki.txt
printf '%s\r\n' 'Иванов/Пётр/инженер' 'Петрова/Анна/врач' 'Сидоров/Олег/учитель' 'Кузнецова/Мария/агроном' \
  'Смирнов/Илья/штурман' 'Орлова/Вера/художник' | iconv -f UTF-8 -t WINDOWS-1251 >"$source"
result=${source%???}ltv

cd "$work"
"$program" >"$work/program.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Линотвор$' | head -n 1) || fail "no main window"
xdotool windowactivate --sync "$window"
geometry=$(xwininfo -id "$window")
X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
menu=$((height - $(px 373)))
click() { # x y in pixels of the client area, below the menu bar
  xdotool mousemove $((X + $(px "$1"))) $((Y + menu + $(px "$2"))) sleep 0.1 click 1 sleep 0.2
}
white() {
  import -window root -crop "1x1+$((X + $(px "$1")))+$((Y + menu + $(px "$2")))" -depth 8 txt:- 2>/dev/null | grep -q '#FFFFFF'
}

click 23 209   # cmdOpen
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Файл для чтения$' | head -n 1) || fail "no file dialog"
xdotool windowactivate --sync "$dialog"
xdotool type --delay 15 "$source"
xdotool key Return
within 20 sh -c "! xdotool search --onlyvisible --name '^Файл для чтения\$' >/dev/null 2>&1" || fail "the file dialog stayed"

# "Поиск и замена" is the first entry of cboType, which comes just before cmdOpen in the tab order.
xdotool windowactivate --sync "$window"
xdotool key shift+Tab Home
within 20 white 305 55 || fail "the search box did not appear"
within 20 white 573 61 || fail "the replacement box did not appear"
click 305 55   # cboInParam
xdotool type --delay 15 '/'
click 573 61   # cboOutParam: Enter adds each entry to the list
for entry in ' (' ') '; do
  xdotool type --delay 15 "$entry"
  xdotool key Return
done
started() { click 110 210; within 3 test -s "$result"; }   # cmdStart, once the refresh enables it
within 30 started || fail "the run wrote no result"
sleep 1.5

# Out of the way of every control, so that no tooltip or hover shows in the picture.
xdotool mousemove $((X + width + 40)) $((Y + height + 40))
sleep 1.5
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
mkdir -p "$(dirname "$out")"
import -window root -crop "$((width + left + right))x$((height + top + bottom))+$((X - left))+$((Y - top))" \
  "$work/screen.png"
convert "$work/screen.png" +repage -strip PNG24:"$out"
echo "screenshot: $out"
