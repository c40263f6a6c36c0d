# Shared by run.sh and plot.sh: paths, the Release build, the workloads and
# measured runs. Source it; it defines functions and variables only.

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT_DIR=$(dirname "$BENCH_DIR")
# Absolute paths; CI sets both to keep its runs apart from a developer's.
BUILD_DIR=${RESTORE_CARDS_BENCH_BUILD:-$ROOT_DIR/build-bench}
WORK_DIR=${RESTORE_CARDS_BENCH_WORK:-$BENCH_DIR/work}
INPUT_DIR=$WORK_DIR/inputs
# The slices of workloads that are run in part; apart from the inputs, whose
# names they would otherwise take (collection's slice is not the
# collection-slice workload).
SLICE_DIR=$WORK_DIR/slices
RUN_DIR=$WORK_DIR/runs

TOOL=$BUILD_DIR/restore-cards
COMPANION=$BUILD_DIR/restore-cards-parallel
BASELINE=$BUILD_DIR/bench/bench-baseline
FLOOR=$BUILD_DIR/bench/bench-floor
DECIDE=$BUILD_DIR/bench/bench-decide
MEASURE=$BUILD_DIR/bench/bench-measure
GENERATE=$BUILD_DIR/bench/bench-generate
PLAIN=$BUILD_DIR/bench/bench-plain

OUTPUT_FILES=(stdout.txt repairedCards.txt scrambledList.txt)

# Builds the tool and the benchmark programs in Release, in $BUILD_DIR, with
# the tool's default steps.
buildBench() {
  cmake -S "$ROOT_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DRESTORE_CARDS_BENCH=ON \
    -DRESTORE_CARDS_WIDE_STEPS=ON -DRESTORE_CARDS_AVX2=ON >"$WORK_DIR/cmake.log" 2>&1 ||
    { cat "$WORK_DIR/cmake.log"; return 1; }
  cmake --build "$BUILD_DIR" -j6 --target restore-cards restore-cards-parallel bench-generate bench-baseline bench-floor bench-decide \
    bench-measure bench-plain >>"$WORK_DIR/cmake.log" 2>&1 || { cat "$WORK_DIR/cmake.log"; return 1; }
}

# buildToolVariant DIR CMAKE_OPTION...: the tool alone, in Release, in DIR,
# with other steps than the default (bench/run.sh --one-by-one, --no-avx2);
# the other programs stay those of $BUILD_DIR.
buildToolVariant() {
  local dir=$1
  shift
  cmake -S "$ROOT_DIR" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >>"$WORK_DIR/cmake.log" 2>&1 &&
    cmake --build "$dir" -j6 --target restore-cards >>"$WORK_DIR/cmake.log" 2>&1 || { cat "$WORK_DIR/cmake.log"; return 1; }
}

# The commit the build comes from, and whether the sources in the working
# tree differ from it (other work in progress is then measured too).
sourceState() {
  local changed
  changed=$(git -C "$ROOT_DIR" status --porcelain --untracked-files=all -- src CMakeLists.txt | wc -l)
  echo "$(git -C "$ROOT_DIR" log -1 --format='%h %s')$( ((changed)) && echo " (plus $changed uncommitted source changes)")"
}

# The processor model and the number of cores, for the table and the plot:
# every figure depends on them.
machineName() {
  echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores"
}

# generateWorkloads WORKLOAD...: writes these workloads into $INPUT_DIR, each
# unless it is there already from the same generator binary; the others are
# neither made nor touched.
generateWorkloads() {
  local w missing=()
  for w in "$@"; do
    [[ -f $INPUT_DIR/$w/.generated && $INPUT_DIR/$w/.generated -nt $GENERATE ]] || missing+=("$w")
  done
  ((${#missing[@]})) || return 0
  mkdir -p "$INPUT_DIR"
  for w in "${missing[@]}"; do rm -rf "${INPUT_DIR:?}/$w"; done
  "$GENERATE" "$INPUT_DIR" "${missing[@]}" || return 1
  for w in "${missing[@]}"; do touch "$INPUT_DIR/$w/.generated"; done
}

# makeSlice SOURCE TARGET FIRST COUNT: a workload of COUNT cards of SOURCE,
# starting at card FIRST (1-based), against the same reference names.
makeSlice() {
  mkdir -p "$2"
  local last=$(($3 + $4 - 1))
  sed -n "$3,${last}p;${last}q" "$1/scrambled.txt" >"$2/scrambled.txt"
  ln -sf "$1/reference.txt" "$2/reference.txt"
}

# prepareRunDir INPUT DIR: an empty run directory whose input files are
# symbolic links to those of INPUT.
prepareRunDir() {
  rm -rf "$2"
  mkdir -p "$2"
  ln -s "$1/scrambled.txt" "$2/scrambled.txt"
  ln -s "$1/reference.txt" "$2/reference.txt"
}

# sameOutput DIR EXPECTED: true when stdout and both written files in DIR are
# byte-identical to those in EXPECTED; names the first difference otherwise.
sameOutput() {
  local file
  for file in "${OUTPUT_FILES[@]}"; do
    if ! cmp -s "$1/$file" "$2/$file"; then
      echo "  output differs: $1/$file vs $2/$file" >&2
      return 1
    fi
  done
}

# measuredRuns RUNS DIR EXPECTED PROGRAM [ARG...]: runs PROGRAM RUNS times in
# DIR, standard output to DIR/stdout.txt, and checks every run's output
# against EXPECTED (a directory holding the three files). An empty EXPECTED
# takes the first run's output as the expectation for the later runs, kept in
# DIR/expected. Sets CPU (median seconds), SYS (median system seconds), RSS
# (largest peak, kB) and returns false when a run failed or its output
# differed.
measuredRuns() {
  local runs=$1 dir=$2 expected=$3
  shift 3
  local cpus=() syss=() rss=0 ok=0 i cpu peak status sys
  for ((i = 1; i <= runs; i++)); do
    read -r cpu peak status sys < <(cd "$dir" && "$MEASURE" stdout.txt "$@")
    cpus+=("$cpu")
    syss+=("$sys")
    ((peak > rss)) && rss=$peak
    if [[ $status != 0 ]]; then
      echo "  $(basename "$1") in $dir ended with status $status" >&2
      ok=1
    fi
    if [[ -z $expected ]]; then
      rm -rf "$dir/expected"
      mkdir -p "$dir/expected"
      cp "${OUTPUT_FILES[@]/#/$dir/}" "$dir/expected/"
      expected=$dir/expected
    elif ! sameOutput "$dir" "$expected"; then
      ok=1
    fi
  done
  CPU=$(median "${cpus[@]}")
  SYS=$(median "${syss[@]}")
  RSS=$rss
  return $ok
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# pairedRuns RUNS DIR_A EXPECTED_A PROGRAM_A DIR_B EXPECTED_B PROGRAM_B: the
# measuredRuns of two programs (without arguments), one run of each in turn,
# so that a change in the machine's load meets both alike. Pairs that take
# under half a second together are repeated five times as often: short runs
# vary most. Either EXPECTED may be empty, as for measuredRuns, or name the
# expected directory the other program's first run makes. Sets CPU_A, RSS_A, CPU_B,
# RSS_B, and FAILED_A and FAILED_B to 1 where a run failed or its output
# differed, else 0.
pairedRuns() {
  local runs=$1 dirA=$2 expectedA=$3 programA=$4 dirB=$5 expectedB=$6 programB=$7
  local cpusA=() cpusB=() i
  RSS_A=0 RSS_B=0 FAILED_A=0 FAILED_B=0
  for ((i = 1; i <= runs; i++)); do
    measuredRuns 1 "$dirA" "$expectedA" "$programA" || FAILED_A=1
    cpusA+=("$CPU")
    ((RSS > RSS_A)) && RSS_A=$RSS
    [[ -z $expectedA ]] && expectedA=$dirA/expected
    measuredRuns 1 "$dirB" "$expectedB" "$programB" || FAILED_B=1
    [[ -z $expectedB ]] && expectedB=$dirB/expected
    cpusB+=("$CPU")
    ((RSS > RSS_B)) && RSS_B=$RSS
    if ((i == 1)) && awk -v a="${cpusA[0]}" -v b="${cpusB[0]}" 'BEGIN {exit !(a + b < 0.5)}'; then
      runs=$((runs * 5))
    fi
  done
  CPU_A=$(median "${cpusA[@]}") CPU_B=$(median "${cpusB[@]}")
}
