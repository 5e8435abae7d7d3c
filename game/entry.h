// The game's start-up and frame loop.
#pragma once

#include <functional>

#include "game/game.h"

namespace blackjack {

// Milliseconds one update takes at least.
inline constexpr int32_t FRAME_MILLIS = 16;

// Everything the running game holds.
struct TGameSession {
    TTable table;
    Ref<TGame> game;
};

// Where the table's pictures come from, by name ("back", "n0".."n9" and the sprites' names):
// the game loads its embedded pictures, tests hand in stand-ins.
using TPictureSource = std::function<Ref<tandrel::TImage>(const String& name)>;

// Starts the modules the game runs on, in dependency order.
void startGameModules();

// Builds the table from pictures: the card back, the digits, the bet and money displays,
// the sprites at their start poses, a full deck in order and two empty hands.
void buildTable(TTable& table, const TPictureSource& picture);

// The game over a built table, with its step timer, keeping the money in prefsPath.
[[nodiscard]] Ref<TGame> createGame(TTable& table, const String& prefsPath);

// Opens the display: full screen 1024 x 768 x 32 at 60 Hz when the display has that mode,
// else (or when that fails) a 1024 x 768 window at 60 Hz. False when neither opens.
[[nodiscard]] bool openGameDisplay();

// Registers and loads the pictures, builds the table and the game object, seeds the
// random generator from the clock and shuffles the deck.
void setUpGame(TGameSession& session, const String& prefsPath);

// One pass of the frame loop: clear, update, hold the frame to 16 ms, the W switch,
// present; true when the program should end.
[[nodiscard]] bool runFrame(TGameSession& session);

// The program: start-up, then frames until Escape or the window's close box.
int gameMain();

} // namespace blackjack
