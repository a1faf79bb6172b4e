#!/usr/bin/env bash
# What a recording holds, read back with ImageMagick and ffprobe: a scripted
# session at the default 500 ms (still ~3 s, an X window moved, still ~2 s,
# the pointer moved, still ~1.5 s) gives frames of the whole screen, one per
# change, each shown for as long as its content stayed on screen, with the
# pointer drawn in where it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
start_main_window

# A uniform patch for the pointer to sit on, and a window to move, both clear
# of the main window (centred on the screen).
show_patch grey 460x300+20+20
xlogo -geometry 150x150+800+500 >/dev/null 2>&1 &
E2E_PIDS+=("$!")
logo=$(wait_window xlogo 10) || { fail "xlogo did not come up"; e2e_end; }
P1X=200 P1Y=150 P2X=300 P2Y=200
xdotool mousemove "$P1X" "$P1Y"
sleep 1
screenshot before >/dev/null
window_geometry "$logo"
OLD_X=$WIN_X OLD_Y=$WIN_Y LOGO_W=$WIN_W LOGO_H=$WIN_H
log "xlogo ${LOGO_W}x$LOGO_H at $OLD_X,$OLD_Y"

t0=$(press "$w" F2)
check "recording started" wait_title "$w" "录制中..." 10
sleep 3
t1=$(now_ms)
xdotool windowmove "$logo" 900 560
sleep 2
t2=$(now_ms)
xdotool mousemove "$P2X" "$P2Y"
sleep 1.5
t3=$(press "$w" F2)
check "recording stopped" wait_title "$w" "GIF录制工具" 15
window_geometry "$logo"
NEW_X=$WIN_X NEW_Y=$WIN_Y
log "moved at +$((t1 - t0)) ms, pointer at +$((t2 - t0)) ms, stop at +$((t3 - t0)) ms; xlogo now at $NEW_X,$NEW_Y"
gif="$APP_DIR/GIF/tovrik0.GIF"
check "GIF saved" wait_file "$gif" 20
[ -f "$gif" ] || e2e_end
sleep 1
cp "$gif" "$ARTIFACTS/"
key "$w" Escape
wait_exit "$APP_PID" 20 >/dev/null

# --- the file as independent decoders see it
check "ImageMagick reads it" identify "$gif" >/dev/null
check "ffmpeg decodes it without error" ffmpeg_decodes "$gif"
check "logical screen is the X screen (ImageMagick)" test "$(identify -format '%W,%H\n' "$gif" | head -1)" = "$SCREEN_W,$SCREEN_H"
check "logical screen is the X screen (ffprobe)" test "$(ffprobe_size "$gif")" = "${SCREEN_W}x$SCREEN_H"
f="$ARTIFACTS/frame"
n=$(gif_frames "$gif" "$f")
mapfile -t delays < <(gif_delays "$gif")
log "frames: $n, delays (cs): ${delays[*]}"
check "more than one frame ($n)" test "$n" -ge 2
probed=$(timeout 60 ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$gif")
check "ffprobe counts the same frames ($probed)" test "$probed" = "$n"
# Three changes (window moved, pointer moved, and the first picture): a frame
# per change, not one per tick.
check "one frame per change, not per tick ($n frames)" test "$n" -le 6
[ "$n" -ge 2 ] || e2e_end

# --- frames are added only on a change
same=0
for ((i = 1; i < n; i++)); do
    same_pixels "$f.$((i - 1)).png" "$f.$i.png" && { log "frames $((i - 1)) and $i are equal"; same=$((same + 1)); }
done
check "no frame repeats the one before it" test "$same" = 0

# --- the moved window
area_old="${LOGO_W}x${LOGO_H}+${OLD_X}+${OLD_Y}"
area_new="${LOGO_W}x${LOGO_H}+${NEW_X}+${NEW_Y}"
crop "$f.0.png" "$area_old" "$ARTIFACTS/logo-first.png"
crop "$f.0.png" "$area_new" "$ARTIFACTS/new-place-first.png"
last=$((n - 1))
crop "$f.$last.png" "$area_new" "$ARTIFACTS/logo-last.png"
crop "$f.$last.png" "$area_old" "$ARTIFACTS/old-place-last.png"
check "first frame: xlogo at its first place" test "$(colours "$ARTIFACTS/logo-first.png")" -ge 2
check "last frame: xlogo's picture at its new place" same_pixels "$ARTIFACTS/logo-first.png" "$ARTIFACTS/logo-last.png"
check "the new place changed between first and last frame" \
    not_same "$ARTIFACTS/new-place-first.png" "$ARTIFACTS/logo-last.png"
check "the old place changed between first and last frame" \
    not_same "$ARTIFACTS/logo-first.png" "$ARTIFACTS/old-place-last.png"

# m: first frame with xlogo at its new place; p: first with the pointer moved.
m=-1 p=-1
for ((i = 0; i < n; i++)); do
    crop "$f.$i.png" "$area_new" "$ARTIFACTS/probe.png"
    [ "$m" -lt 0 ] && same_pixels "$ARTIFACTS/logo-first.png" "$ARTIFACTS/probe.png" && m=$i
    [ "$p" -lt 0 ] && [ "$(pixel "$f.$i.png" $((P2X + 2)) $((P2Y + 4)))" = "#000000" ] && p=$i
done
log "window moved in frame $m, pointer moved in frame $p"
check "the move shows after the first frame (frame $m)" test "$m" -ge 1
check "the pointer move shows after the window move (frame $p)" test "$p" -gt "$m"

# --- the pointer drawn in, over the grey patch.
patch=$(pixel "$f.0.png" 60 60)
check "the patch is uniform grey ($patch)" test "$patch" = "#BEBEBE"
no_arrow_at() { ! arrow_at "$@" && [ "$(pixel "$1" $(($2 + 2)) $(($3 + 4)))" = "$patch" ]; }
check "first frame: arrow at the pointer ($P1X,$P1Y)" arrow_at "$f.0.png" "$P1X" "$P1Y"
check "first frame: no arrow at ($P2X,$P2Y) yet" no_arrow_at "$f.0.png" "$P2X" "$P2Y"
[ "$m" -ge 1 ] && [ "$p" -gt "$m" ] &&
    check "frame $m (window moved): arrow still at ($P1X,$P1Y)" arrow_at "$f.$m.png" "$P1X" "$P1Y"
check "last frame: arrow at the pointer ($P2X,$P2Y)" arrow_at "$f.$last.png" "$P2X" "$P2Y"
check "last frame: old arrow gone from ($P1X,$P1Y)" no_arrow_at "$f.$last.png" "$P1X" "$P1Y"

# --- timing: each frame lasts as long as its picture stayed; one period
# (50 cs) of sampling plus some allowance for Wine's timers.
TOL=100
sum_delays() {  # FROM TO: frames FROM..TO-1
    local s=0 i
    for ((i = $1; i < $2; i++)); do s=$((s + ${delays[i]:-0})); done
    echo "$s"
}
total=$(sum_delays 0 "$n")
check "delays add up to the recording ($total cs vs $(((t3 - t0) / 10)) cs)" within "$total" $(((t3 - t0) / 10)) "$TOL"
if [ "$m" -ge 1 ] && [ "$p" -gt "$m" ]; then
    still1=$(sum_delays 0 "$m")
    check "before the move: $still1 cs vs $(((t1 - t0) / 10)) cs" within "$still1" $(((t1 - t0) / 10)) "$TOL"
    longest=0
    for ((i = 0; i < m; i++)); do [ "${delays[i]}" -gt "$longest" ] && longest=${delays[i]}; done
    check "the still start is carried by one frame ($longest cs)" within "$longest" $(((t1 - t0) / 10)) "$TOL"
    still2=$(sum_delays "$m" "$p")
    check "moved window until the pointer moved: $still2 cs vs $(((t2 - t1) / 10)) cs" \
        within "$still2" $(((t2 - t1) / 10)) "$TOL"
    still3=$(sum_delays "$p" "$n")
    check "pointer moved until the stop: $still3 cs vs $(((t3 - t2) / 10)) cs" within "$still3" $(((t3 - t2) / 10)) "$TOL"
fi
e2e_end
