# Helpers for the end-to-end tests: tovrik.exe under Wine on a private Xvfb.
# A test sources this file, calls e2e_begin with the cross build directory,
# drives the program and records failures with check/fail; e2e_end prints
# the verdict and exits. Every wait is bounded; only processes started here
# are ever stopped.

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_FAILURES=0
E2E_PIDS=()
E2E_TEMPS=()
XVFB_PID=""
APP_PID=""

log() { echo "[$(date +%H:%M:%S)] $*" >&2; }

fail() {
    echo "FAIL: $*" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
}

# check "description" command args...: passes when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what" >&2
    else
        fail "$what"
    fi
}

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        timeout 20 wineserver -k 2>/dev/null
        timeout 20 wineserver -w 2>/dev/null
    fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
    local dir
    for dir in "${E2E_TEMPS[@]}"; do rm -rf "$dir"; done
}

# e2e_begin BUILD_DIR [WIDTHxHEIGHT]: display, Wine prefix, artifacts folder.
e2e_begin() {
    BUILD_DIR=$(cd "$1" && pwd) || { echo "no build dir: $1" >&2; exit 2; }
    # The test build: the shipped program plus the unit dump.
    EXE="$BUILD_DIR/e2e/tovrik.exe"
    [ -f "$EXE" ] || { echo "no e2e/tovrik.exe in $BUILD_DIR" >&2; exit 2; }
    e2e_prepare "$E2E_ROOT/build/e2e-artifacts"
    start_xvfb "${2:-1280x800}"
    start_wine
}

# e2e_prepare ARTIFACTS_ROOT: the test's name, an empty artifacts folder
# under that root, the folder for exit codes, and the clean-up on exit.
e2e_prepare() {
    TEST_NAME=$(basename "$0" .sh)
    ARTIFACTS="$1/$TEST_NAME"
    rm -rf "$ARTIFACTS"
    mkdir -p "$ARTIFACTS"
    E2E_EXITS=$(mktemp -d /tmp/tovrik-e2e-exits.XXXXXX)
    E2E_TEMPS+=("$E2E_EXITS")
    trap e2e_cleanup EXIT
    trap 'exit 143' TERM INT
}

# start_xvfb WIDTHxHEIGHT: the first free display of TOVRIK_E2E_DISPLAYS (default
# 50 to 99), so that sessions sharing a machine can keep to their own.
start_xvfb() {
    local size=$1 n
    for n in ${TOVRIK_E2E_DISPLAYS:-$(seq 50 99)}; do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        # -noreset: the server would otherwise start afresh whenever its
        # last client leaves (the xdpyinfo below), refusing a client that
        # connects just then.
        Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        local i
        for i in $(seq 1 50); do
            if xdpyinfo >/dev/null 2>&1; then
                SCREEN_W=${size%x*}
                SCREEN_H=${size#*x}
                log "Xvfb on $DISPLAY ($size)"
                return 0
            fi
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
    done
    echo "no free X display" >&2
    exit 2
}

start_wine() {
    WINEPREFIX=$(mktemp -d /tmp/tovrik-e2e-prefix.XXXXXX)
    E2E_TEMPS+=("$WINEPREFIX")
    export WINEPREFIX WINEDEBUG=-all LANG=zh_CN.UTF-8
    export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
    timeout 60 wineboot -i >/dev/null 2>&1 || log "wineboot returned $?"
    timeout 30 wineserver -w 2>/dev/null
    # Wine windows are plain X windows here; no window manager runs.
    log "Wine prefix $WINEPREFIX ready"
}

# A fresh folder holding only tovrik.exe.
fresh_app_dir() {
    APP_DIR=$(mktemp -d /tmp/tovrik-e2e-app.XXXXXX)
    E2E_TEMPS+=("$APP_DIR")
    cp "$EXE" "$APP_DIR/"
}

# Windows form of a Unix path, for Wine programs.
win_path() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }

# start_app: runs tovrik.exe from APP_DIR; the units dump goes to DUMP.
start_app() {
    DUMP="$APP_DIR.dump.txt"
    rm -f "$DUMP"
    # The exit code goes to a file: wait_exit runs in a command substitution,
    # which cannot wait for a process that is not its own child.
    (cd "$APP_DIR" && TOVRIK_E2E_DUMP="$(win_path "$DUMP")" wine tovrik.exe >"$ARTIFACTS/wine.log" 2>&1
     echo $? >"$E2E_EXITS/$BASHPID") &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
}

# start_main_window: starts the program and waits until its window is up and
# drawn; the window id is left in w.
start_main_window() {
    start_app
    w=$(wait_window tovrik 40) || { fail "no window titled tovrik"; e2e_end; }
    sleep 1
}

# wait_window TITLE [SECONDS]: prints the X id of a window titled exactly
# TITLE. Titles are compared as getwindowname reports them: a name search
# with Chinese text does not match the property Wine sets.
wait_window() {
    local name=$1 limit=${2:-30} i w
    for i in $(seq 1 $((limit * 4))); do
        for w in $(xdotool search --name '.' 2>/dev/null); do
            if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$name" ]; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.25
    done
    return 1
}

# wait_title WINDOW TITLE [SECONDS]: true once the window's title is TITLE.
wait_title() {
    local w=$1 title=$2 limit=${3:-10} i
    for i in $(seq 1 $((limit * 4))); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ] && return 0
        sleep 0.25
    done
    return 1
}

# wait_file PATH [SECONDS]
wait_file() {
    local path=$1 limit=${2:-10} i
    for i in $(seq 1 $((limit * 4))); do
        [ -e "$path" ] && return 0
        sleep 0.25
    done
    return 1
}

focus() { timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1 || timeout 5 xdotool windowfocus "$1"; sleep 0.3; }

# key WINDOW KEY...: gives the window X focus, then types the keys.
key() {
    local w=$1
    shift
    focus "$w"
    xdotool key --delay 80 "$@"
    sleep 0.3
}

# click WINDOW X Y: left click at window-relative coordinates.
click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.2
    xdotool click 1
    sleep 0.3
}

screenshot() {
    import -window root "$ARTIFACTS/$1.png" 2>/dev/null || xwd -root -silent | convert xwd:- "$ARTIFACTS/$1.png"
    echo "$ARTIFACTS/$1.png"
}

# wait_exit PID [SECONDS]: prints the exit code; 124 when it did not end in time.
# program_pid: the process id of tovrik.exe itself (APP_PID is the shell
# that waits for it).
program_pid() { pgrep -P "$APP_PID" | head -1; }

wait_exit() {
    local pid=$1 limit=${2:-15} i
    for i in $(seq 1 $((limit * 4))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            if [ -f "$E2E_EXITS/$pid" ]; then cat "$E2E_EXITS/$pid"; else wait "$pid" 2>/dev/null; echo $?; fi
            return 0
        fi
        sleep 0.25
    done
    echo 124
    return 1
}

# dump_field UNIT COLUMN: a column of the unit's line in the dump
# (1 unit, 2 name, 3 kind, 4 class, 5 text, 6 rect, 7 seen=, 8 checked=,
# 9 enabled=, 10 visible=, 11 items=, 12 layout=, 13 text_width=, 14 parent=).
dump_field() { awk -F'\t' -v u="$1" -v c="$2" '$1 == "unit" && $2 == u { print $c }' "$DUMP"; }
dump_window() { awk -F'\t' -v c="$1" '$1 == "window" { print $c }' "$DUMP"; }

# Geometry of an X window: sets WIN_X WIN_Y WIN_W WIN_H.
window_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/WIN_\1=/p')"
    WIN_W=$WIN_WIDTH
    WIN_H=$WIN_HEIGHT
}

# Unique colours in an image, optionally a crop WxH+X+Y of it.
colours() {
    if [ -n "${2:-}" ]; then convert "$1" -crop "$2" +repage -format %k info:; else convert "$1" -format %k info:; fi
}

# Runs a Windows helper from the build directory; prints its exit code.
run_helper() {
    local code
    timeout 30 wine "$BUILD_DIR/$1" >/dev/null 2>&1
    code=$?
    echo "$code"
}

# show_patch COLOUR WxH+X+Y: an X window of one colour, as a screen change.
show_patch() {
    local image="$ARTIFACTS/patch-$1.png"
    convert -size "${2%%+*}" "xc:$1" "$image"
    display -geometry "$2" -immutable -title "patch-$1" "$image" >/dev/null 2>&1 &
    E2E_PIDS+=("$!")
    PATCH_PID=$!
    wait_window "patch-$1" 10 >/dev/null
    sleep 0.5
}

# pixel IMAGE X Y: the colour there as #RRGGBB.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | sed 's/^/#/'; }

# First and last frame, composed as a viewer shows them.
gif_last_frame() { convert "$1" -coalesce "$2.%03d.png" && cp "$(ls "$2".*.png | sort | tail -1)" "$2"; }
gif_first_frame() { convert "$1[0]" "$2"; }

# Decodes the whole GIF with ffmpeg; true when it reports no error.
ffmpeg_decodes() { [ -z "$(timeout 60 ffmpeg -nostdin -v error -i "$1" -f null - 2>&1)" ]; }
ffprobe_size() { timeout 30 ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$1"; }

e2e_end() {
    if [ "$E2E_FAILURES" -eq 0 ]; then
        echo "PASS: $TEST_NAME"
        exit 0
    fi
    echo "FAILED: $TEST_NAME ($E2E_FAILURES checks)"
    exit 1
}
