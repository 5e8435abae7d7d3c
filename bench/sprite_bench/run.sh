#!/usr/bin/env bash
# The sprite benchmark: installs what it needs (as root), builds the programs into
# build-bench/, runs them interleaved on one X server and prints the figures.
#   bash bench/sprite_bench/run.sh [repetitions] [seconds per run]
# SFML (a peer, not a project dependency) and valgrind are installed here only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/packages.sh"
ensure_packages libsfml-dev valgrind python3 >&2

build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_TESTS=OFF \
    >&2
cmake --build "$build" -j "$(nproc)" --target sprite_bench_draw2d sprite_bench_sdl \
    sprite_bench_sfml sprite_bench_cost >&2

run=(python3 "$root/bench/sprite_bench/interleave.py" "$build/bench/sprite_bench" "$@")
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s '-screen 0 1024x768x24 -noreset' "${run[@]}"
else
    "${run[@]}"
fi
