#!/usr/bin/env bash
# Makes the screenshots the README and the software centre show, from the program in
# build/release (or the one given) on a virtual X server: docs/screenshot.png, the main window
# after one press of Enter, and docs/screenshot-list.png, the password list window with a list of
# ten. Installs xvfb, xdotool and imagemagick where they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/app/trelvix}
out=docs/screenshot.png
list_out=docs/screenshot-list.png

# What it needs besides the build, installed where missing (as root, or through sudo).
source scripts/install-missing.sh
install_missing xvfb xdotool imagemagick
[ -x "$program" ] || {
    echo "no program at $program: build it first (bash scripts/setup.sh run, or cmake)" >&2
    exit 1
}

tmp=$(mktemp -d)
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 2>"$tmp/xvfb.log" &
xvfb=$!
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -1 "$tmp/display")

QT_QPA_PLATFORM=xcb "$program" &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -1)
# Without a window manager the window takes the focus only when asked; Enter then generates.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" Return
sleep 0.5
mkdir -p docs
# Without its time stamps the file changes only when the window does.
import -window "$window" -define png:exclude-chunks=date,time "$out"
echo "wrote $out"

# A list of ten: "Генерация списка", the count, "Начать"; the points are the controls' centres in
# the window (the export group sits at 8, 248).
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click 200 323 # RadioButton2
click 192 274 # SpinEdit2
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" 10
click 46 300 # Button4
list=$(timeout 30 xdotool search --sync --onlyvisible --name '^Список паролей$' | head -1)
sleep 0.5
import -window "$list" -define png:exclude-chunks=date,time "$list_out"
echo "wrote $list_out"
