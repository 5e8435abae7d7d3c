/*
 * Starts the game's modules, opens the display and sets up the session, then runs frames until the
 * game asks to quit. setUpGame depends on a fixed order: register the pictures, fill the card
 * tables, load the faces into the tables, build the table (whose full deck reads those tables),
 * create the game, then seed and shuffle. runFrame also handles the W key, which reopens the
 * display in the other mode.
 */
#include "game/entry.h"

#include <cstdio>

#include "game/assets.h"
#include "game/preferences.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_draw_driver.h"
#include "system/event_queue.h"
#include "system/input.h"
#include "system/random.h"
#include "system/system_driver.h"
#include "system/timer.h"

namespace blackjack {

using namespace tandrel;

namespace {

constexpr int32_t SCREEN_WIDTH = 1024;
constexpr int32_t SCREEN_HEIGHT = 768;
constexpr int32_t SCREEN_DEPTH = 32;
constexpr int32_t SCREEN_HERTZ = 60;
// Card pictures stay smooth while they shrink and turn.
constexpr int32_t CARD_IMAGE_FLAGS = IMAGE_FILTERED | IMAGE_MIPMAPPED;
// The dealing rhythm: one step of the dealing and the dealer's turn.
constexpr int32_t STEP_MILLIS = 300;

// A newly current context forgets these drawing settings: set them after every open.
void applyGameDrawingSettings() {
    // Both settings are reapplied after every successful openGraphics, because a new context loses
    // them.
    setAutoMidHandle(1);
    setBlendMode(BLEND_ALPHA);
}

// The default flags of -1 are passed through to the loader unchanged.
Ref<TImage> loadPicture(const String& name, int32_t flags = -1) {
    return loadImageFromUrl(u"incbin::images/" + name + u".png", flags);
}

} // namespace

bool openGameDisplay() {
    Ref<TGraphics> graphics;
    // The 32-bit mode is tried only when the display reports that it exists. A depth of 0 is the
    // fallback for both a missing mode and a failed open.
    if (graphicsModeExists(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH, 0))
        graphics = openGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH, SCREEN_HERTZ, 0);
    if (!graphics) graphics = openGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, 0, SCREEN_HERTZ, 0);
    if (!graphics) return false;
    applyGameDrawingSettings();
    return true;
}

void startGameModules() {
    startSystem();
    startInput();
    startEventQueue();
    startTimers();
    startImages();
    startOpenGLDrawing();
}

void buildTable(TTable& table, const TPictureSource& picture) {
    // The digits are stored by value, so digits[3] holds "n3".
    table.cardBack = picture(u"back");
    for (int32_t digit = 0; digit < 10; ++digit)
        table.digits[static_cast<size_t>(digit)] = picture(u"n" + intToText(digit));
    table.betDisplay = TNumberDisplay::create(false, 56, 384);
    table.moneyDisplay = TNumberDisplay::create(true, 910, 384);
    makeTableSprites(table, picture);
    table.deck = TCardPile::createFullDeck();
    table.player = std::make_shared<THand>();
    table.dealer = std::make_shared<THand>();
    // Only the dealer's hand is marked as the dealer.
    table.dealer->isDealer = true;
}

Ref<TGame> createGame(TTable& table, const String& prefsPath) {
    return TGame::create(table, TStepTimer::create(STEP_MILLIS), prefsPath);
}

void setUpGame(TGameSession& session, const String& prefsPath) {
    // Registration must come first, because the loads below go through the "incbin::" scheme by
    // these names.
    registerGameImages();
    // This must run before the loop below reads suits and values to build names, and before
    // buildTable creates the deck from the tables.
    fillCardSuitsAndValues();
    auto& cards = cardTables();
    for (int32_t index = 0; index < DECK_SIZE; ++index) {
        const auto i = static_cast<size_t>(index);
        cards.images[i] = loadImageFromUrl(
            u"incbin::" + cardImageName(cards.suits[i], cards.values[i]), CARD_IMAGE_FLAGS);
    }
    buildTable(session.table, [](const String& name) {
        // The card back gets the same smoothing flags as the faces, because it is drawn in their
        // place.
        return loadPicture(name, name == u"back" ? CARD_IMAGE_FLAGS : -1);
    });
    session.game = createGame(session.table, prefsPath);
    // Seeding happens just before the shuffle, so the first deal differs between runs.
    seedRandom(currentMillis());
    session.table.deck->shuffle();
}

bool runFrame(TGameSession& session) {
    auto& game = *session.game;
    clearScreen();
    const int32_t start = currentMillis();
    game.update();
    // Closing the window ends the program as Escape does.
    if (takeAppTerminate()) game.quitRequested = true;
    // This is a busy wait until 16 ms have passed since the update began. The subtraction keeps
    // the test valid across the clock's wrap.
    while (currentMillis() - (start + FRAME_MILLIS) < 0) {
    }
    // W switches between 32-bit full screen and the depth-0 window. Each switch closes the display
    // and then reopens it. Switching to full screen happens only when that mode exists. If the
    // reopen fails, openGameDisplay is tried. If that also fails, the frame returns true and the
    // program ends.
    if (keyHitCount(KEY_W)) {
        if (graphicsDepth() == SCREEN_DEPTH) {
            closeGraphics();
            if (openGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, 0, SCREEN_HERTZ, 0))
                applyGameDrawingSettings();
        } else if (graphicsModeExists(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH, 0)) {
            closeGraphics();
            if (openGraphics(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH, SCREEN_HERTZ, 0))
                applyGameDrawingSettings();
        }
        if (!currentGraphics() && !openGameDisplay()) {
            std::fputs("Zorvath Blackjack: the display could not be opened again.\n", stderr);
            return true;
        }
    }
    // Presenting is skipped when no display is open.
    if (currentGraphics()) presentFrame(-1);
    return game.quitRequested;
}

int gameMain() {
    startGameModules();
    if (!openGameDisplay()) {
        std::fputs(
            "Zorvath Blackjack: neither a full-screen display nor a window could be opened.\n",
            stderr);
        return 1;
    }
    TGameSession session;
    setUpGame(session, defaultPrefsPath());
    // Each pass is one frame. The loop ends when runFrame reports a quit.
    while (!runFrame(session)) {
    }
    return 0;
}

} // namespace blackjack
