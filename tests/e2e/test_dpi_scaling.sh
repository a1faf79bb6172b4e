#!/usr/bin/env bash
# At 144 dpi (150 %): the main window is its layout times 1.5 with every
# caption whole, while recording stays in the screen's own pixels: a
# full-screen GIF has the X screen's size with the pointer where it was, the
# region window covers the screen pixel for pixel, and a dragged 300x200
# rectangle gives that very rectangle as a 300x200 GIF. A window told that its
# monitor's dpi changed lays itself out again at the new scale.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
DPI=144
# Wine takes its dpi from the prefix's registry when a program starts.
timeout 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DPI" /f >/dev/null 2>&1
timeout 30 wineserver -w 2>/dev/null
fresh_app_dir
show_patch red 400x300+100+100
# Grey under the pointer, clear of the main window (centred on the screen).
show_patch grey 300x200+900+540
patch=$(pixel "$(screenshot patches)" 1000 600)
log "grey under the pointer: $patch"
start_main_window

# --- the window at 150 %
prev=""
for i in $(seq 1 20); do
    shot=$(screenshot main-window-shot)
    window_geometry "$w"
    crop "$shot" "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" "$ARTIFACTS/main-window-150.png"
    sum=$(md5sum <"$ARTIFACTS/main-window-150.png")
    [ "$sum" = "$prev" ] && break
    prev=$sum
    sleep 0.5
done
log "client area ${WIN_W}x$WIN_H at $WIN_X,$WIN_Y"

# --- a full-screen recording, the pointer still at a known place
PX=960 PY=580
xdotool mousemove "$PX" "$PY"
key "$w" F2
check "recording started" wait_title "$w" "录制中..." 10
sleep 1.2
screen=$(screenshot full-recording)
sleep 0.5
key "$w" F2
check "recording stopped" wait_title "$w" "GIF录制工具" 15
gif="$APP_DIR/GIF/tovrik0.GIF"
check "full-screen recording saved" wait_file "$gif" 20
sleep 1
if [ -f "$gif" ]; then
    cp "$gif" "$ARTIFACTS/full-screen.gif"
    check "full-screen GIF is the screen's ${SCREEN_W}x$SCREEN_H pixels (ffprobe)" \
        test "$(ffprobe_size "$gif")" = "${SCREEN_W}x$SCREEN_H"
    frame="$ARTIFACTS/full-last.png"
    gif_last_frame "$gif" "$frame"
    check "pointer drawn at its screen position ($PX,$PY)" arrow_at "$frame" "$PX" "$PY"
    # Around the red patch's top-left corner, clear of the main window.
    crop "$frame" 300x300+50+50 "$ARTIFACTS/full-corner.png"
    crop "$screen" 300x300+50+50 "$ARTIFACTS/full-corner-expected.png"
    check "the frame is the screen pixel for pixel (red patch's corner)" \
        same_pixels "$ARTIFACTS/full-corner.png" "$ARTIFACTS/full-corner-expected.png"
fi

# --- the region window and a dragged 300x200 rectangle over the red patch's
# top-left corner (x 50..350, y 20..220), clear of the main window: two
# colours, which the GIF keeps exactly
before=$(screenshot before-region)
r=$(open_region_window "$w") || true
check "region window covers the whole ${SCREEN_W}x$SCREEN_H screen" test -n "$r"
if [ -n "$r" ]; then
    window_geometry "$r"
    check "region window at 0,0 (at $WIN_X,$WIN_Y)" test "$WIN_X,$WIN_Y" = "0,0"
    sleep 0.5
    xdotool mousemove 50 20 mousedown 1
    sleep 0.2
    xdotool mousemove 200 120
    sleep 0.2
    xdotool mousemove 350 220
    sleep 0.8
    shot=$(screenshot dragging)
    # Beside the outline: the patch's top-right corner.
    crop "$shot" 150x100+420+50 "$ARTIFACTS/frozen-corner.png"
    crop "$before" 150x100+420+50 "$ARTIFACTS/frozen-corner-expected.png"
    check "the frozen screen is shown pixel for pixel (red patch's corner)" \
        same_pixels "$ARTIFACTS/frozen-corner.png" "$ARTIFACTS/frozen-corner-expected.png"
    check "outline drawn at the pointer's column" test "$(pixel "$shot" 350 120)" = "#000000"
    xdotool mouseup 1
    check "releasing closes the region window" region_gone "$r"
fi
key "$w" F2
check "region recording started" wait_title "$w" "录制中..." 10
sleep 1.2
screen=$(screenshot region-recording)
sleep 0.5
key "$w" F2
gif="$APP_DIR/GIF/tovrik1.GIF"
check "region recording saved" wait_file "$gif" 20
sleep 1
if [ -f "$gif" ]; then
    cp "$gif" "$ARTIFACTS/region.gif"
    check "dragged 300x200 gives a 300x200 GIF" test "$(ffprobe_size "$gif")" = "300x200"
    gif_last_frame "$gif" "$ARTIFACTS/region-last.png"
    crop "$screen" 300x200+50+20 "$ARTIFACTS/region-expected.png"
    check "the GIF is that rectangle of the screen, pixel for pixel" \
        same_pixels "$ARTIFACTS/region-last.png" "$ARTIFACTS/region-expected.png"
fi

key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program with exit code 0 (got $code)" test "$code" = 0
check "units dump written" test -s "$DUMP"
if [ -s "$DUMP" ]; then
    cp "$DUMP" "$ARTIFACTS/units.tsv"
    check "target canvas is the dragged rectangle in screen pixels" \
        test "$(dump_field 画板目标 6 | cut -d, -f3-4)" = "300,200"
    check "main window, units and captions at 150 %" scaled_units_ok "$DPI"
fi

# Wine has one dpi for all monitors and never announces a change of scale;
# these checks announce it as the system does and look at the new layout.
check "windows laid out again when their monitor's dpi changes" windows_checks_pass win32_dpi_checks.exe
e2e_end
