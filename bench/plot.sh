#!/usr/bin/env bash
# Draws doc/cards.png: CPU time against the number of cards on log-log axes,
# for restore-cards, the I/O floor (the same job with the matching decisions
# read from a file) and the straightforward full-matrix baseline, all against
# the same 30,000 reference names:
#   bench/plot.sh [--quick | --replot] [PNG]
# PNG is the picture to write, doc/cards.png by default.
#
# The card lists are the first 100, 1,000, ... 1,000,000 cards of the million
# workload. The tool and the floor are measured at every size (median of 3
# runs, 1 with --quick), the floor's output checked against the tool's. The baseline is measured up to 10,000 cards, where one run takes
# about a minute (3 runs up to 1,000, 1 at 10,000), and extrapolated linearly
# beyond from its time per card at 10,000; the legend says which points are
# which. Where both are measured their outputs are checked to be identical.
# With --replot it only redraws the picture from the last measurement. The
# caption names the machine, the commit and the date of the measurement,
# which are kept with the data.
#
# bench/plot.sh --sweep [PNG] draws doc/speed.png instead: CPU time against
# name length for restore-cards, the plain bounded loop and the I/O floor,
# from the figures of the last bench/run.sh that ran the length sweep
# (bench/work/sweep.dat), with the same caption.
# Needs gnuplot (Debian: apt-get install gnuplot-nox).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

RUNS=3
MODE=measure
case ${1:-} in
  --replot) MODE=replot && shift ;;
  --quick) RUNS=1 && shift ;;
  --sweep) MODE=sweep && shift ;;
esac
PNG=${1:-$ROOT_DIR/doc/cards.png}
SIZES=(100 1000 10000 100000 1000000)
BASELINE_UP_TO=10000
DATA=$WORK_DIR/plot/speed.dat
if [[ $MODE == sweep ]]; then
  PNG=${1:-$ROOT_DIR/doc/speed.png}
  DATA=$WORK_DIR/sweep.dat
fi

# The data file starts with "# key: value" lines (runs, date, machine,
# commit), then one line per size: cards, tool, baseline measured, baseline
# extrapolated, floor (CPU seconds, NaN where not measured).
header() { sed -n "s/^# $1: //p" "$DATA" | head -1; }

measure() {
  mkdir -p "$WORK_DIR/plot"
  buildBench
  generateWorkloads million
  {
    echo "# runs: $RUNS"
    echo "# date: $(date -u +%F)"
    echo "# machine: $(machineName)"
    echo "# commit: $(sourceState)"
    echo "# cards tool_cpu_s baseline_measured_s baseline_extrapolated_s floor_cpu_s"
  } >"$DATA"
  local n input measured extrapolated expected toolCpu perCard=""
  for n in "${SIZES[@]}"; do
    input=$INPUT_DIR/plot-$n
    makeSlice "$INPUT_DIR/million" "$input" 1 "$n"
    measured=NaN extrapolated=NaN expected=""
    if ((n <= BASELINE_UP_TO)); then
      prepareRunDir "$input" "$RUN_DIR/plot-$n/baseline"
      measuredRuns "$((n < BASELINE_UP_TO ? RUNS : 1))" "$RUN_DIR/plot-$n/baseline" "" "$BASELINE"
      measured=$CPU expected=$RUN_DIR/plot-$n/baseline/expected
      perCard=$(awk -v t="$CPU" -v n="$n" 'BEGIN {print t / n}')
      ((n == BASELINE_UP_TO)) && extrapolated=$measured
    else
      extrapolated=$(awk -v p="$perCard" -v n="$n" 'BEGIN {print p * n}')
    fi
    prepareRunDir "$input" "$RUN_DIR/plot-$n/tool"
    measuredRuns "$RUNS" "$RUN_DIR/plot-$n/tool" "$expected" "$TOOL"
    toolCpu=$CPU
    [[ -z $expected ]] && expected=$RUN_DIR/plot-$n/tool/expected
    (cd "$input" && "$DECIDE" decisions.txt)
    prepareRunDir "$input" "$RUN_DIR/plot-$n/floor"
    measuredRuns "$RUNS" "$RUN_DIR/plot-$n/floor" "$expected" "$FLOOR" "$input/decisions.txt"
    echo "$n $toolCpu $measured $extrapolated $CPU" | tee -a "$DATA"
  done
}

if [[ $MODE == measure ]]; then
  measure
elif ! grep -q '^# machine: ' "$DATA" 2>/dev/null; then
  echo "bench/plot.sh ${MODE/replot/--replot}: no measurement with machine and commit in $DATA; run bench/plot.sh or bench/run.sh --sweep first" >&2
  exit 2
fi
RUNS=$(header runs)
# The commit's hash only, and whether uncommitted source changes were
# measured too; as a gnuplot string, with its quotes and backslashes escaped.
COMMIT=$(header commit)
CAPTION="$(header machine); commit ${COMMIT%% *}"
[[ $COMMIT == *"(plus "* ]] && CAPTION+=" with uncommitted changes"
CAPTION+="; measured $(header date)"
CAPTION=${CAPTION//\\/\\\\}
CAPTION=${CAPTION//\"/\\\"}
mkdir -p "$(dirname "$PNG")"

# The sweep: one line per name length, L tool floor plain (CPU seconds, the
# plain loop's extrapolated from a slice of the first cards).
if [[ $MODE == sweep ]]; then
  gnuplot <<GNUPLOT
set terminal pngcairo size 900,680 font "DejaVu Sans,11"
set output "$PNG"
set title "Names of about L bytes: 30,000 reference names (2,000 at 1,000 bytes), 10,000 cards\n$CAPTION" noenhanced
set logscale xy
set xrange [30:1400]
set xtics (40, 60, 100, 200, 300, 1000)
set format y "10^{%L}"
set xlabel "name length L (bytes, each name L ± 20)"
set ylabel "CPU seconds (user + system)"
set grid xtics ytics mytics
set key below left Left reverse maxrows 3 box
set bmargin 8
set offsets 0, 0, graph 0.08, graph 0.08
seconds(t) = t < 10 ? sprintf("%.2g s", t) : sprintf("%.0f s", t)
plot "$DATA" using 1:4 with linespoints lw 2 pt 7 lc rgb "#c0392b" title "plain bounded loop, extrapolated from a slice of its first cards (median of $RUNS)", \
     "$DATA" using 1:2 with linespoints lw 2 pt 5 lc rgb "#1f618d" title "restore-cards (median of $RUNS)", \
     "$DATA" using 1:3 with linespoints lw 2 pt 4 lc rgb "#7f8c8d" title "I/O floor: the same job, matching decisions read from a file (median of $RUNS)", \
     "$DATA" using 1:4:(seconds(\$4)) with labels offset -2.5,1 notitle, \
     "$DATA" using 1:2:(seconds(\$2)) with labels offset 2.5,-1 notitle
GNUPLOT
  echo "wrote $PNG"
  exit
fi

gnuplot <<GNUPLOT
set terminal pngcairo size 900,680 font "DejaVu Sans,11"
set output "$PNG"
set title "restore-cards, the I/O floor and the full-matrix baseline, 30,000 reference names\n$CAPTION" noenhanced
set logscale xy
set format x "10^{%L}"
set format y "10^{%L}"
set xrange [50:2000000]
set xlabel "cards"
set ylabel "CPU seconds (user + system)"
set grid xtics ytics mxtics mytics
set key below left Left reverse maxrows 4 box
set bmargin 9
set offsets 0, 0, graph 0.08, graph 0.08
seconds(t) = t < 10 ? sprintf("%.2g s", t) : sprintf("%.0f s", t)
plot "$DATA" using 1:3 with linespoints lw 2 pt 7 lc rgb "#c0392b" title "baseline, measured (median of $RUNS up to 1,000 cards, 1 run at 10,000)", \
     "$DATA" using 1:4 with linespoints lw 2 pt 6 dt 2 lc rgb "#c0392b" title "baseline, extrapolated linearly from its time per card at 10,000", \
     "$DATA" using 1:2 with linespoints lw 2 pt 5 lc rgb "#1f618d" title "restore-cards, measured (median of $RUNS)", \
     "$DATA" using 1:5 with linespoints lw 2 pt 4 lc rgb "#7f8c8d" title "I/O floor: the same job, matching decisions read from a file (median of $RUNS)", \
     "$DATA" using 1:3:(seconds(\$3)) with labels offset -2.5,1 notitle, \
     "$DATA" using 1:(\$1 > $BASELINE_UP_TO ? \$4 : 1/0):(seconds(\$4)) with labels offset -2.5,1 notitle, \
     "$DATA" using 1:2:(seconds(\$2)) with labels offset -1.5,1 notitle
GNUPLOT
echo "wrote $PNG"
