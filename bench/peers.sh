#!/usr/bin/env bash
# Measures the console program against floors and peers, for one build or for two side by side
# (--before: the build of the code before a change, measured in the same run):
#  - the corpus batch (every drawing in one run) against a plain read loop over the same files;
#  - the batch over the corpus's DXF drawings against ezdxf loading them and reading their texts;
#  - a text-heavy DWG 2000 drawing against the same texts as a DXF, and against the read loop;
#  - --json against the plain text of text-heavy DXF drawings of 50 000 to 1.5 million texts, with
#    peak memory beside the plain mode's bound (file + 3 x text);
#  - -j 2 against -j 1 over the corpus copied --copies times, beside two -j 1 processes over halves;
#  - a text-heavy DXF drawing at 1x, 2x, 4x and 8x its size: time and peak memory may grow by at
#    most 2.3x per doubling, else the script fails (the build measured, not the --before one).
# Each figure is the median of several runs of the same kind, taken in one go, in processor seconds
# (user and system): on a machine that other work shares, wall time also counts the waits for a core.
# Not part of CI: with the default sizes it takes several minutes.
#
# usage: bench/peers.sh [--build DIR] [--before DIR] [--corpus DIR] [--runs N] [--texts N]
#                       [--dwg-texts N] [--json-texts "N..."] [--copies N]
#   --build DIR        build tree with bin/vellumex-cli, the plug-ins, bin/read-loop and
#                      bin/text_heavy_dwg (default: build)
#   --before DIR       a second build tree, measured beside the first as "before"
#   --corpus DIR       drawings to measure (default: ../shared/corpus beside the repository, or
#                      $VELLUMEX_CORPUS)
#   --runs N           runs per figure (default 5)
#   --texts N          texts of the 1x text-heavy DXF drawing of the scaling check (default 50000)
#   --dwg-texts N      texts of the text-heavy DWG drawing (default 100000)
#   --json-texts LIST  sizes of the --json comparison (default "50000 100000 400000 1500000")
#   --copies N         corpus copies of the -j comparison (default 10; 0 leaves it out)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build"
before=""
corpus="${VELLUMEX_CORPUS:-$root/../shared/corpus}"
runs=5
texts=50000
dwg_texts=100000
json_texts="50000 100000 400000 1500000"
copies=10
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --before) before="$(cd "$2" && pwd)"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --texts) texts="$2"; shift 2 ;;
    --dwg-texts) dwg_texts="$2"; shift 2 ;;
    --json-texts) json_texts="$2"; shift 2 ;;
    --copies) copies="$2"; shift 2 ;;
    -h|--help) sed -n '2,28p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "peers.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

python=/usr/bin/python3
measure=("$python" "$here/run_measured.py")
max_growth=2.3
labels=(after)
trees=("$build")
if [ -n "$before" ]; then
  labels=(before after)
  trees=("$before" "$build")
fi
for tree in "${trees[@]}"; do
  [ -x "$tree/bin/vellumex-cli" ] || { echo "peers.sh: $tree/bin/vellumex-cli not found (build it first)" >&2; exit 2; }
done
read_loop="$build/bin/read-loop"
[ -x "$read_loop" ] || { echo "peers.sh: $read_loop not found (build the benchmark first)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/vellumex-peers.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# a / b, with two decimals
ratio() { "$python" -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }
megabytes() { "$python" -c "import sys; print('%.1f' % (sum(int(a) for a in sys.argv[1:]) / 1e6))" "$@"; }

# The batch as a user runs it: one process, a text file per drawing into a fresh folder.
batch() {
  local cli="$1"
  shift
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
  read -r floor _ < <("${measure[@]}" "$runs" "$read_loop" "${all[@]}")
  have_ezdxf=0
  if "$python" -c 'import ezdxf' 2>/dev/null; then
    have_ezdxf=1
    read -r peer _ < <("${measure[@]}" "$runs" "$python" "$here/ezdxf_texts.py" "${dxf[@]}")
  fi
  for i in "${!trees[@]}"; do
    cli="${trees[$i]}/bin/vellumex-cli"
    read -r us_all _ < <(batch "$cli" "${all[@]}")
    printf '  %-6s batch %8.3f s   read loop %8.3f s   batch / read loop %7s\n' "${labels[$i]}" "$us_all" "$floor" \
           "$(ratio "$us_all" "$floor")"
    if [ "$have_ezdxf" -eq 1 ]; then
      read -r us_dxf _ < <(batch "$cli" "${dxf[@]}")
      printf '  %-6s DXF batch %8.3f s   ezdxf %8.3f s   ezdxf / us %7s\n' "${labels[$i]}" "$us_dxf" "$peer" \
             "$(ratio "$peer" "$us_dxf")"
    fi
  done
  [ "$have_ezdxf" -eq 1 ] || echo "  ezdxf not installed (Debian package python3-ezdxf): no peer figure"
else
  echo "corpus not found at $corpus: no corpus figures"
fi

# The same texts, points and heights as a DWG 2000 and as a DXF drawing.
generator="$build/bin/text_heavy_dwg"
if [ -x "$generator" ]; then
  "$generator" "$dwg_texts" "$work/text-heavy.dwg"
  "$python" "$here/text_heavy_dxf.py" "$dwg_texts" "$work/text-heavy.dxf"
  dwg_bytes=$(stat -c %s "$work/text-heavy.dwg")
  dxf_bytes=$(stat -c %s "$work/text-heavy.dxf")
  echo "text-heavy DWG 2000 ($dwg_texts texts, $(megabytes "$dwg_bytes") MB) against its DXF ($(megabytes "$dxf_bytes") MB)"
  read -r floor _ < <("${measure[@]}" "$runs" "$read_loop" "$work/text-heavy.dwg")
  for i in "${!trees[@]}"; do
    cli="${trees[$i]}/bin/vellumex-cli"
    read -r dwg_s _ dwg_kib < <("${measure[@]}" "$runs" "$cli" --stdout --charset UTF-8 "$work/text-heavy.dwg")
    read -r dxf_s _ dxf_kib < <("${measure[@]}" "$runs" "$cli" --stdout --charset UTF-8 "$work/text-heavy.dxf")
    printf '  %-6s DWG %7.3f s (peak %6.1f MB)   DXF %7.3f s (peak %6.1f MB)   DWG / DXF %5s   read loop %7.4f s\n' \
           "${labels[$i]}" "$dwg_s" "$("$python" -c "print($dwg_kib / 1024)")" "$dxf_s" \
           "$("$python" -c "print($dxf_kib / 1024)")" "$(ratio "$dwg_s" "$dxf_s")" "$floor"
  done
  rm -f "$work/text-heavy.dwg" "$work/text-heavy.dxf"
else
  echo "$generator not found: no text-heavy DWG figures"
fi

echo "--json against plain text (--stdout) of text-heavy DXF drawings; peak memory against file + 3 x text"
for n in $json_texts; do
  drawing="$work/json-$n.dxf"
  "$python" "$here/text_heavy_dxf.py" "$n" "$drawing"
  bytes=$(stat -c %s "$drawing")
  text_bytes=$("${trees[-1]}/bin/vellumex-cli" --stdout --charset UTF-8 "$drawing" | wc -c)
  bound=$((bytes + 3 * text_bytes))
  for i in "${!trees[@]}"; do
    cli="${trees[$i]}/bin/vellumex-cli"
    read -r plain_s _ plain_kib < <("${measure[@]}" "$runs" "$cli" --stdout --charset UTF-8 "$drawing")
    read -r json_s _ json_kib < <("${measure[@]}" "$runs" "$cli" --json "$drawing")
    printf '  %-6s %8d texts  plain %7.3f s (peak %7.1f MB)   json %7.3f s (peak %7.1f MB)   json / plain %5s   bound %7.1f MB\n' \
           "${labels[$i]}" "$n" "$plain_s" "$("$python" -c "print($plain_kib / 1024)")" "$json_s" \
           "$("$python" -c "print($json_kib / 1024)")" "$(ratio "$json_s" "$plain_s")" \
           "$("$python" -c "print($bound / 1048576)")"
  done
  rm -f "$drawing"
done

if [ -d "$corpus" ] && [ "$copies" -gt 0 ]; then
  mkdir "$work/drawings" "$work/half1" "$work/half2"
  for c in $(seq "$copies"); do
    cp -rL "$corpus" "$work/drawings/$c"
    # Two halves of the copies, for the ceiling: two separate -j 1 processes share nothing.
    if [ $((c % 2)) -eq 1 ]; then ln -s "$work/drawings/$c" "$work/half1/$c"; else ln -s "$work/drawings/$c" "$work/half2/$c"; fi
  done
  echo "-j 2 against -j 1 over the corpus x $copies (wall time, median of $runs rounds)"
  for i in "${!trees[@]}"; do
    echo "  ${labels[$i]}:"
    "$python" "$here/jobs_speedup.py" "$runs" "${trees[$i]}/bin/vellumex-cli" "$work" "$work/drawings" \
      "$work/half1" "$work/half2" | sed 's/^/  /'
  done
  rm -rf "$work/drawings" "$work/half1" "$work/half2" "$work"/out*
fi

echo "text-heavy DXF drawing ($texts texts at 1x): processor time and peak memory per size"
cli="$build/bin/vellumex-cli"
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
