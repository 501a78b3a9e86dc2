#!/usr/bin/env python3
"""Reads a statistics report the way a spreadsheet's TSV import does and checks its shape.

usage: check_report_tsv.py REPORT SELECTED-COUNT FEATURE-COUNT
Exits 0 when the file is a header naming FEATURE-COUNT features, the mean and variance rows
(when more than one segment is listed), and SELECTED-COUNT segment rows in increasing order,
every value a float; otherwise prints what is wrong and exits 1.
"""
import csv
import sys


def floats(cells, width, where):
    # Each value is followed by a tab, so a row ends in one empty cell.
    if len(cells) != width + 1 or cells[-1] != "":
        raise ValueError(f"{where}: {len(cells)} cells, expected {width} values and a trailing tab")
    return [float(cell) for cell in cells[:-1]]


def check(path, selected, features):
    with open(path, newline="") as handle:
        rows = list(csv.reader(handle, delimiter="\t"))
    header = rows[0]
    if header[:2] != ["#", ""] or len(header) != features + 3 or header[-1] != "":
        raise ValueError(f"header {header!r}")
    body = rows[1:]
    if selected > 1:
        if body[0] != [] or body[1] != ["", "", "MEANVALUES"] or body[3] != ["", "", "VARIANCES"] or body[5] != []:
            raise ValueError(f"statistics block {body[:6]!r}")
        for row, name in ((body[2], "means"), (body[4], "variances")):
            if row[:2] != ["", ""]:
                raise ValueError(f"{name} row {row!r}")
            floats(row[2:], features, name)
        body = body[6:]
    numbers = []
    for row in body:
        if row[1] != "":
            raise ValueError(f"segment row {row!r}")
        numbers.append(int(row[0]))
        floats(row[2:], features, f"segment {row[0]}")
    if len(numbers) != selected or numbers != sorted(set(numbers)):
        raise ValueError(f"{len(numbers)} segment rows, expected {selected} in increasing order")


if __name__ == "__main__":
    try:
        check(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
    except (ValueError, IndexError) as problem:
        print(f"check_report_tsv: {problem}")
        sys.exit(1)
    print("report parses")
