"""python3 -m vellumex [--hash] [--hidden] [--timeout SECONDS] [--max-memory MB] PATH...: one JSON object per drawing on standard output
(JSON Lines), as `vellumex-cli --json -r [--hash] [--hidden] [--timeout ...] [--max-memory ...]` writes them (docs/json-lines.schema.json), byte for byte: a folder stands
for the drawings in it and in its subfolders, chosen by the console program's own scan, with a
"skipped" record for each file it passes over; "-" reads a drawing from standard input. Exit
status 0 when every drawing was read (a drawing without text was read), 1 when one was not or
there was none, 2 for a usage error."""

import argparse
import errno
import os
import sys

from . import _vellumex
from .api import json_line
from .paths import scan


def _records(paths, hash, limits):
    """(JSON line, read) of each input in order; read is False for a drawing that was not read.
    `limits`: the keyword arguments of json_line beside the source (limits, include_hidden)."""
    for kind, path, reason, code in scan(paths):
        if kind == "skipped":
            yield _vellumex.skipped_line(path, reason), True
        elif kind == "failed":
            # An input that cannot be opened is a drawing that could not be read, with the reason
            # and its code (a missing one: not_found).
            yield _vellumex.unopened_line(path, reason, code, hash), False
        elif path == b"-":
            line, status = json_line(sys.stdin.buffer, shown=b"-", hash=hash, **limits)
            yield line, status in ("ok", "no_text")
        else:
            line, status = json_line(path, hash=hash, **limits)
            yield line, status in ("ok", "no_text")


def _positive(text):
    """A number above 0, as --timeout and --max-memory take it."""
    try:
        value = float(text)
    except ValueError:
        value = 0
    if not value > 0 or value == float("inf"):
        raise argparse.ArgumentTypeError(f"a number above 0, not '{text}'")
    return value


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m vellumex",
                                     description="Text, text items and properties of DWG and DXF drawings "
                                                 "as JSON Lines.")
    parser.add_argument("paths", nargs="+", metavar="PATH",
                        help="a drawing, a folder of drawings, or - for a drawing on standard input")
    parser.add_argument("--hash", action="store_true", help="also the SHA-256 of each drawing file")
    parser.add_argument("--hidden", action="store_true",
                        help='also the texts the drawing hides, their items with "visible": false and "hidden"')
    parser.add_argument("--timeout", type=_positive, metavar="SECONDS",
                        help='stop reading a drawing after SECONDS (status "limit"); the others go on')
    parser.add_argument("--max-memory", type=_positive, metavar="MB",
                        help='stop reading a drawing that needs more than MB megabytes (status "limit")')
    arguments = parser.parse_args(argv)
    limits = {"timeout": arguments.timeout,
              "max_memory": None if arguments.max_memory is None else max(int(arguments.max_memory * 1024 * 1024), 1),
              "include_hidden": arguments.hidden}
    if arguments.paths.count("-") > 1:
        parser.error("standard input can be read once")
    failed = False
    drawings = 0
    out = sys.stdout.buffer
    try:
        for line, read in _records(arguments.paths, arguments.hash, limits):
            failed |= not read
            drawings += not line.startswith(b'{"record": "skipped"')
            out.write(line)
            out.flush()
    except BrokenPipeError:
        # The reader went away (| head): end quietly. Standard output goes to /dev/null so that
        # the interpreter's last flush does not report the closed pipe.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 1 if failed else 0
    except OSError as error:
        # Standard output refused the records (a full disk, /dev/full): one message, status 1.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        print(f"{parser.prog}: standard output cannot be written: {os.strerror(error.errno)}", file=sys.stderr)
        return 1
    if drawings == 0 and not failed:
        print("python3 -m vellumex: no drawings to read", file=sys.stderr)
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
