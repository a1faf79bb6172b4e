# More helpers for the end-to-end tests, sourced after lib.sh: clocks,
# file identity, Wine file attributes, windows and GIFs read back. Every wait
# is bounded.

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# File identity: content hash and modification time to the nanosecond.
file_id() { echo "$(md5sum <"$1" | cut -d' ' -f1) $(stat -c %y "$1")"; }

# wine_attrib PATH: the DOS attribute letters Wine reports for a Unix path,
# e.g. "AH" (no spaces, in attrib's order).
wine_attrib() {
    local line
    line=$(timeout 30 wine cmd /c attrib "$(win_path "$1")" 2>/dev/null | tr -d '\r' | grep -i 'Z:' | head -1)
    [ -n "$line" ] || return 1
    echo "${line%%Z:*}" | tr -d ' '
}

# wait_gone WINDOW [SECONDS]: true once the X window no longer exists.
wait_gone() {
    local w=$1 limit=${2:-10} i
    for i in $(seq 1 $((limit * 4))); do
        xdotool getwindowname "$w" >/dev/null 2>&1 || return 0
        sleep 0.25
    done
    return 1
}

# press WINDOW KEY: focus, then one key; prints the time of the press (ms).
press() {
    focus "$1"
    local t
    t=$(now_ms)
    xdotool key "$2"
    echo "$t"
}

# within A B TOLERANCE: |A - B| <= TOLERANCE (integers).
within() {
    local d=$(($1 - $2))
    [ "${d#-}" -le "$3" ]
}

# Fraction (0..1) of the pixels of an image within FUZZ of COLOUR.
colour_share() {
    convert "$1" -alpha off -fuzz "${3:-4%}" -fill black +opaque "$2" -fill white -opaque "$2" \
        -colorspace gray -format '%[fx:mean]' info:
}

# The most frequent colour of an image as #RRGGBB.
top_colour() {
    convert "$1" -alpha off -format %c histogram:info: | sort -rn | head -1 |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr a-f A-F
}

# gif_frames GIF PREFIX: coalesced frames as PREFIX.N.png (N from 0);
# prints the frame count.
gif_frames() {
    rm -f "$2".*.png
    convert "$1" -coalesce +adjoin "$2.%d.png" || return 1
    ls "$2".*.png | wc -l
}

# gif_size GIF: its logical screen as W,H.
gif_size() { identify -format '%W,%H\n' "$1" | head -1; }

# first_pixel GIF X Y: the colour of its first frame there as #RRGGBB.
first_pixel() {
    local png="$ARTIFACTS/$(basename "$1").first.png"
    gif_first_frame "$1" "$png" && pixel "$png" "$2" "$3"
}

# Frame delays in hundredths of a second, one a line.
gif_delays() { identify -format '%T\n' "$1"; }

# same_pixels A B: true when two images are pixel for pixel equal.
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

# Full-screen mapped windows, one id a line.
full_screen_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        window_geometry "$id"
        [ "$WIN_W" = "$SCREEN_W" ] && [ "$WIN_H" = "$SCREEN_H" ] && echo "$id"
    done
}

# region_gone WINDOW: true once it is unmapped. Wine waits up to 2 s for a
# window manager to confirm an unmap; none runs here.
region_gone() {
    local i
    for i in $(seq 1 24); do
        xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
        sleep 0.25
    done
    return 1
}

# arrow_at FRAME X Y: the drawn pointer (white arrow, black outline) has its
# top-left corner at X, Y over a uniform area of colour $patch; the outline's
# tip is at (+2, +4).
arrow_at() {
    local img=$1 x=$2 y=$3
    [ "$(pixel "$img" $((x + 2)) $((y + 4)))" = "#000000" ] &&
        [ "$(pixel "$img" $((x + 3)) $((y + 6)))" = "#FFFFFF" ] &&
        [ "$(pixel "$img" $((x + 2)) $((y + 12)))" = "#000000" ] &&
        [ "$(pixel "$img" $((x + 5)) $((y + 12)))" = "#FFFFFF" ] &&
        [ "$(pixel "$img" $((x + 1)) $((y + 4)))" = "$patch" ] &&
        [ "$(pixel "$img" $((x + 2)) $((y + 3)))" = "$patch" ] &&
        [ "$(pixel "$img" $((x - 2)) $((y - 2)))" = "$patch" ]
}

# crop IMAGE WxH+X+Y OUT
crop() { convert "$1" -crop "$2" +repage "$3"; }
not_same() { ! same_pixels "$1" "$2"; }

# start_recording WINDOW: F2, and the title says it records.
start_recording() {
    key "$1" F2
    check "recording started" wait_title "$1" "录制中..." 10
}

# choose_folder WINDOW WINDOWS_PATH: clicks "目录" (client 229, 28), types
# the path into the folder picker and confirms it. True once the picker
# has closed.
choose_folder() {
    local picker
    click "$1" 229 28
    picker=$(wait_window "请选择一个目录" 20) || return 1
    sleep 1
    focus "$picker"
    xdotool type --delay 60 "$2"
    sleep 0.3
    xdotool key Return
    # Wine's picker may first go into the typed folder, then take it on a second Enter.
    wait_gone "$picker" 4 || key "$picker" Return
    wait_gone "$picker" 10
}

# record WINDOW NAME: F2, a second, F2.
record() {
    key "$1" F2
    check "$2: recording started" wait_title "$1" "录制中..." 10
    sleep 1.5
    key "$1" F2
    check "$2: recording stopped" wait_title "$1" "GIF录制工具" 15
}

# quit WINDOW NAME: Esc, and the program ends with exit code 0.
quit() {
    key "$1" Escape
    local code
    code=$(wait_exit "$APP_PID" 20)
    check "$2: Esc ends the program (exit code $code)" test "$code" = 0
}

# scaled_units_ok DPI: the dump's main window and units are the layout at DPI
# and every caption shows whole (check_scaled_units.py, whose full report goes
# to the artifacts; its failures to stderr).
scaled_units_ok() {
    local report="$ARTIFACTS/scaled-units-$1.txt" failed
    /usr/bin/python3 "$E2E_ROOT/tests/e2e/check_scaled_units.py" "$DUMP" "$1" >"$report"
    failed=$?
    grep '^FAIL' "$report" >&2
    return "$failed"
}

# windows_checks_pass EXE: runs a Windows-side check program of the build in
# APP_DIR; its report goes to the artifacts, its failures to stderr. True when
# every check passed.
windows_checks_pass() {
    local report="$ARTIFACTS/${1%.exe}.txt"
    cp "$BUILD_DIR/$1" "$APP_DIR/"
    (cd "$APP_DIR" && timeout 120 wine "$1" 2>/dev/null | tr -d '\r') >"$report"
    grep '^FAIL' "$report" >&2
    grep -q '^ok:' "$report" && grep -qx '[0-9]* passed, 0 failed' "$report"
}

# open_region_window MAIN_WINDOW: Alt+X on the main window; prints the X id
# of the full-screen window that was not there before.
open_region_window() {
    local before i id
    before=$(full_screen_windows)
    key "$1" alt+x
    for i in $(seq 1 40); do
        for id in $(full_screen_windows); do
            echo "$before" | grep -qx "$id" || { echo "$id"; return 0; }
        done
        sleep 0.25
    done
    return 1
}

# wait_shown_window TITLE [SECONDS]: the X id of a mapped window titled
# exactly TITLE. GDK also gives the program's name to a hidden leader window.
wait_shown_window() {
    local i id
    for i in $(seq 1 $((${2:-30} * 4))); do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
        done
        sleep 0.25
    done
    return 1
}
