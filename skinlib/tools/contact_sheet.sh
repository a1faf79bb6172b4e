#!/usr/bin/env bash
# Screenshots skin-preview.exe under each of the 33 skins and assembles them
# into one labelled picture. Builds nothing: give it a finished cross build.
#
# usage: contact_sheet.sh CROSS_BUILD_DIR [OUTPUT.png]   (default docs/skins.png)
# needs: wine, Xvfb, xdotool, ImageMagick, fonts-wqy-microhei
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: contact_sheet.sh CROSS_BUILD_DIR [OUTPUT.png]}" && pwd)
out=${2:-$root/docs/skins.png}
preview=$build/skinlib/skin-preview.exe
[[ -f $preview && -f $build/skinlib/SkinH_EL.dll ]] || { echo "no skin-preview.exe/SkinH_EL.dll in $build/skinlib" >&2; exit 1; }
font=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')

work=$(mktemp -d)
display=$((50 + RANDOM % 50))
export DISPLAY=:$display WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=zh_CN.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid="" preview_pid=""
cleanup() {
  [[ -n $preview_pid ]] && kill "$preview_pid" 2>/dev/null || true
  timeout 20 wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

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

tiles=()
for n in $(seq 1 33); do
  wine "$preview" "$n" >/dev/null 2>&1 &
  preview_pid=$!
  window=""
  for _ in $(seq 60); do
    window=$(xdotool search --name "^skin preview $n\$" 2>/dev/null | head -1) && [[ -n $window ]] && break
    sleep 0.5
  done
  [[ -n $window ]] || { echo "skin $n: preview window did not appear" >&2; exit 1; }
  sleep 1.5  # let the first paint finish
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/$n.png"
  kill "$preview_pid"
  wait "$preview_pid" 2>/dev/null || true
  preview_pid=""
  theme=$(ls "$root"/skinlib/themes/"$(printf %02d "$n")"-*.theme)
  name=$(sed -n 's/^name = //p' "$theme")
  tiles+=(-label "$n $name" "$work/$n.png")
  echo "skin $n: ${WIDTH}x${HEIGHT} $name"
done

mkdir -p "$(dirname "$out")"
montage -font "$font" -pointsize 13 "${tiles[@]}" -tile 6x -geometry +6+6 -background '#f2f2f2' "$out"
echo "wrote $out"
