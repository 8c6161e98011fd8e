#!/usr/bin/python3
"""Opens the program's dialogs with the keyboard and reads each over AT-SPI, as a screen reader
does: every dialog has the dialog or alert role, no two of its focusable controls share one name
(a check box named only "1 minute" beside "30 seconds" is heard without its group), and no label
stands in for a control's own name. In the dialogs walked with Tab, each control Tab reaches has
its name when its focus is reported, and no text selection or caret move (of it or of the control
left) comes between its focus reports: the screen reader drops the first report as a duplicate of
the second, and one that meets the selected text first reads only that ("0 selected" for a spin
control, "Text unselected" for the one left).

Usage: atspi_dialog_names_test.py LUMORA
Runs on a display, window manager and buses of its own (those of screen_reader_walk_test.py,
without Orca); every process it started is ended by its pid.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader_walk_test as base  # noqa: E402

# How each dialog is reached from the main window, and its title. Each starts from the board
# list's focus and ends with the dialog closed by Escape.
DIALOGS = [
    (["ctrl+shift+t", "Return"], "Edit rich text"),
    (["ctrl+shift+b", "Return"], "Edit table"),
    (["ctrl+shift+m", "End", "Return"], "Edit timer"),
    (["ctrl+f"], "Find in lesson"),
    (["F1"], "Keyboard commands"),
]

# The dialogs walked with Tab (a multi-line text would take the Tab as text), and the most Tabs
# that go round each.
TAB_WALKS = {"Edit timer": 16, "Find in lesson": 8}
FOCUS_EVENTS = ["object:state-changed:focused", "object:text-selection-changed",
                "object:text-caret-moved"]
QUIET = 1.5  # seconds without an event after which a Tab's reports are taken as complete


def walk(node, inside=(), depth=0):
    """Every node below `node`, each with the nodes it is inside."""
    if node is None or depth > 40:
        return
    yield node, inside
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, inside + (node,), depth + 1)


def top_levels(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
        if app is None:
            continue
        try:
            if app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None:
                yield window


def find_window(pyatspi, pid, title):
    found = []

    def shown():
        found[:] = [w for w in top_levels(pyatspi, pid)
                    if w.name == title and w.getState().contains(pyatspi.STATE_SHOWING)]
        return found
    return found[0] if base.Session.wait(shown, base.PATIENCE) else None


def repeated_names(pyatspi, dialog):
    """Names that focusable controls share; a control's inner widget, which carries its name as
    well for the screen reader to read on it, is the same control."""
    names = {}
    for node, inside in walk(dialog):
        states = node.getState()
        if states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING):
            names.setdefault(node.name, []).append((node, inside))
    repeated = {}
    for name, nodes in names.items():
        outermost = [node for node, inside in nodes
                     if not any(other in inside for other, _ in nodes if other is not node)]
        if len(outermost) > 1:
            repeated[name] = [node.getRoleName() for node in outermost]
    return repeated


def relabelled(pyatspi, dialog):
    """Focusable controls that a label names instead of their own name: the screen reader reads
    the label and drops the name."""
    found = []
    for node, _ in walk(dialog):
        states = node.getState()
        if not (states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING)):
            continue
        for relation in node.getRelationSet():
            if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
                continue
            labels = [relation.getTarget(i).name for i in range(relation.getNTargets())]
            if labels != [node.name]:
                found.append((node.name, labels))
    return found


class FocusEvents:
    """The focus, text selection and caret events of the program, as the screen reader gets
    them, each with its source's name and role read when it arrived."""

    def __init__(self, pyatspi):
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.pyatspi = pyatspi
        self.events = []
        self.last = time.time()
        pyatspi.Registry.registerEventListener(self.arrived, *FOCUS_EVENTS)

    def arrived(self, event):
        try:
            source = event.source
            if source.getRoleName() == "toggle button":
                # A combo box takes the focus on its button, inside it, which a screen reader
                # reads as the combo box.
                outer = source.parent
                while outer is not None and outer.getRoleName() in ("panel", "filler"):
                    outer = outer.parent
                if outer is not None and outer.getRoleName() == "combo box":
                    source = outer
            name, role = source.name, source.getRoleName()
        except Exception:
            source, name, role = None, None, None
        self.events.append((event.type, event.detail1, source, name, role))
        self.last = time.time()

    def pump(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.02)

    def settle(self, since=None):
        """Waits until, when `since` is given, a focus has been reported since that event, and
        then until the events have been quiet for a while."""
        deadline = time.time() + base.PATIENCE

        def reported():
            return since is None or any(kind == FOCUS_EVENTS[0] and detail == 1
                                        for kind, detail, *_ in self.events[since:])
        self.pump(0.1)
        while time.time() < deadline and (not reported() or time.time() - self.last < QUIET):
            self.pump(0.1)


def focus_reached(events):
    """The control that the events give the focus to (name, role), and the problems in how they
    report it."""
    focused = [i for i, (kind, detail, *_rest) in enumerate(events)
               if kind == FOCUS_EVENTS[0] and detail == 1]
    if not focused:
        return None, ["no focus was reported"]
    _kind, _detail, source, name, role = events[focused[-1]]
    problems = []
    if not name:
        problems.append("the %s reached had no name when its focus was reported" % role)
    first = min(i for i in focused if events[i][2] == source)
    # Of this control, or of the one the focus left, which the screen reader still has as its
    # focus until it takes a report of the new one.
    watched = {source} | {other for kind, detail, other, *_ in events
                          if kind == FOCUS_EVENTS[0] and detail == 0}
    between = sorted({"%s of %r" % (kind, other_name)
                      for kind, _d, other, other_name, _r in events[first:focused[-1]]
                      if kind != FOCUS_EVENTS[0] and other in watched})
    if between:
        problems.append("%r %s: %s came between its focus reports"
                        % (name, role, ", ".join(between)))
    return (name, role), problems


def tab_walk(session, listener, title, most):
    """Tabs round the dialog until the focus is back on the control it started on."""
    problems = []
    start = None
    listener.settle()  # what opening the dialog reported is no Tab's
    for _ in range(most):
        since = len(listener.events)
        session.xdotool("key", "Tab")
        listener.settle(since)
        reached, found = focus_reached(listener.events[since:])
        problems += ["in %r after Tab %s" % (title, p) for p in found]
        if reached is None or reached == start:
            break
        start = start or reached
    return problems


def check_dialogs(program, session):
    session.start_display()
    if not session.start_window_manager():
        return ["the window manager did not start"]
    session.start_buses()
    session.start_speech()
    os.environ.update(DISPLAY=session.env["DISPLAY"],
                      DBUS_SESSION_BUS_ADDRESS=session.env["DBUS_SESSION_BUS_ADDRESS"])
    import pyatspi
    listener = FocusEvents(pyatspi)
    app = session.start([program])
    main = find_window(pyatspi, app.pid, base.TITLE)
    if main is None:
        return ["no main window appeared"]
    # The accessibility tree can hold the window before the display has mapped it.
    windows = []

    def window_shown():
        windows[:] = session.xdotool("search", "--onlyvisible", "--pid", str(app.pid)).stdout.split()
        return windows
    if not session.wait(window_shown, base.PATIENCE):
        return ["no window of the program was shown"]
    session.xdotool("windowactivate", "--sync", windows[-1])
    problems = []
    for keys, title in DIALOGS:
        for key in keys:
            session.xdotool("key", key)
        dialog = find_window(pyatspi, app.pid, title)
        if dialog is None:
            problems.append("the dialog %r did not open" % title)
            break
        if dialog.getRoleName() not in ("dialog", "alert"):
            problems.append("%r reaches AT-SPI as a %s" % (title, dialog.getRoleName()))
        for name, roles in repeated_names(pyatspi, dialog).items():
            problems.append("in %r %d focusable controls are all named %r (%s)"
                            % (title, len(roles), name, ", ".join(roles)))
        for name, labels in relabelled(pyatspi, dialog):
            problems.append("in %r the control %r is read as labelled by %r" % (title, name, labels))
        if title in TAB_WALKS:
            problems += tab_walk(session, listener, title, TAB_WALKS[title])
        session.xdotool("key", "Escape")
        if not session.wait(lambda: not dialog.getState().contains(pyatspi.STATE_SHOWING),
                            base.PATIENCE):
            problems.append("the dialog %r did not close on Escape" % title)
            break
    return problems


if __name__ == "__main__":
    sys.exit(base.run(check_dialogs))
