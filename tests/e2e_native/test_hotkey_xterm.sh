#!/usr/bin/env bash
# F2 from another program: with an xterm holding the focus, F2 starts a
# recording (the window minimizes), text typed into the xterm is recorded,
# F2 in the xterm again stops it and the window comes back titled
# GIF录制工具. GIF/tovrik0.GIF has the screen's size, decodes in ffmpeg, and
# its last frame shows the xterm as a screenshot of the screen does.
. "$(dirname "$0")/lib.sh"
native_begin "$1"
fresh_app_dir
start_main_window
start_xterm term 60x16+40+40
client_origin "$TERM_ID"
window_geometry "$TERM_ID"
term_rect="${WIN_W}x${WIN_H}+${CX}+${CY}"
xdotool mousemove 1700 1000
timeout 5 xdotool windowactivate --sync "$TERM_ID" >/dev/null 2>&1
sleep 0.5

xdotool key F2
check "F2 in the xterm starts a recording: the window minimizes" iconic "$w"
check "the title says it records" wait_title "$w" "录制中..." 5
check "the xterm kept the focus" test "$(xdotool getwindowfocus)" = "$TERM_ID"
xdotool type --delay 40 'echo 录制 hello from the terminal'
xdotool key Return
sleep 1.5
screenshot during >/dev/null
xdotool key F2
check "F2 in the xterm again stops it: the title comes back" wait_title "$w" "GIF录制工具" 15
check "the window is shown again" wait_viewable "$w" 10
gif="$APP_DIR/GIF/tovrik0.GIF"
check "GIF saved as GIF/tovrik0.GIF" wait_file "$gif" 20
# The program's window took the focus back: give it to the xterm again, so
# that its cursor is drawn filled as while it was recorded.
timeout 5 xdotool windowactivate --sync "$TERM_ID" >/dev/null 2>&1
sleep 1
final=$(screenshot final)

if [ -f "$gif" ]; then
    cp "$gif" "$ARTIFACTS/"
    check "ffmpeg decodes it without error" ffmpeg_decodes "$gif"
    check "ffprobe: the screen's size" test "$(ffprobe_size "$gif")" = "${SCREEN_W}x$SCREEN_H"
    if ffmpeg_last_frame "$gif" "$ARTIFACTS/last.png"; then
        crop "$ARTIFACTS/last.png" "$term_rect" "$ARTIFACTS/last-xterm.png"
        crop "$final" "$term_rect" "$ARTIFACTS/screen-xterm.png"
        diff=$(differing_pixels "$ARTIFACTS/last-xterm.png" "$ARTIFACTS/screen-xterm.png")
        check "last frame shows the xterm as the screen does ($diff pixels differ in $term_rect)" \
            test "${diff%.*}" -le 50
        # The echo's output: the second of the xterm's 16 rows, empty unless
        # the typed command ran, whatever the length of the prompt.
        crop "$ARTIFACTS/last-xterm.png" "${WIN_W}x$((WIN_H / 16))+0+$((WIN_H / 16))" "$ARTIFACTS/last-output.png"
        text=$(colour_share "$ARTIFACTS/last-output.png" '#f0e0a0' 8%)
        check "and the typed text in the xterm's colour is there ($text)" awk -v s="$text" 'BEGIN { exit !(s > 0.01) }'
    else
        fail "ffmpeg gave no frames"
    fi
fi
native_quit "$w" "after the recording"
e2e_end
