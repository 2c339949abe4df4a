#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; packages already present are
# skipped, so a second run costs a few dpkg queries. Works as root, or through sudo otherwise.
#   scripts/install-deps.sh             everything: all programs, the Python package, the tests
#   scripts/install-deps.sh --console   only what building the console program needs
set -euo pipefail

# The console program needs a C++ compiler and CMake; build-essential brings binutils and
# dpkg-dev (objcopy and strip, dpkg-shlibdeps for the Debian packages).
console=(build-essential cmake)
everything=(
  g++ binutils pkg-config
  clang libclang-rt-14-dev                     # fuzzing builds (libFuzzer)
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-dev
  python3-ezdxf                                # the DXF peer of bench/peers.sh
  pybind11-dev python3-pybind11                # the Python module
  python3-setuptools python3-wheel python3-pip   # pip install --no-build-isolation .
  python3-dask python3-distributed python3-pandas  # vellumex.dask
  python3-pytest                               # the Python tests
  python3-jsonschema                           # checks the console program's JSON lines against their schema
  qt6-base-dev qt6-base-dev-tools libgl-dev    # the window program
  zlib1g-dev                                   # the window program's skin archives
  fonts-noto-cjk                               # Japanese and Chinese glyphs in window screenshots
  qt6-translations-l10n                        # Qt's own buttons and dialogs in Japanese and Chinese
  xvfb xauth                                   # window tests without a display
  recollcmd xapian-omega xapian-tools          # the search tools' tests: recollindex/recollq, omindex/quest
  libcpp-httplib-dev nlohmann-json3-dev        # vellumex-server: HTTP and the JSON of its answers
  python3-requests curl                        # the server's tests talk to it as its clients do
)
packages=("${console[@]}")
if [ "${1:-}" != "--console" ]; then
  packages+=("${everything[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=(env)
else
  as_root=(sudo env)
fi
echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
