#!/usr/bin/env bash
# The start-up skin and its library: in a fresh folder the main window shows
# skin 13's background (#2F6F73); SkinH_EL.dll is written beside the exe,
# hidden, and equal to the built library; later starts leave it alone, and a
# different file already there is never replaced, the program still starting.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
dll="$APP_DIR/SkinH_EL.dll"
SKIN_BACKGROUND='#2F6F73'

# start_and_wait NAME: starts the program; sets w to its window id.
start_and_wait() {
    start_app
    w=$(wait_window tovrik 40) || { fail "$1: no window titled tovrik"; screenshot "$1-no-window" >/dev/null; return 1; }
}

# skinned_background CROP: the skin's background is the window's main colour
# and fills the margins away from the units (below the buttons, the left and
# right edges).
skinned_background() {
    local image=$1 top share
    top=$(top_colour "$image")
    share=$(colour_share "$image" "$SKIN_BACKGROUND")
    log "main colour $top, share of $SKIN_BACKGROUND: $share"
    local bottom=$((WIN_H - 4)) right=$((WIN_W - 3)) middle=$((WIN_H / 2))
    local p
    for p in "3,$middle" "$right,$middle" "$((WIN_W / 2)),$bottom" "3,$bottom"; do
        local c
        c=$(pixel "$image" "${p%,*}" "${p#*,}")
        log "pixel ($p) $c"
        [ "$c" = "$SKIN_BACKGROUND" ] || return 1
    done
    # Antialiased text and rounded corners blend into the background: the
    # exact colour must still be the commonest one and cover a good part.
    [ "$top" = "$SKIN_BACKGROUND" ] && awk -v s="$share" 'BEGIN { exit !(s >= 0.35) }'
}

# --- first start in a fresh folder
start_and_wait first || e2e_end
check "SkinH_EL.dll written beside the exe" wait_file "$dll" 10
# The window is painted once the skin is attached; give it a moment to settle
# by polling until two screenshots agree.
prev=""
for i in $(seq 1 20); do
    shot=$(screenshot first-start)
    window_geometry "$w"
    crop "$shot" "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" "$ARTIFACTS/main-window.png"
    sum=$(md5sum <"$ARTIFACTS/main-window.png")
    [ "$sum" = "$prev" ] && break
    prev=$sum
    sleep 0.5
done
check "main window shows skin 13's background $SKIN_BACKGROUND" skinned_background "$ARTIFACTS/main-window.png"

if [ -f "$dll" ]; then
    attrs=$(wine_attrib "$dll")
    log "SkinH_EL.dll attributes: '$attrs'"
    # Wine sets the archive bit on every file it writes: hidden plus archive.
    check "SkinH_EL.dll is hidden ('$attrs')" test "$attrs" = H -o "$attrs" = AH
    if [ -f "$BUILD_DIR/skinlib/SkinH_EL.dll" ]; then
        check "SkinH_EL.dll is the built skin library" cmp -s "$dll" "$BUILD_DIR/skinlib/SkinH_EL.dll"
    else
        check "SkinH_EL.dll is a PE image" test "$(head -c 2 "$dll")" = MZ
    fi
fi
quit "$w" first

# --- second start: the library already there is not written again. Its time
# is moved back first so that even a rewrite within the same second shows.
if [ -f "$dll" ]; then
    touch -d '2024-03-01 12:00:00' "$dll"
    before=$(file_id "$dll")
    start_and_wait second || e2e_end
    sleep 2
    check "second start: SkinH_EL.dll not rewritten" test "$(file_id "$dll")" = "$before"
    check "second start: still hidden" test "$(wine_attrib "$dll")" = AH -o "$(wine_attrib "$dll")" = H
    quit "$w" second
fi

# --- a different file under that name is left exactly as it is, whether it
# is no image at all or a library without the skin entry point.
other_dll=""
for f in "$WINEPREFIX/drive_c/windows/syswow64/version.dll" "$WINEPREFIX/drive_c/windows/system32/version.dll"; do
    [ -f "$f" ] && { other_dll=$f; break; }
done
for kind in garbage other-dll; do
    rm -f "$dll"
    case $kind in
        garbage) head -c 5000 /dev/urandom >"$dll" ;;
        other-dll)
            [ -n "$other_dll" ] || { log "no other DLL in the prefix; skipped"; continue; }
            cp "$other_dll" "$dll"
            ;;
    esac
    touch -d '2023-07-15 08:30:00' "$dll"
    before=$(file_id "$dll")
    attrs_before=$(wine_attrib "$dll")
    start_and_wait "$kind" || continue
    sleep 2
    screenshot "with-$kind" >/dev/null
    check "$kind: the window is up and the program runs" kill -0 "$APP_PID"
    check "$kind: file left as it was (content, time)" test "$(file_id "$dll")" = "$before"
    check "$kind: attributes left as they were ('$attrs_before')" test "$(wine_attrib "$dll")" = "$attrs_before"
    quit "$w" "$kind"
done
e2e_end
