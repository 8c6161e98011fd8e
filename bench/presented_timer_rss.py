#!/usr/bin/python3
"""The real program presenting a running digital timer, sampled for its resident memory.

Usage: presented_timer_rss.py LUMORA [--minutes M] [--every SECONDS] [--orca]

Starts its own Xvfb display, window manager, D-Bus session and accessibility bus (and, with
--orca, a speech-dispatcher and Orca, as a teacher who works with a screen reader has them),
writes a recovery copy of a lesson whose board holds a text and a running 5-hour digital timer,
and starts LUMORA on a fresh data folder. It answers Yes to the recovery question, presents the
board with F5 (the pupil view on the only display; the editor's preview stays open under it)
and shows the presenter console with F6, whose summary follows the timer every second. Then it
reads the program's VmRSS every few seconds for M minutes (20 by default) and prints each
sample and the growth after the first minutes. Every process it started is ended by its pid.
Run it from a shell; it needs no display of its own.
"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "ui"))
import screen_reader_walk_test as base  # noqa: E402

# Samples before this are start-up: fonts, the pupil view's first paints, the console.
SETTLED_S = 180


def lesson():
    text = {"kind": "text", "x": 0.05, "y": 0.05, "width": 0.6, "height": 0.25, "id": "task",
            "text": "Work in pairs: read the passage and answer the questions.",
            "font_size": 28, "spans": []}
    # Five hours: its digits keep their count (300:00 to 200:00) for the whole measurement, as
    # each count is drawn in a size of its own, whose font is made once when first shown.
    timer = {"kind": "timer", "x": 0.3, "y": 0.4, "width": 0.4, "height": 0.35, "id": "timer",
             "duration_seconds": 18000, "remaining_seconds": 18000, "running": True,
             "visual_style": "digital"}
    board = {"name": "Group work", "teacher_notes": "", "components": [text, timer]}
    return {"format": "lumora-recovery", "version": 1, "source_path": None,
            "lesson": {"name": "Reading", "current_index": 0, "boards": [board]}}


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def windows(session, app):
    return session.xdotool("search", "--onlyvisible", "--pid", str(app.pid)).stdout.split()


def new_window(session, app, known, what):
    found = []

    def appeared():
        found[:] = [w for w in windows(session, app) if w not in known]
        return found
    if not session.wait(appeared, base.PATIENCE):
        raise RuntimeError("no window appeared for " + what)
    session.xdotool("windowactivate", "--sync", found[-1])
    return found[-1]


def measure(program, session, minutes, every, orca):
    if orca:
        problems = base.start_session(session)
        if problems:
            raise RuntimeError("; ".join(problems))
    else:
        session.start_display()
        if not session.start_window_manager():
            raise RuntimeError("the window manager did not start")
        session.start_buses()
    folder = os.path.join(session.env["APPDATA"], "Quarrow", "Lumora")
    os.makedirs(folder)
    with open(os.path.join(folder, "lesson-recovery.json"), "w") as f:
        json.dump(lesson(), f)
    app = session.start([program])
    question = new_window(session, app, [], "the recovery question")
    time.sleep(1)
    session.xdotool("key", "Return")
    main = new_window(session, app, [question], "the main window")
    time.sleep(2)
    session.xdotool("key", "F5")
    pupil = new_window(session, app, [question, main], "the pupil view")
    time.sleep(2)
    session.xdotool("windowactivate", "--sync", main)
    time.sleep(1)
    session.xdotool("key", "F6")
    new_window(session, app, [question, main, pupil], "the presenter console")
    start = time.time()
    samples = []
    print("seconds rss_kb", flush=True)
    while time.time() - start < minutes * 60:
        if app.poll() is not None:
            raise RuntimeError("the program ended with status %d" % app.returncode)
        samples.append((time.time() - start, rss_kb(app.pid)))
        print("%7.0f %d" % samples[-1], flush=True)
        time.sleep(every)
    samples.append((time.time() - start, rss_kb(app.pid)))
    print("%7.0f %d" % samples[-1], flush=True)
    settled = next(s for s in samples if s[0] >= min(SETTLED_S, samples[-1][0]))
    last = samples[-1]
    print("RSS at %.0f s: %.1f MB; at %.0f s: %.1f MB; growth after the first %d s: %.2f MB "
          "(%.3f MB a minute); highest %.1f MB"
          % (settled[0], settled[1] / 1024, last[0], last[1] / 1024, SETTLED_S,
             (last[1] - settled[1]) / 1024,
             (last[1] - settled[1]) / 1024 / max(1e-9, (last[0] - settled[0]) / 60),
             max(s[1] for s in samples) / 1024), flush=True)


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(args[0])
    minutes = float(args[args.index("--minutes") + 1]) if "--minutes" in args else 20.0
    every = float(args[args.index("--every") + 1]) if "--every" in args else 15.0
    session = base.Session()
    try:
        measure(program, session, minutes, every, "--orca" in args)
        status = 0
    except (RuntimeError, subprocess.TimeoutExpired) as error:
        print("FAIL: %s" % error, file=sys.stderr)
        status = 1
    finally:
        left = session.stop_all()
    if left:
        print("FAIL: processes left behind: %r" % left, file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
