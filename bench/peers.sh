#!/usr/bin/env bash
# Measures the console program against a floor and a peer, and checks that it scales linearly:
#  - the corpus batch (every drawing of the corpus in one run) against `cat` of the same files;
#  - the batch over the corpus's DXF drawings against ezdxf loading them and reading their texts;
#  - a text-heavy DXF drawing at 1x, 2x, 4x and 8x its size: time and peak memory may grow by at
#    most 2.3x per doubling, else the script fails.
# Each figure is the median of several runs of the same kind, taken in one go, in processor seconds
# (user and system): on a machine that other work shares, wall time also counts the waits for a core.
#
# usage: bench/peers.sh [--build DIR] [--corpus DIR] [--runs N] [--texts N]
#   --build DIR   build tree with bin/vellumex-cli and the plug-ins (default: build)
#   --corpus DIR  drawings to measure (default: ../shared/corpus beside the repository, or
#                 $VELLUMEX_CORPUS)
#   --runs N      runs per figure (default 5)
#   --texts N     texts of the 1x text-heavy drawing (default 50000, about 7 MB)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build"
corpus="${VELLUMEX_CORPUS:-$root/../shared/corpus}"
runs=5
texts=50000
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --texts) texts="$2"; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "peers.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

python=/usr/bin/python3
cli="$build/bin/vellumex-cli"
measure=("$python" "$here/run_measured.py")
max_growth=2.3
[ -x "$cli" ] || { echo "peers.sh: $cli not found (build the console program first)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/vellumex-peers.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# seconds / seconds, with two decimals
ratio() { "$python" -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }
megabytes() { "$python" -c "import sys; print('%.1f' % (sum(int(a) for a in sys.argv[1:]) / 1e6))" "$@"; }

# The batch as a user runs it: one process, a text file per drawing into a fresh folder.
batch() {
  local out="$work/out"
  rm -rf "$out" && mkdir "$out"
  "${measure[@]}" --any-status "$runs" "$cli" -q --overwrite always -o "$out" "$@"
}

if [ -d "$corpus" ]; then
  mapfile -t all < <(find -L "$corpus" -type f \( -iname '*.dwg' -o -iname '*.dxf' -o -iname '*.dxfb' \) | sort)
  mapfile -t dxf < <(printf '%s\n' "${all[@]}" | grep -iE '\.dxfb?$' || true)
  sizes=()
  for f in "${all[@]}"; do sizes+=("$(stat -c %s "$f")"); done
  echo "corpus: ${#all[@]} drawings ($(megabytes "${sizes[@]}") MB), ${#dxf[@]} of them DXF;" \
       "processor seconds, median of $runs runs"

  read -r us_all _ < <(batch "${all[@]}")
  read -r floor _ < <("${measure[@]}" "$runs" cat "${all[@]}")
  printf '  batch %8.3f s   cat %8.3f s   batch / cat   %6s\n' "$us_all" "$floor" "$(ratio "$us_all" "$floor")"

  if "$python" -c 'import ezdxf' 2>/dev/null; then
    read -r us_dxf _ < <(batch "${dxf[@]}")
    read -r peer _ < <("${measure[@]}" "$runs" "$python" "$here/ezdxf_texts.py" "${dxf[@]}")
    printf '  DXF batch %8.3f s   ezdxf %8.3f s   ezdxf / us %6s\n' "$us_dxf" "$peer" "$(ratio "$peer" "$us_dxf")"
  else
    echo "  ezdxf not installed (Debian package python3-ezdxf): no peer figure"
  fi
else
  echo "corpus not found at $corpus: no corpus figures"
fi

echo "text-heavy DXF drawing ($texts texts at 1x): processor time and peak memory per size"
failed=0
previous_time=""
previous_memory=""
for factor in 1 2 4 8; do
  drawing="$work/text-heavy-$factor.dxf"
  "$python" "$here/text_heavy_dxf.py" $((texts * factor)) "$drawing"
  bytes=$(stat -c %s "$drawing")
  read -r seconds _ kib < <("${measure[@]}" "$runs" "$cli" --stdout --charset UTF-8 "$drawing")
  line=$(printf '  %dx %9d texts %7.1f MB %8.3f s %7.1f MB/s  peak %7.1f MB' "$factor" $((texts * factor)) \
         "$(megabytes "$bytes")" "$seconds" "$("$python" -c "print($bytes / 1e6 / $seconds)")" \
         "$("$python" -c "print($kib / 1024)")")
  if [ -n "$previous_time" ]; then
    time_growth=$(ratio "$seconds" "$previous_time")
    memory_growth=$(ratio "$kib" "$previous_memory")
    line+="   growth: time ${time_growth}x, memory ${memory_growth}x"
    for growth in "$time_growth" "$memory_growth"; do
      if "$python" -c "import sys; sys.exit(0 if float(sys.argv[1]) > $max_growth else 1)" "$growth"; then
        failed=1
        line+="  (above ${max_growth}x)"
      fi
    done
  fi
  echo "$line"
  previous_time=$seconds
  previous_memory=$kib
  rm -f "$drawing"
done
if [ "$failed" -ne 0 ]; then
  echo "peers.sh: time or memory grew faster than linearly" >&2
  exit 1
fi
