#!/usr/bin/env bash
# F2 held by a first copy of the program: the first copy starts quietly, the
# second says once that F2 is not available, and its record button still
# records into its own folder without touching the first copy.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
NOTICE="F2热键不可用"

# windows_titled TITLE: X ids of the windows with exactly that title.
windows_titled() {
    local id
    for id in $(xdotool search --name '.' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
    done
}

fresh_app_dir
first_dir=$APP_DIR
start_main_window
first_pid=$APP_PID
first_w=$w
check "the first copy says nothing" test -z "$(wait_window "$NOTICE" 3)"
check "the first copy holds F2" test "$(run_helper hotkey_probe.exe)" != 0

fresh_app_dir
start_app
n=$(wait_window "$NOTICE" 40) || true
check "the second copy says F2 is not available" test -n "$n"
screenshot notice >/dev/null
check "exactly one notice" test "$(windows_titled "$NOTICE" | wc -l)" = 1
[ -n "$n" ] && key "$n" Return
sleep 3
check "no second notice after the first is closed" test -z "$(windows_titled "$NOTICE")"

w=""
for id in $(windows_titled tovrik); do [ "$id" != "$first_w" ] && w=$id; done
check "the second copy's window is up" test -n "$w"
if [ -n "$w" ]; then
    # 按钮录象 at (16,96), 106x23.
    focus "$w"
    click "$w" 69 107
    check "its record button starts a recording" wait_title "$w" "录制中..." 10
    check "the first copy stays idle" test "$(xdotool getwindowname "$first_w")" = tovrik
    sleep 1.2
    # The window is minimized now: Space on the focused button stops.
    xdotool key --window "$w" space
    check "its record button stops and saves in its own folder" wait_file "$APP_DIR/GIF/tovrik0.GIF" 20
    check "nothing saved by the first copy" test -z "$(ls "$first_dir/GIF" 2>/dev/null)"
    key "$w" Escape
    code=$(wait_exit "$APP_PID" 20)
    check "the second copy ends with exit code 0 (got $code)" test "$code" = 0
fi

# Both windows were centred on the same spot: a click brings the first
# copy to the front for its keys.
w=$first_w
APP_PID=$first_pid
focus "$w"
click "$w" 133 128
key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "the first copy ends with exit code 0 (got $code)" test "$code" = 0
e2e_end
