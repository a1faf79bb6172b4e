# Sourced by the scripts beside it: a private Xvfb display and a fresh Wine
# prefix, both removed on exit. Sets $work (scratch folder, removed too).
# Callers that start a program record its pid in $program_pid.

work=$(mktemp -d)
display=$((50 + RANDOM % 50))
export DISPLAY=:$display WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=zh_CN.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid="" program_pid=""
wine_session_end() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  timeout 20 wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap wine_session_end EXIT

Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

timeout 180 wineboot -i >/dev/null 2>&1
# Wine draws the window frame itself (there is no window manager), and the
# dialog fonts fall back to a font with Chinese glyphs.
timeout 30 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
for face in "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
  timeout 30 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
timeout 60 wineserver -w
xdotool mousemove 1270 790

# wait_for_window TITLE-REGEX: prints the X window id, or fails after 30 s.
wait_for_window() {
  local id
  for _ in $(seq 60); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) && [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}

# stop_program: ends the program started last.
stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}
