#!/usr/bin/env bash
# Installs the Python package vellumex for Debian's Python (/usr/bin/python3): the build packages
# first, then pip builds the package through the project's CMake build (in build-python/) and
# installs it: as root into /usr/local, otherwise into the user's site folder. Debian marks its
# Python as externally managed; the package goes beside Debian's own files, never over them, so
# that mark is passed over.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
where=()
if [ "$(id -u)" -ne 0 ]; then
  where=(--user)
fi
cd "$root"
/usr/bin/python3 -m pip install --no-build-isolation --no-deps --break-system-packages "${where[@]}" .
cd /
/usr/bin/python3 -c 'import vellumex; print("install-python: vellumex installed in", vellumex.__path__[0])'
