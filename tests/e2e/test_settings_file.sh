#!/usr/bin/env bash
# Settings files the program cannot use: a 400 MB one is neither read nor
# touched (the program starts and saves into GIF\); with a NUL byte in it, a
# chosen folder is used for the run and a message titled "目录" says it was
# not stored, and the file stays as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
ini="$APP_DIR/GIF/配置.ini"
mkdir -p "$APP_DIR/GIF"

# --- a 400 MB settings file naming another folder (sparse: cheap on disk)
mkdir -p "$APP_DIR/elsewhere"
printf '[GIF]\r\n%s=%s\r\n' "$(printf '路径' | iconv -f UTF-8 -t GBK)" "$(win_path "$APP_DIR/elsewhere")" >"$ini"
truncate -s 400M "$ini"
before=$(stat -c '%s %Y' "$ini")
start_app
w=$(wait_window tovrik 40) || { fail "400 MB settings: no window (exit code $(wait_exit "$APP_PID" 5))"; e2e_end; }
echo "ok: 400 MB settings: the program starts" >&2
sleep 1
record "$w" "400 MB settings"
check "400 MB settings: the GIF goes to the GIF folder" wait_file "$APP_DIR/GIF/tovrik0.GIF" 20
check "400 MB settings: not to the folder the file names" test ! -e "$APP_DIR/elsewhere/tovrik0.GIF"
check "400 MB settings: the file is untouched" test "$(stat -c '%s %Y' "$ini")" = "$before"
quit "$w" "400 MB settings"

# --- a NUL byte at the end of the file
printf '[GIF]\r\n; kept\r\n\0' >"$ini"
before=$(file_id "$ini")
chosen_unix="$WINEPREFIX/drive_c/clips"
mkdir -p "$chosen_unix"
start_main_window
check "NUL byte: a folder is chosen" choose_folder "$w" 'C:\clips'
box=$(wait_window "目录" 15) || { fail "NUL byte: a message titled 目录"; screenshot nul-no-message >/dev/null; }
if [ -n "$box" ]; then
    echo "ok: NUL byte: a message titled 目录" >&2
    screenshot nul-message >/dev/null
    key "$box" Return
    check "NUL byte: Enter closes the message" wait_gone "$box" 10
fi
check "NUL byte: the settings file is as it was" test "$(file_id "$ini")" = "$before"
check "NUL byte: no temporary file is left" test -z "$(ls "$APP_DIR/GIF" | grep -v -e '^tovrik0.GIF$' -e '^配置.ini$')"
record "$w" "NUL byte"
check "NUL byte: this run's GIF goes to the chosen folder" wait_file "$chosen_unix/tovrik0.GIF" 20
quit "$w" "NUL byte"
e2e_end
