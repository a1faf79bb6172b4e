#!/usr/bin/env bash
# A long recording of the real program under Wine: a full 1920x1080 screen
# of changing content (ico spinning a polyhedron) recorded at 100 ms for
# MINUTES minutes (default 10). Prints the program's resident memory every
# 30 s, then checks the GIF: ffmpeg decodes it without an error and gives as
# many frames as ImageMagick.
#   bash bench/wine_long_recording.sh [MINUTES] [BUILD_DIR]
minutes=${1:-10}
. "$(dirname "$0")/../tests/e2e/lib.sh"
. "$(dirname "$0")/../tests/e2e/lib_more.sh"
e2e_begin "${2:-$(dirname "$0")/../build/win32}" 1920x1080
fresh_app_dir
ico -faces -geometry 1400x900+500+150 >/dev/null 2>&1 &
E2E_PIDS+=("$!")
start_main_window
# The interval list: its first entry, 100 ms.
click "$w" 89 30
xdotool key --delay 100 Home Return
sleep 0.5
start_recording "$w"
rss() { awk '/VmRSS/ { print int($2 / 1024) }' "/proc/$(program_pid)/status"; }
echo "| minute | resident MB |"
echo "|---:|---:|"
for i in $(seq 0 $((minutes * 2))); do
    [ $((i % 2)) = 0 ] && echo "| $((i / 2)) | $(rss) |"
    [ "$i" -lt $((minutes * 2)) ] && sleep 30
done
key "$w" F2
check "recording stopped" wait_title "$w" "GIF录制工具" 120
gif="$APP_DIR/GIF/tovrik0.GIF"
check "saved" wait_file "$gif" 120
sleep 2
echo "resident after the save: $(rss) MB"
echo "file: $(stat -c %s "$gif") bytes"
check "ffmpeg decodes it without an error" ffmpeg_decodes "$gif"
by_ffmpeg=$(timeout 600 ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$gif")
by_magick=$(identify "$gif" 2>/dev/null | wc -l)
echo "frames: ffmpeg $by_ffmpeg, ImageMagick $by_magick"
check "every frame decodes in both" test "$by_ffmpeg" = "$by_magick"
key "$w" Escape
wait_exit "$APP_PID" 20 >/dev/null
e2e_end
