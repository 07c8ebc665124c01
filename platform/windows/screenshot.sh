#!/usr/bin/env bash
# Makes docs/screenshot-windows.png: the Windows program from the portable zip, unpacked into an
# empty folder and run under Wine on a virtual X server, after one press of Enter. Run
# bash scripts/setup.sh windows first. Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/windows
out=docs/screenshot-windows.png
zip=$(ls "$build"/packages/trelvix-*-win64.zip 2>/dev/null | head -n1)
[ -n "$zip" ] || {
    echo "no zip in $build: run bash scripts/setup.sh windows first" >&2
    exit 1
}
for tool in Xvfb xdotool import wine; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing: sudo apt-get install xvfb xdotool imagemagick wine64" >&2
        exit 1
    }
done

tmp=$(mktemp -d)
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 2>"$tmp/xvfb.log" &
xvfb=$!
pid=
export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; wineserver -k 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -1 "$tmp/display")

# From a folder holding nothing but the zip's contents: what a user who unpacks it gets.
(cd "$tmp" && cmake -E tar xf "$OLDPWD/$zip")
program=$(ls "$tmp"/trelvix-*/trelvix.exe)
wineboot -i >/dev/null 2>&1
# Qt and the compiler's libraries come from the folder alone.
env -u WINEPATH -u QT_PLUGIN_PATH wine "$program" &
pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Trelvix\+ 1\.4$' | head -1)
xdotool windowfocus --sync "$window"
xdotool key --window "$window" Return
sleep 1
mkdir -p docs
xdotool getwindowgeometry "$window"
import -window "$window" -define png:exclude-chunks=date,time "$out"
echo "wrote $out"
