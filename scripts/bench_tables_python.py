#!/usr/bin/python3
"""Times python3 reading a table file, the reference for our table import.

    bench_tables_python.py csv FILE    csv.reader over the file opened as utf-8-sig, newline=''
    bench_tables_python.py xlsx FILE   openpyxl's read-only load (stored values) and every row

Prints the mode and the seconds around the reading, e.g. "csv 0.0123".
"""
import csv
import sys
import time


def time_csv(path):
    start = time.perf_counter()
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    return time.perf_counter() - start, len(rows)


def time_xlsx(path):
    import openpyxl

    start = time.perf_counter()
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    rows = [["" if v is None else str(v) for v in row]
            for row in book.active.iter_rows(values_only=True)]
    book.close()
    return time.perf_counter() - start, len(rows)


def main(argv):
    if len(argv) != 3 or argv[1] not in ("csv", "xlsx"):
        sys.stderr.write(__doc__)
        return 2
    seconds, _ = (time_csv if argv[1] == "csv" else time_xlsx)(argv[2])
    print(argv[1], seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
