#!/usr/bin/env bash
# Opens a Windows-1251 file through the file dialog, replaces "/" by the entries "(", ")", "(", ")",
# checks the result's bytes, then replaces the source by the result and checks the source's bytes.
# Usage: road.sh PROGRAM. Starts its own Xvfb on a free display and removes everything it made.
set -euo pipefail
program=$(realpath "$1")
for tool in Xvfb openbox xdotool xprop xwininfo import iconv; do
  command -v "$tool" >/dev/null || { echo "road: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
finish() {
  local status=$?
  if ((status != 0)); then
    import -window root "$work/screen.png" 2>/dev/null &&
      cp "$work/screen.png" "${TMPDIR:-/tmp}/linotvor-road-failure.png" &&
      echo "road: screen saved in ${TMPDIR:-/tmp}/linotvor-road-failure.png" >&2
    [[ -s $work/program.log ]] && { echo "road: the program said:" >&2; cat "$work/program.log" >&2; }
  fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
fail() { echo "road: $*" >&2; exit 1; }

# Waits up to $1 seconds for the command after it to succeed.
within() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# A display of our own, on whatever number is free.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
within 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb HOME=$work XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
within 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

# The source: Windows-1251 lines ended by CR LF, with Cyrillic letters and an empty line.
utf8_lines() { printf '%s\r\n' "$@"; }
utf8_lines 'a/b/cde/f/' 'Привет/мир/' '' 'без черты' 'x/y/z/w/v' | iconv -f UTF-8 -t WINDOWS-1251 >"$work/road.txt"
utf8_lines 'a(b)cde(f)' 'Привет(мир)' '' 'без черты' 'x(y)z(w)v' | iconv -f UTF-8 -t WINDOWS-1251 >"$work/expected"
source_bytes=$(od -An -tx1 "$work/road.txt")

cd "$work"
"$program" >"$work/program.log" 2>&1 &
app=$!
pids+=("$app")
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Линотвор$' | head -n 1) || fail "no main window"
xdotool windowactivate --sync "$window"

# Control positions come from the window's layout (pixels of its client area below the menu bar).
# xwininfo, not xdotool, tells where the window's own area lies inside the window manager's frame.
geometry=$(xwininfo -id "$window")
X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
menu=$(($(awk '/Height:/ {print $2}' <<<"$geometry") - 373))
click() { # x y in the client area; no --sync: it hangs when the pointer is already there
  xdotool mousemove $((X + $1)) $((Y + menu + $2)) sleep 0.1 click 1 sleep 0.2
}
same() { cmp -s "$1" "$2"; }
not() { ! "$@"; }
# True when the point x y of the client area shows white: an edit field is there on screen.
white() {
  import -window root -crop "1x1+$((X + $1))+$((Y + menu + $2))" -depth 8 txt:- 2>/dev/null | grep -q '#FFFFFF'
}

click 23 209   # the open button
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Файл для чтения$' | head -n 1) || fail "no file dialog"
xdotool windowactivate --sync "$dialog"
xdotool type --delay 15 "$work/road.txt"
xdotool key Return
within 20 sh -c "! xdotool search --onlyvisible --name '^Файл для чтения\$' >/dev/null 2>&1" || fail "the file dialog stayed"

# Operation 0 ("Поиск и замена"), the first entry of the type list: the focus is back on the open
# button, and the type list comes before it in the tab order. Keys wait until the main window has
# the keyboard again and the dialog has left the screen.
within 20 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $window ]" || fail "the main window did not come back"
within 20 not white 305 55 || fail "the file dialog stayed on the screen"
xdotool key shift+Tab Home
# The refresh shows the panels of the chosen type within a second.
within 20 white 305 55 || fail "the search text box did not appear"
within 20 white 573 61 || fail "the replacement box did not appear"
click 305 55
xdotool type --delay 15 '/'
click 573 61
for entry in '(' ')' '(' ')'; do
  xdotool type --delay 15 "$entry"
  xdotool key Return
done

# Start is enabled by the next refresh tick: press it until the result is there.
result=$work/road.ltv
started() { click 110 210; within 3 same "$result" "$work/expected"; }
within 30 started || fail "the result is not what was expected: $(od -An -c "$result" 2>/dev/null | head -c 600)"
[[ $(od -An -tx1 "$work/road.txt") == "$source_bytes" ]] || fail "the run changed the source"

# Rename shows once the refresh sees the result: the source then holds the result's bytes.
renamed() { click 83 126; within 3 sh -c "cmp -s '$work/road.txt' '$work/expected' && ! test -e '$result'"; }
within 30 renamed || fail "the source was not replaced by the result"

# Esc ends the program.
xdotool windowactivate --sync "$window" key Escape
within 20 sh -c "! kill -0 $app 2>/dev/null" || fail "Esc did not end the program"
echo "road: passed"
