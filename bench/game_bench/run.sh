#!/usr/bin/env bash
# The game's benchmark, printed as figures:
#   (a) the cost of each table frame over scripted deals (median, 99th percentile);
#   (b) start-up to the first presented frame in a window, beside a minimal SDL2 + libpng
#       baseline measured in the same run, and the ratio;
#   (c) CPU time per second of play of the real game driven by xdotool.
#   bash bench/game_bench/run.sh [repetitions of (b)] [seconds of play for (c)]
# Builds into build-bench/ and runs everything on X servers of its own (xvfb-run).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/packages.sh"
ensure_packages >&2
repetitions=${1:-7}
play_seconds=${2:-40}

build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_TESTS=OFF >&2
cmake --build "$build" -j "$(nproc)" --target blackjack game_frame_bench game_startup_bench \
    startup_baseline_bench >&2
bin="$build/bench/game_bench"
game="$build/game/blackjack"

# A screen of 1024 x 768: the game opens full screen as it does for players.
full=(xvfb-run -a -s '-screen 0 1024x768x24 -noreset')
# A larger screen has no 1024 x 768 mode, so the game opens a window, as the baseline does.
windowed=(xvfb-run -a -s '-screen 0 1280x1024x24 -noreset')

echo "== (a) frame cost (Mesa software rasterizer under Xvfb; goal: p99 <= 10 ms)"
"${full[@]}" "$bin/game_frame_bench" 5

echo
echo "== (b) start-up to the first presented frame in a window (goal: <= 1.2 x baseline)"
export bin repetitions
"${windowed[@]}" bash "$root/bench/game_bench/startup.sh" | awk '
    { total[$1, ++n[$1]] = $2; open[$1, n[$1]] = $3; load[$1, n[$1]] = $4; extra[$1] = $5 }
    function median(kind, a,    v, i, j, t, c) {
        c = n[kind]
        for (i = 1; i <= c; i++) v[i] = a[kind, i]
        for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
    }
    END {
        if (extra["game"] != 0) print "  note: the game did not open a window (depth " extra["game"] ")"
        printf "  game      %8.1f ms to the first frame (display open %7.1f, pictures and objects ready %7.1f), median of %d\n", median("game", total), median("game", open), median("game", load), n["game"]
        printf "  baseline  %8.1f ms to the first frame (window open  %7.1f, 80 pictures decoded %7.1f), median of %d\n", median("base", total), median("base", open), median("base", load), n["base"]
        printf "  ratio game / baseline: %.2f\n", median("game", total) / median("base", total)
    }'

echo
echo "== (c) CPU time per second of play (the real game, ${play_seconds} s of scripted deals)"
export game play_seconds
"${full[@]}" bash "$root/bench/game_bench/play_cpu.sh"
