#!/usr/bin/env bash
# A recording cut short: the program is killed in the middle of a recording
# of a changing screen. The next start finishes the recording it finds as
# GIF\tovrik0.GIF, which decodes and shows what was recorded, says so once,
# and leaves no recording file behind.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
start_main_window
start_recording "$w"
sleep 1.2
show_patch red 300x200+40+40
red_pid=$PATCH_PID
sleep 1.5
# The newest frame waits for its display time and is not in the file yet.
show_patch blue 200x100+500+300
sleep 2
rec=$(ls -A "$APP_DIR/GIF" | grep '\.rec$' | head -1)
check "the recording is kept in a file in GIF\\ ($rec)" test -n "$rec"
kill -9 "$(program_pid)"
wait_exit "$APP_PID" 20 >/dev/null
kill "$PATCH_PID" "$red_pid" 2>/dev/null
check "the killed program left its recording file" test -f "$APP_DIR/GIF/$rec"
check "and no GIF" test ! -e "$APP_DIR/GIF/tovrik0.GIF"

start_app
box=$(wait_window "录制已恢复" 40) || fail "the next start says the recording was recovered"
screenshot recovered-message >/dev/null
gif="$APP_DIR/GIF/tovrik0.GIF"
check "recovered as GIF\\tovrik0.GIF" wait_file "$gif" 10
if [ -n "$box" ]; then
    key "$box" Return
    check "the message closes" wait_gone "$box" 10
fi
w=$(wait_window tovrik 20) || fail "the main window comes up after the message"
check "the recording file is gone" test ! -e "$APP_DIR/GIF/$rec"
if [ -f "$gif" ]; then
    cp "$gif" "$ARTIFACTS/"
    check "ffmpeg decodes it without error" ffmpeg_decodes "$gif"
    check "ffprobe: screen size" test "$(ffprobe_size "$gif")" = "${SCREEN_W}x$SCREEN_H"
    frames=$(identify "$gif" 2>/dev/null | wc -l)
    check "it holds the changes recorded ($frames frames)" test "$frames" -ge 2
    gif_first_frame "$gif" "$ARTIFACTS/first.png"
    gif_last_frame "$gif" "$ARTIFACTS/last.png"
    check "the first frame is from before the change" test "$(pixel "$ARTIFACTS/first.png" 150 120)" != "#FF0000"
    check "the last frame kept shows the red patch" test "$(pixel "$ARTIFACTS/last.png" 150 120)" = "#FF0000"
fi
# Said once: a second start finds nothing to recover.
key "$w" Escape
wait_exit "$APP_PID" 20 >/dev/null
start_app
w=$(wait_window tovrik 40) || fail "second start"
check "no second recovery message" sh -c "! xdotool search --name . getwindowname %@ 2>/dev/null | grep -qx 录制已恢复"
check "still one GIF" test "$(ls "$APP_DIR/GIF" | grep -c '\.GIF$')" = 1
key "$w" Escape
wait_exit "$APP_PID" 20 >/dev/null
e2e_end
