#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The dialogs as a screen reader finds them.

Runs the real program on the private display and bus of xsession_run.sh, with
the accessibility bus and its registry started there, opens every dialog
through the tray menu as a user would, and reads each through AT-SPI
(python3-pyatspi): every control one can focus or act on has a name, the entry
dialog's fields are named by their labels, the ticks of the program list read
and flip through their action (and the saved file shows the flips), a link's
action opens its address, and the folder tree has one column.

    test_accessibility.py PROGRAM

Ends with 77 (skipped) when the session, a tool, or the accessibility bus is
missing. Prints each dialog as a screen reader walks it.
"""

import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
LIST_TITLE = "Futtatandó programok"
ENTRY_TITLE = "Futtatandó programok - Új program"
FOLDER_TITLE = "Mappa tallózása"
ABOUT_TITLE = "Névjegy"
FIELDS = ["Program neve:", "Program elérési útja:", "Program parancssori paraméterei:",
          "Program induló könyvtára:"]
LINKS = ["bokarti@example.org", "https://www.example.org/bokarti/",
         "https://example.com/bokarti/", "https://example.net/bokarti/"]
# Places in the tray menu, counted in Down presses (separators are skipped).
MENU_PROGRAMS, MENU_ABOUT = 1, 8

faults = []


def skip(why):
    print("SKIP: " + why, flush=True)
    sys.exit(SKIPPED)


def fault(text):
    print("FAULT: " + text, flush=True)
    faults.append(text)


def wait_for(look, seconds=20.0, step=0.2):
    """The first true answer of look(), or None once the time is up."""
    end = time.monotonic() + seconds
    while True:
        answer = look()
        if answer or time.monotonic() > end:
            return answer or None
        time.sleep(step)


def output(*command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=30, check=False)
    return done.stdout if done.returncode == 0 else ""


class Session:
    """The accessibility bus, a tray, and the program with its own folder."""

    def __init__(self, program):
        self.processes = []
        self.program = None
        self.base = tempfile.mkdtemp(prefix="bkt-a11y-")
        self.app = os.path.join(self.base, "app")
        self.settings = os.path.join(self.app, "bkt.ini")
        self.opened = os.path.join(self.base, "opened")
        os.makedirs(self.app)
        os.makedirs(os.path.join(self.base, "home"))
        os.makedirs(os.path.join(self.base, "bin"))
        shutil.copy(program, os.path.join(self.app, "bkt"))
        with open(self.settings, "wb") as ini:
            ini.write("Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n"
                      "\r\n[Első]\r\nFajl=/bin/true\r\nParancsok=\r\nKonyvtar=/\r\nFuttatas=1\r\n"
                      "\r\n[Második]\r\nFajl=/bin/false\r\nParancsok=\r\nKonyvtar=\r\n"
                      "Futtatas=0\r\n".encode())
        # The desktop's opener, recording what it is asked to open.
        opener = os.path.join(self.base, "bin", "xdg-open")
        with open(opener, "w", encoding="utf-8") as script:
            script.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\n" % self.opened)
        os.chmod(opener, 0o755)

    def start(self, command, env=None):
        name = os.path.basename(command[0])
        with open(os.path.join(self.base, name + ".log"), "wb") as log:
            process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=log)
        process.log = log.name
        self.processes.append(process)
        return process

    def start_bus(self):
        launcher = self.start([LAUNCHER, "--launch-immediately"])
        address = wait_for(lambda: launcher.poll() is None and output(
            "dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
            "org.a11y.Bus.GetAddress").strip(), 15)
        if not address:
            with open(launcher.log, encoding="utf-8", errors="replace") as log:
                skip("the accessibility bus did not start: " + log.read().strip())

    def start_program(self):
        env = dict(os.environ)
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   HOME=os.path.join(self.base, "home"),
                   PATH=os.path.join(self.base, "bin") + ":" + env.get("PATH", "/usr/bin:/bin"))
        for name in ("NO_AT_BRIDGE", "QT_LOGGING_RULES", "XDG_CONFIG_HOME"):
            env.pop(name, None)
        self.program = self.start([os.path.join(self.app, "bkt")], env)
        self.start(["trayer", "--edge", "bottom", "--align", "right", "--height", "32",
                    "--widthtype", "request"])

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(5)
        shutil.rmtree(self.base, ignore_errors=True)


def tray_icon():
    """The program's icon window, taken in by the tray (its parent is not the root)."""
    root = output("xwininfo", "-root").split("Window id: ")[-1].split(" ")[0]
    for window in output("xdotool", "search", "--classname", "^bkt$").split():
        info = output("xwininfo", "-children", "-id", window)
        parent = info.split("Parent window id: ")[-1].split(" ")[0] if info else ""
        if parent and parent != root and "IsViewable" in output("xwininfo", "-id", window):
            return window
    return None


def shown_windows():
    return len(output("xdotool", "search", "--onlyvisible", "--classname", "^bkt$").split())


def pick_menu_item(place):
    """Right-clicks the tray icon until its menu opens (it stays shut behind the
    splash), then picks an item with the keyboard."""
    end = time.monotonic() + 60
    while time.monotonic() < end:
        icon = tray_icon()
        if icon:
            before = shown_windows()
            output("xdotool", "mousemove", "--window", icon, "8", "8", "click", "3")
            if wait_for(lambda: shown_windows() > before, 2):
                output("xdotool", "key", "--delay", "100", *(["Down"] * place), "Return")
                return True
            output("xdotool", "key", "Escape")
        time.sleep(0.5)
    return False


class Reader:
    """The program as assistive technology sees it."""

    def __init__(self):
        import pyatspi  # only once the accessibility bus is up
        self.at = pyatspi

    def program(self):
        desktop = self.at.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "Bokarti":
                return app
        return None

    def dialog(self, title, seconds=60):
        def look():
            app = self.program()
            if app is None:
                return None
            app.clear_cache()
            for window in app:
                if window is not None and window.name == title and self.has(
                        window, self.at.STATE_SHOWING):
                    return window
            return None
        return wait_for(look, seconds)

    def has(self, node, state):
        return node.getState().contains(state)

    def actions(self, node):
        try:
            action = node.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def act(self, node, name):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        return action.doAction(names.index(name))

    def descendants(self, node):
        for child in node:
            if child is None:
                continue
            yield child
            yield from self.descendants(child)

    def find(self, window, role, name=None):
        return [n for n in self.descendants(window)
                if n.getRoleName() == role and (name is None or n.name == name)]

    def speak(self, node, depth=0):
        """What a screen reader has to read: role, name, the states it tells,
        the actions and the label."""
        told = [("focusable", self.at.STATE_FOCUSABLE), ("checked", self.at.STATE_CHECKED),
                ("selected", self.at.STATE_SELECTED)]
        states = [word for word, state in told if self.has(node, state)]
        if not self.has(node, self.at.STATE_ENABLED):
            states.append("disabled")
        labels = [r.getTarget(0).name for r in node.getRelationSet()
                  if r.getRelationType() == self.at.RELATION_LABELLED_BY]
        print("%s%s \"%s\"%s%s%s" % (
            "  " * depth, node.getRoleName(), node.name,
            " [" + ", ".join(states) + "]" if states else "",
            " actions: " + ", ".join(self.actions(node)) if self.actions(node) else "",
            " labelled by \"" + labels[0] + "\"" if labels else ""), flush=True)
        for child in node:
            if child is not None:
                self.speak(child, depth + 1)

    def check_names(self, window):
        for node in self.descendants(window):
            if (self.has(node, self.at.STATE_FOCUSABLE) or self.actions(node)) \
                    and not node.name.strip():
                fault("%s: a %s without a name" % (window.name, node.getRoleName()))
            if node.getRoleName() == "image" and not self.has(node, self.at.STATE_SHOWING):
                fault("%s: a hidden picture is exposed" % window.name)
            if node.getRoleName() in ("frame", "panel", "filler") and not node.name:
                fault("%s: a nameless %s (a separator?)" % (window.name, node.getRoleName()))


def read_flags(settings):
    """Each entry's name and its Futtatas value, from the saved file."""
    flags, name = {}, None
    with open(settings, "rb") as ini:
        for line in ini.read().decode().split("\r\n"):
            if line.startswith("["):
                name = line[1:-1]
            elif name and line.startswith("Futtatas="):
                flags[name] = line.split("=", 1)[1]
    return flags


def program_list(reader, session):
    list_dialog = reader.dialog(LIST_TITLE)
    if not list_dialog:
        return fault("the program list did not open from the tray menu")
    reader.speak(list_dialog)
    reader.check_names(list_dialog)
    lists = reader.find(list_dialog, "list", LIST_TITLE)
    if len(lists) != 1:
        return fault("no list named \"%s\"" % LIST_TITLE)
    lines = {line.name: line for line in lists[0]}
    if sorted(lines) != ["Első", "Második"]:
        fault("the list reads %s" % sorted(lines))
    for name, ticked in (("Első", True), ("Második", False)):
        line = lines.get(name)
        if line is None:
            continue
        if line.getRoleName() != "check box" or "Toggle" not in reader.actions(line):
            fault("%s: read as a %s with %s" % (name, line.getRoleName(), reader.actions(line)))
            continue
        if reader.has(line, reader.at.STATE_CHECKED) != ticked:
            fault("%s: the tick reads %s" % (name, not ticked))
        reader.act(line, "Toggle")
        line.clear_cache()
        if not wait_for(lambda l=line: reader.has(l, reader.at.STATE_CHECKED) != ticked, 5):
            fault("%s: the tick did not flip through its action" % name)

    entry_dialog(reader)

    list_dialog.clear_cache()
    reader.act(reader.find(list_dialog, "push button", "Ok")[0], "Press")
    if not wait_for(lambda: read_flags(session.settings) == {"Első": "0", "Második": "1"}, 10):
        fault("the saved file shows %s" % read_flags(session.settings))


def entry_dialog(reader):
    output("xdotool", "key", "alt+h")
    entry = reader.dialog(ENTRY_TITLE)
    if not entry:
        return fault("Hozzáadás did not open the entry dialog")
    reader.speak(entry)
    reader.check_names(entry)
    fields = reader.find(entry, "text")
    if [f.name for f in fields] != FIELDS:
        fault("the fields read %s" % [f.name for f in fields])
    for field in fields:
        labels = [r.getTarget(0).name for r in field.getRelationSet()
                  if r.getRelationType() == reader.at.RELATION_LABELLED_BY]
        if labels != [field.name]:
            fault("%s: labelled by %s" % (field.name, labels))
    if len(reader.find(entry, "separator")) != 1:
        fault("the entry dialog's line is no separator")

    browse = reader.find(entry, "push button", "Program induló könyvtárának kiválasztása")
    if browse:
        place = browse[0].queryComponent().getExtents(reader.at.DESKTOP_COORDS)
        output("xdotool", "mousemove", str(place.x + place.width // 2),
               str(place.y + place.height // 2), "click", "1")
        folder_browser(reader)
    else:
        fault("no named button opens the folder browser")
    entry.clear_cache()
    reader.act(reader.find(entry, "push button", "Mégsem")[0], "Press")
    if wait_for(lambda: not reader.dialog(ENTRY_TITLE, 0), 10) is None:
        fault("the entry dialog did not close")


def folder_browser(reader):
    browser = reader.dialog(FOLDER_TITLE)
    if not browser:
        return fault("the folder browser did not open")
    trees = reader.find(browser, "tree", "Mappák")
    if len(trees) != 1:
        fault("no tree named \"Mappák\"")
    else:
        # The folders arrive in the background.
        wait_for(lambda: trees[0].clear_cache() or trees[0].childCount > 2, 10)
        columns = trees[0].queryTable().nColumns
        if columns != 1:
            fault("the folder tree has %d columns" % columns)
    reader.speak(browser)
    reader.check_names(browser)
    reader.act(reader.find(browser, "push button", "Mégsem")[0], "Press")
    if wait_for(lambda: not reader.dialog(FOLDER_TITLE, 0), 10) is None:
        fault("the folder browser did not close")


def about_box(reader, session):
    about = reader.dialog(ABOUT_TITLE)
    if not about:
        return fault("the about box did not open from the tray menu")
    reader.speak(about)
    reader.check_names(about)
    if len(reader.find(about, "image", "Bokarti")) != 1:
        fault("the logo is not named Bokarti")
    if len(reader.find(about, "separator")) != 2:
        fault("the about box's lines are no separators")
    links = reader.find(about, "link")
    if [link.name for link in links] != LINKS:
        fault("the links read %s" % [link.name for link in links])
    for link in links:
        if reader.has(link, reader.at.STATE_FOCUSABLE):
            fault("%s: the link joined the Tab order" % link.name)
    if links:
        reader.act(links[1], "Press")
        opened = wait_for(lambda: os.path.exists(session.opened) and open(
            session.opened, encoding="utf-8").read().split(), 10)
        if opened != [LINKS[1]]:
            fault("the link's action opened %s" % opened)
    reader.act(reader.find(about, "push button", "Ok")[0], "Press")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip("no private X display and bus (run through xsession_run.sh)")
    for tool, package in (("trayer", "trayer"), ("xdotool", "xdotool"),
                          ("xwininfo", "x11-utils"), ("dbus-send", "dbus-bin")):
        if not shutil.which(tool):
            skip("%s is missing (Debian: %s)" % (tool, package))
    if not os.access(LAUNCHER, os.X_OK):
        skip("%s is missing (Debian: at-spi2-core)" % LAUNCHER)
    if importlib.util.find_spec("pyatspi") is None:
        skip("pyatspi is missing for %s (Debian: python3-pyatspi)" % sys.executable)

    session = Session(sys.argv[1])
    try:
        session.start_bus()
        reader = Reader()
        session.start_program()
        # Slow under load: the registry starts on the first question.
        if not wait_for(reader.program, 60):
            fault("the program ended at start" if session.program.poll() is not None else
                  "the program never appeared on the accessibility bus, which lists %s"
                  % [app.name for app in reader.at.Registry.getDesktop(0) if app is not None])
        elif pick_menu_item(MENU_PROGRAMS):
            program_list(reader, session)
            if not wait_for(lambda: not reader.dialog(LIST_TITLE, 0), 10):
                fault("the program list did not close")
            elif pick_menu_item(MENU_ABOUT):
                about_box(reader, session)
            else:
                fault("no tray menu")
        else:
            fault("no tray menu")
    finally:
        if faults and session.program:
            with open(session.program.log, encoding="utf-8", errors="replace") as log:
                print("The program's log:\n" + log.read())
        session.stop()
    if faults:
        print("%d faults" % len(faults))
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
