#!/usr/bin/python3
"""Reads the running main window over AT-SPI, as a screen reader does, and checks that every
control a teacher reaches carries its name.

Usage: atspi_main_window_test.py LUMORA
Runs itself again inside a private D-Bus session with its own accessibility bus, starts LUMORA
with a fresh data folder and ends every process it started, by its pid. Exits 77 (skipped) when
pyatspi is not installed.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    return 1


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def stop_pid_file(path):
    """The speech daemon the program spawned on demand leaves its pid here."""
    try:
        with open(path) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        pass


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def a11y_bus_ready(env, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        asked = subprocess.run(["dbus-send", "--session", "--print-reply",
                                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                               env=env, capture_output=True, text=True, timeout=seconds)
        if "boolean true" in asked.stdout:
            return True
        time.sleep(0.05)
    return False


def find_frame(pyatspi, title, seconds, seen):
    """The frame of that title, or None; seen then holds the frames the desktop last showed."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        seen.clear()
        for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
            if app is None:
                continue
            for i in range(app.childCount):
                frame = app.getChildAtIndex(i)
                if frame is not None and frame.getRoleName() == "frame":
                    if frame.name == title:
                        return frame
                    seen.append("%s: %r" % (app.name, frame.name))
        time.sleep(0.25)
    return None


def why_no_frame(app, seen):
    """What the failure report needs: what the desktop showed and how the program fared."""
    lines = ["frames on the accessibility desktop: %s" % (", ".join(seen) or "none")]
    if app.poll() is None:
        lines.append("the program was still running")
    else:
        lines.append("the program had ended with status %s" % app.returncode)
        lines.extend("program: " + line for line in app.stderr.read().decode("utf-8", "replace").splitlines()[-20:])
    return "\n".join(lines)


def check(frame):
    import pyatspi
    nodes = list(walk(frame))

    def having(role, name):
        return [n for n in nodes if n.getRole() == role and n.name == name]

    problems = []
    lists = {
        "Lesson boards": "Boards in this lesson. Enter opens the selected board.",
        "Board components": "Components on the current board. Ctrl+click or Shift+arrow selects "
                            "multiple components for alignment and sizing.",
    }
    for name, description in lists.items():
        found = having(pyatspi.ROLE_TABLE, name)
        if not found:
            problems.append("no table named %r" % name)
        elif found[0].description != description:
            problems.append("table %r is described as %r" % (name, found[0].description))
    boards = having(pyatspi.ROLE_TABLE, "Lesson boards")
    if boards and not any(n.getRole() == pyatspi.ROLE_TABLE_CELL and n.name == "1. Board 1"
                          for n in walk(boards[0])):
        problems.append("the board list holds no cell '1. Board 1'")
    for label in ("Add text", "Add table", "Add timer", "Add image"):
        if not having(pyatspi.ROLE_PUSH_BUTTON, label):
            problems.append("no push button %r" % label)
    if not having(pyatspi.ROLE_PANEL, "Board preview"):
        problems.append("no panel 'Board preview'")
    menus = [n.name for n in nodes if n.getRole() == pyatspi.ROLE_MENU and n.parent is not None
             and n.parent.getRole() == pyatspi.ROLE_MENU_BAR]
    wanted = ["File", "Edit", "Add", "Board", "Layout", "Accessibility", "Presentation", "Help"]
    if menus != wanted:
        problems.append("menus are %r" % menus)
    if not having(pyatspi.ROLE_STATUS_BAR, "Lumora ready."):
        problems.append("no status bar reading 'Lumora ready.'")
    return problems


def inner(program):
    try:
        import pyatspi
    except ImportError:
        return SKIP
    work = tempfile.mkdtemp(prefix="lumora-atspi-")
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)
    env.update(GTK_MODULES="gail:atk-bridge", APPDATA=os.path.join(work, "appdata"),
               XDG_RUNTIME_DIR=os.path.join(work, "run"), XDG_CACHE_HOME=os.path.join(work, "cache"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    for key in ("APPDATA", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
        os.makedirs(env[key], mode=0o700)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = None
    try:
        # The program's bridge finds the accessibility bus only once the launcher owns its name.
        if not a11y_bus_ready(env, 60):
            return fail("the accessibility bus did not start")
        app = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
        seen = []
        frame = find_frame(pyatspi, "Untitled lesson - Lumora", 60, seen)
        if frame is None:
            return fail("no frame named 'Untitled lesson - Lumora'\n" + why_no_frame(app, seen))
        problems = check(frame)
        for p in problems:
            print("FAIL: " + p, file=sys.stderr)
        return 1 if problems else 0
    finally:
        if app is not None:
            stop(app)
        stop(bus)
        stop_pid_file(os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid",
                                   "speech-dispatcher.pid"))
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        return inner(sys.argv[2])
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        print("pyatspi is not installed: skipped")
        return SKIP
    if shutil.which("dbus-run-session") is None or not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        print("dbus-run-session or at-spi-bus-launcher missing: skipped")
        return SKIP
    session = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                                "--inner", os.path.abspath(sys.argv[1])])
    try:
        # Far above the check's own few seconds: the bound only ends a session that hangs.
        return session.wait(timeout=240)
    except subprocess.TimeoutExpired:
        stop(session)
        return fail("timed out")


if __name__ == "__main__":
    sys.exit(main())
