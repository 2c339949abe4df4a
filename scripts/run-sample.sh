#!/usr/bin/env bash
# Extracts the text of the sample drawing samples/shed.dxf with the console program and prints
# it. Builds what is needed in build/ first (installing the build packages when missing).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
out="$build/sample-output"
sample="$root/samples/shed.dxf"
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo --log-level=WARNING
plugins=(OvkDxf14 OvkDxf15 OvkDxf14B OvkDxf15B OvkDwg12 OvkDwg14 OvkDwg15 OvkDwg21 OvkDwg24 OvkDwg32)
mkdir -p "$out"
rm -f "$out/shed.txt"
cmake --build "$build" -j"${VELLUMEX_JOBS:-2}" --target vellumex-cli "${plugins[@]}"
"$build/bin/vellumex-cli" --output "$out" --overwrite always "$sample"
echo "--- $out/shed.txt"
cat "$out/shed.txt"
echo
