#!/usr/bin/env bash
# Closing the window during a recording: the window, minimized while it
# records, is shown again and closed with Alt+F4 as a user would. The
# recording stops as F2 would stop it: 自动保存 (on at start) saves it as
# GIF/tovrik0.GIF, and the program ends with exit code 0.
. "$(dirname "$0")/lib.sh"
native_begin "$1"
fresh_app_dir
start_main_window
xdotool mousemove 1700 1000
timeout 5 xdotool windowactivate --sync "$w" >/dev/null 2>&1
xdotool key F2
check "F2 starts a recording: the window minimizes" iconic "$w"
check "the title says it records" wait_title "$w" "录制中..." 5
for at in 300 600 900; do
    xdotool mousemove "$at" 400
    sleep 0.6
done
timeout 5 xdotool windowactivate --sync "$w" >/dev/null 2>&1
check "the window comes back from the taskbar" wait_viewable "$w" 10
xdotool key alt+F4
code=$(wait_exit "$APP_PID" 20)
check "closing during the recording ends the program (exit code $code)" test "$code" = 0
gif="$APP_DIR/GIF/tovrik0.GIF"
check "the recording was saved as GIF/tovrik0.GIF" test -f "$gif"
if [ -f "$gif" ]; then
    cp "$gif" "$ARTIFACTS/"
    check "ffmpeg decodes it without error" ffmpeg_decodes "$gif"
    frames=$(timeout 30 ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$gif")
    check "it holds the pointer's moves ($frames frames)" test "${frames:-0}" -ge 3
fi
check "no recording file is left behind" test -z "$(find "$APP_DIR" -name '*.rec')"
e2e_end
