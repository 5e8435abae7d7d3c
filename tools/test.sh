#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh              g++ build in build/
#   tools/test.sh --sanitize   clang build with AddressSanitizer and UBSan in build-sanitize/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
ensure_packages

build="$root/build" compiler=() options=()
if [ "${1:-}" = "--sanitize" ]; then
    build="$root/build-sanitize"
    compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    options=(-DTANDREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
    export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
fi
[ "${CI:-}" = true ] && options+=(-DTANDREL_WERROR=ON)

# Pictures and texts from outside the project; the tests that need them skip without.
if bash "$root/tools/corpora/fetch.sh" "$root/build-corpora"; then
    export TANDREL_CORPORA="$root/build-corpora"
else
    echo "Could not fetch the outside test corpora; the tests that need them will be skipped."
fi

cmake -S "$root" -B "$build" -G Ninja "${compiler[@]}" "${options[@]}"
cmake --build "$build" -j "$(nproc)"
cd "$build"
# Tests that need a display get one of their own when there is none.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s '-screen 0 1024x768x24 -noreset' ctest -j "$(nproc)" --output-on-failure
else
    ctest -j "$(nproc)" --output-on-failure
fi
