#!/usr/bin/env bash
# The speed and memory benchmark:
#   bench/run.sh [--quick] [--outputs-only] [--sweep] [WORKLOAD...]
#
# Builds the tool and the benchmark programs in Release (build-bench/),
# generates the workloads it runs, and only those, into bench/work/
# (git-ignored), runs the tool, the I/O floor and the straightforward
# baseline on each workload (5 times, once with --quick), checks that every run's standard output and both written
# files are byte-identical to the baseline's, and prints per workload the
# median CPU time (user + system) and the peak resident memory of each, then
# PASS or FAIL per target. Where the baseline would take minutes it runs on a
# 1,000-card slice and its time is extrapolated by the number of cards; the
# tool runs on the same slice for the comparison. The last line tells a bug
# from a figure: exits 1 when an output differs or a run fails (a bug), 3
# when all outputs agree but a target is missed (the figures depend on the
# machine and on noise: rerun before reading much into one miss). With
# --outputs-only the targets are printed but never fail the run (CI's use:
# one run of a small workload times too noisily to hold to a target).
#
# The length sweep (sweep-40 ... sweep-1000), the short names that share most
# of their pieces (few-letters, near-duplicates, alphabet-2, alphabet-8, acgt) and
# the 10 MB name (wide-name) are measured against the plain bounded loop
# (bench-plain) instead: on the whole workload, or on the sweep on a slice of
# its first cards, extrapolated by the number of cards, the tool running on
# the same slice too. The plain loop's runs and the tool's on the whole
# workload take turns, so that both meet the same load; pairs that take under
# half a second are run five times as often. bench/run.sh --sweep [WORKLOAD...] runs just the sweep
# (and the workloads named). The sweep's figures are kept in
# bench/work/sweep.dat for bench/plot.sh --sweep (sweep-VARIANT.dat with
# --one-by-one or --no-avx2).
#
# The tool's steps can be changed for a run, to measure what they bring:
# --one-by-one builds it with the four-at-once distance steps off
# (RESTORE_CARDS_WIDE_STEPS=OFF), --no-avx2 with them on the baseline
# instructions only (RESTORE_CARDS_AVX2=OFF), each in a build directory of
# its own beside the benchmark's; the other programs are the usual ones.
#
# The long lists (names-30k, names-1m: 100,000 cards against 30,000 and a
# million reference names; cards-3m: three million cards against 30,000) are
# measured like the first group, the baseline checking their outputs once on
# a slice; their targets are how the tool's time grows with the list (and
# how little of it is system time) and what a reference name and a card
# cost in memory.
#
# The word lists: dictionary, Debian's wamerican-huge list (348,000 words)
# against 35,000 cards with typing slips, checked by the baseline on its first
# 100 cards and skipped with a message where the list is not installed; and
# early-answers, a million names and 5,000 cards whose answers lie within the
# first 100, measured against the plain loop, which walks from the top.
#
# cards-10m (ten million cards, written only when named or in a full run) is
# run by the tool and by restore-cards-parallel on every core, in turn, timed
# by GNU time: the wall-clock speed-up and the largest process's peak
# (bench/chunked.sh).
#
# Every program runs with its address space capped at BENCH_MEMORY_LIMIT_MB
# (8192 by default), so a run that goes wild fails alone instead of taking
# the machine's memory; the failure is reported and the run goes on.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/chunked.sh"

RUNS=5
SLICE=1000
WORKLOADS=(deck collection-slice collection collection-3k million misses long huge-pair)
# The long lists: a million reference names and its 30,000-name twin, and
# three million cards.
LONG_LISTS=(names-30k names-1m cards-3m)
WORKLOADS+=("${LONG_LISTS[@]}")
SWEEP=(sweep-40 sweep-60 sweep-100 sweep-200 sweep-300 sweep-1000)
ADVERSARIAL=(few-letters near-duplicates alphabet-2 alphabet-8 acgt wide-name)
WORKLOADS+=("${SWEEP[@]}" "${ADVERSARIAL[@]}")
# A real word list against cards with typing slips, and a million names whose
# answers all lie within the first 100.
WORD_LISTS=(dictionary early-answers)
WORKLOADS+=("${WORD_LISTS[@]}")
# The chunked run over GNU parallel (bench/chunked.sh).
CHUNKED=(cards-10m)
WORKLOADS+=("${CHUNKED[@]}")
CHECK_TARGETS=1
NAMED=()
VARIANT=default
VARIANT_OPTIONS=()
while [[ ${1:-} == --* ]]; do
  case $1 in
    --quick) RUNS=1 ;;
    --outputs-only) CHECK_TARGETS=0 ;;
    --sweep) NAMED+=("${SWEEP[@]}") ;;
    --one-by-one) VARIANT=one-by-one VARIANT_OPTIONS=(-DRESTORE_CARDS_WIDE_STEPS=OFF) ;;
    --no-avx2) VARIANT=no-avx2 VARIANT_OPTIONS=(-DRESTORE_CARDS_WIDE_STEPS=ON -DRESTORE_CARDS_AVX2=OFF) ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
NAMED+=("$@")
KNOWN=" ${WORKLOADS[*]} "
for w in "${NAMED[@]}"; do
  [[ $KNOWN == *" $w "* ]] || { echo "unknown workload $w" >&2; exit 2; }
done
((${#NAMED[@]} > 0)) && WORKLOADS=("${NAMED[@]}")

MEMORY_LIMIT_MB=${BENCH_MEMORY_LIMIT_MB:-8192}
ulimit -v $((MEMORY_LIMIT_MB * 1024))

mkdir -p "$WORK_DIR"
echo "building in $BUILD_DIR ..."
SOURCE_STATE=$(sourceState)
buildBench
if [[ $VARIANT != default ]]; then
  echo "building the tool with its $VARIANT steps in $BUILD_DIR-$VARIANT ..."
  buildToolVariant "$BUILD_DIR-$VARIANT" "${VARIANT_OPTIONS[@]}"
  TOOL=$BUILD_DIR-$VARIANT/restore-cards
fi
# The dictionary workload needs Debian's word list; without it the generator
# leaves it out, and so does the run.
DICTIONARY_FILE=/usr/share/dict/american-english-huge
MEASURED=()
for w in "${WORKLOADS[@]}"; do
  if [[ $w == dictionary && ! -r $DICTIONARY_FILE ]]; then
    echo "== dictionary skipped: $DICTIONARY_FILE cannot be read (Debian: apt-get install wamerican-huge)"
  else
    MEASURED+=("$w")
  fi
done
WORKLOADS=("${MEASURED[@]}")
echo "generating the workloads to run into $INPUT_DIR ..."
generateWorkloads "${WORKLOADS[@]}"

declare -A TOOL_CPU TOOL_RSS TOOL_SYS FLOOR_CPU FLOOR_RSS BASE_CPU BASE_RSS BASE_HOW CARDS NAMES
# OUTPUT_FAILED: a run failed or its output differed from the baseline's, a
# bug. TARGET_MISSED: a figure fell short of its target.
OUTPUT_FAILED=0
TARGET_MISSED=0

# The baseline's way of running on each workload: "whole" (the whole
# workload), "slice:FIRST[:COUNT[:RUNS]]" (COUNT cards, 1,000 by default, from
# card FIRST on, run RUNS times, as often as the tool by default) or "none" (a
# pair of 1 MB names: the answer is known by construction and checked
# instead). On the long lists the baseline only checks the outputs, once: a
# million names take it about 0.16 s a card.
baselineMode() {
  case $1 in
    deck | collection-slice | long) echo whole ;;
    million) echo slice:500001 ;;
    huge-pair) echo none ;;
    names-30k) echo slice:1:1000:1 ;;
    names-1m) echo slice:1:100:1 ;;
    cards-3m) echo slice:1500001:1000:1 ;;
    dictionary) echo slice:1:100:1 ;;
    *) echo slice:1 ;;
  esac
}

benchWorkload() {
  local w=$1 input=$INPUT_DIR/$1 runs=$RUN_DIR/$1 mode
  mode=$(baselineMode "$w")
  CARDS[$w]=$(wc -l <"$input/scrambled.txt")
  NAMES[$w]=$(wc -l <"$input/reference.txt")
  echo "== $w: ${CARDS[$w]} cards, ${NAMES[$w]} reference names, baseline: $mode"

  # The matching decisions the floor replays.
  local decisions=$input/decisions.txt
  if [[ -f $input/expected/decisions.txt ]]; then
    decisions=$input/expected/decisions.txt
  elif [[ ! -f $decisions || $decisions -ot $DECIDE ]]; then
    (cd "$input" && "$DECIDE" "$decisions")
  fi

  local expected=""
  case $mode in
    whole)
      prepareRunDir "$input" "$runs/baseline"
      measuredRuns "$RUNS" "$runs/baseline" "" "$BASELINE" || OUTPUT_FAILED=1
      BASE_CPU[$w]=$CPU BASE_RSS[$w]=$RSS BASE_HOW[$w]=$mode
      expected=$runs/baseline/expected
      ;;
    slice:*)
      local slice=$SLICE_DIR/$w kind first count baseRuns
      IFS=: read -r kind first count baseRuns <<<"$mode"
      count=${count:-$SLICE} baseRuns=${baseRuns:-$RUNS}
      makeSlice "$input" "$slice" "$first" "$count"
      prepareRunDir "$slice" "$runs/baseline-slice"
      measuredRuns "$baseRuns" "$runs/baseline-slice" "" "$BASELINE" || OUTPUT_FAILED=1
      BASE_CPU[$w]=$(awk -v t="$CPU" -v n="${CARDS[$w]}" -v s="$count" 'BEGIN {print t * n / s}')
      BASE_RSS[$w]=$RSS BASE_HOW[$w]="slice, x${CARDS[$w]}/$count"
      prepareRunDir "$slice" "$runs/tool-slice"
      measuredRuns "$RUNS" "$runs/tool-slice" "$runs/baseline-slice/expected" "$TOOL" || OUTPUT_FAILED=1
      ;;
    none)
      expected=$input/expected
      BASE_HOW[$w]="not run"
      ;;
  esac

  prepareRunDir "$input" "$runs/tool"
  measuredRuns "$RUNS" "$runs/tool" "$expected" "$TOOL" || OUTPUT_FAILED=1
  TOOL_CPU[$w]=$CPU TOOL_RSS[$w]=$RSS TOOL_SYS[$w]=$SYS
  [[ -z $expected ]] && expected=$runs/tool/expected

  prepareRunDir "$input" "$runs/floor"
  measuredRuns "$RUNS" "$runs/floor" "$expected" "$FLOOR" "$decisions" || OUTPUT_FAILED=1
  FLOOR_CPU[$w]=$CPU FLOOR_RSS[$w]=$RSS

  if [[ $w == misses ]] && ! grep -qx 'repaired cards: 0' "$runs/tool/stdout.txt"; then
    echo "  misses: the tool repaired cards that are beyond every reference name" >&2
    OUTPUT_FAILED=1
  fi
}

# The workloads measured against the plain bounded loop, and how it runs on
# each: "whole", or "slice:COUNT" (the first COUNT cards; a run takes from 1
# to about 25 seconds at the lengths of the sweep).
plainMode() {
  case $1 in
    sweep-40 | sweep-60 | sweep-100) echo slice:1000 ;;
    sweep-*) echo slice:500 ;;
    few-letters | near-duplicates | alphabet-* | acgt | wide-name | early-answers) echo whole ;;
    *) echo none ;;
  esac
}

declare -A PLAIN_CPU PLAIN_RSS PLAIN_HOW TOOL_SLICE_CPU PLAIN_SLICE_CPU MEAN_BYTES BROKEN

# floorDecisions INPUT SOURCE: the decisions the floor replays, written into
# INPUT/decisions.txt by SOURCE ("plain" or "matcher") unless they are there
# already from the same binary; false, with the reason said, when that fails.
floorDecisions() {
  local input=$1 decisions=$1/decisions.txt program=$DECIDE
  [[ $2 == plain ]] && program=$PLAIN
  [[ -f $decisions && $decisions -nt $program ]] && return 0
  rm -f "$decisions"
  if ! (cd "$input" && "$program" "$decisions" >/dev/null); then
    echo "  $(basename "$program") could not decide the cards of $input" >&2
    rm -f "$decisions"
    return 1
  fi
}

benchAgainstPlain() {
  local w=$1 input=$INPUT_DIR/$1 runs=$RUN_DIR/$1 mode expected
  mode=$(plainMode "$w")
  CARDS[$w]=$(wc -l <"$input/scrambled.txt")
  NAMES[$w]=$(wc -l <"$input/reference.txt")
  MEAN_BYTES[$w]=$(awk '{n += length($0)} END {printf "%.0f", n / NR}' "$input/reference.txt")
  echo "== $w: ${CARDS[$w]} cards, ${NAMES[$w]} reference names, plain loop: $mode"

  # The plain loop and the tool on the whole workload run in turn
  # (pairedRuns), so the ratio is taken between runs made under the same load.
  prepareRunDir "$input" "$runs/tool"
  if [[ $mode == whole ]]; then
    prepareRunDir "$input" "$runs/plain"
    pairedRuns "$RUNS" "$runs/plain" "" "$PLAIN" "$runs/tool" "$runs/plain/expected" "$TOOL"
    PLAIN_CPU[$w]=$CPU_A PLAIN_RSS[$w]=$RSS_A PLAIN_HOW[$w]=whole
  else
    local count=${mode#slice:} slice=$SLICE_DIR/$w
    makeSlice "$input" "$slice" 1 "$count"
    prepareRunDir "$slice" "$runs/plain-slice"
    pairedRuns "$RUNS" "$runs/plain-slice" "" "$PLAIN" "$runs/tool" "" "$TOOL"
    PLAIN_SLICE_CPU[$w]=$CPU_A
    PLAIN_CPU[$w]=$(awk -v t="$CPU_A" -v n="${CARDS[$w]}" -v s="$count" 'BEGIN {print t * n / s}')
    PLAIN_RSS[$w]=$RSS_A PLAIN_HOW[$w]="slice, x${CARDS[$w]}/$count"
  fi
  ((FAILED_A)) && OUTPUT_FAILED=1
  ((FAILED_B)) && BROKEN[$w]=1
  TOOL_CPU[$w]=$CPU_B TOOL_RSS[$w]=$RSS_B
  if [[ $mode == whole ]]; then
    expected=$runs/plain/expected
  else
    # On the slice the tool's output must be the plain loop's.
    prepareRunDir "$slice" "$runs/tool-slice"
    measuredRuns "$RUNS" "$runs/tool-slice" "$runs/plain-slice/expected" "$TOOL" || BROKEN[$w]=1
    TOOL_SLICE_CPU[$w]=$CPU
    expected=$runs/tool/expected
  fi

  # On the whole workload the plain loop's answers are known; on a slice the
  # matcher's are taken, which the floor's output then checks against the
  # tool's.
  if floorDecisions "$input" "$([[ $mode == whole ]] && echo plain || echo matcher)"; then
    prepareRunDir "$input" "$runs/floor"
    measuredRuns "$RUNS" "$runs/floor" "$expected" "$FLOOR" "$input/decisions.txt" || OUTPUT_FAILED=1
    FLOOR_CPU[$w]=$CPU FLOOR_RSS[$w]=$RSS
  else
    OUTPUT_FAILED=1
  fi
}

for w in "${WORKLOADS[@]}"; do
  if [[ " ${CHUNKED[*]} " == *" $w "* ]]; then
    benchChunked "$w"
    continue
  fi
  if [[ $(plainMode "$w") == none ]]; then
    benchWorkload "$w"
  else
    benchAgainstPlain "$w"
  fi
done

mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k * 1024 / 1e6}'; }
s() { [[ -n ${1:-} ]] && awk -v t="$1" 'BEGIN {printf(t < 10 ? "%.4f" : "%.1f", t)}' || echo -; }

echo
echo "Median CPU seconds (user + system) of $RUNS run(s), peak resident MB; $(date -u +%F)"
echo "machine: $(machineName)"
echo "compiler: $("$(grep -m1 CMAKE_CXX_COMPILER:FILEPATH "$BUILD_DIR/CMakeCache.txt" | cut -d= -f2)" --version | head -1), Release"
echo "commit: $SOURCE_STATE"
echo "the tool's steps: $VARIANT"
printf '%-14s %8s %7s | %9s %7s | %9s %7s | %11s %7s  %s\n' workload cards names tool MB floor MB baseline MB "baseline run"
for w in "${WORKLOADS[@]}"; do
  [[ -z ${BASE_HOW[$w]:-} ]] && continue
  printf '%-14s %8s %7s | %9s %7s | %9s %7s | %11s %7s  %s\n' "$w" "${CARDS[$w]}" "${NAMES[$w]}" \
    "$(s "${TOOL_CPU[$w]}")" "$(mb "${TOOL_RSS[$w]}")" "$(s "${FLOOR_CPU[$w]}")" "$(mb "${FLOOR_RSS[$w]}")" \
    "$(s "${BASE_CPU[$w]:-}")" "$([[ -n ${BASE_RSS[$w]:-} ]] && mb "${BASE_RSS[$w]}" || echo -)" "${BASE_HOW[$w]}"
done

# Against the plain bounded loop; "bytes" is the mean reference name's
# length, "ratio" the plain loop's time over the tool's, and "tool, slice"
# the tool's time on the slice the plain loop ran on.
optMb() { [[ -n ${1:-} ]] && mb "$1" || echo -; }
PLAIN_ROWS=()
for w in "${WORKLOADS[@]}"; do [[ -n ${PLAIN_HOW[$w]:-} ]] && PLAIN_ROWS+=("$w"); done
if ((${#PLAIN_ROWS[@]})); then
  echo
  printf '%-15s %6s %6s %5s | %9s %7s | %9s %7s | %9s %7s | %7s | %11s  %s\n' workload cards names bytes \
    tool MB floor MB plain MB ratio "tool, slice" "plain run"
  for w in "${PLAIN_ROWS[@]}"; do
    printf '%-15s %6s %6s %5s | %9s %7s | %9s %7s | %9s %7s | %7s | %11s  %s\n' "$w" "${CARDS[$w]}" \
      "${NAMES[$w]}" "${MEAN_BYTES[$w]}" "$(s "${TOOL_CPU[$w]:-}")" "$(optMb "${TOOL_RSS[$w]:-}")" \
      "$(s "${FLOOR_CPU[$w]:-}")" "$(optMb "${FLOOR_RSS[$w]:-}")" "$(s "${PLAIN_CPU[$w]:-}")" \
      "$(optMb "${PLAIN_RSS[$w]:-}")" \
      "$(awk -v p="${PLAIN_CPU[$w]:-0}" -v t="${TOOL_CPU[$w]:-0}" 'BEGIN {printf(t > 0 ? "%.3g" : "-", p / t)}')" \
      "$(s "${TOOL_SLICE_CPU[$w]:-}")" "${PLAIN_HOW[$w]}"
  done
fi

# The sweep's figures for bench/plot.sh --sweep.
SWEEP_ROWS=()
for w in "${PLAIN_ROWS[@]}"; do [[ $w == sweep-* ]] && SWEEP_ROWS+=("$w"); done
if ((${#SWEEP_ROWS[@]})); then
  {
    echo "# runs: $RUNS"
    echo "# date: $(date -u +%F)"
    echo "# machine: $(machineName)"
    echo "# commit: $SOURCE_STATE"
    echo "# name_bytes tool_cpu_s floor_cpu_s plain_cpu_s (plain: extrapolated from a slice)"
    for w in "${SWEEP_ROWS[@]}"; do
      echo "${w#sweep-} ${TOOL_CPU[$w]:-NaN} ${FLOOR_CPU[$w]:-NaN} ${PLAIN_CPU[$w]:-NaN}"
    done
  } >"$WORK_DIR/sweep$([[ $VARIANT != default ]] && echo "-$VARIANT").dat"
fi

echo
# target NAME VALUE OP LIMIT TEXT: prints PASS or FAIL for VALUE OP LIMIT.
target() {
  local verdict
  verdict=$(awk -v v="$2" -v l="$4" -v op="$3" 'BEGIN {print ((op == "<=" ? v <= l : v >= l) ? "PASS" : "FAIL")}')
  if [[ $verdict == FAIL ]] && ((CHECK_TARGETS)); then TARGET_MISSED=1; fi
  printf '%s  %-13s %s = %s (target %s %s)\n' "$verdict" "$1" "$5" "$(awk -v v="$2" 'BEGIN {printf "%.3g", v}')" "$3" "$4"
}
have() { local w; for w in "$@"; do [[ -n ${TOOL_CPU[$w]:-} ]] || return 1; done; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'; }
extraMb() { awk -v a="$1" -v b="$2" 'BEGIN {print (a - b) * 1024 / 1e6}'; }

if have collection; then
  target collection "$(ratio "${TOOL_CPU[collection]}" "${FLOOR_CPU[collection]}")" "<=" 1.6 "tool / floor"
  target collection "$(ratio "${BASE_CPU[collection]}" "${TOOL_CPU[collection]}")" ">=" 1000 "baseline (extrapolated) / tool"
fi
if have misses; then
  target misses "$(ratio "${TOOL_CPU[misses]}" "${FLOOR_CPU[misses]}")" "<=" 10 "tool / floor"
  target misses "$(ratio "${BASE_CPU[misses]}" "${TOOL_CPU[misses]}")" ">=" 1000 "baseline (extrapolated) / tool"
fi
have million collection &&
  target million "$(ratio "${TOOL_CPU[million]}" "${TOOL_CPU[collection]}")" "<=" 12 "tool million / tool collection"
have million && target million "$(mb "${TOOL_RSS[million]}")" "<=" 400 "tool peak MB"
have collection collection-3k &&
  target "30k names" "$(ratio "${TOOL_CPU[collection]}" "${TOOL_CPU[collection-3k]}")" "<=" 2 \
    "tool collection / tool collection-3k"
if have names-1m names-30k; then
  target names-1m "$(ratio "${TOOL_CPU[names-1m]}" "${TOOL_CPU[names-30k]}")" "<=" 20 \
    "tool names-1m / tool names-30k"
fi
if have names-1m; then
  target names-1m "$(ratio "${TOOL_SYS[names-1m]}" "${TOOL_CPU[names-1m]}")" "<=" 0.1 "tool system / CPU time"
  target names-1m "$(mb "${TOOL_RSS[names-1m]}")" "<=" 320 "tool peak MB"
fi
if have cards-3m; then
  # The cards' bytes, 64 bytes a card and 64 MiB.
  cardBytes=$(stat -L -c %s "$INPUT_DIR/cards-3m/scrambled.txt")
  target cards-3m "$(mb "${TOOL_RSS[cards-3m]}")" "<=" \
    "$(awk -v b="$cardBytes" -v n="${CARDS[cards-3m]}" 'BEGIN {printf "%.1f", (b + 64 * n + 64 * 2^20) / 1e6}')" \
    "tool peak MB"
fi
if have long; then
  target long "$(ratio "${BASE_CPU[long]}" "${TOOL_CPU[long]}")" ">=" 20 "baseline / tool"
  target long "$(extraMb "${TOOL_RSS[long]}" "${FLOOR_RSS[long]}")" "<=" 8 "tool MB over the floor's"
fi
have deck && target deck "$(ratio "${BASE_CPU[deck]}" "${TOOL_CPU[deck]}")" ">=" 50 "baseline / tool"
have huge-pair &&
  target huge-pair "$(extraMb "${TOOL_RSS[huge-pair]}" "${FLOOR_RSS[huge-pair]}")" "<=" 8 "tool MB over the floor's"

# havePlain WORKLOAD: the tool, the floor and the plain loop all measured.
havePlain() { [[ -n ${TOOL_CPU[$1]:-} && -n ${FLOOR_CPU[$1]:-} && -n ${PLAIN_CPU[$1]:-} ]]; }
# sweepSpeedup WORKLOAD: how many times faster than the plain loop the tool
# must be at that name length.
sweepSpeedup() {
  case $1 in
    sweep-300) echo 3 ;;
    sweep-1000) echo 1 ;;
    *) echo 10 ;;
  esac
}
for w in "${WORKLOADS[@]}"; do
  [[ -n ${PLAIN_HOW[$w]:-} ]] || continue
  if ! havePlain "$w"; then
    echo "FAIL  $w: not every program could be measured"
    OUTPUT_FAILED=1
    continue
  fi
  if [[ -n ${BROKEN[$w]:-} ]]; then
    echo "FAIL  $w: a run of the tool failed or its output differed (see above)"
    OUTPUT_FAILED=1
  fi
  case $w in
    sweep-*)
      target "$w" "$(ratio "${PLAIN_CPU[$w]}" "${TOOL_CPU[$w]}")" ">=" "$(sweepSpeedup "$w")" \
        "plain loop (extrapolated) / tool"
      target "$w" "$(extraMb "${TOOL_RSS[$w]}" "${FLOOR_RSS[$w]}")" "<=" 64 "tool MB over the floor's"
      ;;
    early-answers)
      # The walk from the top ends within 100 names for every card: the tool
      # must not pay more than it, in time or for tables of the whole list.
      target "$w" "$(ratio "${TOOL_CPU[$w]}" "${PLAIN_CPU[$w]}")" "<=" 1 "tool / plain loop"
      target "$w" "$(extraMb "${TOOL_RSS[$w]}" "${PLAIN_RSS[$w]}")" "<=" 64 "tool MB over the plain loop's"
      ;;
    wide-name)
      # The limit grows with the name: six times its size plus 16 MiB.
      nameBytes=$(($(cut -d'|' -f1 "$INPUT_DIR/$w/scrambled.txt" | wc -c) - 1))
      target "$w" "$(mb "${TOOL_RSS[$w]}")" "<=" "$(awk -v n="$nameBytes" 'BEGIN {printf "%.1f", (6 * n + 16 * 2^20) / 1e6}')" \
        "tool peak MB"
      ;;
    *)
      target "$w" "$(ratio "${TOOL_CPU[$w]}" "${PLAIN_CPU[$w]}")" "<=" 1 "tool / plain loop"
      target "$w" "$(extraMb "${TOOL_RSS[$w]}" "${FLOOR_RSS[$w]}")" "<=" 64 "tool MB over the floor's"
      ;;
  esac
done

chunkedReport

if ((OUTPUT_FAILED)); then
  echo "FAILED: outputs differ or a run failed (a bug): see the lines above"
  exit 1
fi
if ((TARGET_MISSED)); then
  echo "all outputs identical, but a target missed (a figure, which depends on the machine and on noise): see FAIL above"
  exit 3
fi
if ((CHECK_TARGETS)); then
  echo "all outputs identical, all targets met"
else
  echo "all outputs identical (targets not checked)"
fi
