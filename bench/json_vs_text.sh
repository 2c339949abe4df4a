#!/usr/bin/env bash
# The cost of --json beside the plain text mode on text-heavy drawings: for each size, processor
# seconds, wall seconds and peak memory (KiB) of `--json` and of `--stdout --charset UTF-8`, and
# their ratio. Usage: bench/json_vs_text.sh [CLI] [RUNS] [TEXTS...]
# (defaults: build/bin/vellumex-cli, 3 runs, 50000 100000 400000 1500000 texts).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-build/bin/vellumex-cli}
runs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(50000 100000 400000 1500000)
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-9s %-6s %9s %9s %10s\n' texts mode cpu_s wall_s peak_kib
for n in "${sizes[@]}"; do
  "$python" "$here/text_heavy_dxf.py" "$n" "$work/t.dxf"
  read -r json_cpu json_wall json_kib < <("$python" "$here/run_measured.py" "$runs" "$cli" --json "$work/t.dxf")
  read -r text_cpu text_wall text_kib < <("$python" "$here/run_measured.py" "$runs" "$cli" --stdout --charset UTF-8 "$work/t.dxf")
  printf '%-9s %-6s %9s %9s %10s\n' "$n" json "$json_cpu" "$json_wall" "$json_kib"
  printf '%-9s %-6s %9s %9s %10s\n' "$n" text "$text_cpu" "$text_wall" "$text_kib"
  "$python" -c "import sys; print('%-9s ratio  %9.2f' % (sys.argv[1], float(sys.argv[2]) / float(sys.argv[3])))" "$n" "$json_cpu" "$text_cpu"
done
