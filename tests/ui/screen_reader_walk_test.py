#!/usr/bin/python3
"""Walks the main window with Orca, the screen reader a blind teacher uses on Linux, and checks
what it said.

Usage: screen_reader_walk_test.py LUMORA
Starts, each of its own: an Xvfb display, a window manager (openbox, which gives each new window
the focus as a desktop does), a D-Bus session, the accessibility bus, a speech-dispatcher whose
only voice writes every sentence to a file, and Orca. Then it starts LUMORA with a fresh data
folder, presses keys through XTEST and after each one waits until what it must hear has been
spoken. The program's own announcements reach the same speech-dispatcher, so they are in the
same record, in the order they were spoken. Every process it started, and every process those
started, is ended by its pid; one left behind fails the test. Another Orca of the same user,
running beside the test, is neither seen nor touched.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TITLE = "Untitled lesson - Lumora"
READY = "Lumora ready."
# What Orca reads of the window as it opens: the focused row of the board list. The window's
# title comes too when Orca meets the window before the focus in it, which the window manager's
# timing decides; so the walk asks for the title as a teacher would.
FIRST_FOCUS = "Board 1."
READ_TITLE = ["Insert+KP_Enter"]
NEW_BOARD = "New blank board added. Board 2 of 2."

# The Tab order of the main window from the board list, which has the focus at start: each stop
# with the name and role Orca must speak for it. The last stop is the first one again.
TAB_STOPS = [
    ("Board components", "table"),
    ("Add text", "push button"),
    ("Add table", "push button"),
    ("Add timer", "push button"),
    ("Add image", "push button"),
    ("Board preview", "panel"),
    ("Lesson boards", "table"),
]

# Orca's desktop layout: Orca (Insert) + keypad Enter, pressed twice, reads the status bar.
READ_STATUS_BAR = ["Insert+KP_Enter", "Insert+KP_Enter"]

ORCA = "/usr/bin/orca"
ORCA_PYTHON = "/usr/bin/python3"  # the interpreter Orca's own first line names
TOOLS = [ORCA_PYTHON, "Xvfb", "openbox", "xprop", "dbus-daemon", "speech-dispatcher", ORCA,
         "xdotool"]
# How long any one awaited sentence may take on a loaded machine before the walk gives up.
PATIENCE = 60

# Orca refuses to start while another Orca of the same user runs, and `--replace` would end that
# one. The walk's own Orca runs the same program with that one check skipped and under a process
# name of its own, so that neither Orca ever sees the other.
ORCA_LAUNCHER = """
import sys
namespace = {"__name__": "orca_walk", "__file__": %r}
with open(%r) as source:
    exec(compile(source.read(), %r, "exec"), namespace)
namespace["otherOrcas"] = lambda: []
set_name = namespace["setProcessName"]
namespace["setProcessName"] = lambda name: set_name("orca-walk")
sys.argv[0] = %r
sys.exit(namespace["main"]())
""" % (ORCA, ORCA, ORCA, ORCA)
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SPEECHD_MODULES = "/usr/lib/speech-dispatcher-modules"


def spoken_text(lines):
    """The recording voice gets Orca's utterances cut into sentences; one line of text again."""
    return " ".join(" ".join(lines).split())


def queued_messages(log, offset=0):
    """The messages the speech daemon was given, in order, after the offset of its log."""
    try:
        with open(log, errors="replace") as f:
            f.seek(offset)
            return re.findall(r"Queueing message \|(.*?)\| with priority", f.read(), re.S)
    except OSError:
        return []


class Session:
    """The display, buses, speech and screen reader of one walk, and the processes behind them."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="lumora-orca-")
        self.record = os.path.join(self.work, "spoken.txt")
        open(self.record, "w").close()
        self.processes = []
        self.env = self.base_env()

    def base_env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("NO_AT_BRIDGE", "DISPLAY",
                                                                "DBUS_SESSION_BUS_ADDRESS")}
        folders = {"HOME": "home", "APPDATA": "appdata", "XDG_RUNTIME_DIR": "run",
                   "XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache"}
        for key, name in folders.items():
            env[key] = os.path.join(self.work, name)
            os.makedirs(env[key], mode=0o700)
        # Whatever this walk starts inherits the mark, so the sweep at the end finds it by pid.
        env.update(LUMORA_ORCA_WALK=self.work, GTK_MODULES="gail:atk-bridge", LANG="C.UTF-8",
                   GDK_BACKEND="x11")
        return env

    def start(self, argv, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def start_display(self):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                    "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.env["DISPLAY"] = ":" + pipe.readline().strip()

    def start_window_manager(self):
        log = os.path.join(self.work, "openbox.log")
        with open(log, "wb") as out:
            manager = self.start(["openbox", "--sm-disable"], stderr=out)
        # The manager announces itself on the root window once it manages windows.
        if self.wait(lambda: manager.poll() is not None
                     or "window id #" in self.xprop_root("_NET_SUPPORTING_WM_CHECK"), PATIENCE) \
                and manager.poll() is None:
            return True
        # What the manager said is the only clue to why it is not managing.
        with open(log, errors="replace") as said:
            print("openbox %s; it said: %s" % (
                "ended with status %s" % manager.returncode if manager.poll() is not None
                else "runs but manages nothing", said.read().strip() or "nothing"))
        return False

    def xprop_root(self, name):
        return subprocess.run(["xprop", "-root", name], env=self.env, capture_output=True,
                              text=True, timeout=PATIENCE).stdout

    def start_buses(self):
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self.start([BUS_LAUNCHER, "--launch-immediately"])

    def start_speech(self):
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('LogDir "%s"\nTimeout 60\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                    'AddModule "recorder" "sd_generic" "recorder.conf"\nDefaultModule recorder\n'
                    % self.work)
        with open(os.path.join(config, "modules", "recorder.conf"), "w") as f:
            f.write("GenericExecuteSynth \"printf '%%s\\\\n' \\'$DATA\\' >> %s\"\n"
                    'AddVoice "en" "MALE1" "en"\n' % self.record)
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        os.makedirs(os.path.dirname(socket))
        # At the debug level the daemon's log holds every message it queued, from whichever
        # client: what the program said, even where a newer sentence cut it off before the voice.
        self.start(["speech-dispatcher", "--log-level", "5", "--run-single", "--timeout", "60", "--config-dir", config,
                    "--module-dir", SPEECHD_MODULES, "--communication-method", "unix_socket",
                    "--socket-path", socket])

    def start_orca(self):
        self.start([ORCA_PYTHON, "-c", ORCA_LAUNCHER,
                    "--debug-file=" + os.path.join(self.work, "orca.log")])
        return self.wait_for_speech("Screen reader on.", PATIENCE)

    def lines(self):
        with open(self.record, errors="replace") as f:
            return f.read().splitlines()

    def speech_log(self):
        return os.path.join(self.work, "speech-dispatcher.log")

    def sent(self):
        """The messages the daemon was given, in order."""
        return queued_messages(self.speech_log())

    @staticmethod
    def wait(condition, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if condition():
                return True
            time.sleep(0.05)
        return condition()

    def wait_for_speech(self, text, seconds=PATIENCE):
        return self.wait(lambda: text in spoken_text(self.lines()), seconds)

    def heard_since(self, since):
        return spoken_text(self.lines()[since:])

    def xdotool(self, *args, timeout=PATIENCE):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              timeout=timeout)

    def press(self, *keys, until):
        """Presses the keys, then waits until what was spoken since satisfies `until` (a text
        it must contain, or a test of the text); returns what was spoken since."""
        since = len(self.lines())
        self.xdotool("key", "--delay", "80", *keys)
        test = until if callable(until) else (lambda heard: until in heard)
        self.wait(lambda: test(self.heard_since(since)), PATIENCE)
        return self.heard_since(since)

    def stop_all(self):
        for process in reversed(self.processes):
            stop(process)
        left = sweep(self.work)
        shutil.rmtree(self.work, ignore_errors=True)
        return left


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if process.stdout is not None:
        process.stdout.close()


def marked_pids(mark):
    """Processes started by the walk, directly or by a bus on its behalf."""
    needle = ("LUMORA_ORCA_WALK=" + mark).encode() + b"\0"
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if needle in f.read() + b"\0":
                    pids.append(int(entry))
        except OSError:
            continue
    return pids


def sweep(mark):
    """Ends what the buses started (the accessibility bus, its registry), each by its pid, and
    returns the pids still alive after that."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = marked_pids(mark)
        for pid in pids:
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        # Only a process that does not end at once is waited for, and not for ever.
        deadline = time.time() + PATIENCE
        while pids and time.time() < deadline:
            time.sleep(0.1)
            pids = [p for p in marked_pids(mark) if not is_zombie(p)]
    return [p for p in marked_pids(mark) if not is_zombie(p)]


def is_zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def said(text, name, role):
    """True when `name` is spoken and followed by its `role`."""
    return re.search(re.escape(name) + r"\.? " + re.escape(role) + r"\b", text) is not None


def check_sent_once(sent, text):
    count = sent.count(text)
    return [] if count == 1 else ["the program said %r %d times" % (text, count)]


def check_start(heard, sent):
    problems = check_sent_once(sent, READY)
    if heard.count(READY) != 1:
        problems.append("at start %r was heard %d times: %r" % (READY, heard.count(READY), heard))
    if FIRST_FOCUS not in heard:
        problems.append("at start the focused board was not spoken: %r" % heard)
    return problems


def check_tab(heard, name, role):
    if said(heard, name, role):
        return []
    return ["Tab to %r: Orca said %r, not its name and role %r" % (name, heard, role)]


def check_once(heard, before, sent, text):
    problems = check_sent_once(sent, text)
    if heard.count(text) != 1:
        problems.append("%r was heard %d times after its key: %r" % (text, heard.count(text),
                                                                      heard))
    if before.count(text) != 0:
        problems.append("%r was heard before its key" % text)
    return problems


def check_status_bar(heard, text):
    if said(heard, text, "statusbar"):
        return []
    return ["reading the status bar Orca said %r, not %r" % (heard, text)]


def start_session(session):
    """The display, its window manager, the buses, the speech and Orca; the problems met."""
    session.start_display()
    if not session.start_window_manager():
        return ["the window manager did not start"]
    session.start_buses()
    session.start_speech()
    if not session.start_orca():
        return ["Orca did not start"]
    return []


def start_program(session, program, first_words):
    """Starts the program, activates its main window as a launcher does, and waits until
    `first_words` (a test of what was heard) is true; returns the problems met."""
    app = session.start([program])
    window = []

    def window_shown():
        window[:] = session.xdotool("search", "--onlyvisible", "--pid", str(app.pid)).stdout.split()
        return window
    if not session.wait(window_shown, PATIENCE):
        return ["no window of the program appeared"]
    # A program started without a launcher's start-up note carries no user time, and the
    # window manager then leaves the focus where it is; a launcher's note, or a click, gives it.
    session.xdotool("windowactivate", "--sync", window[-1])
    if not session.wait(lambda: first_words(session.heard_since(0)), PATIENCE):
        return ["at start Orca said %r" % session.heard_since(0)]
    return []


def walk(program, session):
    """Presses the keys and returns the problems heard."""
    problems = start_session(session)
    if problems:
        return problems
    problems = start_program(session, program, lambda heard: READY in heard and FIRST_FOCUS in heard)
    if problems:
        return problems
    problems = check_start(session.heard_since(0), session.sent())
    title = session.press(*READ_TITLE, until=TITLE)
    if TITLE not in title:
        problems.append("asked for the title Orca said %r" % title)
    for name, role in TAB_STOPS:
        problems += check_tab(session.press("Tab", until=lambda h: said(h, name, role)), name,
                              role)
    before = spoken_text(session.lines())
    command = len(session.lines())
    session.press("ctrl+shift+n", until=NEW_BOARD)
    # The command rebuilds the board list, and the cell Orca had as its focus goes with it; from
    # a dead focus Orca finds no window to read. A move of the focus gives it a live one.
    session.press("Tab", until=lambda heard: heard != "")
    reading = len(session.lines())
    status = session.press(*READ_STATUS_BAR, until=lambda h: said(h, NEW_BOARD, "statusbar"))
    problems += check_once(spoken_text(session.lines()[command:reading]), before, session.sent(),
                           NEW_BOARD)
    problems += check_status_bar(status, NEW_BOARD)
    return problems


def run(walk_function):
    """Runs one walk with the program named on the command line; the exit status."""
    if len(sys.argv) != 2:
        print("usage: %s LUMORA" % os.path.basename(sys.argv[0]), file=sys.stderr)
        return 2
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if not os.path.exists(BUS_LAUNCHER):
        missing.append(BUS_LAUNCHER)
    if missing:
        print("FAIL: not installed (scripts/setup.sh installs them): " + " ".join(missing),
              file=sys.stderr)
        return 1
    session = Session()
    try:
        problems = walk_function(os.path.abspath(sys.argv[1]), session)
        record = session.lines()
    except subprocess.TimeoutExpired as error:
        problems, record = ["timed out: %s" % error], session.lines()
    finally:
        left = session.stop_all()
    if left:
        problems.append("processes left behind: %r" % left)
    print("Orca said:\n  " + "\n  ".join(record))
    for p in problems:
        print("FAIL: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(run(walk))
