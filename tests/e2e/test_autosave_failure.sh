#!/usr/bin/env bash
# An automatic save that cannot work says why before the save dialog: the
# storage folder from the settings file is missing, then a file stands where
# it should be. Each time a message titled "自动保存失败" names the folder and
# the reason, then the save dialog asks where to put the recording, and a
# name given there is saved.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
mkdir -p "$APP_DIR/GIF"
cp "$BUILD_DIR/window_text.exe" "$APP_DIR/"

# window_says TITLE TEXT: the window's texts include TEXT.
window_says() {
    (cd "$APP_DIR" && timeout 30 wine window_text.exe "$1" 2>/dev/null) | tr -d '\r' >"$ARTIFACTS/texts.txt"
    grep -qF "$2" "$ARTIFACTS/texts.txt"
}

# try CASE FOLDER REASON SAVE_AS: a recording with the storage folder FOLDER.
try() {
    printf '[GIF]\r\n路径=%s\r\n' "$2" | iconv -f UTF-8 -t GBK >"$APP_DIR/GIF/配置.ini"
    start_main_window
    record "$w" "$1"
    local box dialog
    box=$(wait_window "自动保存失败" 30) || { fail "$1: a message titled 自动保存失败"; screenshot "$1-no-message" >/dev/null; return; }
    screenshot "$1-message" >/dev/null
    check "$1: the message names the folder" window_says "自动保存失败" "$2"
    check "$1: and the reason ($3)" window_says "自动保存失败" "$3"
    check "$1: no save dialog before the message is read" sh -c "! xdotool search --name . getwindowname %@ 2>/dev/null | grep -qx 保存录象图片"
    key "$box" Return
    dialog=$(wait_window "保存录象图片" 20) || { fail "$1: then the save dialog"; return; }
    focus "$dialog"
    xdotool type --delay 30 "$(win_path "$4")"
    sleep 0.3
    xdotool key Return
    check "$1: saved where the user said" wait_file "$4.gif" 20
    quit "$w" "$1"
}

try missing 'C:\不存在的文件夹' "文件夹不存在" "$APP_DIR/missing"
touch "$WINEPREFIX/drive_c/一个文件"
try "a file" 'C:\一个文件' "是一个文件" "$APP_DIR/file"
e2e_end
