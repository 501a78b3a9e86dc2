#!/usr/bin/env python3
"""Reads a CSV feature table with Python's csv module, as a data-frame library does.

usage: check_features_csv.py TABLE SEGMENTS
Exits 0 when the file is RFC 4180 CSV (records ended by CR LF) whose header is "index" and 34
distinct snake_case names, followed by SEGMENTS records numbered 0, 1, ... whose 34 values are
floats; otherwise prints what is wrong and exits 1.
"""
import csv
import re
import sys

NAME = re.compile(r"[a-z][a-z0-9_]*\Z")


def check(path, segments):
    with open(path, "rb") as handle:
        raw = handle.read()
    if raw.count(b"\n") != raw.count(b"\r\n") or not raw.endswith(b"\r\n"):
        raise ValueError("records are not ended by CR LF")
    with open(path, newline="", encoding="ascii") as handle:
        rows = list(csv.reader(handle, strict=True))
    header, body = rows[0], rows[1:]
    names = header[1:]
    if header[0] != "index" or len(names) != 34 or len(set(names)) != 34 or not all(NAME.match(n) for n in names):
        raise ValueError(f"header {header!r}")
    if len(body) != segments:
        raise ValueError(f"{len(body)} records for {segments} segments")
    for number, row in enumerate(body):
        if len(row) != 35 or row[0] != str(number):
            raise ValueError(f"record {number}: {row[:3]!r}... of {len(row)} fields")
        for value in row[1:]:
            float(value)


if __name__ == "__main__":
    try:
        check(sys.argv[1], int(sys.argv[2]))
    except (ValueError, IndexError, csv.Error) as problem:
        print(f"check_features_csv: {problem}")
        sys.exit(1)
