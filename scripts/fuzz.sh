#!/usr/bin/env bash
# Fuzzing campaign: builds the libFuzzer targets (clang, AddressSanitizer + UBSan) in build-fuzz/ and
# runs one target or all of them, each seeded with its fixture seeds and the real drawings of
# ../shared/corpus/ of its format. Prints per target: executions, coverage (edges), findings.
#
#   scripts/fuzz.sh [TARGET[,TARGET...]|all] [SECONDS]      (default: all, 600 seconds each)
#
# The growing corpus of each target stays in build-fuzz/corpus/<target>/ between runs; crash, leak,
# timeout and out-of-memory inputs land in build-fuzz/findings/<target>/, and a minimised copy of each
# in tests/fuzz_regressions/<target>/, which every test run replays. Each target gets the keyword
# dictionary of its format (tests/fuzz_dicts/). VELLUMEX_FUZZ_BUILT=1 skips
# the configure and build steps (for several campaigns at once over one build).
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:-all}"
seconds="${2:-600}"
build="$root/build-fuzz"

built="${VELLUMEX_FUZZ_BUILT:-0}"
if [ "$built" != 1 ]; then
  "$root/scripts/install-deps.sh" || exit 1
  if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is needed (Debian package clang)" >&2
    exit 1
  fi
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELLUMEX_FUZZ=ON -DVELLUMEX_SANITIZE=ON -DVELLUMEX_UI=OFF -DVELLUMEX_TESTS=OFF \
    -DVELLUMEX_BENCH=OFF >/dev/null || exit 1
fi

if [ "$target" = all ]; then
  mapfile -t targets < <(cd "$build/fuzz-seeds" && ls -- *.txt | sed 's/\.txt$//')
else
  IFS=, read -r -a targets <<<"$target"
fi
if [ "$built" != 1 ]; then
  cmake --build "$build" -j"${VELLUMEX_JOBS:-2}" --target "${targets[@]}" >/dev/null || exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

printf '%-28s %8s %12s %8s %9s\n' target seconds executions edges findings
status=0
for name in "${targets[@]}"; do
  list="$build/fuzz-seeds/$name.txt"
  [ -f "$list" ] || { echo "fuzz.sh: no such fuzz target: $name" >&2; status=1; continue; }
  seeds="$build/seeds/$name" corpus="$build/corpus/$name" findings="$build/findings/$name"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$findings"
  # The seed folder holds copies: libFuzzer takes folders, and the list names files and folders.
  i=0
  while IFS= read -r entry; do
    [ -n "$entry" ] || continue
    if [ -d "$entry" ]; then
      find "$entry" -type f -print0 | while IFS= read -r -d '' f; do cp "$f" "$seeds/fixture_$(basename "$f")"; done
    elif [ -f "$entry" ]; then
      i=$((i + 1))
      cp "$entry" "$seeds/drawing_${i}_$(basename "$entry")"
    fi
  done < "$list"
  # The keywords of the target's format (tests/fuzz_dicts); detection sees every format.
  case "$name" in
    dxf_*) families=(dxf) ;;
    detect_*) families=(dxf dwg) ;;
    dwg_*|ovkdwg*|r12_*|r14_*) families=(dwg) ;;
    *) families=() ;;
  esac
  dict_args=()
  if [ "${#families[@]}" -gt 0 ]; then
    dict="$build/dictionaries/$name.dict"
    mkdir -p "$(dirname "$dict")"
    for family in "${families[@]}"; do cat "$root/tests/fuzz_dicts/$family.dict"; done >"$dict"
    dict_args=("-dict=$dict")
  fi
  before=$(find "$findings" -type f | wc -l)
  log="$build/logs/$name.log"
  mkdir -p "$(dirname "$log")"
  touch "$log.start"
  "$build/bin/$name" "$corpus" "$seeds" "${dict_args[@]}" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(( $(find "$findings" -type f | wc -l) - before ))
  # Each new finding, minimised, becomes a regression input that every test run replays.
  if [ "$found" -ne 0 ]; then
    regressions="$root/tests/fuzz_regressions/$name"
    mkdir -p "$regressions"
    find "$findings" -type f -newer "$log.start" | while IFS= read -r f; do
      "$build/bin/$name" -minimize_crash=1 -runs=20000 -exact_artifact_path="$regressions/$(basename "$f")" \
        "$f" >/dev/null 2>&1 || cp "$f" "$regressions/$(basename "$f")"
      [ -s "$regressions/$(basename "$f")" ] || cp "$f" "$regressions/$(basename "$f")"
    done
    echo "  minimised reproducers in $regressions (add them to the repository)" >&2
  fi
  printf '%-28s %8s %12s %8s %9s\n' "$name" "$seconds" "${execs:-?}" "${edges:-?}" "$found"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    echo "  see $log and $findings/" >&2
  fi
done
exit "$status"
