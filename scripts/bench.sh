#!/usr/bin/env bash
# Runs every benchmark, then prints one summary table: each figure, ours,
# the anchor measured beside it in the same run, their ratio and the goal.
# Figures are printed, never asserted. Each benchmark program is bounded in
# time (ZOREL_BENCH_LIMIT seconds, 900 by default); extra arguments go to
# every program (e.g. --benchmark_filter=...).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
limit=${ZOREL_BENCH_LIMIT:-900}
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
export ZOREL_BENCH_SUMMARY="$summary"
# Benchmarks never draw on the desktop: the window benchmark brings its
# own X server.
unset DISPLAY WAYLAND_DISPLAY
for b in build/default/bench_*; do
  [ -x "$b" ] || continue
  printf '\n[bench] %s\n' "$b"
  timeout --kill-after=10 "$limit" "$b" "$@"
  status=$?
  [ "$status" -eq 0 ] || printf '[bench] %s ended with status %s\n' "$b" "$status"
done

printf '\n[bench] summary (ratio = ours / anchor; every figure from this run)\n\n'
awk -F'\t' '
  function show(v) { return v == "-" ? "-" : v }
  {
    figure[NR] = $1; unit[NR] = $2; ours[NR] = $3; anchor[NR] = $4; name[NR] = $5; goal[NR] = $6
    ratio[NR] = ($4 != "-" && $4 + 0 != 0 && $3 != "-") ? sprintf("%.2f", $3 / $4) : "-"
    w = length($1 " (" $2 ")"); if (w > fw) fw = w
    if (length($5) > nw) nw = length($5)
  }
  END {
    if (NR == 0) { print "(no figures: were the benchmarks built and did they run?)"; exit }
    if (nw < 6) nw = 6
    fmt = "%-" fw "s  %10s  %10s  %-" nw "s  %7s  %s\n"
    printf fmt, "figure", "ours", "anchor", "anchor", "ratio", "goal"
    line = ""; for (i = 0; i < fw + nw + 48; i++) line = line "-"; print line
    for (i = 1; i <= NR; i++)
      printf fmt, figure[i] " (" unit[i] ")", show(ours[i]), show(anchor[i]), name[i], ratio[i], goal[i]
  }' "$summary"
