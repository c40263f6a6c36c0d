#!/usr/bin/env bash
# Draws doc/speed.png: CPU time against the number of cards on log-log axes,
# for restore-cards and for the straightforward full-matrix baseline, all
# against the same 30,000 reference names: bench/plot.sh [--quick | --replot]
#
# The card lists are the first 100, 1,000, ... 1,000,000 cards of the million
# workload. The tool is measured at every size (median of 3 runs, 1 with
# --quick). The baseline is measured up to 10,000 cards, where one run takes
# about a minute (3 runs up to 1,000, 1 at 10,000), and extrapolated linearly
# beyond from its time per card at 10,000; the legend says which points are
# which. Where both are measured their outputs are checked to be identical.
# With --replot it only redraws the picture from the last measurement.
#
# bench/plot.sh --sweep draws doc/sweep.png instead: CPU time against name
# length, for restore-cards, the plain bounded loop and the I/O floor, from
# the figures of the last bench/run.sh that ran the length sweep
# (bench/work/sweep.dat), with its machine, commit and date below.
# Needs gnuplot (Debian: apt-get install gnuplot-nox).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

RUNS=3
SIZES=(100 1000 10000 100000 1000000)
BASELINE_UP_TO=10000
PNG=$ROOT_DIR/doc/speed.png
DATA=$WORK_DIR/plot/speed.dat

SWEEP_PNG=$ROOT_DIR/doc/sweep.png
SWEEP_DATA=$WORK_DIR/sweep.dat

drawSweep() {
  [[ -f $SWEEP_DATA ]] || { echo "no $SWEEP_DATA: run bench/run.sh --sweep first" >&2; return 1; }
  local runs caption
  runs=$(awk 'NR == 1 {print $3 + 0}' "$SWEEP_DATA")
  # The run's date, machine and commit, one line each (cut to fit), quoted
  # for gnuplot.
  caption=$(sed -n 's/^# \(date\|machine\|commit\): /\1: /p' "$SWEEP_DATA" | cut -c1-120 | sed 's/[\\"]/\\&/g' |
    paste -sd '\t' | sed 's/\t/\\n/g')
  mkdir -p "$(dirname "$SWEEP_PNG")"
  gnuplot <<GNUPLOT
set terminal pngcairo size 900,700 font "DejaVu Sans,11"
set output "$SWEEP_PNG"
set title "Names of about L bytes: 30,000 reference names (2,000 at 1,000 bytes), 10,000 cards"
set logscale xy
set xrange [30:1400]
set xtics (40, 60, 100, 200, 300, 1000)
set format y "10^{%L}"
set xlabel "name length L (bytes, each name L ± 20)"
set ylabel "CPU seconds (user + system)"
set grid xtics ytics mytics
set key top left Left reverse box opaque font ",10"
set bmargin 8
set offsets 0, 0, graph 0.3, graph 0.08
set label 1 "$caption" at screen 0.02, screen 0.08 left font ",9"
seconds(t) = t < 10 ? sprintf("%.2g s", t) : sprintf("%.0f s", t)
plot "$SWEEP_DATA" using 1:4 with linespoints lw 2 pt 7 lc rgb "#c0392b" title "plain bounded loop, extrapolated from a slice of its first cards (median of $runs)", \
     "$SWEEP_DATA" using 1:2 with linespoints lw 2 pt 5 lc rgb "#1f618d" title "restore-cards (median of $runs)", \
     "$SWEEP_DATA" using 1:3 with linespoints lw 2 pt 4 dt 2 lc rgb "#7f8c8d" title "I/O floor: reading, reporting and writing, decisions given (median of $runs)", \
     "$SWEEP_DATA" using 1:4:(seconds(\$4)) with labels offset -2.5,1 notitle, \
     "$SWEEP_DATA" using 1:2:(seconds(\$2)) with labels offset 2.5,-1 notitle
GNUPLOT
  echo "wrote $SWEEP_PNG"
}

if [[ ${1:-} == --sweep ]]; then
  drawSweep
  exit
fi

measure() {
  mkdir -p "$WORK_DIR/plot"
  echo "# runs $RUNS; cards tool_cpu_s baseline_measured_s baseline_extrapolated_s; $(sourceState)" >"$DATA"
  buildBench
  generateWorkloads
  local n input measured extrapolated expected perCard=""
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
    echo "$n $CPU $measured $extrapolated" | tee -a "$DATA"
  done
}

case ${1:-} in
  --replot) RUNS=$(awk 'NR == 1 {print $3 + 0}' "$DATA") ;;
  --quick) RUNS=1 && measure ;;
  *) measure ;;
esac
mkdir -p "$(dirname "$PNG")"

gnuplot <<GNUPLOT
set terminal pngcairo size 900,640 font "DejaVu Sans,11"
set output "$PNG"
set title "restore-cards against the full-matrix baseline, 30,000 reference names"
set logscale xy
set format x "10^{%L}"
set format y "10^{%L}"
set xrange [50:2000000]
set xlabel "cards"
set ylabel "CPU seconds (user + system)"
set grid xtics ytics mxtics mytics
set key below left Left reverse maxrows 3 box
set bmargin 8
set offsets 0, 0, graph 0.08, graph 0.08
seconds(t) = t < 10 ? sprintf("%.2g s", t) : sprintf("%.0f s", t)
plot "$DATA" using 1:3 with linespoints lw 2 pt 7 lc rgb "#c0392b" title "baseline, measured (median of $RUNS up to 1,000 cards, 1 run at 10,000)", \
     "$DATA" using 1:4 with linespoints lw 2 pt 6 dt 2 lc rgb "#c0392b" title "baseline, extrapolated linearly from its time per card at 10,000", \
     "$DATA" using 1:2 with linespoints lw 2 pt 5 lc rgb "#1f618d" title "restore-cards, measured (median of $RUNS)", \
     "$DATA" using 1:3:(seconds(\$3)) with labels offset -2.5,1 notitle, \
     "$DATA" using 1:(\$1 > $BASELINE_UP_TO ? \$4 : 1/0):(seconds(\$4)) with labels offset -2.5,1 notitle, \
     "$DATA" using 1:2:(seconds(\$2)) with labels offset 0,-1.2 notitle
GNUPLOT
echo "wrote $PNG"
