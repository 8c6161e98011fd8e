#!/usr/bin/python3
"""Walks a lesson with Orca as a teacher who cannot see the screen does, through the moments
where a sentence used to be lost or a window stayed silent, and checks what Orca said.

Usage: screen_reader_lesson_walk_test.py LUMORA
Runs on the display, window manager, buses, speech and Orca of screen_reader_walk_test.py, while
another Orca of the same user runs beside it (the one already running, or one it starts in a
session of its own); that Orca must still run, untouched, at the end. The walk: the recovery question answered Yes; Add table over a text, so
that a warning follows; the grid editor, moved Right and Down; a cell opened with Enter and made
so long that the overflow question opens, answered Escape, the cursor still on that cell; a
one-line text typed past its end at four keys a second, the question heard and chosen nothing
by the typing, Stop keeping what fitted; three times more, the first Tab after the pause taken; a timer, its editor's controls reached by Tab (the spin controls,
the style choice, the check boxes) and its context menu; Ctrl+Down, X and Delete in the component
list; Shift+Down, and Space there; a text deleted beside the running timer and Ctrl+Z; the
one-line text typed past its end into the question, answered Continue with Return, and Return
held after it; F5 on the one display; the unsaved-lesson box, its buttons reached by Tab and Shift+Tab, cancelled and then
answered Yes; the File menu's Exit.
Each step waits for the sentence it must hear, and each of the program's sentences must be heard
exactly once and in the order it was said.
"""
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_reader_walk_test as base  # noqa: E402

RECOVERED = "Recovered lesson. 1 boards. Save to keep the recovered changes."
TABLE_ADDED = "Table added. Five rows by three columns."
WARNING = "Warning: "
CELLS = {
    "first": "Row 1 of 5, column 1 of 3, Name. Name. Heading cell.",
    "Right": "Row 1 of 5, column 2 of 3, Idea. Idea. Heading cell.",
    "Down": "Row 2 of 5, column 2 of 3, Idea. blank.",
}
OVERFLOW_HINT = "Escape chooses the safe Stop action."
TEXT_OVERFLOW = "Text is about to overflow"
# Typed past the end of the box at four keys a second, blanks among the words: the question
# opens in mid-word and the keys after it, blanks too, must choose nothing.
TYPED = " and roots grow deep down in the dark soil"
TYPING_DELAY_MS = 250
TEXT_LIMIT = "Text limit reached. The edit that would hide pupil content was not applied."
CHOSEN_BY_TYPING = ["Continued overflowing text", "Text updated", "properties"]
OVERFLOW_MESSAGE = "This change makes the table too large."
GRID_EXPLANATION = "Arrow keys move between cells; Enter or F2 edits."
TIMER_EXPLANATION = "Changing duration resets the timer."
STOPPED = ["Table limit reached. Last fitting table restored.",
           "Table limit reached. Edit stopped before pupil content became hidden."]
GRID_CLOSED = "Table updated in grid editor."
TIMER_ADDED = "Five minute visual sand timer added at lower right."
CHECKPOINTS = ["Announce at 1 minute", "Announce at 30 seconds", "Announce at completion"]
# The timer editor's controls before its check boxes that Tab reaches, each read by its name, its
# value (a spin control's number) and its role; the style choice by its own name, not by the
# label beside it.
TIMER_CONTROLS = [("Timer seconds", "spin button"), ("Timer visual style", "combo box"),
                  ("Set timer to 1 minutes", "push button")]
CONTROL_ROLE = re.compile(r"\b(spin button|combo box|push button|check box)\b")
UNSAVED = "Unsaved lesson"
TABLE_ROW = "Table: 5 rows by 3 columns"
TABLE_DESCRIBED = "Table, 5 rows by 3 columns"
TWO_SELECTED = "2 components selected."
NEW_LESSON = "New lesson created. Board 1 is blank."


def recovered_lesson():
    """A lesson with one text in the middle of its board, where Add table puts its table."""
    text = {"kind": "text", "x": 0.1, "y": 0.4, "width": 0.5, "height": 0.3, "id": "roots",
            "text": "Roots", "font_size": 24, "spans": []}
    # A one-line box with room for a few more words: typing goes past its end.
    seeds = {"kind": "text", "x": 0.05, "y": 0.85, "width": 0.25, "height": 0.1, "id": "seeds",
             "text": "Seeds", "font_size": 24, "wrap_mode": "clip", "spans": []}
    lesson = {"name": "Plants", "current_index": 0,
              "boards": [{"name": "Board 1", "teacher_notes": "", "components": [text, seeds]}]}
    return {"format": "lumora-recovery", "version": 1, "source_path": None, "lesson": lesson}


def write_recovery(session):
    folder = os.path.join(session.env["APPDATA"], "Quarrow", "Lumora")
    os.makedirs(folder)
    with open(os.path.join(folder, "lesson-recovery.json"), "w") as f:
        json.dump(recovered_lesson(), f)


def heard_once_in_order(heard, sent, sentences):
    """Each sentence heard once, in the given order, and said once by the program."""
    problems = []
    at = -1
    for sentence in sentences:
        if heard.count(sentence) != 1:
            problems.append("%r was heard %d times: %r" % (sentence, heard.count(sentence), heard))
        elif heard.index(sentence) < at:
            problems.append("%r was heard out of order: %r" % (sentence, heard))
        else:
            at = heard.index(sentence)
        problems += base.check_sent_once(sent, sentence)
    return problems


def heard_once(heard, text, what):
    count = heard.count(text)
    return [] if count == 1 else ["%s: %r was heard %d times: %r" % (what, text, count, heard)]


class Walk:
    def __init__(self, session):
        self.session = session
        self.problems = []

    def step(self, keys, until, what):
        """Presses the keys and waits for `until`; a step that never hears it ends the walk."""
        log = self.session.speech_log()
        logged = os.path.getsize(log) if os.path.exists(log) else 0
        heard = self.session.press(*keys, until=until)
        test = until if callable(until) else (lambda h: until in h)
        if not test(heard):
            # What was given to speech but never spoken, and where the keys went, tell a
            # silent program from a screen reader that cut it off or heard nothing.
            queued = [re.sub(r"<[^>]*>", "", m) for m in base.queued_messages(log, logged)]
            active = self.session.xdotool("getactivewindow", "getwindowname").stdout.strip()
            raise StepFailed("%s: Orca said %r; queued for speech since: %r; active window: %r; "
                             "focused: %s" % (what, heard, queued, active,
                                              focused_now(self.session)))
        return heard

    def windows(self, app):
        return self.session.xdotool("search", "--onlyvisible", "--pid", str(app.pid)).stdout.split()

    def activate_new_window(self, app, known):
        """Waits for a window of the program that is not in `known` and gives it the focus, as
        a launcher's start-up note or a click does: the window manager leaves a window that was
        shown without either where it is."""
        new = []

        def appeared():
            new[:] = [w for w in self.windows(app) if w not in known]
            return new
        if not self.session.wait(appeared, base.PATIENCE):
            raise StepFailed("no new window of the program appeared")
        self.session.xdotool("windowactivate", "--sync", new[-1])


class StepFailed(Exception):
    pass


# Typed keys are echoed one by one through the recording voice, one process per letter, which
# falls a minute behind on a loaded machine; the long cell text goes in at once, as a paste would.
# The same script reads the focused entry's text back.
FOCUSED_ENTRY = r"""
import sys
import pyatspi

pid, action = int(sys.argv[1]), sys.argv[2]


def focused_entry(node, depth=0):
    if node is None or depth > 40:
        return None
    try:
        states = node.getState()
        if states.contains(pyatspi.STATE_FOCUSED) and states.contains(pyatspi.STATE_EDITABLE):
            return node
        for i in range(node.childCount):
            found = focused_entry(node.getChildAtIndex(i), depth + 1)
            if found is not None:
                return found
    except Exception:
        pass
    return None


desktop = pyatspi.Registry.getDesktop(0)
for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
    try:
        if app is None or app.get_process_id() != pid:
            continue
    except Exception:
        continue
    entry = focused_entry(app)
    if entry is None:
        continue
    if action == "read":
        sys.stdout.write(entry.queryText().getText(0, -1))
        sys.exit(0)
    text = sys.argv[3]
    at = entry.queryText().caretOffset
    sys.exit(0 if entry.queryEditableText().insertText(at, text, len(text)) else 2)
sys.exit(1)
"""


# Whatever holds the focus in each program on the bus, as "name (role) in program".
FOCUSED_NOW = r"""
import pyatspi


def focused(node, depth=0):
    if node is None or depth > 40:
        return []
    try:
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return [node]
        return [f for i in range(node.childCount) for f in focused(node.getChildAtIndex(i), depth + 1)]
    except Exception:
        return []


desktop = pyatspi.Registry.getDesktop(0)
for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
    for node in focused(app):
        print("%r (%s) in %s" % (node.name, node.getRoleName(), app.name))
"""


def focused_now(session):
    try:
        found = subprocess.run([base.ORCA_PYTHON, "-c", FOCUSED_NOW], env=session.env,
                               timeout=base.PATIENCE, capture_output=True, text=True)
    except subprocess.TimeoutExpired:
        return "not known (AT-SPI did not answer)"
    return "; ".join(found.stdout.splitlines()) or "nothing"


def focused_entry(session, app, *args):
    return subprocess.run([base.ORCA_PYTHON, "-c", FOCUSED_ENTRY, str(app.pid), *args],
                          env=session.env, timeout=base.PATIENCE, capture_output=True, text=True)


def focused_text(session, app):
    """The text of the program's focused entry, read over AT-SPI."""
    read = focused_entry(session, app, "read")
    if read.returncode != 0:
        raise StepFailed("no focused entry to read: %s" % read.stderr.strip())
    return read.stdout


def type_until_heard(session, typed, text, what):
    """Types at a teacher's speed; once the keys have paused, `text` must be heard."""
    session.xdotool("type", "--delay", str(TYPING_DELAY_MS), typed,
                    timeout=len(typed) * TYPING_DELAY_MS / 1000 + base.PATIENCE)
    typed_until = len(session.lines())
    if not session.wait(lambda: text in session.heard_since(typed_until), base.PATIENCE):
        raise StepFailed("%s: %r" % (what, session.heard_since(typed_until)))


def type_past_the_end(walk, session, app):
    """Types into the one-line text box past its end at a teacher's speed; the question must be
    heard, the keys typed while it is open must choose nothing, and Stop must keep every
    character that fitted."""
    problems = []
    walk.step(["Home"], "Roots", "the first row")
    walk.step(["Down"], "Seeds", "the one-line text's row")
    walk.step(["Return"], "Rich text content", "opening the text editor")
    session.xdotool("key", "ctrl+End")
    since = len(session.lines())
    # Each key cuts Orca's reading of the question short; once the keys pause the question is
    # said again, whole.
    type_until_heard(session, TYPED, OVERFLOW_HINT,
                     "the overflow question was not heard after the typing")
    heard = session.heard_since(since)
    if TEXT_OVERFLOW not in heard:
        problems.append("the overflow question was not heard: %r" % heard)
    for chosen in CHOSEN_BY_TYPING:
        if chosen in heard:
            problems.append("the typing chose an answer (%r): %r" % (chosen, heard))
    walk.step(["Escape"], TEXT_LIMIT, "answering Stop")
    kept = focused_text(session, app)
    fitted = kept[len("Seeds"):]
    if not kept.startswith("Seeds") or not fitted or not TYPED.startswith(fitted) \
            or fitted == TYPED:
        problems.append("Stop did not keep the typed text that fitted: %r" % kept)
    walk.step(["Escape"], "Seeds", "closing the text editor")
    return problems


STOP_BUTTON = "Stop and keep current text"
FOCUS_NAMED = "The focus is on "
# Typed at the end of the box once Stop has filled it: the question opens at the first key, the
# rest are refused. The first round fills it with the longer text first.
MORE_TYPED = " more"


def first_key_after_the_pause(walk, session, app):
    """Three times in a row the overflow question opens in mid-word; once the keys have paused
    and the question has been said again, naming the focused answer, the first Tab is taken:
    Orca reads the Stop button, and Return there keeps what fitted."""
    problems = []
    walk.step(["Home"], "Roots", "the first row")
    walk.step(["Down"], "Seeds", "the one-line text's row")
    walk.step(["Return"], "Rich text content", "opening the text editor")
    session.xdotool("key", "ctrl+End")
    for round_ in range(1, 4):
        type_until_heard(session, TYPED if round_ == 1 else MORE_TYPED, FOCUS_NAMED,
                         "round %d: the question was not said again after the pause" % round_)
        heard = walk.step(["Tab"], lambda h: base.said(h, STOP_BUTTON, "push button"),
                          "round %d: Tab after the pause" % round_)
        if OVERFLOW_HINT in heard:
            problems.append("round %d: Tab after the pause brought the question back: %r"
                            % (round_, heard))
        walk.step(["Return"], TEXT_LIMIT, "round %d: Return on Stop" % round_)
    walk.step(["Escape"], "Seeds", "closing the text editor")
    return problems


SPACE_ON_SEVERAL = re.compile(r"Space has no command for Text: Seeds[^;]*; 2 components stay "
                              r"selected\.")


def space_on_several(walk):
    """Space with two texts selected, the cursor on the second: no text has a Space command, and
    Orca hears why; the selection stays, so the count is not said again."""
    heard = walk.step(["space"], lambda h: SPACE_ON_SEVERAL.search(h) or "selected" in h,
                      "Space with two rows selected")
    if not SPACE_ON_SEVERAL.search(heard):
        return ["Space with two rows selected did not say why it did nothing: %r" % heard]
    return []


def tab_between_answers(walk):
    """Tab and Shift+Tab in the unsaved-lesson box move between its answers, each heard as a
    button, never to the message."""
    problems = []
    for keys, name in ((["Tab"], "No"), (["shift+Tab"], "Yes")):
        # Waits for the button it should reach: on a busy machine Orca may still be reading the
        # previous one when the key goes, and that must not count as the answer.
        heard = walk.step(keys, lambda h, name=name: base.said(h, name, "push button"),
                          keys[0] + " in the unsaved-lesson box")
        if not base.said(heard, name, "push button"):
            problems.append("%s in the unsaved-lesson box was not heard as the %s button: %r"
                            % (keys[0], name, heard))
    return problems


def put_text(session, app, text):
    """Puts text into the program's focused entry over AT-SPI."""
    put = focused_entry(session, app, "put", text)
    if put.returncode != 0:
        raise StepFailed("the focused entry took no text: %s" % put.stderr.strip())


CELL_SAVED = "Cell saved. Row 2 of 5, column 2 of 3, Idea. Seeds."
CONSOLE_SHOWN = "Private presenter console shown."
RUNNING_TIMER_LINE = re.compile(r"Timer 1: \d+:\d\d, running, style sand\.")


def save_a_cell(walk, session, app):
    """A short value saved in the cell the cursor is on: as the editor closes, Orca reads the
    grid again, and what it reads for the cell is the saved value, not the old blank."""
    walk.step(["Return"], "Editing cell.", "opening the cell editor again")
    put_text(session, app, "Seeds")
    # The program's sentence, and Orca's own reading of the grid, which ends in its role.
    heard = walk.step(["Return"], lambda h: CELL_SAVED in h and h.count("Idea. Seeds.") >= 2
                      and "panel" in h, "saving a short cell")
    if "Idea. blank." in heard:
        return ["after the cell was saved its old value was read: %r" % heard]
    return []


def console_is_active(session):
    active = session.xdotool("getactivewindow", "getwindowname")
    return active.returncode == 0 and active.stdout.strip() == "Presenter Console"


def read_the_running_console(walk):
    """The presenter console while a timer runs: its summary is rewritten every second, and Down
    still goes line by line from the first line to the timers'."""
    problems = []
    walk.step(["space"], "Timer started.", "starting the timer")
    # The console's focus is read once its window has the keyboard: a key pressed before that
    # goes to no window of the console.
    walk.step(["F6"], lambda h: CONSOLE_SHOWN in h and "Private teacher notes" in h,
              "showing the presenter console")
    # Orca may read the console's focus before the window manager has made the console the
    # active window; a key pressed in between goes to the window that still has the keyboard.
    if not walk.session.wait(lambda: console_is_active(walk.session), base.PATIENCE):
        raise StepFailed("the presenter console never became the active window")
    walk.step(["shift+Tab"], "Current board:", "the summary's first line")
    heard = ""
    for _ in range(6):
        line = walk.step(["Down"], lambda h: h.strip() != "", "Down in the summary")
        heard += " " + line
        if "Current board" in line:
            problems.append("Down in the running console went back to the first line: %r"
                            % heard)
            break
        if "Timers:" in line:
            line = walk.step(["Down"], lambda h: RUNNING_TIMER_LINE.search(h),
                             "Down to the running timer's line")
            heard += " " + line
            break
    if not RUNNING_TIMER_LINE.search(heard):
        problems.append("Down never reached the running timer's line: %r" % heard)
    walk.step(["Escape"], "Private presenter console hidden.", "hiding the console")
    # The rest of the walk hears a quiet list.
    walk.step(["space"], "Timer paused.", "pausing the timer")
    return problems


# Roots, Seeds and the timer.
UNDONE = "Undone. Board 1 of 1: Board 1. 3 components."
TIMER_RESET = re.compile(r"Sand timer: \d+:\d\d, paused")
# The list reads a running timer without its time, which changes every second.
TIMER_RUNNING = re.compile(r"Sand timer: (\d+:\d\d, )?running")


def undo_beside_a_running_timer(walk):
    """A text deleted beside the timer that runs in front of the class, and Ctrl+Z: the undo is
    heard in its own words, and the timer is still running, not reset."""
    problems = []
    # The timer's row may already be the selected one, which End would leave unspoken.
    walk.step(["Home"], "Roots", "the first row")
    walk.step(["End"], "Sand timer", "the timer's row")
    walk.step(["space"], "Timer started.", "starting the timer")
    walk.step(["Home"], "Roots", "the first row")
    walk.step(["Delete"], "Deleted Text: Roots.", "deleting the text beside the running timer")
    heard = walk.step(["ctrl+z"], UNDONE, "Ctrl+Z after deleting the text")
    if TIMER_RESET.search(heard):
        problems.append("Ctrl+Z was heard with the timer's reset: %r" % heard)
    heard = walk.step(["End"], "Sand timer", "the timer's row after Ctrl+Z")
    if not TIMER_RUNNING.search(heard) or TIMER_RESET.search(heard):
        problems.append("after Ctrl+Z the timer was not heard running on: %r" % heard)
    walk.step(["space"], "Timer paused.", "pausing the timer")
    return problems


CONTINUED = "Continued overflowing text on board 2."
# Typed past the end of the box (the editor closed with Escape left it as it was): the question
# opens in mid-word and refuses the rest, which go on to the next board with it.
CONTINUE_TYPED = TYPED + " green leaves"
EDITOR_OPENED = ["Rich text content", TEXT_OVERFLOW]
HOLD_KEY_MS = 1500
# The component list's quiet time after an answer (TypingGuard::QUIET_SECONDS).
LIST_QUIET_S = 0.75


def continue_on_the_next_board(walk, session):
    """The overflow question answered Continue with Return after typing went on into it: the new
    board's text holds every letter typed, none of it lost and no blank alone; Return held down
    right after opens nothing."""
    problems = []
    walk.step(["Home"], "Roots", "the first row")
    walk.step(["Down"], "Seeds", "the one-line text's row")
    walk.step(["Return"], "Rich text content", "opening the text editor")
    session.xdotool("key", "ctrl+End")
    type_until_heard(session, CONTINUE_TYPED, FOCUS_NAMED,
                     "the question was not said again after the typing")
    # Return answers Continue and stays held: its repeats reach the new board's list, where the
    # continuation is selected. The hold is the teacher's; what tells is what is heard.
    since = len(session.lines())
    session.xdotool("keydown", "Return")
    answered = session.wait(lambda: CONTINUED in session.heard_since(since), base.PATIENCE)
    session.xdotool("sleep", str(HOLD_KEY_MS / 1000))
    session.xdotool("keyup", "Return")
    if not answered:
        raise StepFailed("Return on Continue on next board: Orca said %r"
                         % session.heard_since(since))
    # What the continuation holds is read by the real-key tests: Orca's where-am-I key reaches
    # the program as Enter when Orca answers it late, and would itself open the editor.
    walk.session.xdotool("sleep", str(2 * LIST_QUIET_S))
    held = session.heard_since(since)
    for opened in EDITOR_OPENED:
        if opened in held:
            problems.append("Return held after Continue opened %r: %r" % (opened, held))
    return problems


ONE_DISPLAY = ("Pupil board is live maximised on the only display. The focus stays in the "
               "teacher's component list.")


def present_on_one_display(walk):
    """F5 with one display says where the focus is, and it is there: the teacher's list."""
    problems = []
    # The teacher pauses after the held key before the next command: keys that go on at once
    # are still taken for the held key's.
    walk.session.xdotool("sleep", str(2 * LIST_QUIET_S))
    heard = walk.step(["F5"], "Shift F5 hides it.", "F5 on one display")
    if ONE_DISPLAY not in heard or "Alt+Tab" in heard:
        problems.append("F5's sentence on one display: %r" % heard)
    # Heard to its end: a box that opens while Orca still speaks can lose its reading.
    walk.step(["shift+F5"], "Teacher editor remains open.", "hiding the pupil view")
    return problems


def lesson_walk(program, session):
    problems = base.start_session(session)
    if problems:
        return problems
    write_recovery(session)
    walk = Walk(session)
    sent = session.sent
    app = session.start([program])
    try:
        # The recovery question comes before the main window: a message box, which Orca reads as
        # its role and then its name, the caption.
        walk.activate_new_window(app, [])
        if not session.wait(lambda: "Yes push button" in session.heard_since(0), base.PATIENCE):
            raise StepFailed("the recovery question was not read: %r" % session.heard_since(0))
        # Orca reads the box's role and name when it meets the box before the focus in it; the
        # name is what it gives for the window's title in any case.
        walk.step(base.READ_TITLE, "Recover lesson", "the recovery question's title")
        since = len(session.lines())
        question = walk.windows(app)
        walk.step(["Return"], lambda h: RECOVERED in h and base.READY in h, "answering Yes")
        walk.activate_new_window(app, question)
        if not session.wait(lambda: base.FIRST_FOCUS in session.heard_since(since), base.PATIENCE):
            raise StepFailed("the main window was not read: %r" % session.heard_since(since))
        problems += heard_once_in_order(session.heard_since(since), sent(),
                                        [RECOVERED, base.READY])

        since = len(session.lines())
        walk.step(["ctrl+shift+b"], lambda h: TABLE_ADDED in h and WARNING in h, "Add table")
        heard = session.heard_since(since)
        problems += heard_once_in_order(heard, sent(), [TABLE_ADDED])
        if heard.find(WARNING) < heard.find(TABLE_ADDED):
            problems.append("the overlap warning was not heard after %r: %r" % (TABLE_ADDED, heard))

        # The grid editor: the dialog's explanation, then every cell the cursor reaches.
        heard = walk.step(["Return"], CELLS["first"], "opening the grid editor")
        problems += heard_once(heard, GRID_EXPLANATION, "opening the grid editor")
        for key in ("Right", "Down"):
            heard = walk.step([key], CELLS[key], "moving " + key)
            if heard.count(CELLS[key]) != 1:
                problems.append("moving %s the cell was heard %d times: %r"
                                % (key, heard.count(CELLS[key]), heard))

        # Enter edits the cell it is on; a cell too long for the board: the overflow question
        # reads its explanation.
        walk.step(["Return"], "Editing cell.", "opening the cell editor with Enter")
        put_text(session, app, "roots and shoots " * 60)
        heard = walk.step(["Return"], lambda h: OVERFLOW_HINT in h and "push button" in h,
                          "the overflow question")
        for text in (OVERFLOW_MESSAGE, OVERFLOW_HINT):
            problems += heard_once(heard, text, "the overflow question")
        since = len(session.lines())
        walk.step(["Escape"], STOPPED[1], "answering Stop")
        problems += heard_once_in_order(session.heard_since(since), sent(), STOPPED)
        # The cursor is still on the cell Enter edited, not a row below it.
        walk.step(["F9"], CELLS["Down"], "describing the cell Enter edited")
        problems += save_a_cell(walk, session, app)
        walk.step(["Escape"], GRID_CLOSED, "closing the grid editor")

        problems += type_past_the_end(walk, session, app)
        problems += first_key_after_the_pause(walk, session, app)

        # A timer, then its editor's check boxes, each with its checkpoint in its name.
        walk.step(["ctrl+shift+m"], TIMER_ADDED, "Add timer")
        # The new timer may already be the selected row, which End would leave unspoken.
        walk.step(["Home"], "Roots", "the first row")
        walk.step(["End"], "Sand timer", "the timer's row")
        heard = walk.step(["Return"], "spin button", "opening the timer editor")
        problems += heard_once(heard, TIMER_EXPLANATION, "opening the timer editor")
        heard = ""
        for _ in range(20):
            # Orca echoes the key, then reads the control that has the focus now, its role among
            # it; a Tab pressed before that would cut it off.
            heard += " " + walk.step(["Tab"], lambda h: CONTROL_ROLE.search(h),
                                     "Tab in the timer editor")
            if base.said(heard, CHECKPOINTS[-1], "check box"):
                break
        for name in CHECKPOINTS:
            if not base.said(heard, name, "check box"):
                problems.append("the check box %r was not read by its full name: %r"
                                % (name, heard))
        for name, role in TIMER_CONTROLS:
            if not re.search(re.escape(name) + r"( \S+)? " + re.escape(role) + r"\b", heard):
                problems.append("Tab to %r: its name and role %r were not read: %r"
                                % (name, role, heard))
        walk.step(["Escape"], "Sand timer", "closing the timer editor")

        # The context menu opened from the keyboard is read from its first entry on.
        walk.step(["shift+F10"], lambda h: re.search(r"\bEdit\b", h), "the context menu")
        walk.step(["Escape"], "Sand timer", "closing the context menu")
        problems += read_the_running_console(walk)

        # Ctrl with an arrow moves the selection with the focus: the row heard is the row that
        # X describes and Delete deletes.
        walk.step(["Home"], "Roots", "the first row again")
        walk.step(["ctrl+Down"], "Seeds", "Ctrl+Down to the one-line text's row")
        heard = walk.step(["ctrl+Down"], TABLE_ROW, "Ctrl+Down to the table's row")
        if "not selected" in heard:
            problems.append("Ctrl+Down left the row heard unselected: %r" % heard)
        heard = walk.step(["x"], TABLE_DESCRIBED, "X on the row heard")
        if not re.match(r"(x )?" + re.escape(TABLE_DESCRIBED), heard):
            problems.append("X described another row than the one heard: %r" % heard)
        walk.step(["Delete"], "Deleted " + TABLE_ROW + ".", "Delete on the row heard")

        # A selection of several is heard by its count, once.
        walk.step(["Home"], "Roots", "the first row before Shift+Down")
        heard = walk.step(["shift+Down"], TWO_SELECTED, "Shift+Down")
        problems += heard_once(heard, TWO_SELECTED, "Shift+Down")
        problems += space_on_several(walk)
        problems += undo_beside_a_running_timer(walk)
        problems += continue_on_the_next_board(walk, session)
        problems += present_on_one_display(walk)


        # A message box the program asks, heard up to its focused answer before Tab goes. Orca
        # reads the box's role and caption only when it meets the box before the focus in it
        # (right after the pupil view went, the focus can come first); the caption is heard when
        # the box is asked again below.
        walk.step(["ctrl+n"], lambda h: base.said(h, "Yes", "push button"),
                  "the unsaved-lesson box")
        problems += tab_between_answers(walk)
        walk.step(["Escape"], lambda h: h != "", "cancelling the box")
        # Answered Yes: the key that answered leaves the next sentence whole.
        walk.step(["ctrl+n"], "alert " + UNSAVED + ".", "the unsaved-lesson box again")
        since = len(session.lines())
        walk.step(["Return"], NEW_LESSON, "answering Yes")
        problems += heard_once_in_order(session.heard_since(since), sent(), [NEW_LESSON])

        # The File menu's last entry is read by the menu table's label alone: Exit has no key.
        walk.step(["alt+f"], "New lesson", "the File menu")
        heard = walk.step(["Up"], "Exit", "the File menu's last entry")
        if re.search(r"ctrl|control|\bQ\b", heard, re.IGNORECASE):
            problems.append("Exit was read with a key: %r" % heard)
        walk.step(["Escape"], lambda h: h != "", "closing the File menu")
    except StepFailed as failed:
        problems.append(str(failed))
    return problems


def started_by_a_walk(pid):
    """Whether the process belongs to another walk (a test run beside this one), which may end
    at any time: every process of a walk inherits its mark."""
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return any(entry.startswith(b"LUMORA_ORCA_WALK=") for entry in f.read().split(b"\0"))
    except OSError:
        return False


def running_orcas():
    """The pids of the Orcas of this user that Orca itself would find."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True,
                           text=True).stdout
    return [int(pid) for pid in found.split()]


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def main():
    other = base.Session()
    try:
        # Another Orca of the same user, as on a teacher's own desktop: the one already running,
        # or one started in a session of its own (Orca refuses a second one of the same user).
        running = running_orcas()
        # One that another walk started beside this one ends with that walk: it counts as the
        # other Orca, but only the user's own must outlive this walk.
        others = [pid for pid in running if not started_by_a_walk(pid)]
        if not running:
            other.start_display()
            other.start_buses()
            other.start_speech()
            others = [other.start([base.ORCA]).pid]
            if not other.wait_for_speech("Screen reader on."):
                # Refused because another walk's Orca started in the same moment, which does
                # as well.
                if not any(started_by_a_walk(pid) for pid in running_orcas() if pid not in others):
                    print("FAIL: the other Orca did not start", file=sys.stderr)
                    return 1
                others = []
        status = base.run(lesson_walk)
        if not all(alive(pid) for pid in others):
            print("FAIL: the other Orca of the same user was ended", file=sys.stderr)
            status = 1
        return status
    finally:
        other.stop_all()


if __name__ == "__main__":
    sys.exit(main())
