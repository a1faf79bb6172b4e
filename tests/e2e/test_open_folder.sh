#!/usr/bin/env bash
# Alt+O (打开目录(&O)) shows the storage folder in the file manager, and only
# a folder: with the folder gone, nothing is opened at all.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fresh_app_dir
start_main_window

# new_window TITLE SECONDS: a visible window of that title (any title for "*")
# that was not there before.
before=$(xdotool search --name '.' 2>/dev/null)
new_window() {
    local i id
    for i in $(seq 1 $(($2 * 4))); do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            echo "$before" | grep -qx "$id" && continue
            [ "$1" = "*" ] || [ "$(xdotool getwindowname "$id")" = "$1" ] && { echo "$id"; return 0; }
        done
        sleep 0.25
    done
    return 1
}

# A file where the folder was: never opened, never run.
mv "$APP_DIR/GIF" "$APP_DIR/GIF.away"
echo "not a folder" >"$APP_DIR/GIF"
key "$w" alt+o
check "no window at all for a storage path that is not a folder" test -z "$(new_window '*' 4)"
check "program still running" kill -0 "$APP_PID"

rm "$APP_DIR/GIF"
mv "$APP_DIR/GIF.away" "$APP_DIR/GIF"
key "$w" alt+o
check "Alt+O shows the GIF folder in a file manager window" test -n "$(new_window GIF 15)"
screenshot open-folder >/dev/null
# The file manager now holds Wine's activation, so Esc would not reach the
# program; the clean-up ends both.
e2e_end
