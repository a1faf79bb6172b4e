#!/usr/bin/env bash
# Folder choice: 目录 opens the folder chooser; a typed path and Enter make
# it the storage folder. GIF/配置.ini then holds it in code page 936 (the
# Chinese folder name as GBK bytes, as the Windows program writes it), the
# next recording goes there, and after a restart the program still uses it.
. "$(dirname "$0")/lib.sh"
native_begin "$1"
fresh_app_dir
chosen="$APP_DIR/录像 文件"
mkdir -p "$chosen"
ini="$APP_DIR/GIF/配置.ini"
start_main_window

# choose_native_folder PATH: clicks 目录 (client 229, 28), types the path
# into the chooser's location field and confirms it.
choose_native_folder() {
    local before picker id i
    before=$(xdotool search --onlyvisible --name '.' 2>/dev/null)
    click "$w" 229 28
    for i in $(seq 1 80); do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            echo "$before" | grep -qx "$id" || picker=$id
        done
        [ -n "${picker:-}" ] && break
        sleep 0.25
    done
    [ -n "${picker:-}" ] || return 1
    log "folder chooser $picker: $(xdotool getwindowname "$picker")"
    sleep 1
    screenshot chooser >/dev/null
    focus "$picker"
    # Ctrl+L opens the location field whatever the chooser shows.
    xdotool key ctrl+l
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
    sleep 0.5
    xdotool key Return
    # A chooser may first go into the typed folder and take it on a second Enter.
    wait_gone "$picker" 3 || { screenshot chooser-in-folder >/dev/null; key "$picker" Return; }
    wait_gone "$picker" 10
}

check "目录: a folder is chosen" choose_native_folder "$chosen"
check "GIF/配置.ini written" wait_file "$ini" 5
if [ -f "$ini" ]; then
    cp "$ini" "$ARTIFACTS/"
    gbk_name=$(printf '录像 文件' | iconv -f UTF-8 -t GBK | od -An -tx1 | tr -d ' \n')
    utf8_name=$(printf '录像' | od -An -tx1 | tr -d ' \n')
    bytes=$(od -An -tx1 "$ini" | tr -d ' \n')
    check "the settings file holds the folder name in GBK" grep -q "$gbk_name" <<<"$bytes"
    check "and not in UTF-8" test -z "$(grep "$utf8_name" <<<"$bytes")"
    text=$(iconv -f GBK -t UTF-8 "$ini" | tr -d '\r')
    log "settings file: $text"
    # The separator is the program's own business; the folder must be the one chosen.
    value=$(grep -A5 -xF '[GIF]' <<<"$text" | sed -n 's/^路径=//p' | head -1 | tr '\\' / | sed 's|/*$||')
    check "read as code page 936: [GIF] 路径= the chosen folder ('$value')" test "$value" = "$chosen"
fi
xdotool mousemove 1700 1000
record "$w" "chosen folder"
check "the recording goes to the chosen folder" wait_file "$chosen/tovrik0.GIF" 20
check "not to GIF/" test ! -e "$APP_DIR/GIF/tovrik0.GIF"
native_quit "$w" "first run"

start_main_window
record "$w" "after a restart"
check "after a restart the chosen folder is still used" wait_file "$chosen/tovrik1.GIF" 20
check "still nothing in GIF/" test ! -e "$APP_DIR/GIF/tovrik0.GIF"
sleep 1
check "that GIF decodes in ffmpeg" ffmpeg_decodes "$chosen/tovrik1.GIF"
native_quit "$w" "second run"
e2e_end
