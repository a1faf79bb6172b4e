#!/usr/bin/env bash
# Start and end: the window comes up titled tovrik, every visible unit drawn
# in the start-up skin's colours (check_skin.py), Esc ends the program with
# exit code 0; closing the window through the window manager (Alt+F4) does too.
. "$(dirname "$0")/lib.sh"
native_begin "$1"
fresh_app_dir
start_main_window

shot_window "$w" "$ARTIFACTS/main-window.png"
log "client area ${WIN_W}x$WIN_H at $CX,$CY"
# The layout's 266x159 is the framed window's size; its client area is smaller.
check "client area about the layout's size ($WIN_W x $WIN_H)" test "$WIN_W" -ge 250 -a "$WIN_W" -le 290 -a "$WIN_H" -ge 125 -a "$WIN_H" -le 170
/usr/bin/python3 "$E2E_ROOT/tests/e2e_native/check_skin.py" "$ARTIFACTS/main-window.png" >"$ARTIFACTS/skin.txt"
skin_ok=$?
grep '^FAIL' "$ARTIFACTS/skin.txt" >&2
check "units drawn in skin 13's colours ($(grep -c '^ok' "$ARTIFACTS/skin.txt") checks)" test "$skin_ok" = 0
check "skin 13's window colour $SKIN_WINDOW is the commonest" test "$(top_colour "$ARTIFACTS/main-window.png")" = "$SKIN_WINDOW"
check "the GIF folder is made beside the program" wait_file "$APP_DIR/GIF" 5
native_quit "$w" "first start"

start_main_window
focus "$w"
xdotool key --clearmodifiers alt+F4
code=$(wait_exit "$APP_PID" 20)
check "Alt+F4 (the window manager's close) ends the program (exit code $code)" test "$code" = 0
e2e_end
