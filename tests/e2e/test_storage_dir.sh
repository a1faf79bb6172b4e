#!/usr/bin/env bash
# Choosing the storage directory with "目录": the folder picker, cancelling it
# (message box, settings untouched), choosing a folder with a Chinese name
# (GIF\配置.ini [GIF] 路径= in code page 936), and the next start saving its
# recordings there instead of in GIF\.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
ini="$APP_DIR/GIF/配置.ini"
PICKER_TITLE="请选择一个目录"
NOTHING_TITLE="未选中任何文件夹！"
target_unix="$WINEPREFIX/drive_c/图片存档/录象"
target_win='C:\图片存档\录象'
mkdir -p "$target_unix"

slug() { echo "$1" | tr -c 'A-Za-z0-9\n' '-'; }

# The "目录" button: client (8 + 203, 5 + 13), 36 x 20. Without a window
# manager the X window is the client area.
open_picker() {
    click "$1" 229 28
    picker=$(wait_window "$PICKER_TITLE" 20)
}

# cancel_picker WINDOW NAME: Esc in the picker; the message box comes up and
# Enter closes it.
cancel_picker() {
    open_picker "$1" || { fail "$2: folder picker titled $PICKER_TITLE"; screenshot "$(slug "$2")-no-picker" >/dev/null; return 1; }
    sleep 0.5
    key "$picker" Escape
    check "$2: picker closed by Esc" wait_gone "$picker" 10
    local box
    box=$(wait_window "$NOTHING_TITLE" 15) || { fail "$2: message box titled $NOTHING_TITLE"; screenshot "$(slug "$2")-no-box" >/dev/null; return 1; }
    echo "ok: $2: message box $NOTHING_TITLE" >&2
    screenshot "$(slug "$2")-message-box" >/dev/null
    key "$box" Return
    check "$2: Enter closes the message box" wait_gone "$box" 10
}

# ini_holds PATH: the settings file has [GIF] 路径=PATH, in code page 936.
ini_holds() {
    python3 - "$ini" "$1" <<'EOF'
import sys
raw = open(sys.argv[1], 'rb').read()
want = sys.argv[2]
if '路径='.encode('gbk') + want.encode('gbk') not in raw:
    print('settings bytes:', raw, file=sys.stderr)
    sys.exit(1)
section = None
for line in raw.decode('gbk').splitlines():
    line = line.strip()
    if line.startswith('[') and line.endswith(']'):
        section = line[1:-1].strip().upper()
    elif section == 'GIF' and '=' in line:
        k, v = line.split('=', 1)
        if k.strip() == '路径':
            sys.exit(0 if v.strip().lower() == want.lower() else 1)
sys.exit(1)
EOF
}

no_gif_in() { ! ls "$1"/tovrik*.GIF >/dev/null 2>&1 && ! ls "$1"/tovrik*.gif >/dev/null 2>&1; }

# --- first start: cancel, then choose
start_main_window
cancel_picker "$w" "fresh folder, cancel"
check "cancel in a fresh folder writes no settings file" test ! -e "$ini"

choose_folder "$w" "$target_win" || { fail "folder picker: choosing $target_win"; screenshot no-choice >/dev/null; }
check "settings file written" wait_file "$ini" 10
if [ -f "$ini" ]; then
    cp "$ini" "$ARTIFACTS/settings.ini"
    check "settings: [GIF] 路径=$target_win in code page 936" ini_holds "$target_win"
fi
key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program (exit code $code)" test "$code" = 0

# --- second start: recordings go to the chosen folder
start_app
w=$(wait_window tovrik 40) || { fail "restart: no window titled tovrik"; e2e_end; }
sleep 1
record "$w" "restart"
check "GIF saved in the chosen folder" wait_file "$target_unix/tovrik0.GIF" 20
check "nothing saved in GIF\\" no_gif_in "$APP_DIR/GIF"
if [ -f "$target_unix/tovrik0.GIF" ]; then
    sleep 1
    check "the saved GIF decodes" ffmpeg_decodes "$target_unix/tovrik0.GIF"
fi

# Cancelling now keeps both the settings and the chosen folder.
before=$(file_id "$ini")
cancel_picker "$w" "chosen folder, cancel"
check "cancel leaves the settings file as it was" test "$(file_id "$ini")" = "$before"
record "$w" "after cancel"
check "next GIF still in the chosen folder (tovrik1.GIF)" wait_file "$target_unix/tovrik1.GIF" 20
check "still nothing in GIF\\" no_gif_in "$APP_DIR/GIF"
key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program (exit code $code)" test "$code" = 0
e2e_end
