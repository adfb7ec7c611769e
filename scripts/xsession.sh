# A display of its own for a script that drives a window under X; sourced, never run.
#   xsession_prepare NAME TOOL...  needs the tools; makes the scratch folder $work (named after
#                                  xsession_template when set), removed at exit after every
#                                  process in pids (the last started first)
#   xsession_start SCREEN [wm]     Xvfb of SCREEN (WxHxD) on a free display, openbox with "wm";
#                                  Qt on xcb, HOME and XDG_RUNTIME_DIR inside $work
#   fail MESSAGE                   says "NAME: MESSAGE" and ends with status 1
#   within SECONDS COMMAND...      until COMMAND succeeds; false when the time is up
#   xsession_window PID TITLE      waits for the visible window of PID whose name matches TITLE,
#                                  raises it and learns where its client area lies: window, X, Y,
#                                  and menu, the height of the menu bar above the controls
#   at X Y                         the screen point of pixel X Y of the controls' area
#   click X Y [BUTTON]             a click there, of button 1 unless another is named
# On a failing exit the screen is saved as ${TMPDIR:-/tmp}/linotvor-NAME-failure.png and what the
# program wrote to $work/program.log is shown.
# The bounds are a minute: a loaded machine was seen to take over 20 s to start openbox.

xsession_name=xsession
xsession_display=
work=
pids=()

fail() { echo "$xsession_name: $*" >&2; exit 1; }

within() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# xwininfo, not xdotool, tells where the window's own area lies inside the window manager's frame;
# the controls take its lowest 373 pixels, so what lies above them is the menu bar.
xsession_window() {
  window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$1" --name "$2" | head -n 1) ||
    fail "no main window"
  xdotool windowactivate --sync "$window"
  local geometry
  geometry=$(xwininfo -id "$window")
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  menu=$(($(awk '/Height:/ {print $2}' <<<"$geometry") - 373))
}
at() { echo $((X + $1)) $((Y + menu + $2)); }
click() { # no --sync: it hangs when the pointer is already there
  xdotool mousemove $(at "$1" "$2") sleep 0.1 click "${3:-1}" sleep 0.2
}

# What a failing script leaves its reader: the screen as it was, and what the program said.
xsession_report_failure() {
  local shot=${TMPDIR:-/tmp}/linotvor-$xsession_name-failure.png
  [[ -n $xsession_display ]] && command -v import >/dev/null && import -window root "$shot" 2>/dev/null &&
    echo "$xsession_name: screen saved in $shot" >&2
  [[ -n $work && -s $work/program.log ]] && { echo "$xsession_name: the program said:" >&2; cat "$work/program.log" >&2; }
  return 0
}

xsession_finish() {
  local status=$? i
  ((status == 0)) || xsession_report_failure
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -n $work ]] && rm -rf "$work"
  exit "$status"
}

xsession_prepare() {
  xsession_name=$1; shift
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
  done
  work=$(mktemp -d ${xsession_template:+"$xsession_template"})
  trap xsession_finish EXIT
}

xsession_start() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  within 60 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n 1 "$work/display")
  xsession_display=$DISPLAY
  unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
  export QT_QPA_PLATFORM=xcb HOME=$work XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  if [[ ${2:-} == wm ]]; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    within 60 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
  fi
}
