#!/usr/bin/env bash
# Replicated objects against raw ENet over 127.0.0.1, printed as figures:
#   (a) slot updates from one process to another: 1,000 objects, 4 slots of each per round,
#       one reliable packet per object;
#   (b) the same updates relayed by a hub to 8 receiving clients (10 processes), first with
#       ENet's own socket buffers, then with RECEIVE_BUFFER bytes (default 4 MiB) asked for
#       every host of both sides, so that drops of full buffers can be told apart from
#       processor cost.
# Each beside raw ENet doing the same in the same run: the two sides take turns, the first
# one changing every repetition, and the ratios pair the runs of one repetition.
#   bash bench/net_sync_bench/run.sh [BUILD FOLDER] [REPETITIONS]
# Builds nothing: build the net_sync_bench target in that folder first (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
repetitions=${2:-5}
receive_buffer=${RECEIVE_BUFFER:-4194304}
bench="$build/bench/net_sync_bench/net_sync_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build the net_sync_bench target first" >&2
    exit 1
fi

# One line per run: case, repetition, then the program's own line.
runs() {
    local label=$1 mode=$2
    shift 2
    for rep in $(seq "$repetitions"); do
        local order=(layer raw)
        if ((rep % 2 == 0)); then order=(raw layer); fi
        for side in "${order[@]}"; do
            local line
            line=$("$bench" "$mode" "$side" "$@")
            echo "$label $rep $line"
        done
        echo "$label: repetition $rep of $repetitions done" >&2
    done
}

{
    runs a pair
    runs b fanout
    runs b2 fanout --receive-buffer "$receive_buffer"
} | awk -v reps="$repetitions" -v buffer="$receive_buffer" '
    {
        label = $1; rep = $2; side = $4
        for (i = 5; i <= NF; i++) { split($i, kv, "="); field[kv[1]] = kv[2] }
        rate[label, side, rep] = field["packets_per_second"]
        each[label, side, rep] = field["per_receiver"]
        sender[label, side, rep] = field["cpu_sender"]
        hub[label, side, rep] = field["cpu_hub"]
        receivers[label, side, rep] = field["cpu_receivers"]
        drops[label, side, rep] = field["udp_drops"]
    }
    function median(a, label, side,    v, i, j, t) {
        for (i = 1; i <= reps; i++) v[i] = a[label, side, i]
        for (i = 1; i <= reps; i++) for (j = i + 1; j <= reps; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return reps % 2 ? v[(reps + 1) / 2] : (v[reps / 2] + v[reps / 2 + 1]) / 2
    }
    function side_line(label, side, name, fanout) {
        printf "  %-9s %9.0f packets/s", name, median(rate, label, side)
        if (fanout) printf " (%7.0f per client)", median(each, label, side)
        printf "   processor: sender %3.0f%%", 100 * median(sender, label, side)
        if (fanout) printf ", hub %3.0f%%, each client %3.0f%%", 100 * median(hub, label, side), 100 * median(receivers, label, side)
        else printf ", receiver %3.0f%%", 100 * median(receivers, label, side)
        printf "   udp drops %6.0f\n", median(drops, label, side)
    }
    function ratio_line(label,    r, i, lo, hi) {
        lo = 1e9; hi = 0
        for (i = 1; i <= reps; i++) {
            r[label, "x", i] = rate[label, "layer", i] / rate[label, "raw", i]
            if (r[label, "x", i] < lo) lo = r[label, "x", i]
            if (r[label, "x", i] > hi) hi = r[label, "x", i]
        }
        printf "  ratio layer / raw: %.2f median [%.2f .. %.2f] over %d paired runs\n", median(r, label, "x"), lo, hi, reps
    }
    function block(label, title, fanout) {
        print title
        side_line(label, "layer", "layer", fanout)
        side_line(label, "raw", "raw ENet", fanout)
        ratio_line(label)
    }
    END {
        print "Packets per second delivered after the warm-up, medians of " reps " runs; processor is each"
        print "process'"'"'s share of one core over the same time; udp drops are datagrams the kernel"
        print "dropped for full receive buffers during a run (whole machine). Goal: layer >= 0.8 x raw."
        block("a", "== (a) slot updates between two processes (1,000 objects x 4 slots per round)", 0)
        block("b", "== (b) fan-out through a hub to 8 clients, packets received by all clients", 1)
        block("b2", "== (b) again, every host asking for " buffer " bytes of receive buffer", 1)
    }'
