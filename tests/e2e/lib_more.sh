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

# crop IMAGE WxH+X+Y OUT
crop() { convert "$1" -crop "$2" +repage "$3"; }
not_same() { ! same_pixels "$1" "$2"; }

# Visible windows covering the whole screen, one X id a line.
full_screen_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        window_geometry "$id"
        [ "$WIN_W" = "$SCREEN_W" ] && [ "$WIN_H" = "$SCREEN_H" ] && echo "$id"
    done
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

# region_gone WINDOW: true once the region window is no longer viewable.
# Wine waits up to 2 s for a window manager to confirm an unmap; none runs here.
region_gone() {
    local i
    for i in $(seq 1 24); do
        xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
        sleep 0.25
    done
    return 1
}
