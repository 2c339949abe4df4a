#!/usr/bin/env bash
# Batch figures of the console program, as an indexing pipeline runs it:
#  - `vellumex-cli -r` over the corpus (copied --copies times, so that a run lasts long enough to
#    measure) into a fresh folder with -j 1 and -j 2: drawings per second and megabytes of drawings
#    per second (wall time, median of several runs), processor seconds, and the speed-up; beside
#    them two separate -j 1 processes over the two halves of the copies, the most two cores give;
#  - the scan of a folder of 100 000 small files that are no drawings (-r --json, so that every
#    file is looked at and reported): wall time, and the time to the first line of output, which
#    shows that conversions start while the scan goes on.
# Not part of CI: it writes 100 000 files and takes a minute or two.
#
# usage: bench/batch.sh [--build DIR] [--corpus DIR] [--runs N] [--files N] [--copies N]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build"
corpus="${VELLUMEX_CORPUS:-$root/../shared/corpus}"
runs=5
files=100000
copies=5
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --files) files="$2"; shift 2 ;;
    --copies) copies="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "batch.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
python=/usr/bin/python3
cli="$build/bin/vellumex-cli"
[ -x "$cli" ] || { echo "batch.sh: $cli not found (build the console program first)" >&2; exit 2; }
[ -d "$corpus" ] || { echo "batch.sh: corpus not found at $corpus" >&2; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/vellumex-batch.XXXXXX")"
trap 'rm -rf "$work"' EXIT

mkdir "$work/drawings"
for i in $(seq "$copies"); do cp -rL "$corpus" "$work/drawings/$i"; done
drawings="$work/drawings"
count=$(find "$drawings" -type f \( -iname '*.dwg' -o -iname '*.dxf' -o -iname '*.dxfb' \) | wc -l)
bytes=$(find "$drawings" -type f \( -iname '*.dwg' -o -iname '*.dxf' -o -iname '*.dxfb' \) -printf '%s\n' |
        awk '{s += $1} END {print s}')
echo "corpus x $copies: $count drawings, $(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1e6}') MB;" \
     "wall time, median of $runs runs; load average $(cut -d' ' -f1 /proc/loadavg)"

# Two halves of the copies, for the ceiling: two separate -j 1 processes, one per half, share
# nothing, so no batch over two cores can beat them by more than chance.
mkdir "$work/half1" "$work/half2"
for i in $(seq "$copies"); do
  if [ $((i % 2)) -eq 1 ]; then ln -s "$drawings/$i" "$work/half1/$i"; else ln -s "$drawings/$i" "$work/half2/$i"; fi
done

"$python" "$here/jobs_speedup.py" "$runs" "$cli" "$work" "$drawings" "$work/half1" "$work/half2"

echo "scan of a folder of $files small files"
mkdir -p "$work/many"
"$python" - "$work/many" "$files" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    sub = os.path.join(folder, "d%03d" % (i % 1000))
    if i < 1000:
        os.mkdir(sub)
    with open(os.path.join(sub, "f%06d.txt" % i), "w") as f:
        f.write("x")
PY
cp "$corpus/acadsharp/sample_AC1015.dwg" "$work/many/d000/" 2>/dev/null || true
"$python" - "$cli" "$work/many" <<'PY'
import subprocess, sys, time
cli, folder = sys.argv[1], sys.argv[2]
start = time.perf_counter()
child = subprocess.Popen([cli, "--json", "-r", folder], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
first = None
lines = 0
for line in child.stdout:
    if first is None:
        first = time.perf_counter() - start
    lines += 1
child.wait()
total = time.perf_counter() - start
print("  %d lines in %.2f s (%.0f files/s), first line after %.3f s" % (lines, total, lines / total, first or 0))
PY
