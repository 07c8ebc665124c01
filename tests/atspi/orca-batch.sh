#!/usr/bin/env bash
# How a batch fares with a screen reader listening (by hand, as orca-session.sh: Orca and
# speech-dispatcher are a large install). Runs the program on a private session bus, virtual X
# server and accessibility bus, with Orca (ORCA=1, the default) or without it (ORCA=0), makes a
# batch of COUNT passwords to the list window, and prints how long the batch took (from the key
# that starts it to the list window being shown) and, with Orca, what Orca said first after it and
# how long after the window appeared, by the clock Orca stamps its debug log with. MONITOR=1 also
# counts the calls assistive technology made on the accessibility bus during the batch.
#   tests/atspi/orca-batch.sh PROGRAM OUT COUNT
set -uo pipefail
program=$(realpath "$1")
OUT=$2
count=$3
if [ -z "${INNER:-}" ]; then exec env INNER=1 dbus-run-session -- bash "$0" "$@"; fi
mkdir -p "$OUT"
rm -f "$OUT/orca.log" "$OUT/monitor.log"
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
monitor=
if [ "${MONITOR:-0}" = 1 ]; then
    address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress | tr -d ' ')
    dbus-monitor --address "$address" --monitor >"$OUT/monitor.log" 2>/dev/null &
    monitor=$!
fi
if [ "${ORCA:-1}" = 1 ]; then
    mkdir -p "$HOME/.config/speech-dispatcher"
    printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' >"$HOME/.config/speech-dispatcher/speechd.conf"
    speech-dispatcher -d -s 2>/dev/null
    orca --debug-file="$OUT/orca.log" 2>"$OUT/orca.err" &
    orca=$!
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
# The moment the list window is mapped, told by the X server: xdotool's --sync looks only every
# half second, and looking more often takes the machine from the batch being timed.
stdbuf -oL xev -root -event substructure 2>/dev/null > >(while IFS= read -r line; do
    # MapNotify event, serial 20, synthetic NO, window 0x1e3,
    #     event 0x1e3, window 0x400010, override NO
    case $line in
    MapNotify*) mapped=$(date +%s.%N) ;;
    *"event 0x"*)
        if [ -n "${mapped:-}" ] && ! [ -e "$OUT/mapped" ]; then
            window=${line#*window }
            echo "$mapped ${window%%,*}" >"$OUT/mapped"
        fi
        ;;
    esac
done) &
xev=$!
sleep 0.5
rm -f "$OUT/mapped"
start=$(date +%s.%N)
xdotool key --window "$wid" Return
list=$(xdotool search --sync --onlyvisible --name '^Список паролей$' | head -1)
until [ -s "$OUT/mapped" ]; do sleep 0.1; done
kill $xev
read -r shown window <"$OUT/mapped"
[ $((window)) = "$list" ] || echo "the first window mapped ($window) is not the list window ($list)"
echo "batch of $count to the list window: $(echo "$shown - $start" | bc) s"
seconds() { date -d "@$1" +%H:%M:%S.%N | awk -F: '{ printf "%.6f", $1 * 3600 + $2 * 60 + $3 }'; }
if [ -n "$monitor" ]; then
    sleep 1
    awk -v a="$(date -d "@$start" +%s.%N)" -v b="$shown" '
        / time=/ { split($0, f, "time="); split(f[2], g, " "); t = g[1] }
        /^method call/ && t >= a && t <= b { n++ }
        END { printf "calls on the accessibility bus during the batch: %d\n", n }' "$OUT/monitor.log"
fi
if [ -n "$orca" ]; then
    sleep 10
    # Orca stamps each line with its own wall clock, without the date.
    awk -v t="$(seconds "$shown")" '/SPEECH OUTPUT/ {
            split($1, c, ":"); s = c[1] * 3600 + c[2] * 60 + c[3]
            if (s > t) { printf "Orca, %.2f s after the window: %s\n", s - t, substr($0, index($0, "SPEECH OUTPUT")); if (++n == 4) exit }
        }' "$OUT/orca.log"
    grep -c "DELUGE" "$OUT/orca.log" | sed 's/^/deluge lines in the log: /'
fi
kill $app $orca $monitor $bus $xv 2>/dev/null
exit 0
