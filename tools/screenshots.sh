#!/usr/bin/env bash
# Takes the README's screenshots from the real game under an X server of its own:
# the title, the help text, a deal in progress, a result and the farewell screen.
#   bash tools/screenshots.sh [game executable]     (default: build/game/blackjack)
# Writes docs/screenshots/{title,help,deal,result,farewell}.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build/game/blackjack}")
out="$root/docs/screenshots"
caption="Tandrel Application"
work=$(mktemp -d)
server_pid="" game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "screenshots: $*" >&2; exit 1; }
[ -x "$game" ] || fail "no game at $game (build it first)"
mkdir -p "$out"

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" \
    >/dev/null 2>&1 &
server_pid=$!
read -r -t 30 number <"$work/display" || fail "Xvfb did not start"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; }
shot() { import -window root "$1"; }
# Mean brightness (0..1) of a rectangle of the screen.
brightness() {
    import -window root -crop "$1" +repage -colorspace gray -format '%[fx:mean]' info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# Calls "$@" every 0.2 s for up to $1 seconds.
poll() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.2
    done
}
prefs="$work/data/zorvath-blackjack/BlackjackPrefs.txt"
money() { tr -d '\r\n' <"$prefs" 2>/dev/null; }

# The first line of the help text, and the first card of the player's hand.
HELP_LINE=330x14+60+62
PLAYER_CARD=50x100+440+570
help_shown() { above "$(brightness $HELP_LINE)" "$(awk -v t="$title_help" 'BEGIN { print t + 0.015 }')"; }
cards_shown() { above "$(brightness $PLAYER_CARD)" 0.7; }

start_game() {
    mkdir -p "$(dirname "$prefs")"
    printf '%s\r\n' "$1" >"$prefs"
    (cd "$work" && exec env XDG_DATA_HOME="$work/data" "$game" >/dev/null 2>"$work/stderr") &
    game_pid=$!
    local id
    id=$(xdotool search --sync --name "$caption" | head -1)
    xdotool windowfocus --sync "$id"
    sleep 3 # the title picture fades in
}
stop_game() {
    xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
    poll 30 eval '! kill -0 $game_pid 2>/dev/null' || kill "$game_pid"
    wait "$game_pid" || true
    game_pid=""
}
# Space until the player's first card shows: past the title and help, then the deal.
deal_cards() {
    local tries
    for tries in $(seq 20); do
        cards_shown && return 0
        press space
        poll 6 cards_shown && return 0
    done
    fail "no cards were dealt"
}

# Title, help, a deal, its result.
start_game 1000
title_help=$(brightness $HELP_LINE)
shot "$out/title.png"
for tries in $(seq 20); do
    press space
    poll 3 help_shown && break
done
help_shown || fail "the help text did not show"
sleep 2.5 # the saucer flies in
shot "$out/help.png"
deal_cards
sleep 2.5 # the other cards
shot "$out/deal.png"
for tries in $(seq 60); do
    [ "$(money)" != 1000 ] && break
    press h
    poll 1 eval '[ "$(money)" != 1000 ]' || true
done
# A tie keeps 1000: then the result is the banner alone, so take it anyway.
sleep 2
shot "$out/result.png"
stop_game

# The farewell: one unit left; hitting until bust loses it.
start_game 1
deal_cards
for tries in $(seq 300); do
    [ "$(money)" = 0 ] && break
    press space
    poll 1 eval '[ "$(money)" = 0 ]' || true
done
[ "$(money)" = 0 ] || fail "the money never ran out"
sleep 9 # the farewell picture fades in slowly, the last button fades out
shot "$out/farewell.png"
stop_game
echo "screenshots written to $out"
ls -l "$out"
