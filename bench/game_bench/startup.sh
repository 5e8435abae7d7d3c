#!/usr/bin/env bash
# Runs the game's start-up and the baseline $repetitions times each, interleaved, on
# $DISPLAY; prints one line per run: kind, then the program's own figures.
set -euo pipefail
launch() { GAME_BENCH_T0_NS=$(date +%s%N) "$@"; }
for i in $(seq "$repetitions"); do
    echo "game $(launch "$bin/game_startup_bench")"
    echo "base $(launch "$bin/startup_baseline_bench")"
done
