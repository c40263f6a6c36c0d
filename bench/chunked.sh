# The chunked run, sourced by run.sh: restore-cards and restore-cards-parallel
# on cards-10m (ten million cards against the usual 30,000 names), one run of
# each in turn, timed by GNU time (/usr/bin/time, Debian's package time):
# wall-clock seconds, since the companion's point is to use every core, and
# the peak resident memory of the largest process, which for the companion
# is the largest of itself, GNU parallel, the shells and the tool runs it
# waits for. The companion runs on every core this script may use; the tool
# on one, as always. Both runs' outputs must be the same bytes.

declare -A CHUNKED_TOOL_WALL CHUNKED_TOOL_RSS CHUNKED_WALL CHUNKED_RSS

# timedRun DIR PROGRAM: runs PROGRAM in DIR, standard output into
# DIR/stdout.txt; sets WALL (seconds) and PEAK (kB), false when it failed.
timedRun() {
  local status=0
  (cd "$1" && /usr/bin/time -f '%e %M' -o time.txt "$2" >stdout.txt) || status=$?
  # After a failure GNU time writes a line of its own first.
  read -r WALL PEAK < <(tail -n 1 "$1/time.txt")
  if ((status != 0)); then
    echo "  $(basename "$2") in $1 ended with status $status" >&2
    return 1
  fi
}

benchChunked() {
  local w=$1 input=$INPUT_DIR/$1 runs=$RUN_DIR/$1 i toolWalls=() walls=() toolPeak=0 peak=0
  if [[ ! -x /usr/bin/time ]]; then
    echo "  $w: /usr/bin/time (Debian's package time) is missing; not measured" >&2
    OUTPUT_FAILED=1
    return
  fi
  CARDS[$w]=$(wc -l <"$input/scrambled.txt")
  NAMES[$w]=$(wc -l <"$input/reference.txt")
  echo "== $w: ${CARDS[$w]} cards, ${NAMES[$w]} reference names, the tool and restore-cards-parallel on $(nproc) cores"
  prepareRunDir "$input" "$runs/tool"
  prepareRunDir "$input" "$runs/chunked"
  for ((i = 1; i <= RUNS; i++)); do
    timedRun "$runs/tool" "$TOOL" || OUTPUT_FAILED=1
    toolWalls+=("$WALL")
    ((PEAK > toolPeak)) && toolPeak=$PEAK
    timedRun "$runs/chunked" "$COMPANION" || OUTPUT_FAILED=1
    walls+=("$WALL")
    ((PEAK > peak)) && peak=$PEAK
    sameOutput "$runs/chunked" "$runs/tool" || OUTPUT_FAILED=1
  done
  CHUNKED_TOOL_WALL[$w]=$(median "${toolWalls[@]}") CHUNKED_TOOL_RSS[$w]=$toolPeak
  CHUNKED_WALL[$w]=$(median "${walls[@]}") CHUNKED_RSS[$w]=$peak
}

# Prints the table and checks the targets: a wall-clock speed-up of at least
# half the cores, and no process of the chunked run above a tenth of the
# tool's peak (its chunks are sized to stay far below).
chunkedReport() {
  local w
  for w in "${!CHUNKED_WALL[@]}"; do
    echo
    echo "Median wall-clock seconds of $RUNS run(s) each, largest peak resident MB of any one process; $(nproc) cores"
    printf '%-10s %9s | %9s %7s | %11s %7s | %8s\n' workload cards tool MB "chunked" MB speed-up
    printf '%-10s %9s | %9s %7s | %11s %7s | %8s\n' "$w" "${CARDS[$w]}" "${CHUNKED_TOOL_WALL[$w]}" \
      "$(mb "${CHUNKED_TOOL_RSS[$w]}")" "${CHUNKED_WALL[$w]}" "$(mb "${CHUNKED_RSS[$w]}")" \
      "$(awk -v a="${CHUNKED_TOOL_WALL[$w]}" -v b="${CHUNKED_WALL[$w]}" 'BEGIN {printf "%.2f", a / b}')"
    target "$w" "$(ratio "${CHUNKED_TOOL_WALL[$w]}" "${CHUNKED_WALL[$w]}")" ">=" "$(awk -v n="$(nproc)" 'BEGIN {print n / 2}')" \
      "wall-clock speed-up, tool / restore-cards-parallel"
    target "$w" "$(ratio "${CHUNKED_RSS[$w]}" "${CHUNKED_TOOL_RSS[$w]}")" "<=" 0.1 \
      "largest process of restore-cards-parallel / tool peak"
  done
}
