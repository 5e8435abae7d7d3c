#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan into build-fuzz/ and
# runs each for FUZZ_SECONDS (default 60) from a copy of its seed corpus in fuzz/corpus/.
#   tools/fuzz.sh [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
ensure_packages

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_FUZZ=ON -DTANDREL_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi
# Pictures up to the 2^28-byte cap come and go; a small quarantine keeps freed ones from
# counting against the memory limit.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=32 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
    work=$(mktemp -d)
    cp -r "$root/fuzz/corpus/$target/." "$work/"
    echo "== fuzzing $target for ${FUZZ_SECONDS:-60} s"
    if ! "$build/fuzz/$target" -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=2048 \
        -max_len=262144 -timeout=20 -print_final_stats=1 -artifact_prefix="$build/$target-" \
        "$work" 2>"$build/$target.log"; then
        tail -n 60 "$build/$target.log"
        echo "== $target FAILED"
        failed=1
    else
        grep -E 'stat::number_of_executed_units|Done' "$build/$target.log" | tail -n 2
    fi
    rm -rf "$work"
done
exit $failed
