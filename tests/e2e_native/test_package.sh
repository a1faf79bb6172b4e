#!/usr/bin/env bash
# The Debian package: cpack builds tovrik_*.deb from the build directory; it
# depends on GTK 3 and holds /usr/bin/tovrik and a menu entry. Unpacked into
# a scratch root (dpkg -x: nothing is installed on the machine) and run by
# a user who cannot write beside the program, it shows its window, keeps its
# GIF folder under ~/.local/share/tovrik and saves a recording there.
. "$(dirname "$0")/lib.sh"
native_begin "$1"

rm -f "$BUILD_DIR"/packages/tovrik_*.deb
(cd "$BUILD_DIR" && timeout 300 cpack -G DEB) >"$ARTIFACTS/cpack.log" 2>&1
deb=$(ls "$BUILD_DIR"/packages/tovrik_*_*.deb 2>/dev/null | head -1)
check "cpack built tovrik_*.deb" test -n "$deb"
[ -n "$deb" ] || e2e_end
log "package $(basename "$deb")"
dpkg-deb -I "$deb" >"$ARTIFACTS/control.txt"
check "it depends on GTK 3" grep -q '^ *Depends:.*libgtk-3-0' "$ARTIFACTS/control.txt"
dpkg-deb -c "$deb" >"$ARTIFACTS/contents.txt"
check "it holds /usr/bin/tovrik" grep -q ' \./usr/bin/tovrik$' "$ARTIFACTS/contents.txt"
check "and a menu entry" grep -q ' \./usr/share/applications/tovrik.desktop$' "$ARTIFACTS/contents.txt"

root=$(mktemp -d /tmp/tovrik-native-root.XXXXXX)
E2E_TEMPS+=("$root")
dpkg -x "$deb" "$root"
chmod 755 "$root"
chmod -R a-w "$root/usr"
trap 'chmod -R u+w "$root"; e2e_cleanup' EXIT
check "the unpacked program runs on this machine's libraries" test -z "$(ldd "$root/usr/bin/tovrik" | grep 'not found')"
# The program runs as a user of its own (nobody when the test runs as root,
# who could write anywhere), with a home of its own.
user_home=$(mktemp -d /tmp/tovrik-native-user.XXXXXX)
E2E_TEMPS+=("$user_home")
if [ "$(id -u)" = 0 ]; then
    chown nobody:nogroup "$user_home"
    APP_RUNNER=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$user_home"
                XDG_DATA_HOME="$user_home/.local/share" XDG_CONFIG_HOME="$user_home/.config"
                XDG_CACHE_HOME="$user_home/.cache" XDG_RUNTIME_DIR="$user_home")
else
    APP_RUNNER=(env HOME="$user_home" XDG_DATA_HOME="$user_home/.local/share" XDG_RUNTIME_DIR="$user_home")
fi
data="$user_home/.local/share/tovrik"

start_main_window "$root/usr/bin/tovrik"
shot_window "$w" "$ARTIFACTS/main-window.png"
check "the installed program's window shows skin 13 ($SKIN_WINDOW)" \
    test "$(top_colour "$ARTIFACTS/main-window.png")" = "$SKIN_WINDOW"
check "nothing written beside the program" test -z "$(ls -A "$root/usr/bin" | grep -v '^tovrik$')"
xdotool mousemove 1700 1000
record "$w" "installed program"
check "the recording is saved under ~/.local/share/tovrik/GIF" wait_file "$data/GIF/tovrik0.GIF" 20
sleep 1
check "and decodes in ffmpeg" ffmpeg_decodes "$data/GIF/tovrik0.GIF"
native_quit "$w" "installed program"
e2e_end
