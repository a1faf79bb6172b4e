#!/usr/bin/env bash
# Recording with autosave: F2, a screen change, F2 -> GIF\tovrik0.GIF with the
# screen's size and the comment, readable by ImageMagick and ffmpeg, showing
# the change; a second recording goes to tovrik1.GIF.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fresh_app_dir
start_main_window

key "$w" F2
check "recording started" wait_title "$w" "录制中..." 10
sleep 1.2
show_patch red 300x200+40+40
sleep 1.5
screenshot during-recording >/dev/null
key "$w" F2
check "recording stopped" wait_title "$w" "GIF录制工具" 15
gif="$APP_DIR/GIF/tovrik0.GIF"
check "autosaved GIF\\tovrik0.GIF" wait_file "$gif" 20
sleep 1
kill "$PATCH_PID" 2>/dev/null

if [ -f "$gif" ]; then
    cp "$gif" "$ARTIFACTS/"
    frames=$(identify "$gif" 2>/dev/null | wc -l)
    log "frames: $frames"
    # Unchanged frames merge into longer delays: count distinct screens and time.
    check "before and after the change ($frames frames)" test "$frames" -ge 2
    total=$(identify -format '%T\n' "$gif" | awk '{ s += $1 } END { print s + 0 }')
    check "delays add up to the recording's length ($total cs)" test "$total" -ge 150 -a "$total" -le 1500
    check "ImageMagick: screen size" test "$(identify -format '%W,%H\n' "$gif" | head -1)" = "$SCREEN_W,$SCREEN_H"
    comment=$(identify -format '%c' "$gif[0]" | iconv -f GBK -t UTF-8)
    check "comment is the program's ($comment)" test "$comment" = "tovrik学习->Vantor屏幕录象"
    check "ffmpeg decodes it without error" ffmpeg_decodes "$gif"
    check "ffprobe: screen size" test "$(ffprobe_size "$gif")" = "${SCREEN_W}x$SCREEN_H"
    gif_first_frame "$gif" "$ARTIFACTS/first.png"
    gif_last_frame "$gif" "$ARTIFACTS/last.png"
    check "first frame from before the change" test "$(pixel "$ARTIFACTS/first.png" 150 120)" != "#FF0000"
    check "last frame shows the change" test "$(pixel "$ARTIFACTS/last.png" 150 120)" = "#FF0000"
fi

sum0=$(md5sum <"$gif")
key "$w" F2
check "second recording started" wait_title "$w" "录制中..." 10
sleep 1.5
key "$w" F2
check "second recording stopped" wait_title "$w" "GIF录制工具" 15
check "second recording in tovrik1.GIF" wait_file "$APP_DIR/GIF/tovrik1.GIF" 20
check "tovrik0.GIF left as it was" test "$(md5sum <"$gif")" = "$sum0"
sleep 1
check "tovrik1.GIF decodes" ffmpeg_decodes "$APP_DIR/GIF/tovrik1.GIF"

key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program with exit code 0 (got $code)" test "$code" = 0
e2e_end
