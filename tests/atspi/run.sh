#!/usr/bin/env bash
# Reads both windows through a real AT-SPI bus, as a screen reader does: a private session bus,
# the accessibility bus launched on it, a virtual X server and the program. Reported as skipped
# (77) only where no such bus can be made. With --suite, runs a Qt Test suite there instead, so
# that what it tells assistive technology reaches a bridge that is switched on.
#   run.sh PROGRAM
#   run.sh --suite SUITE [FUNCTION...]
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3

skip() {
    echo "SKIP: $* (scripts/setup.sh test installs it)"
    exit 77
}
for tool in dbus-run-session dbus-send Xvfb xdotool; do
    command -v "$tool" >/dev/null || skip "no $tool"
done
[ -x "$launcher" ] || skip "no AT-SPI bus launcher (at-spi2-core)"
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    skip "no AT-SPI for Python (python3-gi, gir1.2-atspi-2.0)"

# Everything below runs on a session bus of its own, which ends with it.
if [ -z "${TRELVIX_ATSPI_SESSION:-}" ]; then
    exec env TRELVIX_ATSPI_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi

tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT

exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -1 "$tmp/display")
# The number is written once the server listens; wait until it also answers, so that a loaded
# machine does not start the program against a server still setting up.
for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

"$launcher" --launch-immediately 2>"$tmp/launcher.log" &
pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || {
    cat "$tmp/launcher.log" >&2
    skip "the AT-SPI bus would not start"
}

# Qt joins the bus only when told that assistive technology is wanted; no desktop tells it here.
if [ "$program" = --suite ]; then
    shift
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
    exit
fi
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ASAN_OPTIONS=detect_leaks=0 \
    "$program" 2>"$tmp/program.log" &
program_pid=$!
pids+=("$program_pid")

status=0
timeout 150 "$python" "$here/windows.py" "$program_pid" || status=1
if [ $status -ne 0 ]; then
    echo "--- the program's output:" >&2
    cat "$tmp/program.log" >&2
    echo "--- the X server's ($DISPLAY):" >&2
    cat "$tmp/xvfb.log" >&2
fi
exit $status
