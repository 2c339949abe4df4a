"""python3 -m vellumex PATH...: one JSON object per drawing on standard output (JSON Lines), as
`vellumex-cli --json` writes them (docs/json-lines.schema.json). A folder stands for the DWG and
DXF drawings in it and in its subfolders; unlike the console program's scan, it writes no record
for the other files it passes over. Exit status 0 when every drawing was read (a drawing without text was read), 1 when
one was not, 2 for a usage error."""

import argparse
import errno
import os
import sys

from . import _vellumex
from .api import json_line
from .paths import drawing_paths


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m vellumex",
                                     description="Text, text items and properties of DWG and DXF drawings "
                                                 "as JSON Lines.")
    parser.add_argument("paths", nargs="+", metavar="PATH", help="a drawing, or a folder of drawings")
    arguments = parser.parse_args(argv)
    failed = False
    out = sys.stdout.buffer
    try:
        for given in arguments.paths:
            try:
                os.stat(given)
            except OSError as error:
                # As the console program: an input that cannot be opened is a drawing that could
                # not be read, with the system's reason (a missing one: not_found).
                missing = error.errno in (errno.ENOENT, errno.ENOTDIR)
                out.write(_vellumex.unopened_line(os.fsencode(given), os.strerror(error.errno),
                                                  21 if missing else 22))
                failed = True
                continue
            for path in drawing_paths(given, absolute=False) if os.path.isdir(given) else [given]:
                line, status = json_line(path)
                failed |= status not in ("ok", "no_text")
                out.write(line)
            out.flush()
    except BrokenPipeError:
        # The reader went away (| head): end quietly. Standard output goes to /dev/null so that
        # the interpreter's last flush does not report the closed pipe.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
    except OSError as error:
        # Standard output refused the records (a full disk, /dev/full): one message, status 1.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        print(f"{parser.prog}: standard output cannot be written: {os.strerror(error.errno)}", file=sys.stderr)
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
