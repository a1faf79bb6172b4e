# Helpers for the end-to-end tests of the native program: build/native/tovrik
# on a private 1920x1080 Xvfb with openbox, in a Chinese locale. The window,
# file, image and GIF helpers are the Wine suite's (tests/e2e/lib*.sh); this
# file replaces how the display comes up and how the program is started.
# A failed check leaves a screenshot in build/e2e-artifacts/native/TEST/.
# Every wait is bounded; only processes started here are ever stopped.

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib_more.sh"

WM_PID=""
# Skin 13, the start-up skin (skinlib/themes/13-teal-lake.theme).
SKIN_WINDOW='#2F6F73'

fail() {
    echo "FAIL: $*" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
    [ -n "${DISPLAY:-}" ] && [ -n "$XVFB_PID" ] && screenshot "failed-$E2E_FAILURES" >/dev/null 2>&1
}

# native_begin BUILD_DIR: display, window manager, a scratch HOME, artifacts.
SCREEN_W=1920
SCREEN_H=1080
native_begin() {
    BUILD_DIR=$(cd "$1" && pwd) || { echo "no build dir: $1" >&2; exit 2; }
    PROGRAM="$BUILD_DIR/tovrik"
    [ -x "$PROGRAM" ] || { echo "no tovrik in $BUILD_DIR" >&2; exit 2; }
    e2e_prepare "$E2E_ROOT/build/e2e-artifacts/native"
    # The user's own settings and data stay out of it.
    HOME=$(mktemp -d /tmp/tovrik-native-home.XXXXXX)
    E2E_TEMPS+=("$HOME")
    export HOME LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 GDK_BACKEND=x11 NO_AT_BRIDGE=1
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    unset WAYLAND_DISPLAY WINEPREFIX
    start_xvfb "${SCREEN_W}x$SCREEN_H"
    # Its messages go to the artifacts: a window manager that never comes up
    # shows there, not as a wrong minimize or focus check later on.
    # An openbox that could not connect is started again, up to three times.
    local try i
    for try in 1 2 3; do
        openbox --sm-disable >>"$ARTIFACTS/openbox.log" 2>&1 &
        WM_PID=$!
        E2E_PIDS+=("$WM_PID")
        for i in $(seq 1 120); do
            if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
                log "openbox running ($WM_PID)"
                return 0
            fi
            kill -0 "$WM_PID" 2>/dev/null || break
            sleep 0.25
        done
        kill -0 "$WM_PID" 2>/dev/null && break  # running but never ready: no retry
        sleep 1
    done
    echo "openbox did not come up on $DISPLAY:" >&2
    cat "$ARTIFACTS/openbox.log" >&2
    exit 2
}

# A fresh folder holding only the program.
fresh_app_dir() {
    APP_DIR=$(mktemp -d /tmp/tovrik-native-app.XXXXXX)
    E2E_TEMPS+=("$APP_DIR")
    cp "$PROGRAM" "$APP_DIR/"
}

# start_app [PROGRAM]: runs the program (by default the copy in APP_DIR)
# from its folder, behind the command in APP_RUNNER if any; its output goes
# to the artifacts, its exit code to a file.
APP_RUNNER=()
start_app() {
    local program=${1:-$APP_DIR/tovrik}
    (cd "$(dirname "$program")" && ${APP_RUNNER[@]+"${APP_RUNNER[@]}"} "$program" >>"$ARTIFACTS/program.log" 2>&1
     echo $? >"$E2E_EXITS/$BASHPID") &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
}

# start_main_window [PROGRAM]: starts the program; w is its window once it
# is mapped and drawn.
start_main_window() {
    start_app "$@"
    w=$(wait_shown_window tovrik 30) || { fail "no window titled tovrik on screen"; e2e_end; }
    sleep 1
}

wait_viewable() {
    local i
    for i in $(seq 1 $((${2:-10} * 4))); do
        xwininfo -id "$1" 2>/dev/null | grep -q IsViewable && return 0
        sleep 0.25
    done
    return 1
}

# iconic WINDOW: true once the window manager shows it minimized.
iconic() {
    local i
    for i in $(seq 1 40); do
        xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && return 0
        sleep 0.25
    done
    return 1
}

# client_origin WINDOW: sets CX CY, the screen position of the window's
# client area (openbox reparents it into a frame).
client_origin() {
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "CX=" $4 } /Absolute upper-left Y/ { print "CY=" $4 }')"
}

# shot_window WINDOW OUT: the window's client area from a screenshot of the
# root, once two screenshots a moment apart agree (drawing has settled).
shot_window() {
    local prev="" shot i
    client_origin "$1"
    window_geometry "$1"
    for i in $(seq 1 20); do
        shot=$(screenshot window-full)
        crop "$shot" "${WIN_W}x${WIN_H}+${CX}+${CY}" "$2"
        local sum
        sum=$(md5sum <"$2")
        [ "$sum" = "$prev" ] && return 0
        prev=$sum
        sleep 0.3
    done
}

# An xterm with a colour of its own, titled TITLE, at GEOMETRY (characters
# and position); sets TERM_ID.
start_xterm() {
    xterm -title "$1" -geometry "$2" -bg '#203040' -fg '#f0e0a0' -fa 'DejaVu Sans Mono' -fs 12 \
        -xrm 'XTerm*cursorBlink: false' >/dev/null 2>&1 &
    E2E_PIDS+=("$!")
    TERM_ID=$(wait_shown_window "$1" 20) || { fail "no xterm"; e2e_end; }
    sleep 0.5
}

# ffmpeg_last_frame GIF OUT: the last frame as ffmpeg composes it.
ffmpeg_last_frame() {
    local dir
    dir=$(mktemp -d /tmp/tovrik-native-frames.XXXXXX)
    E2E_TEMPS+=("$dir")
    timeout 120 ffmpeg -nostdin -v error -i "$1" -vsync 0 "$dir/%05d.png" || return 1
    cp "$(ls "$dir"/*.png | sort | tail -1)" "$2"
}

# differing_pixels A B: how many pixels differ by more than a few levels.
differing_pixels() { compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# drag X1 Y1 X2 Y2: presses the left button at the first point and moves to
# the second in four steps, still holding it.
drag() {
    xdotool mousemove "$1" "$2" mousedown 1
    local i
    for i in 1 2 3 4; do
        sleep 0.15
        xdotool mousemove $(($1 + ($3 - $1) * i / 4)) $(($2 + ($4 - $2) * i / 4))
    done
}

# native_quit WINDOW NAME: Esc, and the program ends with exit code 0.
native_quit() {
    key "$1" Escape
    local code
    code=$(wait_exit "$APP_PID" 20)
    check "$2: Esc ends the program (exit code $code)" test "$code" = 0
}
