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

source "$here/wine_session.sh"

tiles=()
for n in $(seq 1 33); do
  wine "$preview" "$n" >/dev/null 2>&1 &
  program_pid=$!
  window=$(wait_for_window "^skin preview $n\$") || { echo "skin $n: no preview window" >&2; exit 1; }
  sleep 1.5  # let the first paint finish
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/$n.png"
  stop_program
  theme=$(ls "$root"/skinlib/themes/"$(printf %02d "$n")"-*.theme)
  name=$(sed -n 's/^name = //p' "$theme")
  tiles+=(-label "$n $name" "$work/$n.png")
  echo "skin $n: ${WIDTH}x${HEIGHT} $name"
done

mkdir -p "$(dirname "$out")"
montage -font "$font" -pointsize 13 "${tiles[@]}" -tile 6x -geometry +6+6 -background '#f2f2f2' -depth 8 "$out"
echo "wrote $out"
