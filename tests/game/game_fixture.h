// The whole game running frame by frame on the virtual system driver and the recording
// drawing driver, with a deck the test can stack.
#pragma once

#include <gtest/gtest.h>

#include "game/card_pile.h"
#include "game/entry.h"
#include "game/game.h"
#include "graphics/recording_draw_driver.h"
#include "system/input.h"
#include "system/virtual_system_driver.h"
#include "tests/support/temp_dir.h"

namespace blackjack::test {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_shared<tandrel::TVirtualSystemDriver>();
        system->clock = 100000;
        tandrel::setSystemDriver(system);
        draw = std::make_shared<tandrel::TRecordingDrawDriver>();
        draw->recording = false;
        tandrel::setGraphicsDriver(draw, tandrel::GFX_DOUBLE_BUFFER);
        ASSERT_NE(tandrel::openGraphics(1024, 768, 0, 60, 0), nullptr);
        tandrel::setBlendMode(tandrel::BLEND_ALPHA);
        fillCardSuitsAndValues();
        // The game's own table, with stand-in pictures instead of the embedded ones.
        buildTable(table, [this](const String& name) { return picture(name); });
        prefsPath = tandrel::widenText(dir.file("BlackjackPrefs.txt"));
        game = createGame(table, prefsPath);
    }
    void TearDown() override { tandrel::closeGraphics(); }

    Ref<tandrel::TImage> picture(const String& name) {
        auto image = tandrel::createImage(2, 2, 1, 0);
        images[name] = image;
        return image;
    }

    // One frame after ms milliseconds.
    void frame(int32_t ms = 16) {
        system->advanceMillis(ms);
        game->update();
    }

    void press(int32_t key) {
        system->post(nullptr, tandrel::WM_KEYDOWN, static_cast<uint64_t>(key),
                     tandrel::keyLParam(0x39, false, false, false));
    }
    void release(int32_t key) {
        system->post(nullptr, tandrel::WM_KEYUP, static_cast<uint64_t>(key),
                     tandrel::keyLParam(0x39, false, true, true));
    }
    void moveTo(int32_t x, int32_t y) {
        system->post(nullptr, tandrel::WM_MOUSEMOVE, 0, tandrel::pointLParam(x, y));
    }
    void click(int32_t x, int32_t y) {
        moveTo(x, y);
        system->post(nullptr, tandrel::WM_LBUTTONDOWN, 0, tandrel::pointLParam(x, y));
        system->post(nullptr, tandrel::WM_LBUTTONUP, 0, tandrel::pointLParam(x, y));
    }

    // Runs frames until the state changes to `to` (or a limit of frames passes).
    void runUntil(const String& to, int limit = 400) {
        for (int i = 0; i < limit && game->state != to; ++i) frame();
        ASSERT_EQ(tandrel::narrowText(game->state), tandrel::narrowText(to));
    }

    // Puts cards of the given values on top of the deck in that order.
    void stackDeck(std::initializer_list<int32_t> values) {
        auto deck = std::make_shared<TCardPile>();
        std::vector<Ref<TCard>> rest;
        for (int32_t i = 0; i < table.deck->cardCount(); ++i) rest.push_back(table.deck->cardAt(i));
        for (int32_t v : values) {
            auto at = std::find_if(rest.begin(), rest.end(),
                                   [&](const Ref<TCard>& c) { return c->value == v; });
            deck->addCard(*at);
            rest.erase(at);
        }
        for (auto& card : rest) deck->addCard(card);
        table.deck = deck;
    }

    // Goes from the title to the first "ready" frame.
    void reachTable() {
        press(KEY_SPACE);
        frame();
        press(KEY_SPACE);
        frame();
        frame();
        ASSERT_EQ(tandrel::narrowText(game->state), "ready");
    }

    // From "ready", deals the stacked cards: dealer, player, dealer, player.
    void dealStacked(std::initializer_list<int32_t> values) {
        game->state = u"deal";
        game->step = 0;
        stackDeck(values);
        for (int i = 0; i < 200 && game->state == u"deal"; ++i) frame();
    }

    tandrel::test::TempDir dir;
    Ref<tandrel::TVirtualSystemDriver> system;
    Ref<tandrel::TRecordingDrawDriver> draw;
    TTable table;
    std::map<String, Ref<tandrel::TImage>> images;
    String prefsPath;
    Ref<TGame> game;
};

} // namespace blackjack::test
