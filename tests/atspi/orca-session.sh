#!/usr/bin/env bash
# What Orca says, by hand (not run by CTest: Orca and speech-dispatcher are a large install,
# `apt-get install orca speech-dispatcher`). Runs the program and Orca on a private session bus,
# virtual X server and accessibility bus, with speech-dispatcher's dummy voice; Orca's debug log,
# whose "SPEECH OUTPUT" lines are what it says, goes to OUT/orca.log. Drives: Enter (a password),
# Shift+Tab, the password field, a list of 10, three keys typed in the list, "Очистить список",
# "Закрыть" and a list of 5.
#   tests/atspi/orca-session.sh PROGRAM OUT
set -uo pipefail
program=$(realpath "$1")
OUT=$2
if [ -z "${INNER:-}" ]; then exec env INNER=1 dbus-run-session -- bash "$0" "$@"; fi
mkdir -p "$OUT"
exec 3>"$OUT/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xv=$!
sleep 1
export DISPLAY=:$(head -1 "$OUT/display")
/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
bus=$!
sleep 1
export HOME=$OUT/home
mkdir -p "$HOME/.config/speech-dispatcher"
printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' >"$HOME/.config/speech-dispatcher/speechd.conf"
speech-dispatcher -d -s 2>/dev/null
orca --debug-file="$OUT/orca.log" 2>"$OUT/orca.err" &
orca=$!
sleep 5
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>"$OUT/program.log" &
app=$!
sleep 3

# act ROLE NAME ACTION: the control of that role and name in the program, given the focus
# ("focus") or pressed ("press"), as a screen reader's user would.
act() {
    APP=$app ROLE=$1 NAME=$2 ACTION=$3 /usr/bin/python3 - <<'P'
import os
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child:
            yield from walk(child)

desktop = Atspi.get_desktop(0)
role = getattr(Atspi.Role, os.environ["ROLE"])
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app and app.get_process_id() == int(os.environ["APP"]):
        for node in walk(app):
            if node.get_role() == role and node.get_name() == os.environ["NAME"]:
                node.grab_focus() if os.environ["ACTION"] == "focus" else node.do_action(0)
P
}

wid=$(xdotool search --sync --onlyvisible --pid $app | head -1)
xdotool windowfocus --sync "$wid"
sleep 1
xdotool key --window "$wid" Return
sleep 2
xdotool key --window "$wid" shift+Tab
sleep 2
act TEXT "Пароль" focus # Orca reads the password as the field takes the focus
sleep 2
act RADIO_BUTTON "Генерация списка" press
act SPIN_BUTTON "Количество паролей" focus
sleep 1
xdotool key --window "$wid" ctrl+a 1 0
sleep 1
act PUSH_BUTTON "Начать" focus
sleep 1
xdotool key --window "$wid" Return
sleep 6
did=$(xdotool search --onlyvisible --name '^Список паролей$' | head -1)
xdotool key --window "$did" --delay 150 ctrl+End x y z
sleep 4
act PUSH_BUTTON "Очистить список" press
sleep 8
# Closed, and opened again with a list of 5: only the new count is told.
act PUSH_BUTTON "Закрыть" press
sleep 2
act SPIN_BUTTON "Количество паролей" focus
sleep 1
xdotool key --window "$wid" ctrl+a 5
sleep 1
act PUSH_BUTTON "Начать" focus
sleep 1
xdotool key --window "$wid" Return
sleep 8
kill $app $orca $bus $xv 2>/dev/null
