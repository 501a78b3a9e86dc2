#!/usr/bin/env python3
"""Keeps the layering true: every #include of the program's sources points down or sideways.

A file may include its own folder and the folders listed for it below; a Qt header may be
included only under ui/, and the hook interface only above the stages. A stage reads no
process-wide state (the settings, the session, the code panel's generator, the colour groups,
the current document): it gets what it needs as parameters. Prints each offending line and
exits 1 when there is one.
"""
import pathlib
import re
import sys

# Lowest layer first. Stages form one layer in which a stage may use the stages before it.
ORDER = ["base", "model", "segment", "analysis", "display", "codegen", "document", "operations", "ui"]
ALLOWED = {folder: set(ORDER[: i + 1]) for i, folder in enumerate(ORDER)}
# The headless front ends, the command line and the Python module, call operations and never
# the windows or each other.
ALLOWED["tools/cli"] = set(ORDER[:-1]) | {"tools/cli"}
ALLOWED["python"] = set(ORDER[:-1]) | {"python"}

STAGES = {"segment", "analysis", "display", "codegen", "document"}
# The hook interface reaches the windows; only operations may call it.
HOOKS = "model/shell.h"
# Only operations read process-wide state, once per run; stages get what they need handed down.
PROCESS_STATE = re.compile(
    r"\b(AppSettings|Session|TheCodeGenerator|ColourGroups|ExampleGroups|CurrentSegmenter)\(\)|\bCurrentDocument\b")
# The file that holds the current document for the entry points; nothing in it reads it.
STATE_OWNERS = {"document/current_document.h", "document/current_document.cpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]+/.*|q[a-z]+\.h)$")


def folder_of(relative):
    text = relative.as_posix()
    for folder in sorted(ALLOWED, key=len, reverse=True):
        if text.startswith(folder + "/"):
            return folder
    return None


def sources(root):
    # Only the layer folders: build trees beside them change while the check runs.
    for folder in sorted(ALLOWED):
        yield from sorted((root / folder).rglob("*"))


def problems(root):
    for path in sources(root):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(root)
        folder = folder_of(relative)
        if folder is None:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            code = line.split("//")[0]
            if folder in STAGES and relative.as_posix() not in STATE_OWNERS and PROCESS_STATE.search(code):
                yield f"{relative}:{number}: {line.strip()}: a stage takes its options as parameters"
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, target = match.groups()
            where = f"{relative}:{number}: {line.strip()}"
            if kind == "<" and QT_HEADER.match(target) and folder != "ui":
                yield f"{where}: a Qt header outside ui/"
            elif kind == '"':
                target_folder = folder_of(pathlib.PurePosixPath(target))
                if folder in STAGES and target == HOOKS:
                    yield f"{where}: a stage calls no hook; the operation that asked does"
                elif target_folder is None:
                    yield f"{where}: not a project folder"
                elif target_folder not in ALLOWED[folder]:
                    yield f"{where}: {folder}/ may not include {target_folder}/"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(problems(root))
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} problem(s) break the layering", file=sys.stderr)
        return 1
    print("layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
