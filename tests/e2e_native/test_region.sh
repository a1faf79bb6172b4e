#!/usr/bin/env bash
# Region: 选择区域(&X) (Alt+X) shows the frozen screen full-screen; a drag
# of 240x160 over a red patch closes it, and the next recording is exactly
# 240x160 and shows the patch.
. "$(dirname "$0")/lib.sh"
native_begin "$1"
fresh_app_dir
start_main_window
show_patch red 400x300+200+200

if r=$(open_region_window "$w"); then
    echo "ok: Alt+X (选择区域(&X)) opens a full-screen window" >&2
    sleep 0.5
    drag 260 250 500 410
    sleep 0.8
    shot=$(screenshot dragging)
    check "inside the drag the frozen screen shows the patch" test "$(pixel "$shot" 380 330)" = "#FF0000"
    xdotool mouseup 1
    check "releasing closes the region window" region_gone "$r"
else
    fail "Alt+X (选择区域(&X)) opens no full-screen window"
fi

xdotool mousemove 1700 1000
record "$w" "region"
gif="$APP_DIR/GIF/tovrik0.GIF"
check "recording saved" wait_file "$gif" 20
sleep 1
if [ -f "$gif" ]; then
    cp "$gif" "$ARTIFACTS/"
    check "ffprobe: the dragged size 240x160 ($(ffprobe_size "$gif"))" test "$(ffprobe_size "$gif")" = 240x160
    check "ffmpeg decodes it without error" ffmpeg_decodes "$gif"
    ffmpeg_last_frame "$gif" "$ARTIFACTS/last.png"
    check "the GIF shows the region's content" test "$(pixel "$ARTIFACTS/last.png" 120 80)" = "#FF0000"
fi
native_quit "$w" "after the region recording"
e2e_end
