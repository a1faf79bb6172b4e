#!/usr/bin/env bash
# Start-up in a fresh folder: the main window and its units, the GIF folder,
# no settings file, the interval list, F2 reaching the program, Esc ending it
# with exit code 0 and F2 free again afterwards.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir

check "F2 is free before the program runs" test "$(run_helper hotkey_probe.exe)" = 0
start_app
w=$(wait_window tovrik 40) || { fail "no window titled tovrik"; screenshot no-window >/dev/null; e2e_end; }
sleep 1.5
shot=$(screenshot startup)
window_geometry "$w"
log "window at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H"
# Without a window manager the X window is the client area: 266x159 outer
# minus Wine's frame and caption.
check "window width near 266" test "$WIN_W" -ge 250 -a "$WIN_W" -le 270
check "window height near 159" test "$WIN_H" -ge 120 -a "$WIN_H" -le 165
crop="${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}"
convert "$shot" -crop "$crop" +repage "$ARTIFACTS/main-window.png"
check "the window shows more than a plain fill" test "$(colours "$shot" "$crop")" -gt 8
# Everything outside the window is the bare root: no option unit, no other
# window of ours drawn anywhere.
convert "$shot" -fill black -draw "rectangle $WIN_X,$WIN_Y $((WIN_X + WIN_W - 1)),$((WIN_Y + WIN_H - 1))" "$ARTIFACTS/outside.png"
check "nothing drawn outside the main window" test "$(colours "$ARTIFACTS/outside.png")" -le 2

check "GIF folder created beside the exe" test -d "$APP_DIR/GIF"
check "no settings file written at start" test ! -e "$APP_DIR/GIF/配置.ini"
check "F2 is taken while the program runs" test "$(run_helper hotkey_probe.exe)" != 0

key "$w" F2
check "F2 starts recording (title)" wait_title "$w" "录制中..." 10
key "$w" F2
sleep 1
title=$(xdotool getwindowname "$w")
check "second F2 stops recording (title now '$title')" test "$title" != "录制中..."
wait_file "$APP_DIR/GIF/tovrik0.GIF" 15

key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program with exit code 0 (got $code)" test "$code" = 0
check "F2 is free again after exit" test "$(run_helper hotkey_probe.exe)" = 0

check "units dump written" test -s "$DUMP"
if [ -s "$DUMP" ]; then
    cp "$DUMP" "$ARTIFACTS/units.tsv"
    check "outer size 266x159" test "$(dump_window 3 | cut -d, -f3-4)" = "266,159"
    check "interval list holds 100..1000 ms" test "$(dump_field 组合框时钟周期 11)" = \
        "items=100毫秒|200毫秒|300毫秒|400毫秒|500毫秒|600毫秒|700毫秒|800毫秒|900毫秒|1000毫秒"
    check "interval list shows 500毫秒" test "$(dump_field 组合框时钟周期 5)" = "500毫秒"
    for unit in 选择框鼠标 选择框黑白 单选框压缩 单选框高清; do
        check "$unit exists, visible-flagged, never seen" \
            test "$(dump_field "$unit" 7)/$(dump_field "$unit" 10)" = "seen=0/visible=1"
    done
    check "选择框鼠标 checked" test "$(dump_field 选择框鼠标 8)" = checked=1
    check "选择框黑白 disabled" test "$(dump_field 选择框黑白 9)" = enabled=0
    check "单选框高清 checked, 单选框压缩 not" \
        test "$(dump_field 单选框高清 8)/$(dump_field 单选框压缩 8)" = "checked=1/checked=0"
    for unit in 按钮保存 按钮录象 按钮选择区域 按钮打开目录 按钮目录 组合框时钟周期 选择框自动保存 标签录像反馈 分组框2; do
        check "$unit seen" test "$(dump_field "$unit" 7)" = seen=1
    done
    check "group box is the parent of its units (relative rect)" test "$(dump_field 按钮选择区域 6)" = "6,46,106,23"
    check "hidden canvases stay hidden" test "$(dump_field 画板1 10)/$(dump_field 画板目标 10)" = "visible=0/visible=0"
    check "units at their laid-out rectangles, every caption whole" scaled_units_ok 96
fi
e2e_end
