#!/usr/bin/python3
"""Compares two sets of JSON-lines outputs as JSON values, so that a change of key order is no
difference. Usage: compare_json_lines.py BEFORE AFTER (two files, or two folders as
../shared/tools/corpus-outputs.sh writes them). Lines that are not JSON (the "exit N" line the
corpus tool adds) must be equal as text. Exits 1 when anything differs."""
import json
import os
import sys


def lines_of(path):
    with open(path, "rb") as f:
        return f.read().split(b"\n")


def value_of(line):
    try:
        return True, json.loads(line)
    except ValueError:
        return False, line


def compare_file(before, after):
    a, b = lines_of(before), lines_of(after)
    problems = []
    if len(a) != len(b):
        problems.append(f"{len(a)} lines before, {len(b)} after")
    for number, (x, y) in enumerate(zip(a, b), 1):
        x_json, x_value = value_of(x)
        y_json, y_value = value_of(y)
        if x_json != y_json or x_value != y_value:
            keys = ""
            if x_json and y_json and isinstance(x_value, dict) and isinstance(y_value, dict):
                differing = sorted(k for k in set(x_value) | set(y_value) if x_value.get(k) != y_value.get(k))
                keys = f" (keys {', '.join(differing)})"
            problems.append(f"line {number} differs{keys}")
    return problems


def pairs(before, after):
    if os.path.isfile(before):
        yield before, after
        return
    for root, _, files in os.walk(before):
        for name in sorted(files):
            path = os.path.join(root, name)
            yield path, os.path.join(after, os.path.relpath(path, before))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    compared = differing = 0
    for before, after in pairs(sys.argv[1], sys.argv[2]):
        compared += 1
        problems = ["missing after"] if not os.path.exists(after) else compare_file(before, after)
        if problems:
            differing += 1
            print(f"{before}: {'; '.join(problems)}")
    print(f"{compared} files compared, {differing} differ")
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
