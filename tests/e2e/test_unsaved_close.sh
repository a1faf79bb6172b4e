#!/usr/bin/env bash
# Closing with a recording that was never saved asks first: 取消 stays, 是
# opens the save dialog (cancelling it stays, a name saves and closes), 否
# closes without saving. (After a save Esc ends the program at once: the
# recording and save-dialog tests end that way.)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
QUESTION="录象未保存"

# unsaved_recording: 自动保存 off, a recording, its save dialog cancelled.
unsaved_recording() {
    focus "$w"
    click "$w" 144 30
    key "$w" F2
    wait_title "$w" "录制中..." 10 || { fail "recording did not start"; return 1; }
    sleep 1.2
    key "$w" F2
    local d
    d=$(wait_window "保存录象图片" 20) || { fail "no save dialog at the stop"; return 1; }
    key "$d" Escape
    wait_gone "$d" 10
}

# close_and_ask: Esc on the main window; prints the question box's id.
close_and_ask() {
    key "$w" Escape
    wait_window "$QUESTION" 10
}

# save_on_close: Esc, then 是; prints the save dialog's id.
save_on_close() {
    local q
    q=$(close_and_ask) || return 1
    key "$q" Return
    wait_window "保存录象图片" 10
}

alive() { sleep 1.5; kill -0 "$APP_PID" 2>/dev/null; }

start_main_window
if unsaved_recording; then
    q=$(close_and_ask) || true
    check "Esc with an unsaved recording asks" test -n "$q"
    screenshot question >/dev/null
    [ -n "$q" ] && key "$q" Escape
    check "取消 keeps the program running" alive

    d=$(save_on_close) || true
    check "是 opens the save dialog" test -n "$d"
    [ -n "$d" ] && key "$d" Escape
    check "cancelling that dialog keeps the program running" alive

    d=$(save_on_close) || true
    if [ -n "$d" ]; then
        focus "$d"
        xdotool type --delay 30 "$(win_path "$APP_DIR/kept")"
        xdotool key Return
        code=$(wait_exit "$APP_PID" 20)
        check "saving through 是 then closes with exit code 0 (got $code)" test "$code" = 0
        check "the recording was saved under the typed name" ffmpeg_decodes "$APP_DIR/kept.gif"
    fi
fi
kill -0 "$APP_PID" 2>/dev/null && { fail "program still running"; e2e_end; }

# 否 closes without saving anything.
rm -f "$APP_DIR/kept.gif"
start_main_window
if unsaved_recording; then
    q=$(close_and_ask) || true
    check "asked again in a new run" test -n "$q"
    [ -n "$q" ] && key "$q" n
    code=$(wait_exit "$APP_PID" 20)
    check "否 closes with exit code 0 (got $code)" test "$code" = 0
    check "否 saved nothing" test -z "$(find "$APP_DIR" -iname '*.gif')"
fi
kill -0 "$APP_PID" 2>/dev/null && { fail "program still running"; e2e_end; }

e2e_end
