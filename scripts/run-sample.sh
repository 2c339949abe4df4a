#!/usr/bin/env bash
# Extracts the text of the sample drawing samples/shed.dxf with the console program and prints
# it. Installs only what building the console program needs, and builds only the console program,
# the engine and the plug-ins, in build-sample/ (a build of its own, so that the full build in
# build/ keeps its options; `cmake --install build-sample` installs what it built).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-sample"
sample="$root/samples/shed.dxf"
"$root/scripts/install-deps.sh" --console

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release --log-level=WARNING \
  -DVELLUMEX_TESTS=OFF -DVELLUMEX_UI=OFF -DVELLUMEX_PYTHON=OFF -DVELLUMEX_BENCH=OFF
cmake --build "$build" -j"${VELLUMEX_JOBS:-$(nproc)}"
echo "--- $sample"
"$build/bin/vellumex-cli" --stdout "$sample"
