"""Which files of a folder are drawings: the console program's own folder scan (with -r), so that
every interface takes the same drawings from a folder."""

import os

from . import _vellumex


def scan(paths):
    """The inputs as `vellumex-cli -r` sees them, in its order: (kind, path, reason, code) with kind
    "drawing", "skipped" (a file or folder passed over) or "failed" (one that cannot be opened or
    read, with its result code), the path as bytes. A folder stands for the files in it and in its subfolders that are
    drawings by name (.dwg, .dxf) or by content; every file is taken once."""
    return _vellumex.scan([os.fsencode(path) for path in paths])


def drawing_paths(paths_or_folder, absolute=True):
    """The paths of the drawings (str): those of the folder and its subfolders, or of the given
    paths in their order, folders among them scanned. A file given by name is kept whatever it
    holds, and so is an input that cannot be opened: reading it tells what became of it. Absolute
    paths unless absolute is False."""
    if isinstance(paths_or_folder, (str, bytes, os.PathLike)):
        paths_or_folder = [paths_or_folder]
    given = [os.path.abspath(os.fspath(p)) if absolute else os.fspath(p) for p in paths_or_folder]
    return [os.fsdecode(path) for kind, path, *_ in scan(given) if kind != "skipped"]
