#!/usr/bin/env bash
# End-to-end tests of the real game executable under an X server with real X input.
#   play_test.sh GAME X_INPUT deal     title to settlement, the money saved, W to a window and
#                                      back, the close box ending the program with status 0
#   play_test.sh GAME X_INPUT nodisplay  no display: one line on standard error, non-zero exit
# GAME is the executable, X_INPUT the XTest helper (find, focus, close).
# The test starts an Xvfb of its own so that its key presses reach no other program; when
# there is no Xvfb it uses $DISPLAY. Waits are polls with generous time-outs (a sanitizer
# build runs the game several times slower); no duration is asserted.
set -uo pipefail
game=$(realpath "$1") x_input=$(realpath "$2") case=$3
caption="Tandrel Application"
work=$(mktemp -d)
server_pid="" game_pid=""

cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/stderr" ]; then
        echo "--- game's standard error:" >&2
        tail -n 40 "$work/stderr" >&2
    fi
    exit 1
}

# Calls "$@" every 0.1 s until it succeeds or $limit seconds have passed.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

start_private_server() {
    command -v Xvfb >/dev/null || return 1
    local fifo="$work/display"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$fifo" \
        >/dev/null 2>&1 &
    server_pid=$!
    local number=""
    read -r -t 30 number <"$fifo" || return 1
    [ -n "$number" ] || return 1
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
}

# A key pressed as a person does: down, about 120 ms, up (the game polls once per frame).
press() {
    xdotool keydown "$1" && sleep 0.12 && xdotool keyup "$1"
}

game_running() { kill -0 "$game_pid" 2>/dev/null; }

# The id of the game's single top-level window, or nothing.
game_window() {
    local ids
    ids=$("$x_input" find "$caption" 2>/dev/null) || return 1
    [ "$(wc -l <<<"$ids")" -eq 1 ] || return 1
    echo "$ids"
}

# Waits for a game window other than $1 to appear alone, focuses it and prints its id.
await_new_window() {
    local old=$1 id=""
    grab() {
        game_running || fail "the game ended before its window appeared"
        id=$(game_window) && [ "$id" != "$old" ]
    }
    wait_for 60 grab || fail "no new game window appeared (previous: ${old:-none})"
    "$x_input" focus "$id" || fail "could not focus window $id"
    echo "$id"
}

# Presses W until the game opens its display anew, focuses the new window and prints its
# id. The game reads W only after its frame's update, so a press that arrives while the
# update runs is flushed with the frame's keys and W must be pressed again.
switch_with_w() {
    local old=$1 id="" end=$((SECONDS + 180))
    replaced() { id=$(game_window) && [ "$id" != "$old" ]; }
    gone() { [ "$(game_window)" != "$old" ]; }
    until replaced; do
        game_running || fail "the game ended while W was pressed"
        [ "$SECONDS" -ge "$end" ] && fail "W never switched the display (window $old)"
        press w
        wait_for 2 gone && wait_for 60 replaced && break
    done
    "$x_input" focus "$id" || fail "could not focus window $id"
    echo "$id"
}

# Full screen: covers the screen from (0, 0) and sets no size limits. A window: fixed size
# 1024 x 768 given as the window's minimum and maximum size.
window_kind() {
    local id=$1 info hints
    info=$(xwininfo -id "$id" 2>/dev/null) || return 1
    hints=$(xprop -id "$id" WM_NORMAL_HINTS 2>/dev/null) || return 1
    grep -q "Width: 1024" <<<"$info" && grep -q "Height: 768" <<<"$info" || {
        echo "other"
        return 0
    }
    grep -q "Map State: IsViewable" <<<"$info" || {
        echo "unmapped"
        return 0
    }
    if grep -q "minimum size: 1024 by 768" <<<"$hints" && grep -q "maximum size: 1024 by 768" <<<"$hints"; then
        echo "window"
    elif grep -q "Absolute upper-left X:  0$" <<<"$info" && grep -q "Absolute upper-left Y:  0$" <<<"$info" &&
        ! grep -q "minimum size" <<<"$hints"; then
        echo "fullscreen"
    else
        echo "other"
    fi
}

prefs_file() { echo "$work/data/zorvath-blackjack/BlackjackPrefs.txt"; }
prefs_inode() { stat -c %i "$(prefs_file)" 2>/dev/null; }

case_nodisplay() {
    local status
    mkdir -p "$work/data"
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/data" \
        timeout 120 "$game" >"$work/stdout" 2>"$work/stderr")
    status=$?
    [ "$status" -ne 0 ] || fail "exit status 0 without a display"
    [ "$status" -ne 124 ] || fail "the game did not end without a display"
    [ "$status" -lt 128 ] || fail "the game died of signal $((status - 128)) without a display"
    local lines
    lines=$(grep -c . "$work/stderr")
    [ "$lines" -eq 1 ] || fail "expected one line on standard error, got $lines"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "the error line does not end with a newline"
    [ -z "$(ls -A "$work/data")" ] || fail "the game wrote to its data folder without a display"
    echo "no display: status $status, error line: $(cat "$work/stderr")"
}

case_deal() {
    for tool in xdotool xwininfo xprop; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
    start_private_server || [ -n "${DISPLAY:-}" ] || fail "no X server"
    "$x_input" find "$caption" >/dev/null 2>&1 && fail "a game window is already open on $DISPLAY"

    # Money from an earlier run, so that the game must read it; the game saves by
    # replacing the file, so a new inode marks a save even when a tie keeps the sum.
    mkdir -p "$work/data/zorvath-blackjack"
    printf '500\r\n' >"$(prefs_file)"
    local first_inode
    first_inode=$(prefs_inode)

    (cd "$work" && exec env XDG_DATA_HOME="$work/data" "$game" >"$work/stdout" 2>"$work/stderr") &
    game_pid=$!

    local id
    id=$(await_new_window "") || exit 1
    [ "$(window_kind "$id")" = fullscreen ] ||
        fail "the game did not open full screen: $(window_kind "$id")"

    # Title -> help -> table -> deal.
    press space
    sleep 0.5
    press space
    sleep 0.5
    press space
    # Hold until the deal settles (a blackjack settles without a hold). H before the
    # player's turn does nothing, so keep pressing. The game drops a press that arrives
    # while it draws a frame, so when H has not settled the deal for a while, press space
    # too: it advances the title or help, starts the deal or hits, all of which lead on to
    # the settlement.
    saved() { [ -n "$(prefs_inode)" ] && [ "$(prefs_inode)" != "$first_inode" ]; }
    local end=$((SECONDS + 180)) tries=0
    until saved; do
        game_running || fail "the game ended during the deal"
        [ "$SECONDS" -ge "$end" ] && fail "the deal did not settle: the money was never saved"
        tries=$((tries + 1))
        if [ $((tries % 5)) -eq 0 ]; then press space; else press h; fi
        wait_for 1 saved
    done
    local money
    money=$(cat "$(prefs_file)")
    [[ "$money" =~ ^(499|500|501)$'\r'$ ]] ||
        fail "the preferences file holds $(od -c "$(prefs_file)" | head -2), not 500 +- 1 with CR LF"
    echo "deal settled; money saved: ${money%$'\r'}"

    # W: full screen -> window -> full screen, the game going on throughout.
    local kind
    id=$(switch_with_w "$id") || exit 1
    kind=$(window_kind "$id")
    [ "$kind" = window ] || fail "W from full screen gave '$kind', not a window"
    echo "W: window $id is a 1024 x 768 window"
    id=$(switch_with_w "$id") || exit 1
    kind=$(window_kind "$id")
    [ "$kind" = fullscreen ] || fail "W from the window gave '$kind', not full screen"
    echo "W: window $id is full screen again"
    game_running || fail "the game ended while switching"

    # The close box: WM_DELETE_WINDOW, as a window manager sends it.
    local saved_money
    saved_money=$(cat "$(prefs_file)")
    # A close request that arrives while the game is still opening its display is lost
    # (reported); ask again when the first goes unanswered.
    ended() { ! game_running; }
    local requests=0 end=$((SECONDS + 120))
    until ended; do
        [ "$SECONDS" -ge "$end" ] && fail "the game did not end after $requests close requests"
        "$x_input" close "$id" || ended || fail "could not send WM_DELETE_WINDOW"
        requests=$((requests + 1))
        wait_for 10 ended
    done
    [ "$requests" -eq 1 ] || echo "note: the game ended after $requests close requests"
    wait "$game_pid"
    local status=$?
    game_pid=""
    [ "$status" -eq 0 ] || fail "exit status $status after the window was closed"
    [ "$(cat "$(prefs_file)")" = "$saved_money" ] || fail "closing the window changed the money"
    echo "closed: exit status 0"
}

"case_$case"
