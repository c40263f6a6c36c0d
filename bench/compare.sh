#!/usr/bin/env bash
# What a change does to one program's speed, on this noisy machine: the
# program of another build and of the benchmark's build run in turn on the
# same inputs, their outputs compared byte for byte:
#   bench/compare.sh OTHER_BUILD PROGRAM INPUT_DIR...
# PROGRAM is a path inside a build directory (restore-cards,
# bench/bench-plain); OTHER_BUILD is a Release build of another commit made
# the way bench/run.sh makes its own (-DRESTORE_CARDS_BENCH=ON), and the
# benchmark's build must be there (bench/run.sh makes it). Each INPUT_DIR
# holds scrambled.txt and reference.txt (bench/work/inputs/WORKLOAD, or
# bench/work/slices/WORKLOAD for the slices of the last run). Prints per
# input the median CPU seconds of each and this build's over the other's;
# COMPARE_RUNS (5 by default) sets the number of pairs, which pairedRuns
# multiplies by five for pairs under half a second. Pin it to one core
# (taskset -c N bench/compare.sh ...) to keep both on the same processor.
# Exits 1 when an output differs or a run fails.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
(($# >= 3)) || { echo "usage: bench/compare.sh OTHER_BUILD PROGRAM INPUT_DIR..." >&2; exit 2; }
other=$(cd "$1" && pwd)/$2
this=$BUILD_DIR/$2
shift 2
[[ -x $other && -x $this ]] || { echo "bench/compare.sh: $other or $this is missing" >&2; exit 2; }
failed=0
printf '%-40s %10s %10s %8s\n' input other this this/other
for input in "$@"; do
  input=$(cd "$input" && pwd)
  runs=$(mktemp -d "${TMPDIR:-/tmp}/restore-cards-compare-XXXXXX")
  prepareRunDir "$input" "$runs/other"
  prepareRunDir "$input" "$runs/this"
  pairedRuns "${COMPARE_RUNS:-5}" "$runs/other" "" "$other" "$runs/this" "$runs/other/expected" "$this"
  ((FAILED_A || FAILED_B)) && failed=1
  printf '%-40s %10s %10s %8s\n' "$(basename "$input")" "$CPU_A" "$CPU_B" \
    "$(awk -v a="$CPU_A" -v b="$CPU_B" 'BEGIN {printf "%.3f", b / a}')"
  rm -rf "$runs"
done
exit $failed
