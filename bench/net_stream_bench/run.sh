#!/usr/bin/env bash
# The network stream benchmark, printed as figures:
#   (c) the "http" scheme downloading 64 MiB against curl from the same local server
#       (python's http.server, and a small sendfile server of the benchmark);
#   (d) the "tcp" stream against raw recv of the same 64 MiB.
# Each side is run against its baseline in turn; medians and the range of the ratios.
#   bash bench/net_stream_bench/run.sh [repetitions]
# Builds into build-bench/ (or $BUILD_DIR); every server listens on 127.0.0.1 only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/packages.sh"
ensure_packages curl python3 >&2
repetitions=${1:-5}

build=${BUILD_DIR:-"$root/build-bench"}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_TESTS=OFF >&2
cmake --build "$build" -j "$(nproc)" --target net_stream_bench >&2

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bench/net_stream_bench/net_stream_bench" "$folder" "$repetitions"
