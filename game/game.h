// TGame: the state machine that runs the game, one update per frame: the current state's
// handler, the drawing pass of the table, then the end-of-frame input housekeeping.
#pragma once

#include <vector>

#include "game/step_timer.h"
#include "game/table.h"

namespace blackjack {

class TGame : public tandrel::Object {
public:
    // One frame: handler, drawing pass, Escape test, mouse and key flushes.
    void update();
    // True when the pointer lies strictly inside the rectangle (the edges are outside).
    [[nodiscard]] bool mouseInRect(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // The drawing pass: backdrop, saucer, both hands, the numbers, the sprite list, then
    // the targets reset for the next frame.
    void drawTable();

    // A game in the "title" state over a table made at start-up.
    [[nodiscard]] static Ref<TGame> create(TTable& table, Ref<TStepTimer> stepTimer,
                                           String prefsPath);

    std::vector<Ref<TSprite>> sprites; // drawn after the hands, in order
    String state = u"title";           // name of the current state
    int32_t outcome = OUTCOME_NONE;    // of the last comparison
    int32_t step = 0;                  // sub-step of "reset", "deal" and "hold"
    int32_t buttonRefreshTime = 0;     // clock at the last button press
    int32_t lastBetChange = 0;         // clock at the last bet change
    bool flushMouseEachFrame = true;   // flush the mouse at the end of every frame
    bool quitRequested = false;        // ends the frame loop after this frame

    TTable* table = nullptr;   // everything on the table
    Ref<TStepTimer> stepTimer; // paces dealing and the dealer
    String prefsPath;          // where the money is kept

private:
    void stateTitle();
    void stateBroke();
    void stateHelp();
    void stateInit();
    void stateDeal();
    void stateReset();
    void stateHit();
    void stateHold();
    void stateResult();
    void stateReady();

    void showOutcome();
    void changeBetWithArrow(TSprite& arrow, int32_t x, int32_t y, int32_t change);
};

// The help screen's lines: x, y of each line's top-left corner and its text.
struct THelpLine {
    int32_t x, y;
    const char16_t* text;
};
[[nodiscard]] const std::vector<THelpLine>& helpText();

} // namespace blackjack
