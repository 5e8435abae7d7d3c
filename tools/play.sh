#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
ensure_packages

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$(nproc)"
if [ -x "$root/build/game/blackjack" ]; then
    exec "$root/build/game/blackjack"
fi
echo "The game was not built."; exit 1
