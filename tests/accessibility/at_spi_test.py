#!/usr/bin/python3
"""Ombrel as assistive technology sees it, read through the accessibility bus.

    at_spi_test.py PROGRAM [LANGUAGE]

Runs inside a private D-Bus session (dbus-run-session), on an X server of its
own (Xvfb), as it clicks with the real pointer to open the dialogs. It
starts its own AT-SPI bus and registry (Debian's at-spi2-core), starts the
real program on it and reads the tree with pyatspi, the client library that
screen readers use. LANGUAGE is "en" (the default: the program runs under
LANG=C.UTF-8 and every text is the program's own English) or "de" (under
LANG=de_DE.UTF-8 every text is German):

- every push, toggle and spin button of the main window, the two colour
  swatches, the canvas and the status bar have the expected name and role and
  are showing;
- the menus and their items have the expected names;
- pressing "Rectangle" and "Edit Objects" through the action interface acts
  like a click: the status bar's name becomes "Selected tool: Rectangle", and
  that change is announced as an event, and the toggle becomes checked;
- the menu Edit holds "Back", "Undo" and "Copy picture", and choosing
  "Copy picture" makes the status bar say that the picture was copied;
- the save dialog (the toolkit's buttons) and the colour dialog (GTK's own)
  have their buttons in the language, and while the save dialog is up the
  status bar says "Saving...";
- File > Print shows GTK's print dialog in the language, and cancelling it
  makes the status bar say "Printing cancelled";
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

# What the program says, in each language the test runs it in: the locale it
# gets, and the texts as a user reads them.
TEXTS = {
    "en": {
        "locale": "C.UTF-8",
        "about title": "About Ombrel",
        "tools": ["New document", "Save to file", "Close program", "Back", "Undo", "Line",
                  "Rectangle", "Round Rectangle", "Circle", "Pen", "Background", "Foreground"],
        "edit toggle": "Edit Objects", "pen width": "Pen width", "round": "Round",
        "swatches": ["Fill colour of new shapes", "Outline colour of new shapes"],
        "canvas": "Drawing",
        "rectangle": "Rectangle", "save tool": "Save to file", "background tool": "Background",
        "close tool": "Close program",
        "selected rectangle": "Selected tool: Rectangle", "saving": "Saving...",
        "menus": {
            "File": ["New", "Open", "Recover", "Save", "Print", "Exit"],
            "Edit": ["Back", "Undo", "Copy picture"],
            "Add": ["Line", "Rectangle", "Circle", "Polyline", "Round Rectangle", "Ellipse"],
            "Set": ["Colors", "Pen style", "Object Fill"],
            "Help": ["About Ombrel"],
        },
        "help": "Help", "about item": "About Ombrel", "about close": "Close",
        "save dialog": "Choose a file", "save buttons": ["Cancel", "Save"],
        "colour buttons": ["Cancel", "Select"],
        "edit menu": "Edit", "copy item": "Copy picture",
        "copied": "Copied the picture to the clipboard",
        "file menu": "File", "print item": "Print", "print dialog": "Print",
        "print buttons": ["Cancel", "Print"], "print cancelled": "Printing cancelled",
    },
    "de": {
        "locale": "de_DE.UTF-8",
        "about title": "Über Ombrel",
        "tools": ["Neues Dokument", "In Datei speichern", "Programm beenden", "Zurück",
                  "Wiederherstellen", "Linie", "Rechteck", "Abgerundetes Rechteck", "Kreis", "Stift",
                  "Hintergrund", "Vordergrund"],
        "edit toggle": "Bearbeiten", "pen width": "Linienbreite", "round": "Rundung",
        "swatches": ["Füllfarbe neuer Formen", "Umrissfarbe neuer Formen"],
        "canvas": "Zeichnung",
        "rectangle": "Rechteck", "save tool": "In Datei speichern",
        "background tool": "Hintergrund", "close tool": "Programm beenden",
        "selected rectangle": "Gewähltes Werkzeug: Rechteck", "saving": "Wird gespeichert …",
        "menus": {
            "Datei": ["Neu", "Öffnen", "Zurückholen", "Speichern", "Drucken", "Beenden"],
            "Bearbeiten": ["Zurück", "Wiederherstellen", "Bild kopieren"],
            "Hinzufügen": ["Linie", "Rechteck", "Kreis", "Linienzug", "Abgerundetes Rechteck",
                           "Ellipse"],
            "Einstellen": ["Farben", "Linienstil", "Objektfüllung"],
            "Hilfe": ["Über Ombrel"],
        },
        "help": "Hilfe", "about item": "Über Ombrel", "about close": "Schließen",
        "save dialog": "Datei auswählen", "save buttons": ["Abbrechen", "Speichern"],
        "colour buttons": ["Abbrechen", "Auswählen"],
        "edit menu": "Bearbeiten", "copy item": "Bild kopieren",
        "copied": "Das Bild wurde in die Zwischenablage kopiert",
        "file menu": "Datei", "print item": "Drucken", "print dialog": "Drucken",
        "print buttons": ["Abbrechen", "Drucken"], "print cancelled": "Drucken abgebrochen",
    },
}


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


def start_private_display():
    """Starts an X server of this run's own and returns (process, ":N").

    The test clicks with the real pointer, which on a display shared with
    other tests could land on their windows.
    """
    reading, writing = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(writing), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset"], pass_fds=(writing,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writing)
    number = b""
    with os.fdopen(reading, "rb") as announced:
        number = announced.readline().strip()  # written once it takes connections
    if not number:
        server.terminate()
        raise Failed("could not start an X server of its own (Xvfb)")
    return server, ":" + number.decode()


def main(program, texts):
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    processes = []
    try:
        server, display = start_private_display()
        processes.append(server)
        os.environ["DISPLAY"] = display
        with tempfile.TemporaryDirectory(prefix="ombrel-atspi-") as runtime_dir:
            os.chmod(runtime_dir, 0o700)
            launcher, address = start_accessibility_bus(session, runtime_dir)
            processes.append(launcher)
            # The program and this client both use this bus, and no other.
            os.environ["AT_SPI_BUS_ADDRESS"] = address
            os.environ.pop("NO_AT_BRIDGE", None)
            run_checks(program, texts, processes)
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


def run_checks(program, texts, processes):
    import pyatspi  # only now: it connects to the bus named in the environment

    names_heard = []

    def on_name_change(event):
        names_heard.append((event.source, event.any_data))

    # Listening before the program starts: its bridge then sends these events
    # from the first one on.
    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")

    # The language comes from the environment, as on a desktop.
    environment = dict(os.environ, LANG=texts["locale"])
    for other in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
        environment.pop(other, None)
    ombrel = subprocess.Popen([program], env=environment)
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
    expected = {name: "push button" for name in texts["tools"]}
    expected.update({texts["edit toggle"]: "toggle button", texts["pen width"]: "spin button",
                     texts["round"]: "spin button"})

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

    canvas = find(pyatspi.ROLE_CANVAS, texts["canvas"])
    check(canvas is not None and has_state(canvas, pyatspi.STATE_SHOWING),
          f"the canvas is a showing canvas named '{texts['canvas']}'")
    check(find(pyatspi.ROLE_PANEL, texts["canvas"]) is None, "the canvas is no longer a panel")
    for swatch in texts["swatches"]:
        node = find(pyatspi.ROLE_TEXT, swatch)
        check(node is not None and has_state(node, pyatspi.STATE_SHOWING),
              f"a showing swatch named '{swatch}'")
    status = find(pyatspi.ROLE_STATUS_BAR)
    check(status is not None and has_state(status, pyatspi.STATE_SHOWING), "a showing status bar")
    if status is None:
        raise Failed("no status bar to read")
    check(status.name == "", f"the status bar starts empty (name '{status.name}')")

    # --- Actions -----------------------------------------------------------
    # --- Menus -------------------------------------------------------------
    menu_bar = find(pyatspi.ROLE_MENU_BAR)
    menus = {}
    for menu in children(menu_bar) if menu_bar else []:
        role, name = role_and_name(menu)
        if role == pyatspi.ROLE_MENU:
            menus[name] = [role_and_name(item)[1] for item in children(menu)
                           if role_and_name(item)[0] in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU)]
    check(menus == texts["menus"], f"the menus and their items are named {texts['menus']} ({menus})")

    rectangle = find(pyatspi.ROLE_PUSH_BUTTON, texts["rectangle"])
    rectangle.queryAction().doAction(0)
    wanted = texts["selected rectangle"]
    wait_until(lambda: status.name == wanted, f"the status bar to read '{wanted}'",
               lambda: f"it reads '{status.name}'")
    check(True, f"pressing '{texts['rectangle']}' makes the status bar read '{wanted}'")
    wait_until(lambda: any(source == status and text == wanted for source, text in names_heard),
               "the status bar's change to be announced",
               lambda: f"heard {[(text) for _, text in names_heard]}")
    check(True, "the change of the status bar's text is announced as a name change")

    toggle = find(pyatspi.ROLE_TOGGLE_BUTTON, texts["edit toggle"])
    check(not has_state(toggle, pyatspi.STATE_CHECKED), "the edit toggle starts released")
    toggle.queryAction().doAction(0)
    wait_until(lambda: has_state(toggle, pyatspi.STATE_CHECKED), "the edit toggle to be pressed")
    check(True, "pressing the edit toggle leaves it pressed (checked)")

    # --- The save and colour dialogs ---------------------------------------
    def other_window():
        return next((w for w in showing_windows() if w.name != MAIN_TITLE), None)

    def dialog_buttons(dialog):
        return [role_and_name(n)[1] for n in descendants(dialog)
                if role_and_name(n)[0] == pyatspi.ROLE_PUSH_BUTTON and has_state(n, pyatspi.STATE_SHOWING)]

    # A modal dialog opened by an action would run inside the call that asks
    # for the action, and the program could answer nothing else until it
    # closes: the tool is clicked with the real pointer instead, where the
    # accessibility bus says it is.
    def click(node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                        str(box.y + box.height // 2), "click", "1"], check=True)

    def try_dialog(tool, title, wanted_buttons, what):
        click(find(pyatspi.ROLE_PUSH_BUTTON, tool))
        dialog = wait_until(other_window, f"the {what} to open")
        if title is not None:
            check(dialog.name == title, f"the {what} is titled '{title}' ('{dialog.name}')")
        wait_until(lambda: all(b in dialog_buttons(dialog) for b in wanted_buttons),
                   f"the {what}'s buttons {wanted_buttons}", lambda: f"found {dialog_buttons(dialog)}")
        check(True, f"the {what} has the buttons {wanted_buttons}")
        cancel = next(n for n in descendants(dialog)
                      if role_and_name(n) == (pyatspi.ROLE_PUSH_BUTTON, wanted_buttons[0]))
        cancel.queryAction().doAction(0)
        wait_until(lambda: other_window() is None, f"the {what} to close")

    try_dialog(texts["save tool"], texts["save dialog"], texts["save buttons"], "save dialog")
    # The pointer over the toolbar gives the status bar to the tools' help
    # texts (empty) and back, so what counts is that it was said.
    wait_until(lambda: any(source == status and text == texts["saving"]
                           for source, text in names_heard),
               f"the status bar to say '{texts['saving']}'",
               lambda: f"heard {[(text) for _, text in names_heard]}")
    check(True, f"the status bar said '{texts['saving']}' while the save dialog was up")
    try_dialog(texts["background tool"], None, texts["colour buttons"], "colour dialog")

    # --- Edit > Copy picture -------------------------------------------------
    edit_menu = find(pyatspi.ROLE_MENU, texts["edit menu"])
    copy_item = find(pyatspi.ROLE_MENU_ITEM, texts["copy item"], edit_menu) if edit_menu else None
    if copy_item is None:
        raise Failed(f"no menu item {texts['edit menu']} > '{texts['copy item']}'")
    edit_menu.queryAction().doAction(0)
    wait_until(lambda: has_state(copy_item, pyatspi.STATE_SHOWING), "the menu Edit to open")
    copy_item.queryAction().doAction(0)
    copied = texts["copied"]
    wait_until(lambda: status.name == copied, f"the status bar to read '{copied}'",
               lambda: f"it reads '{status.name}'")
    check(True, f"choosing '{texts['copy item']}' makes the status bar read '{copied}'")

    # --- File > Print, cancelled ---------------------------------------------
    # GTK's own print dialog, in the language; its item is clicked with the
    # real pointer, as the dialog is modal.
    file_menu = find(pyatspi.ROLE_MENU, texts["file menu"])
    print_item = find(pyatspi.ROLE_MENU_ITEM, texts["print item"], file_menu) if file_menu else None
    if print_item is None:
        raise Failed(f"no menu item {texts['file menu']} > '{texts['print item']}'")
    file_menu.queryAction().doAction(0)
    wait_until(lambda: has_state(print_item, pyatspi.STATE_SHOWING), "the menu File to open")
    click(print_item)
    dialog = wait_until(other_window, "the print dialog to open")
    check(dialog.name == texts["print dialog"],
          f"the print dialog is titled '{texts['print dialog']}' ('{dialog.name}')")
    wanted_buttons = texts["print buttons"]
    wait_until(lambda: all(b in dialog_buttons(dialog) for b in wanted_buttons),
               f"the print dialog's buttons {wanted_buttons}",
               lambda: f"found {dialog_buttons(dialog)}")
    check(True, f"the print dialog has the buttons {wanted_buttons}")
    cancel = next(n for n in descendants(dialog)
                  if role_and_name(n) == (pyatspi.ROLE_PUSH_BUTTON, wanted_buttons[0]))
    cancel.queryAction().doAction(0)
    wait_until(lambda: other_window() is None, "the print dialog to close")
    cancelled = texts["print cancelled"]
    wait_until(lambda: status.name == cancelled, f"the status bar to read '{cancelled}'",
               lambda: f"it reads '{status.name}'")
    check(True, f"cancelling the print dialog makes the status bar read '{cancelled}'")

    # --- The About window --------------------------------------------------
    # As a person would: open the menu Help, then choose its item.
    help_menu = find(pyatspi.ROLE_MENU, texts["help"])
    about_item = find(pyatspi.ROLE_MENU_ITEM, texts["about item"], help_menu) if help_menu else None
    check(about_item is not None, f"the menu item {texts['help']} > '{texts['about item']}'")
    if about_item is None:
        raise Failed("no way to open the About window")
    help_menu.queryAction().doAction(0)
    wait_until(lambda: has_state(about_item, pyatspi.STATE_SHOWING), "the menu Help to open")
    about_item.queryAction().doAction(0)
    about_title = texts["about title"]
    about = wait_until(lambda: window_titled(about_title), f"the window '{about_title}'")
    close = wait_until(lambda: find(pyatspi.ROLE_PUSH_BUTTON, texts["about close"], about),
                       f"the About window's button '{texts['about close']}'")
    check(has_state(close, pyatspi.STATE_SHOWING), "the About window's close button is showing")
    picture = find(pyatspi.ROLE_IMAGE, None, about)
    check(picture is not None and picture.name != "", "the About window's picture is a named image")
    unnamed = [role_and_name(n)[0] for n in descendants(about)
               if role_and_name(n)[0] in buttons and not role_and_name(n)[1]]
    check(not unnamed, f"no unnamed button in the About window ({unnamed})")
    close.queryAction().doAction(0)
    wait_until(lambda: window_titled(about_title) is None, "the About window to close")
    check(True, "the About window's close button closes it")
    check([w.name for w in showing_windows()] == [MAIN_TITLE],
          "only the main window is left (no other window, such as an assertion's, appeared)")

    # --- Closing -----------------------------------------------------------
    find(pyatspi.ROLE_PUSH_BUTTON, texts["close tool"]).queryAction().doAction(0)
    wait_until(lambda: ombrel.poll() is not None, "the program to exit after 'Close program'")
    check(ombrel.returncode == 0, f"the program exited with status {ombrel.returncode}")
    pyatspi.Registry.deregisterEventListener(on_name_change, "object:property-change:accessible-name")


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] not in TEXTS):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(os.path.abspath(sys.argv[1]), TEXTS[sys.argv[2] if len(sys.argv) == 3 else "en"]))
