"""python3 -m vellumex PATH...: one JSON object per drawing on standard output (JSON Lines), as
`vellumex-cli --json` writes them. Exit status 0 when every drawing was read, 1 when one failed,
2 for a usage error."""

import argparse
import os
import sys

from . import jsonl
from .api import read


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m vellumex",
                                     description="Text and properties of DWG and DXF drawings as JSON Lines.")
    parser.add_argument("paths", nargs="+", metavar="PATH", help="a drawing")
    parser.add_argument("-c", "--charset", default=None, help="charset of the texts before JSON (default UTF-8)")
    arguments = parser.parse_args(argv)
    failed = False
    out = sys.stdout
    try:
        for path in arguments.paths:
            result = read(path, arguments.charset)
            failed |= not result.ok
            out.write(jsonl.line(result))
        out.flush()
    except BrokenPipeError:
        # The reader went away (| head): end quietly. Standard output goes to /dev/null so that
        # the interpreter's final flush does not report the closed pipe.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 1 if failed else 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
