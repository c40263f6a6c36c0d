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
# Needs gnuplot (Debian: apt-get install gnuplot-nox).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

RUNS=3
SIZES=(100 1000 10000 100000 1000000)
BASELINE_UP_TO=10000
PNG=$ROOT_DIR/doc/speed.png
DATA=$WORK_DIR/plot/speed.dat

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
