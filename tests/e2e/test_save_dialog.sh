#!/usr/bin/env bash
# Autosave off: stopping a recording opens the save dialog "保存录象图片"; a
# typed name without extension is saved there as .gif, and nothing goes to
# the GIF folder.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fresh_app_dir
start_main_window

# 自动保存 lies at (128,13) in the group box at (8,5); its box is at the left.
focus "$w"
click "$w" 144 30
key "$w" F2
check "recording started" wait_title "$w" "录制中..." 10
sleep 1.5
key "$w" F2
d=$(wait_window "保存录象图片" 20)
check "save dialog appears" test -n "$d"
screenshot save-dialog >/dev/null
target="$APP_DIR/picked"
if [ -n "$d" ]; then
    focus "$d"
    xdotool type --delay 30 "$(win_path "$target")"
    sleep 0.3
    xdotool key Return
    check "the recording is saved under the typed name plus .gif" wait_file "$target.gif" 20
    sleep 1
    check "the saved file decodes" ffmpeg_decodes "$target.gif"
fi
check "nothing autosaved" test -z "$(ls "$APP_DIR/GIF" 2>/dev/null | grep -i '\.gif$')"

# Alt+S (另存GIF图片(&S)) saves the last recording again through the dialog.
key "$w" alt+s
d=$(wait_window "保存录象图片" 10)
check "Alt+S opens the save dialog" test -n "$d"
if [ -n "$d" ]; then
    focus "$d"
    xdotool type --delay 30 "$(win_path "$APP_DIR/again")"
    xdotool key Return
    check "Alt+S saved the recording again" wait_file "$APP_DIR/again.gif" 20
    sleep 1
    check "both saves hold the same recording" cmp -s "$target.gif" "$APP_DIR/again.gif"
fi

key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program with exit code 0 (got $code)" test "$code" = 0
check "自动保存 was unchecked by the click" test "$(dump_field 选择框自动保存 8)" = checked=0
e2e_end
