#!/usr/bin/python3
"""Opens the program's dialogs with the keyboard and reads each over AT-SPI, as a screen reader
does: every dialog has the dialog role, or the alert role for a question; every control the
keyboard reaches has a name and no two of them share one (a check box named only "1 minute"
beside "30 seconds" is heard without its group); no label stands in for a control's own name;
and a dialog's explanation reaches the screen reader once: shown as text or, where it is not
shown, as the dialog's description, never both. In the dialogs walked with Tab, each control Tab
reaches has its name when its focus is reported (a choice's inner button the choice's name), and
no text selection or caret move (of it or of the control left) comes between its focus reports:
the screen reader drops the first report as a duplicate of the second, and one that meets the
selected text first reads only that ("0 selected" for a spin control, "Text unselected" for the
one left). The lesson is a recovered one with a fault, so that the integrity check opens its
report.

Usage: atspi_dialog_names_test.py LUMORA
Runs on a display, window manager and buses of its own (those of screen_reader_walk_test.py,
without Orca); every process it started is ended by its pid.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader_walk_test as base  # noqa: E402

# The classroom kinds: the Add menu's entry and the title of the kind's editor.
CLASSROOM = [("Question", "Edit question"), ("Bullet/list block", "Edit list"),
             ("Clock", "Edit clock"), ("Date", "Edit date"),
             ("Traffic light", "Edit traffic light"),
             ("Progress bar", "Edit progress"), ("Reveal/hide card", "Edit reveal"),
             ("Scoreboard", "Edit scoreboard"), ("Random pupil picker", "Edit random picker")]

# How each dialog is reached from the main window, and its title: keys, or (MENU, ENTRY), the
# entry of a menu (a title of the menu bar, or the key that opens a context menu) chosen with
# Down and Return. Each starts from the focus the one before left (the board list at first) and
# ends with the dialog closed by Escape.
DIALOGS = [
    (["ctrl+shift+t", "Return"], "Edit rich text"),
    (["ctrl+shift+b", "Return"], "Edit table"),
    (["ctrl+shift+m", "End", "Return"], "Edit timer"),
    (["ctrl+f"], "Find in lesson"),
    (["F1"], "Keyboard commands"),
    ([("Help", "Check lesson integrity")], "Lesson integrity issues"),
] + [([("Add", "Add " + entry), "End", "Return"], title) for entry, title in CLASSROOM] + [
    # The recovered text, the first component, from the component list's context menu.
    (["Home", ("shift+F10", "Properties...")], "Text properties"),
    # The toolkit's question dialogs: a text entry and a choice among rows.
    (["F2"], "Rename board"),
    ([("Presentation", "Choose pupil display...")], "Pupil display"),
    ([("Edit", "Save selected component as reusable preset")], "Save component preset"),
    (["ctrl+alt+n"], "Private teacher notes"),
]

# A part of the explanation of each dialog that has one, which must reach the screen reader
# once: as a text the dialog shows or as its description.
EXPLANATIONS = {
    "Recover lesson": "A recovered lesson from a previous session is available.",
    "Edit table": "Arrow keys move between cells; Enter or F2 edits.",
    "Edit timer": "Changing duration resets the timer.",
    "Keyboard commands": "Read-only list of keyboard commands grouped by section.",
    "Lesson integrity issues": "Integrity check found 0 errors and 1 warnings.",
    "Text properties": "Position and size are percentages of the pupil board.",
}
# The dialogs that ask a question, which the screen reader announces as alerts.
ALERTS = {"Recover lesson"}

# The dialogs walked with Tab (a multi-line text would take the Tab as text), and the most Tabs
# that go round each.
TAB_WALKS = {"Edit timer": 16, "Find in lesson": 8, "Lesson integrity issues": 4,
             "Edit clock": 6, "Edit date": 6, "Edit traffic light": 5, "Edit progress": 6,
             "Edit scoreboard": 8, "Text properties": 10}
FOCUS_EVENTS = ["object:state-changed:focused", "object:text-selection-changed",
                "object:text-caret-moved"]
# The toolkit reports a focus twice, at once and from an idle callback, and the program sends
# the text selection events it held back from a later idle callback. A Tab's reports are taken
# as complete once the control focused last has had its second report and the program has then
# answered this many calls in a row with no event before an answer: its main loop runs the
# idle callbacks left between one call and the next.
QUIET_ANSWERS = 3


def is_control(pyatspi, node):
    """A control the keyboard reaches: a focusable one, or a combo box, which takes the focus on
    a button inside it that the tree does not list."""
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and (
        states.contains(pyatspi.STATE_FOCUSABLE) or node.getRoleName() == "combo box")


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
        if is_control(pyatspi, node):
            names.setdefault(node.name, []).append((node, inside))
    repeated = {}
    for name, nodes in names.items():
        outermost = [node for node, inside in nodes
                     if not any(other in inside for other, _ in nodes if other is not node)]
        if len(outermost) > 1:
            repeated[name] = [node.getRoleName() for node in outermost]
    return repeated


def unnamed(pyatspi, dialog):
    """The roles of the controls without a name."""
    return [node.getRoleName() for node, _ in walk(dialog)
            if not node.name and is_control(pyatspi, node)]


def shown_texts(pyatspi, dialog):
    return [node.name for node, _ in walk(dialog)
            if node.getRoleName() == "label" and node.name
            and node.getState().contains(pyatspi.STATE_SHOWING)]


def explanation_problems(pyatspi, dialog, title):
    """Whether the dialog's explanation reaches the screen reader once; a description that
    repeats a shown text is heard twice."""
    description = dialog.description or ""
    shown = shown_texts(pyatspi, dialog)
    problems = []
    if description and any(description in text or text in description for text in shown):
        problems.append("%r describes itself with a text it shows as well: %r"
                        % (title, description))
    explanation = EXPLANATIONS.get(title)
    if explanation:
        sources = [text for text in shown if explanation in text]
        sources += [description] if explanation in description else []
        if len(sources) != 1:
            problems.append("the explanation of %r reaches AT-SPI %d times (shown %r, described "
                            "%r), not once" % (title, len(sources), shown, description))
    return problems


def dialog_problems(pyatspi, dialog, title):
    """What a screen reader would read wrongly of the dialog as it stands."""
    problems = []
    wanted = "alert" if title in ALERTS else "dialog"
    if dialog.getRoleName() != wanted:
        problems.append("%r reaches AT-SPI as a %s, not as a %s"
                        % (title, dialog.getRoleName(), wanted))
    for role in unnamed(pyatspi, dialog):
        problems.append("in %r a focusable %s has no name" % (title, role))
    for name, roles in repeated_names(pyatspi, dialog).items():
        problems.append("in %r %d focusable controls are all named %r (%s)"
                        % (title, len(roles), name, ", ".join(roles)))
    for name, labels in relabelled(pyatspi, dialog):
        problems.append("in %r the control %r is read as labelled by %r" % (title, name, labels))
    return problems + explanation_problems(pyatspi, dialog, title)


def relabelled(pyatspi, dialog):
    """Focusable controls that a label names instead of their own name: the screen reader reads
    the label and drops the name."""
    found = []
    for node, _ in walk(dialog):
        if not is_control(pyatspi, node):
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
        pyatspi.Registry.registerEventListener(self.arrived, *FOCUS_EVENTS)

    def arrived(self, event):
        try:
            source = event.source
            name, role = source.name, source.getRoleName()
            if role == "toggle button":
                # A combo box takes the focus on its button, inside it, which a screen reader
                # reads as the combo box; one that meets the button first reads the button's
                # own name, which must be the combo box's.
                outer = source.parent
                while outer is not None and outer.getRoleName() in ("panel", "filler"):
                    outer = outer.parent
                if outer is not None and outer.getRoleName() == "combo box":
                    role = "combo box"
                    name = name if name == outer.name else None
        except Exception:
            source, name, role = None, None, None
        self.events.append((event.type, event.detail1, source, name, role))

    def pump(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.02)

    def wait_focus(self, since, role, left=None):
        """Waits for a focus reported since that event on a control of the role other than the
        one named `left` (whose second report may still come); the name of the control of the
        role focused last, or None when none was reported."""
        deadline = time.time() + base.PATIENCE
        while True:
            names = [name for kind, detail, _s, name, their_role in self.events[since:]
                     if kind == FOCUS_EVENTS[0] and detail == 1 and their_role == role]
            if (names and names[-1] != left) or time.time() > deadline:
                return names[-1] if names else None
            self.pump(0.05)

    def drain(self):
        while self.context.pending():
            self.context.iteration(False)

    def answered(self, node):
        """Whether the program answered a call on the node with no event arriving before the
        answer. The call goes to the program itself (a component's extents are never cached)."""
        before = len(self.events)
        try:
            node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        except Exception:
            pass
        self.drain()
        return len(self.events) == before

    def settle(self, since):
        """Waits until the control focused last since that event has had both its focus
        reports, and what the program sends after them is in (QUIET_ANSWERS)."""
        deadline = time.time() + base.PATIENCE
        quiet = 0
        while time.time() < deadline:
            self.drain()
            focused = [source for kind, detail, source, *_ in self.events[since:]
                       if kind == FOCUS_EVENTS[0] and detail == 1]
            if len(focused) < 2 or focused.count(focused[-1]) < 2:
                quiet = 0
                self.pump(0.02)
                continue
            quiet = quiet + 1 if self.answered(focused[-1]) else 0
            if quiet >= QUIET_ANSWERS:
                return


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


def tab_walk(session, listener, title, most, opened):
    """Tabs round the dialog, whose opening reported the events from `opened` on, until the
    focus is back on the control it started on."""
    problems = []
    start = None
    listener.settle(opened)  # what opening the dialog reported is no Tab's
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


def choose_from_menu(session, listener, menu, entry, most=30):
    """Opens a menu of the menu bar by its title (with F10 and Right: the titles "Add" and
    "Accessibility" share their mnemonic letter), or a context menu by the key that opens it,
    and goes Down its entries, each reported focused before the next key, to the entry, which
    Return chooses; the problem met, or None."""
    since = len(listener.events)
    if menu.startswith("shift+"):
        session.xdotool("key", menu)
        reached = listener.wait_focus(since, "menu item")
    else:
        session.xdotool("key", "F10")
        reached = listener.wait_focus(since, "menu")
        for _ in range(most):
            if reached in (menu, None):
                break
            since = len(listener.events)
            session.xdotool("key", "Right")
            reached = listener.wait_focus(since, "menu", reached)
        if reached != menu:
            return "the menu bar has no menu %r reached by Right (last %r)" % (menu, reached)
        since = len(listener.events)
        session.xdotool("key", "Down")
        reached = listener.wait_focus(since, "menu item")
    for _ in range(most):
        if reached == entry:
            session.xdotool("key", "Return")
            return None
        if reached is None:
            break
        since = len(listener.events)
        session.xdotool("key", "Down")
        reached = listener.wait_focus(since, "menu item", reached)
    return "the menu %r has no entry %r reached by Down (last %r)" % (menu, entry, reached)


def faulty_recovery(session):
    """A recovered lesson whose only text reaches past the board's right edge: the integrity
    check warns of it, and the recovery copy keeps a lesson with warnings."""
    text = {"kind": "text", "x": 0.8, "y": 0.1, "width": 0.5, "height": 0.2, "id": "wide",
            "text": "Wide", "font_size": 24, "spans": []}
    lesson = {"name": "Untitled lesson", "current_index": 0,
              "boards": [{"name": "Board 1", "teacher_notes": "", "components": [text]}]}
    folder = os.path.join(session.env["APPDATA"], "Quarrow", "Lumora")
    os.makedirs(folder)
    with open(os.path.join(folder, "lesson-recovery.json"), "w") as f:
        json.dump({"format": "lumora-recovery", "version": 1, "source_path": None,
                   "lesson": lesson}, f)


def shown_windows(session, app):
    return session.xdotool("search", "--onlyvisible", "--pid", str(app.pid)).stdout.split()


def activate_new_window(session, app, known):
    """Gives the focus to a window of the program shown since `known`, as a launcher's start-up
    note or a click does; False when none appeared."""
    new = []

    def appeared():
        new[:] = [w for w in shown_windows(session, app) if w not in known]
        return new
    if not session.wait(appeared, base.PATIENCE):
        return False
    session.xdotool("windowactivate", "--sync", new[-1])
    return True


def shown_menus(pyatspi, pid):
    return [node for window in top_levels(pyatspi, pid) for node, _ in walk(window)
            if node.getRoleName() == "menu" and node.getState().contains(pyatspi.STATE_SHOWING)
            and node.parent is not None and node.parent.getRoleName() != "menu bar"]


def context_menu_problems(pyatspi, session, listener, pid, keys, whose):
    """The context menu the keys open is named by whose actions it holds."""
    since = len(listener.events)
    for key in keys:
        session.xdotool("key", key)
    if listener.wait_focus(since, "menu item") is None:
        return ["%s opened no context menu" % "+".join(keys)]
    menus = []
    base.Session.wait(lambda: menus.extend(shown_menus(pyatspi, pid)) or menus, base.PATIENCE)
    names = [menu.name for menu in menus]
    session.xdotool("key", "Escape")
    if not any(name.startswith("Actions for ") and whose in name for name in names):
        return ["the context menu of %s is not named by it: %r" % (whose, names)]
    return []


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
    faulty_recovery(session)
    app = session.start([program])
    # The recovery question comes before the main window.
    question = find_window(pyatspi, app.pid, "Recover lesson")
    if question is None:
        return ["the recovery question did not open"]
    problems = dialog_problems(pyatspi, question, "Recover lesson")
    if not activate_new_window(session, app, []):
        return problems + ["the recovery question was not shown"]
    asked = shown_windows(session, app)
    session.xdotool("key", "Return")
    # The accessibility tree can hold the window before the display has mapped it.
    if not activate_new_window(session, app, asked):
        return problems + ["no main window was shown"]
    for keys, title in DIALOGS:
        opened = len(listener.events)
        for key in keys:
            if isinstance(key, tuple):
                failed = choose_from_menu(session, listener, *key)
                if failed:
                    problems.append(failed)
            else:
                session.xdotool("key", key)
        dialog = find_window(pyatspi, app.pid, title)
        if dialog is None:
            problems.append("the dialog %r did not open" % title)
            break
        problems += dialog_problems(pyatspi, dialog, title)
        if title in TAB_WALKS:
            problems += tab_walk(session, listener, title, TAB_WALKS[title], opened)
        session.xdotool("key", "Escape")
        if not session.wait(lambda: not dialog.getState().contains(pyatspi.STATE_SHOWING),
                            base.PATIENCE):
            problems.append("the dialog %r did not close on Escape" % title)
            break
    problems += context_menu_problems(pyatspi, session, listener, app.pid,
                                      ["Home", "shift+F10"], "Wide")
    return problems


if __name__ == "__main__":
    sys.exit(base.run(check_dialogs))
