"""Which files of a folder are drawings."""

import os

# The files of a folder that are read, by name.
DRAWING_SUFFIXES = (".dwg", ".dxf")


def drawing_paths(paths_or_folder, absolute=True):
    """The paths of the drawings: the DWG and DXF files under a folder (sorted, links to folders
    not followed), or the given paths in their order (folders among them walked). Absolute paths
    unless absolute is False."""
    if isinstance(paths_or_folder, (str, bytes, os.PathLike)):
        paths_or_folder = [paths_or_folder]
    found = []
    for entry in paths_or_folder:
        entry = os.fsdecode(os.fspath(entry))
        if absolute:
            entry = os.path.abspath(entry)
        if not os.path.isdir(entry):
            found.append(entry)
            continue
        for folder, subfolders, files in os.walk(entry):
            subfolders.sort()
            found.extend(os.path.join(folder, name) for name in sorted(files)
                         if name.lower().endswith(DRAWING_SUFFIXES))
    return found
