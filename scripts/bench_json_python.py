#!/usr/bin/env python3
"""Times python3's json on a lesson file, the reference for our reader and writer.

    bench_json_python.py FILE            prints "load <seconds> cpu <seconds>" and the same for dump
    bench_json_python.py load|dump FILE  prints the one figure
    bench_json_python.py warm-load FILE  prints "warm-load <seconds> cpu <seconds>"

load is json.load of the open file in this fresh process; dump is json.dump(indent=2) of the
loaded value to a sibling file "<FILE>.py.json", flushed and synced to the disk as our saving
is, which is removed afterwards. warm-load is the best of four more loads in the same process
after the first, as a program that has opened files before loads one. Each figure is the wall
time, then the processor time of the process over the same span (on a busy machine the wall
time waits for the processor too).
"""
import json
import os
import sys
import time


def time_load(path):
    """(wall seconds, processor seconds), value"""
    with open(path, encoding="utf-8") as f:
        start, cpu = time.perf_counter(), time.process_time()
        value = json.load(f)
        return (time.perf_counter() - start, time.process_time() - cpu), value


def time_dump(value, path):
    target = path + ".py.json"
    try:
        with open(target, "w", encoding="utf-8") as f:
            start, cpu = time.perf_counter(), time.process_time()
            json.dump(value, f, indent=2)
            f.flush()
            os.fsync(f.fileno())
            elapsed = (time.perf_counter() - start, time.process_time() - cpu)
    finally:
        if os.path.exists(target):
            os.remove(target)
    return elapsed


def report(word, figures):
    print(word, figures[0], "cpu", figures[1])


def main(argv):
    if len(argv) == 2:
        modes, path = ("load", "dump"), argv[1]
    elif len(argv) == 3 and argv[1] in ("load", "dump"):
        modes, path = (argv[1],), argv[2]
    elif len(argv) == 3 and argv[1] == "warm-load":
        time_load(argv[2])
        report("warm-load", min(time_load(argv[2])[0] for _ in range(4)))
        return 0
    else:
        sys.stderr.write(__doc__)
        return 2
    figures, value = time_load(path)
    if "load" in modes:
        report("load", figures)
    if "dump" in modes:
        report("dump", time_dump(value, path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
