#!/usr/bin/env bash
# Plays the real game on $DISPLAY for $play_seconds seconds with xdotool (past the title and
# help, then deals: space, H) and prints its CPU time per second of play, from the kernel's
# account of the process (user and system time, as getrusage gives them).
set -euo pipefail
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
XDG_DATA_HOME="$work" "$game" >/dev/null 2>&1 &
pid=$!
id=$(xdotool search --sync --name "Tandrel Application" | head -1)
xdotool windowfocus --sync "$id"
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; }
ticks=$(getconf CLK_TCK)
cpu() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$pid/stat"; }
now() { date +%s.%N; }
sleep 2 # start-up done
cpu0=$(cpu) wall0=$(now)
end=$((SECONDS + play_seconds))
while [ "$SECONDS" -lt "$end" ]; do
    press space
    sleep 1.5
    press h
    sleep 1.5
done
cpu1=$(cpu) wall1=$(now)
deals=$(tr -d '\r' <"$work/zorvath-blackjack/BlackjackPrefs.txt" 2>/dev/null || echo "?")
awk -v c0="$cpu0" -v c1="$cpu1" -v w0="$wall0" -v w1="$wall1" -v m="$deals" 'BEGIN {
    printf "  %.1f s of play: %.2f s of CPU, %.0f ms of CPU per second (%.0f%% of one core); money at the end: %s\n",
        w1 - w0, c1 - c0, (c1 - c0) / (w1 - w0) * 1000, (c1 - c0) / (w1 - w0) * 100, m }'
xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
wait "$pid" || true
