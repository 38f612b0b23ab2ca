#!/usr/bin/python3
"""Ombrel as assistive technology sees it, read through the accessibility bus.

    at_spi_test.py PROGRAM

Runs inside a private D-Bus session (dbus-run-session) on an X display. It
starts its own AT-SPI bus and registry (Debian's at-spi2-core), starts the
real program on it and reads the tree with pyatspi, the client library that
screen readers use:

- every push, toggle and spin button of the main window, the two colour
  swatches, the canvas and the status bar have the expected name and role and
  are showing;
- pressing "Rectangle" and "Edit Objects" through the action interface acts
  like a click: the status bar's name becomes "Selected tool: Rectangle", and
  that change is announced as an event, and the toggle becomes checked;
- the menu Edit holds "Back", "Undo" and "Copy picture", and choosing
  "Copy picture" makes the status bar say that the picture was copied;
- the About window's picture and button are named, and its button closes it;
- "Close program" ends the program, which exits cleanly.

Every wait polls the tree until what it waits for holds, within a generous
limit. Exits 0 when every check passed.
"""

import os
import subprocess
import sys
import tempfile
import time

# pyatspi and the GObject bindings come from Debian's python3 packages.
from gi.repository import Gio, GLib

LIMIT_SECONDS = 120  # how long any state may take to appear, even under a sanitizer

MAIN_TITLE = "Ombrel 1.0"
ABOUT_TITLE = "About Ombrel"

TOOL_BUTTONS = [
    "New document", "Save to file", "Close program", "Back", "Undo", "Line", "Rectangle",
    "Round Rectangle", "Circle", "Pen", "Background", "Foreground",
]
EDIT_ITEMS = ["Back", "Undo", "Copy picture"]
SWATCHES = ["Fill colour of new shapes", "Outline colour of new shapes"]


class Failed(Exception):
    pass


failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what, flush=True)
    if not condition:
        failures.append(what)


def pump_events():
    """Lets pyatspi deliver the events that have arrived."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_until(condition, what, describe=lambda: ""):
    """Polls until condition() is true; fails after LIMIT_SECONDS."""
    deadline = time.monotonic() + LIMIT_SECONDS
    while True:
        pump_events()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"waited {LIMIT_SECONDS} s for {what}; {describe()}")
        time.sleep(0.05)


def start_accessibility_bus(session, runtime_dir):
    """Starts the AT-SPI bus launcher and returns (process, bus address).

    The launcher gets its own runtime folder, so its socket is this run's
    alone, and no DISPLAY, so it does not announce itself on the X server's
    root window, where every other program on the display would find it.
    """
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir)
    env.pop("DISPLAY", None)
    launcher = subprocess.Popen(
        ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)

    def bus_owned():
        reply = session.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
            Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

    wait_until(lambda: launcher.poll() is not None or bus_owned(), "the AT-SPI bus launcher")
    if launcher.poll() is not None:
        raise Failed(f"at-spi-bus-launcher exited with {launcher.returncode}")
    reply = session.call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
        Gio.DBusCallFlags.NONE, -1, None)
    return launcher, reply.unpack()[0]


def children(node):
    try:
        return [child for child in node if child is not None]
    except Exception:  # the object went away while being read
        return []


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def role_and_name(node):
    try:
        return node.getRole(), node.name
    except Exception:
        return None, None


def main(program):
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    processes = []
    try:
        with tempfile.TemporaryDirectory(prefix="ombrel-atspi-") as runtime_dir:
            os.chmod(runtime_dir, 0o700)
            launcher, address = start_accessibility_bus(session, runtime_dir)
            processes.append(launcher)
            # The program and this client both use this bus, and no other.
            os.environ["AT_SPI_BUS_ADDRESS"] = address
            os.environ.pop("NO_AT_BRIDGE", None)
            run_checks(program, processes)
    except Failed as failure:
        check(False, str(failure))
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                process.wait()
    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        return 1
    print("all accessibility checks passed", flush=True)
    return 0


def run_checks(program, processes):
    import pyatspi  # only now: it connects to the bus named in the environment

    names_heard = []

    def on_name_change(event):
        names_heard.append((event.source, event.any_data))

    # Listening before the program starts: its bridge then sends these events
    # from the first one on.
    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")

    ombrel = subprocess.Popen([program])
    processes.append(ombrel)

    def application():
        if ombrel.poll() is not None:
            raise Failed(f"the program exited early with {ombrel.returncode}")
        for app in children(pyatspi.Registry.getDesktop(0)):
            try:
                if app.get_process_id() == ombrel.pid:
                    return app
            except Exception:
                pass
        return None

    def showing_windows():
        app = application()
        return [w for w in children(app) if has_state(w, pyatspi.STATE_SHOWING)] if app else []

    def window_titled(title):
        return next((w for w in showing_windows() if w.name == title), None)

    main_window = wait_until(lambda: window_titled(MAIN_TITLE), f"the window '{MAIN_TITLE}'")

    # --- Names and roles ---------------------------------------------------
    buttons = {pyatspi.ROLE_PUSH_BUTTON: "push button", pyatspi.ROLE_TOGGLE_BUTTON: "toggle button",
               pyatspi.ROLE_SPIN_BUTTON: "spin button"}
    expected = {name: "push button" for name in TOOL_BUTTONS}
    expected.update({"Edit Objects": "toggle button", "Pen width": "spin button",
                     "Round": "spin button"})

    def named_buttons():
        found = {}
        for node in descendants(main_window):
            role, name = role_and_name(node)
            if role in buttons:
                found.setdefault(name, []).append((buttons[role], has_state(node, pyatspi.STATE_SHOWING)))
        return found

    def buttons_as_expected():
        found = named_buttons()
        return found == {name: [(role, True)] for name, role in expected.items()}

    wait_until(buttons_as_expected, "every button named, with its role, and showing",
               lambda: f"found {named_buttons()}")
    check(True, f"{len(expected)} push, toggle and spin buttons: names, roles, showing")

    def find(role, name=None, root=None):
        for node in descendants(root or main_window):
            found_role, found_name = role_and_name(node)
            if found_role == role and (name is None or found_name == name):
                return node
        return None

    canvas = find(pyatspi.ROLE_CANVAS, "Drawing")
    check(canvas is not None and has_state(canvas, pyatspi.STATE_SHOWING),
          "the canvas is a showing canvas named 'Drawing'")
    check(find(pyatspi.ROLE_PANEL, "Drawing") is None, "the canvas is no longer a panel")
    for swatch in SWATCHES:
        node = find(pyatspi.ROLE_TEXT, swatch)
        check(node is not None and has_state(node, pyatspi.STATE_SHOWING),
              f"a showing swatch named '{swatch}'")
    status = find(pyatspi.ROLE_STATUS_BAR)
    check(status is not None and has_state(status, pyatspi.STATE_SHOWING), "a showing status bar")
    if status is None:
        raise Failed("no status bar to read")
    check(status.name == "", f"the status bar starts empty (name '{status.name}')")

    # --- Actions -----------------------------------------------------------
    rectangle = find(pyatspi.ROLE_PUSH_BUTTON, "Rectangle")
    rectangle.queryAction().doAction(0)
    wanted = "Selected tool: Rectangle"
    wait_until(lambda: status.name == wanted, f"the status bar to read '{wanted}'",
               lambda: f"it reads '{status.name}'")
    check(True, f"pressing 'Rectangle' makes the status bar read '{wanted}'")
    wait_until(lambda: any(source == status and text == wanted for source, text in names_heard),
               "the status bar's change to be announced",
               lambda: f"heard {[(text) for _, text in names_heard]}")
    check(True, "the change of the status bar's text is announced as a name change")

    toggle = find(pyatspi.ROLE_TOGGLE_BUTTON, "Edit Objects")
    check(not has_state(toggle, pyatspi.STATE_CHECKED), "'Edit Objects' starts released")
    toggle.queryAction().doAction(0)
    wait_until(lambda: has_state(toggle, pyatspi.STATE_CHECKED), "'Edit Objects' to be pressed")
    check(True, "pressing 'Edit Objects' leaves it pressed (checked)")

    # --- Edit > Copy picture -------------------------------------------------
    edit_menu = find(pyatspi.ROLE_MENU, "Edit")
    edit_items = [node for node in descendants(edit_menu)
                  if role_and_name(node)[0] == pyatspi.ROLE_MENU_ITEM] if edit_menu else []
    item_names = [role_and_name(node)[1] for node in edit_items]
    check(item_names == EDIT_ITEMS, f"the menu Edit holds {EDIT_ITEMS} (found {item_names})")
    copy_item = find(pyatspi.ROLE_MENU_ITEM, "Copy picture", edit_menu) if edit_menu else None
    if copy_item is None:
        raise Failed("no menu item Edit > 'Copy picture'")
    edit_menu.queryAction().doAction(0)
    wait_until(lambda: has_state(copy_item, pyatspi.STATE_SHOWING), "the menu Edit to open")
    copy_item.queryAction().doAction(0)
    copied = "Copied the picture to the clipboard"
    wait_until(lambda: status.name == copied, f"the status bar to read '{copied}'",
               lambda: f"it reads '{status.name}'")
    check(True, f"choosing Edit > 'Copy picture' makes the status bar read '{copied}'")

    # --- The About window --------------------------------------------------
    # As a person would: open the menu Help, then choose its item.
    help_menu = find(pyatspi.ROLE_MENU, "Help")
    about_item = find(pyatspi.ROLE_MENU_ITEM, "About Ombrel", help_menu) if help_menu else None
    check(about_item is not None, "the menu item Help > 'About Ombrel'")
    if about_item is None:
        raise Failed("no way to open the About window")
    help_menu.queryAction().doAction(0)
    wait_until(lambda: has_state(about_item, pyatspi.STATE_SHOWING), "the menu Help to open")
    about_item.queryAction().doAction(0)
    about = wait_until(lambda: window_titled(ABOUT_TITLE), f"the window '{ABOUT_TITLE}'")
    close = wait_until(lambda: find(pyatspi.ROLE_PUSH_BUTTON, "Close", about),
                       "the About window's button 'Close'")
    check(has_state(close, pyatspi.STATE_SHOWING), "the About window's button 'Close' is showing")
    picture = find(pyatspi.ROLE_IMAGE, None, about)
    check(picture is not None and picture.name != "", "the About window's picture is a named image")
    unnamed = [role_and_name(n)[0] for n in descendants(about)
               if role_and_name(n)[0] in buttons and not role_and_name(n)[1]]
    check(not unnamed, f"no unnamed button in the About window ({unnamed})")
    close.queryAction().doAction(0)
    wait_until(lambda: window_titled(ABOUT_TITLE) is None, "the About window to close")
    check(True, "the About window's 'Close' closes it")
    check([w.name for w in showing_windows()] == [MAIN_TITLE],
          "only the main window is left (no other window, such as an assertion's, appeared)")

    # --- Closing -----------------------------------------------------------
    find(pyatspi.ROLE_PUSH_BUTTON, "Close program").queryAction().doAction(0)
    wait_until(lambda: ombrel.poll() is not None, "the program to exit after 'Close program'")
    check(ombrel.returncode == 0, f"the program exited with status {ombrel.returncode}")
    pyatspi.Registry.deregisterEventListener(on_name_change, "object:property-change:accessible-name")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(os.path.abspath(sys.argv[1])))
