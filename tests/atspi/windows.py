"""Reads both windows of a running Trelvix+ through the AT-SPI bus, as a screen reader does, and
drives them with the keyboard. Run by run.sh, which starts the bus, the X server and the program.

    windows.py PID
"""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def wait_for(predicate, seconds=20):
    """Pumps AT-SPI's events until predicate() holds."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        result = predicate()
        if result:
            return result
        time.sleep(0.05)
    return predicate()


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    for node in walk(root):
        if node.get_role() == role and (name is None or node.get_name() == name):
            return node
    return None


def states(node):
    return node.get_state_set()


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def key(window_id, name):
    subprocess.run(["xdotool", "key", "--window", window_id, name], check=True)


class Events:
    """Every event of the given types, as (type, source's name, source's role, detail text,
    first detail number)."""

    def __init__(self, *types):
        self.seen = []
        self.listener = Atspi.EventListener.new(self.record)
        for t in types:
            self.listener.register(t)

    def record(self, event):
        try:
            name, role = event.source.get_name(), event.source.get_role()
        except GLib.Error:
            name, role = None, None
        self.seen.append((event.type, name, role, event.any_data, event.detail1))

    def of(self, event_type, role):
        return [e for e in self.seen if e[0].startswith(event_type) and e[2] == role]


def main():
    pid = int(sys.argv[1])
    Atspi.init()
    app = wait_for(lambda: application(pid))
    if app is None:
        print("FAIL the program never appeared on the AT-SPI bus")
        return 1

    # The main window by its caption, whatever it claims to be, so that the rest is read anyway.
    frame = wait_for(lambda: next((app.get_child_at_index(i) for i in range(app.get_child_count())
                                   if app.get_child_at_index(i).get_name() == "Trelvix+ 1.4"),
                                  None))
    if frame is None:
        print("FAIL the main window never appeared")
        return 1
    check(frame.get_role() == Atspi.Role.FRAME,
          "the main window is a frame, not a " + frame.get_role_name())
    window_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                               check=True, capture_output=True, text=True).stdout.split()[0]

    button1 = find(frame, Atspi.Role.PUSH_BUTTON, "Генерировать")
    check(button1 is not None and states(button1).contains(Atspi.StateType.IS_DEFAULT),
          "Генерировать is the default button")
    bar = find(frame, Atspi.Role.PROGRESS_BAR, "Сложность пароля")
    check(bar is not None, "the strength bar is a progress bar named Сложность пароля")
    password = find(frame, Atspi.Role.TEXT, "Пароль")
    check(password is not None, "the password field is text named Пароль")

    # Enter generates: the field announces its new text, the bar its new value.
    events = Events("object:text-changed", "object:property-change:accessible-value",
                    "object:property-change:accessible-name", "object:text-caret-moved",
                    "object:state-changed:showing")
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
    key(window_id, "Return")
    inserted = wait_for(lambda: [e for e in events.of("object:text-changed:insert", Atspi.Role.TEXT)
                                 if e[1] == "Пароль"])
    text = password.get_text(0, -1) if password else ""
    check(len(text) == 10, "Enter put a password of 10 characters in the field: " + repr(text))
    check(any(e[3] == text for e in inserted),
          "the field announced the new password as inserted text")
    # A screen reader reads a line as far as its attribute runs go: every offset of the password,
    # the end included, lies in one run over the whole text.
    if password is not None:
        count = password.get_character_count()
        runs = [(offset, password.get_attribute_run(offset, False)[1:]) for offset in range(count + 1)]
        check(all(run[0] == 0 and run[1] == count for _, run in runs),
              "each offset of the password lies in one attribute run over it: "
              + ", ".join("%d: %s" % (offset, run) for offset, run in runs if run != (0, count)))
    if bar is not None:
        check(wait_for(lambda: bar.get_current_value() == 40), "the bar stands at 40")
        check(bar.get_maximum_value() == 96, "of 96")
    # A screen reader says the bar's change as a bare percentage: the bar's name and value are
    # told as a notification that appears.
    check(wait_for(lambda: any(e[1] == "Сложность пароля: 40 из 96" and e[4] == 1
                               for e in events.of("object:state-changed:showing",
                                                  Atspi.Role.NOTIFICATION)), 10),
          "the new strength was told as Сложность пароля: 40 из 96")

    # The own set keeps its name whatever it holds.
    own = find(frame, Atspi.Role.CHECK_BOX, "Свой набор")
    own.do_action(0)
    combo = find(frame, Atspi.Role.COMBO_BOX)
    check(combo is not None and combo.get_name() == "Символы своего набора",
          "the own-set box is named Символы своего набора")
    field = find(combo, Atspi.Role.TEXT) if combo else None
    if field is not None:
        field.set_text_contents("ABCDEFGHIJKLMNOPQASTUVWXYZ")
        wait_for(lambda: field.get_text(0, -1) == "ABCDEFGHIJKLMNOPQASTUVWXYZ", 5)
        # The field says what was put in, and where its caret went.
        check(wait_for(lambda: any(e[3] == "ABCDEFGHIJKLMNOPQASTUVWXYZ"
                                   for e in events.of("object:text-changed:insert",
                                                      Atspi.Role.TEXT)), 5),
              "the own-set field announced the text put in")
        check(wait_for(lambda: any(e[4] == 26 for e in events.of("object:text-caret-moved",
                                                                  Atspi.Role.TEXT)), 5),
              "the own-set field announced its caret after the text")
        check(combo.get_name() == "Символы своего набора",
              "holding ABC…XYZ, it is still named Символы своего набора, not "
              + repr(combo.get_name()))
    else:
        check(False, "the own-set box has a text field")
    own.do_action(0)

    # A list of 10000 opens the list window, modal, with its status bar and button panel.
    find(frame, Atspi.Role.RADIO_BUTTON, "Генерация списка").do_action(0)
    start = find(frame, Atspi.Role.PUSH_BUTTON, "Начать")
    start.grab_focus()
    key(window_id, "Return")
    dialog = wait_for(lambda: find(app, Atspi.Role.DIALOG, "Список паролей"), 60)
    check(dialog is not None, "the list window is a dialog named Список паролей")
    if dialog is not None:
        check(states(dialog).contains(Atspi.StateType.MODAL), "the list window is modal")
        status = find(dialog, Atspi.Role.STATUS_BAR)
        check(status is not None and status.get_name() == "Строк: 10000, символов: 120000",
              "its status line is a status bar reading Строк: 10000, символов: 120000")
        check(wait_for(lambda: any(e[1] == "Строк: 10000, символов: 120000"
                                   for e in events.of("object:property-change:accessible-name",
                                                      Atspi.Role.STATUS_BAR)), 10),
              "the status bar announced its new text")
        # What a screen reader speaks unasked: a notification that appears, with the count.
        def told():
            return [e[1] for e in events.of("object:state-changed:showing", Atspi.Role.NOTIFICATION)
                    if e[4] == 1 and e[1].startswith("Строк:")]
        check(wait_for(lambda: told() == ["Строк: 10000, символов: 120000"], 10),
              "the new list's count was told as a notification: " + repr(told()))
        # Typing is told once, after a pause, with the count as it then is.
        dialog_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                    "^Список паролей$"], check=True, capture_output=True,
                                   text=True).stdout.split()[0]
        memo = find(dialog, Atspi.Role.TEXT)
        if memo is not None:
            memo.grab_focus()
        subprocess.run(["xdotool", "key", "--window", dialog_id, "--delay", "100",
                        "ctrl+End", "x", "y", "z"], check=True)
        check(wait_for(lambda: len(told()) == 2, 10) and told()[1] == "Строк: 10001, символов: 120003",
              "three keys were told once, after them: " + repr(told()))
        time.sleep(1.5)
        check(len(told()) == 2, "and only once: " + repr(told()))
        clear = find(dialog, Atspi.Role.PUSH_BUTTON, "Очистить список")
        clear.do_action(0)
        check(wait_for(lambda: len(told()) == 3, 10) and told()[2] == "Строк: 0, символов: 0",
              "clearing was told at once: " + repr(told()))
        panel = find(dialog, Atspi.Role.PANEL, "Действия со списком")
        check(panel is not None, "the buttons sit in a panel named Действия со списком")
        check(find(dialog, Atspi.Role.FRAME) is None, "nothing in the dialog claims to be a frame")
        close = find(dialog, Atspi.Role.PUSH_BUTTON, "Закрыть")
        check(close is not None and states(close).contains(Atspi.StateType.IS_DEFAULT),
              "Закрыть is the list window's default button")
        close.do_action(0)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
