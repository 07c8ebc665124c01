#!/usr/bin/env bash
# What Orca says, by hand (not run by CTest: Orca and speech-dispatcher are a large install,
# `apt-get install orca speech-dispatcher`). Runs the program and Orca on a private session bus,
# virtual X server and accessibility bus, with speech-dispatcher's dummy voice; Orca's debug log,
# whose "SPEECH OUTPUT" lines are what it says, goes to OUT/orca.log. Drives: Enter (a password),
# Shift+Tab, the password field, a list of 10, three keys typed in the list, "Очистить список".
#   tests/atspi/orca-session.sh PROGRAM OUT
set -uo pipefail
program=$1; OUT=$2
if [ -z "${INNER:-}" ]; then exec env INNER=1 dbus-run-session -- bash "$0" "$@"; fi
mkdir -p "$OUT"
exec 3>"$OUT/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & xv=$!
sleep 1; export DISPLAY=:$(head -1 "$OUT/display")
/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null & bus=$!
sleep 1
export HOME=$OUT/home; mkdir -p $HOME/.config/speech-dispatcher
cat > $HOME/.config/speech-dispatcher/speechd.conf <<C
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
C
speech-dispatcher -d -s 2>/dev/null
export GTK_MODULES=gail:atk-bridge
orca --debug-file="$OUT/orca.log" 2>"$OUT/orca.err" & orca=$!
sleep 5
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=ru_RU.UTF-8 "$program" 2>"$OUT/program.log" & app=$!
sleep 3
wid=$(xdotool search --sync --onlyvisible --pid $app | head -1)
xdotool windowfocus --sync $wid; sleep 1
xdotool key --window $wid Return; sleep 2
xdotool key --window $wid shift+Tab; sleep 2
# The password field by the mouse: Orca reads the password as the field takes the focus.
APP=$app /usr/bin/python3 - <<'P'
import gi, os; gi.require_version("Atspi","2.0"); from gi.repository import Atspi
d=Atspi.get_desktop(0)
def walk(n):
    yield n
    for i in range(n.get_child_count()):
        c=n.get_child_at_index(i)
        if c: yield from walk(c)
for i in range(d.get_child_count()):
    a=d.get_child_at_index(i)
    if a and a.get_process_id()==int(os.environ["APP"]):
        for n in walk(a):
            if n.get_role()==Atspi.Role.TEXT and n.get_name()=="Пароль": n.grab_focus()
P
sleep 2
# The list: "Генерация списка" and Start, through their accelerators-free path: Tab order.
APP=$app /usr/bin/python3 - <<'P'
import gi; gi.require_version("Atspi","2.0"); from gi.repository import Atspi
d=Atspi.get_desktop(0)
def walk(n):
    yield n
    for i in range(n.get_child_count()):
        c=n.get_child_at_index(i)
        if c: yield from walk(c)
for i in range(d.get_child_count()):
    a=d.get_child_at_index(i)
    import os
    if a and a.get_process_id()==int(os.environ["APP"]):
        for n in walk(a):
            if n.get_role()==Atspi.Role.RADIO_BUTTON and n.get_name()=="Генерация списка": n.do_action(0)
        for n in walk(a):
            if n.get_role()==Atspi.Role.SPIN_BUTTON and n.get_name()=="Количество паролей": n.grab_focus()
P
sleep 1
xdotool key --window $wid ctrl+a 1 0; sleep 1
APP=$app /usr/bin/python3 - <<'P'
import gi, os; gi.require_version("Atspi","2.0"); from gi.repository import Atspi
d=Atspi.get_desktop(0)
def walk(n):
    yield n
    for i in range(n.get_child_count()):
        c=n.get_child_at_index(i)
        if c: yield from walk(c)
for i in range(d.get_child_count()):
    a=d.get_child_at_index(i)
    if a and a.get_process_id()==int(os.environ["APP"]):
        for n in walk(a):
            if n.get_role()==Atspi.Role.PUSH_BUTTON and n.get_name()=="Начать": n.grab_focus()
P
sleep 1
xdotool key --window $wid Return; sleep 6
did=$(xdotool search --onlyvisible --name '^Список паролей$' | head -1)
xdotool key --window $did --delay 150 ctrl+End x y z; sleep 4
APP=$app /usr/bin/python3 - <<'P'
import gi, os; gi.require_version("Atspi","2.0"); from gi.repository import Atspi
d=Atspi.get_desktop(0)
def walk(n):
    yield n
    for i in range(n.get_child_count()):
        c=n.get_child_at_index(i)
        if c: yield from walk(c)
for i in range(d.get_child_count()):
    a=d.get_child_at_index(i)
    if a and a.get_process_id()==int(os.environ["APP"]):
        for n in walk(a):
            if n.get_role()==Atspi.Role.PUSH_BUTTON and n.get_name()=="Очистить список": n.do_action(0)
P
sleep 8
kill $app $orca $bus $xv 2>/dev/null
