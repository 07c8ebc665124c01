#!/usr/bin/env bash
# How a batch fares with a screen reader listening (by hand, as orca-session.sh: Orca and
# speech-dispatcher are a large install). Runs the program on a private session bus, virtual X
# server and accessibility bus, with Orca (ORCA=1, the default) or without it (ORCA=0), makes a
# batch of COUNT passwords to the list window, and prints how long the batch took (from the key
# that starts it to the list window being shown) and, with Orca, what Orca said first after it and
# how long after the window appeared, from Orca's debug log stamped line by line.
#   tests/atspi/orca-batch.sh PROGRAM OUT COUNT
set -uo pipefail
program=$(realpath "$1")
OUT=$2
count=$3
if [ -z "${INNER:-}" ]; then exec env INNER=1 dbus-run-session -- bash "$0" "$@"; fi
mkdir -p "$OUT"
rm -f "$OUT/orca.log" "$OUT/stamped.log"
exec 3>"$OUT/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xv=$!
sleep 1
export DISPLAY=:$(head -1 "$OUT/display")
/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
bus=$!
sleep 1
export HOME=$OUT/home
orca=
stamp=
if [ "${ORCA:-1}" = 1 ]; then
    mkdir -p "$HOME/.config/speech-dispatcher"
    printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' >"$HOME/.config/speech-dispatcher/speechd.conf"
    speech-dispatcher -d -s 2>/dev/null
    touch "$OUT/orca.log"
    orca --debug-file="$OUT/orca.log" 2>"$OUT/orca.err" &
    orca=$!
    tail -n +1 -F "$OUT/orca.log" 2>/dev/null | while IFS= read -r line; do
        printf '%s %s\n' "$(date +%s.%N)" "$line"
    done >"$OUT/stamped.log" &
    stamp=$!
    sleep 5
fi
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2>"$OUT/program.log" &
app=$!
sleep 3
wid=$(xdotool search --sync --onlyvisible --pid $app | head -1)
xdotool windowfocus --sync "$wid"
# Генерация списка, the count, then Начать by the keyboard: Alt+the radio button's place in the
# tab order is not fixed, so the buttons are reached by AT-SPI as in orca-session.sh.
/usr/bin/python3 - "$app" "$count" <<'P'
import sys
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
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app and app.get_process_id() == int(sys.argv[1]):
        for node in walk(app):
            if node.get_role() == Atspi.Role.RADIO_BUTTON and node.get_name() == "Генерация списка":
                node.do_action(0)
            if node.get_role() == Atspi.Role.SPIN_BUTTON and node.get_name() == "Количество паролей":
                node.get_value_iface().set_current_value(float(sys.argv[2]))
        for node in walk(app):
            if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == "Начать":
                node.grab_focus()
P
sleep 3
start=$(date +%s.%N)
xdotool key --window "$wid" Return
xdotool search --sync --onlyvisible --name '^Список паролей$' >/dev/null
shown=$(date +%s.%N)
echo "batch of $count to the list window: $(echo "$shown - $start" | bc) s"
if [ -n "$orca" ]; then
    sleep 10
    awk -v t="$shown" '$1 > t && /SPEECH OUTPUT/ { printf "Orca, %.2f s after the window: %s\n", $1 - t, substr($0, index($0, "SPEECH OUTPUT")); n++; if (n == 3) exit }' "$OUT/stamped.log"
    grep -c "DELUGE" "$OUT/orca.log" | sed 's/^/deluge lines in the log: /'
fi
kill $app $orca $stamp $bus $xv 2>/dev/null
exit 0
