#!/usr/bin/env bash
# Two console programs writing into one output folder at once, more often than the test suite does:
# every drawing's text in exactly one file, or the run that could not write it exits 1 naming it.
#
#   scripts/collisions.sh [ROUNDS] [BUILD]      (default: 500 rounds, build/)
#
# Runs the CliOutputs.TwoRunsIntoOneFolderNeverReplaceEachOther test of the given build with ROUNDS
# rounds per overwrite mode (the suite runs 20).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-500}"
build="${2:-$root/build}"
test_program="$build/bin/app_cli_outputs_test"
[ -x "$test_program" ] || { echo "collisions.sh: $test_program not built (cmake --build $build --target app_cli_outputs_test)" >&2; exit 2; }
VX_COLLISION_ROUNDS="$rounds" exec "$test_program" --gtest_filter='CliOutputs.TwoRunsIntoOneFolderNeverReplaceEachOther'
