#!/usr/bin/env bash
# Batch figures of the console program, as an indexing pipeline runs it:
#  - `vellumex-cli -r` over the corpus (copied --copies times, so that a run lasts long enough to
#    measure) into a fresh folder with -j 1 and -j 2: drawings per second and megabytes of drawings
#    per second (wall time, median of several runs), processor seconds, and the speed-up;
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

# "WALL CPU": median wall seconds and median processor seconds of `runs` batches into a fresh
# folder each time.
batch_seconds() {
  rm -rf "$work/out" && mkdir "$work/out"
  "$python" "$here/run_measured.py" --any-status "$runs" "$cli" -q -r --overwrite -o "$work/out" "$@" "$drawings" |
    awk '{print $2, $1}'
}

declare -A seconds
for jobs in 1 2; do
  read -r wall cpu < <(batch_seconds -j "$jobs")
  seconds[$jobs]=$wall
  awk -v j="$jobs" -v s="$wall" -v c="$cpu" -v n="$count" -v b="$bytes" \
    'BEGIN {printf "  -j %d  %7.3f s (processor %6.3f s)  %8.1f drawings/s  %7.2f MB/s\n", j, s, c, n / s, b / 1e6 / s}'
done
awk -v a="${seconds[1]}" -v b="${seconds[2]}" 'BEGIN {printf "  -j 2 / -j 1 speed-up: %.2fx\n", a / b}'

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
