/*
 * Runs the whole game through the GameTest fixture: each frame advances the virtual clock and
 * calls update, input arrives as posted window messages, and the recording draw driver captures
 * draw calls when it is switched on. Tests often set state, step and outcome directly to enter a
 * phase, and stack the deck so each deal is known. They then read the table's sprites, the hands
 * and the saved preferences file. Cards are dealt dealer, player, dealer, player, so the first and
 * third stacked values go to the dealer.
 */
#include "game/preferences.h"
#include "game_fixture.h"
#include "tests/support/temp_dir.h"

using namespace blackjack;
using tandrel::narrowText;

namespace {

class Game : public blackjack::test::GameTest {};

} // namespace

// Both expected values are exact binary fractions compared with EXPECT_EQ, so any change to the
// order or precision of springStep's float arithmetic fails here. y stays 0 because its target is
// 0.
TEST(Springs, StepTowardTheTargetInSinglePrecision) {
    TPose position{}, velocity{}, target{100, 0, 0, 0, 0, 0};
    springStep(position, velocity, target, 8);
    EXPECT_EQ(position.x, 3.125f);
    springStep(position, velocity, target, 8);
    EXPECT_EQ(position.x, 8.49609375f);
    EXPECT_EQ(position.y, 0);
}

TEST_F(Game, TitleHelpAndInitLeadToTheTableWithoutABanner) {
    // The file is written after createGame ran in SetUp, yet the money is 1250 at "ready", so the
    // file is read during the game's own steps rather than at creation.
    tandrel::test::writeFileBytes(narrowText(prefsPath), "1250\r\n");
    frame();
    EXPECT_EQ(table.springs.sprites, 20);
    EXPECT_EQ(table.background->target1.alpha, 1);
    // A click on the title screen moves to help.
    click(500, 500);
    frame();
    EXPECT_EQ(narrowText(game->state), "help");
    EXPECT_EQ(table.background->target1.x, 850);
    EXPECT_EQ(table.springs.sprites, 8);
    frame();
    EXPECT_EQ(table.ufo->target1, (TPose{200, 160, 0, 1, 1, 1}));
    press(KEY_SPACE);
    frame();
    frame();
    EXPECT_EQ(narrowText(game->state), "ready");
    EXPECT_EQ(table.player->money, 1250);
    ASSERT_EQ(game->sprites.size(), 10u);
    EXPECT_EQ(game->sprites[5], table.win);
    EXPECT_EQ(game->sprites[9], table.bust);
    EXPECT_TRUE(table.betDisplay->visible);
    EXPECT_EQ(table.win->target1.alpha, 0);
    EXPECT_EQ(table.lose->target1.alpha, 0);
    EXPECT_EQ(table.ufo->target1.x, -300);
}

TEST_F(Game, HelpTextIsWrittenAtHalfAlphaBeforeThePictures) {
    game->state = u"help";
    draw->recording = true;
    draw->calls.clear();
    frame();
    ASSERT_GT(draw->calls.size(), 20u);
    EXPECT_EQ(draw->calls[0], "setAlpha 0.5");
    EXPECT_EQ(helpText().size(), 16u);
    EXPECT_EQ(std::u16string(helpText()[0].text), u"Welcome to Zorvath Blackjack by Orlek.");
    const auto firstAlphaOne = std::find(draw->calls.begin(), draw->calls.end(), "setAlpha 1");
    const auto drawsBefore =
        std::count_if(draw->calls.begin(), firstAlphaOne,
                      [](const std::string& c) { return c.rfind("draw ", 0) == 0; });
    // Each character of the 16 help lines counts once, so help text takes one draw call per glyph.
    size_t glyphs = 0;
    for (const auto& line : helpText())
        for (const char16_t* c = line.text; *c; ++c) glyphs += 1;
    EXPECT_EQ(static_cast<size_t>(drawsBefore), glyphs)
        << "every glyph (spaces too) before any picture";
}

// With money 5 the raise arrow stops at 5, and with money 500 it stops at the cap of 100. Moving
// the held button down to y 430 lowers the bet to its floor of 1.
TEST_F(Game, TheBetStaysWithinOneAndTheMoneyOrAHundred) {
    reachTable();
    table.player->money = 5;
    moveTo(80, 320);
    system->post(nullptr, tandrel::WM_LBUTTONDOWN, 0, tandrel::pointLParam(80, 320));
    for (int i = 0; i < 30; ++i) frame(40);
    EXPECT_EQ(table.player->bet, 5);
    table.player->money = 500;
    for (int i = 0; i < 200; ++i) frame(80);
    EXPECT_EQ(table.player->bet, 100);
    moveTo(80, 430);
    for (int i = 0; i < 200; ++i) frame(80);
    EXPECT_EQ(table.player->bet, 1);
}

// The press raises 1 to 2 at once. Four frames of 19 ms make 76 ms and raise it to 3. 75 ms more
// is not enough, and 2 ms after that, 77 in all, raises it to 4.
TEST_F(Game, HoldingOnTheArrowRaisesOncePer76MillisecondsOnlyInsideTheInnerRectangle) {
    reachTable();
    moveTo(80, 320);
    system->post(nullptr, tandrel::WM_LBUTTONDOWN, 0, tandrel::pointLParam(80, 320));
    frame(100);
    EXPECT_EQ(table.player->bet, 2) << "the first change comes at once";
    for (int i = 0; i < 4; ++i) frame(19); // 76 ms later
    EXPECT_EQ(table.player->bet, 3);
    frame(75);
    EXPECT_EQ(table.player->bet, 3) << "75 ms is not more than 75";
    frame(2);
    EXPECT_EQ(table.player->bet, 4);
    EXPECT_EQ(table.raiseArrow->target2.alpha, 0)
        << "reset after drawing; the glow was set this frame";
    system->post(nullptr, tandrel::WM_LBUTTONUP, 0, tandrel::pointLParam(80, 320));
    frame(100);
    moveTo(30, 320);
    system->post(nullptr, tandrel::WM_LBUTTONDOWN, 0, tandrel::pointLParam(30, 320));
    for (int i = 0; i < 10; ++i) frame(100);
    EXPECT_EQ(table.player->bet, 5) << "left of x 50 the held button is flushed after one frame";
}

TEST_F(Game, NumbersAreCentredOnTheirReference) {
    draw->recording = true;
    table.betDisplay->visible = true;
    draw->calls.clear();
    table.betDisplay->drawNumber(7, table.digits);
    table.moneyDisplay->visible = true;
    table.moneyDisplay->drawNumber(1000, table.digits);
    std::vector<std::string> draws;
    // Keeps the last two space-separated fields of each draw call, the x and y, such as "69 384".
    // The four digits of 1000 lie 25 pixels apart on y 384.
    for (const auto& c : draw->calls)
        if (c.rfind("draw ", 0) == 0) draws.push_back(c.substr(c.rfind(' ', c.rfind(' ') - 1) + 1));
    EXPECT_EQ(draws,
              (std::vector<std::string>{"69 384", "887 384", "912 384", "937 384", "962 384"}));
}

TEST_F(Game, ADealAlternatesDealerAndPlayerWithTheDealersFirstCardHidden) {
    reachTable();
    table.player->money = 100;
    table.player->bet = 10;
    // Space at "ready" first goes to "reset", and by the time "deal" is reached the deck holds all
    // 52 cards again.
    press(KEY_SPACE);
    frame();
    EXPECT_EQ(narrowText(game->state), "reset");
    release(KEY_SPACE);
    runUntil(u"deal");
    EXPECT_EQ(table.deck->cardCount(), 52);
    game->state = u"ready"; // stack the deck, then deal from it
    // Dealt in turn, the dealer gets an ace and a king and the player an ace and a queen: 21
    // against 21.
    dealStacked({CARD_ACE, CARD_ACE, CARD_KING, CARD_QUEEN});
    ASSERT_EQ(table.dealer->cardCount(), 2);
    ASSERT_EQ(table.player->cardCount(), 2);
    EXPECT_EQ(table.dealer->cardAt(0)->value, CARD_ACE);
    EXPECT_EQ(table.player->cardAt(1)->value, CARD_QUEEN);
    EXPECT_EQ(game->outcome, OUTCOME_PLAYER_BLACKJACK)
        << "both have 21: the player's blackjack wins";
    EXPECT_EQ(narrowText(game->state), "result");
    EXPECT_FALSE(table.dealer->cardAt(0)->faceUp);
    frame();
    // Settlement comes one frame after "result": 100 plus the bet of 10, saved as one CRLF line.
    EXPECT_EQ(table.player->money, 110);
    EXPECT_EQ(tandrel::test::readFileBytes(narrowText(prefsPath)), "110\r\n");
    frame();
    EXPECT_EQ(table.win->target1.alpha, 1);
    EXPECT_EQ(table.blackjack->target1.y, 620);
    EXPECT_FALSE(table.dealer->cardAt(0)->faceUp) << "only a dealer blackjack turns it over";
}

TEST_F(Game, FiveCardsEndTheTurnAtOnceAndWin) {
    reachTable();
    // The dealer gets 10 and 8 and the player 2 and 3. The three hits bring 2, 4 and 5: five cards
    // worth only 16, which still win.
    dealStacked({10, 2, 8, 3, 2, 4, 5});
    ASSERT_EQ(narrowText(game->state), "hit");
    // Each press posts a fresh key-down, so three presses give three hits without any release.
    for (int hit = 0; hit < 3; ++hit) {
        press(KEY_SPACE);
        frame();
    }
    EXPECT_EQ(table.player->cardCount(), 5);
    EXPECT_EQ(game->outcome, OUTCOME_PLAYER_WINS);
    EXPECT_EQ(narrowText(game->state), "result");
    EXPECT_FALSE(table.dealer->cardAt(0)->faceUp) << "the dealer does not play";
}

TEST_F(Game, EqualHandsStopTheDealerForATie) {
    reachTable();
    table.player->bet = 7;
    // Dealer 10 and 8 against player 10 and 8. At 18 each the dealer takes no card, and the bet of
    // 7 is neither won nor lost.
    dealStacked({10, 10, 8, 8});
    ASSERT_EQ(narrowText(game->state), "hit");
    press(KEY_H);
    frame(1000);
    runUntil(u"ready");
    EXPECT_EQ(table.dealer->cardCount(), 2);
    EXPECT_EQ(game->outcome, OUTCOME_TIE);
    EXPECT_EQ(table.player->money, 1000);
}

TEST_F(Game, TheDealerStopsAtFiveCards) {
    reachTable();
    // Dealer 2 and 3 against the player's 20. The dealer draws 4, 4 and 6, reaching 19 with five
    // cards, and stops; the five-card hand then beats 20.
    dealStacked({2, 10, 3, 10, 4, 4, 6});
    ASSERT_EQ(narrowText(game->state), "hit");
    click(500, 600); // the player's side: hold
    frame();
    EXPECT_EQ(narrowText(game->state), "hold");
    runUntil(u"ready");
    EXPECT_EQ(table.dealer->cardCount(), 5);
    EXPECT_EQ(table.dealer->handValue(), 19);
    EXPECT_EQ(game->outcome, OUTCOME_DEALER_WINS);
}

TEST_F(Game, LosingTheLastMoneyGoesBrokeAndSavesZero) {
    reachTable();
    table.player->money = 3;
    table.player->bet = 3;
    // Dealer 10 and 9, player 10 and 6. The hit brings a king, making 26, and the bet of 3 takes
    // the last of the money.
    dealStacked({10, 10, 9, 6, CARD_KING});
    press(KEY_SPACE);
    frame();
    EXPECT_EQ(game->outcome, OUTCOME_PLAYER_BUST);
    frame();
    EXPECT_EQ(narrowText(game->state), "broke");
    EXPECT_EQ(table.player->bet, 0);
    EXPECT_EQ(tandrel::test::readFileBytes(narrowText(prefsPath)), "0\r\n");
    frame();
    EXPECT_FALSE(table.moneyDisplay->visible);
    EXPECT_EQ(table.background->target2.alpha, 1);
    EXPECT_EQ(table.springs.cards, 50);
    EXPECT_FALSE(game->quitRequested);
    press(KEY_ESCAPE);
    frame();
    EXPECT_TRUE(game->quitRequested);
}

TEST_F(Game, SpaceHeldStartsExactlyOneDeal) {
    reachTable();
    press(KEY_SPACE);
    frame();
    runUntil(u"hit");
    runUntil(u"hit"); // still the player's turn while space stays held
    // Ten more frames with no new key-down show that the single held press dealt once and never
    // hit.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(table.player->cardCount(), 2) << "a held key acts once";
}

TEST_F(Game, EscapeEndsTheProgramInAnyState) {
    for (const char16_t* state : {u"title", u"help", u"ready", u"hit", u"hold"}) {
        game->quitRequested = false;
        game->state = state;
        press(KEY_ESCAPE);
        frame();
        EXPECT_TRUE(game->quitRequested) << narrowText(state);
        release(KEY_ESCAPE);
    }
}

TEST_F(Game, TheStepTimerCountsFromItsLastTick) {
    reachTable();
    // Dealer 10 and 7, player 10 and 9, so holding makes the dealer draw a third card.
    dealStacked({10, 10, 7, 9});
    ASSERT_EQ(narrowText(game->state), "hit");
    // The 5000 ms spent in "hit" must not count toward hold's steps. The 1 ms frames below advance
    // one step each.
    frame(5000); // a long wait in "hit"
    press(KEY_H);
    frame();
    EXPECT_EQ(narrowText(game->state), "hold");
    frame(1);
    EXPECT_EQ(game->step, 1) << "the first tick of hold comes in its first frame";
    frame(1);
    EXPECT_EQ(table.dealer->cardCount(), 3) << "and the dealer's card in the second";
}

TEST_F(Game, TheReadyStateShowsEachOutcome) {
    struct Case {
        int32_t outcome;
        float dealerAlpha, playerAlpha;
        TSprite* small;
        float smallY;
        TSprite* large;
        bool dealerCardTurned;
    };
    reachTable();
    dealStacked({10, 9, 7, 8});
    const Case cases[] = {
        {OUTCOME_DEALER_BUST, 0.4f, 1, table.bust.get(), 148, table.win.get(), false},
        {OUTCOME_PLAYER_BLACKJACK, 1, 0.4f, table.blackjack.get(), 620, table.win.get(), false},
        {OUTCOME_PLAYER_WINS, 1, 1, nullptr, 0, table.win.get(), false},
        {OUTCOME_TIE, 1, 1, nullptr, 0, table.tie.get(), false},
        {OUTCOME_DEALER_WINS, 1, 1, nullptr, 0, table.lose.get(), false},
        {OUTCOME_DEALER_BLACKJACK, 0.4f, 1, table.blackjack.get(), 148, table.lose.get(), true},
        {OUTCOME_PLAYER_BUST, 1, 0.4f, table.bust.get(), 620, table.lose.get(), false},
    };
    for (const auto& c : cases) {
        for (auto* banner : {table.win.get(), table.lose.get(), table.tie.get(), table.bust.get(),
                             table.blackjack.get()})
            banner->target1.alpha = 0;
        // Each case starts with every banner hidden and the dealer's first card face down, so only
        // this outcome's frame can show the banners or turn the card.
        table.dealer->cardAt(0)->faceUp = false;
        game->state = u"ready";
        game->outcome = c.outcome;
        frame();
        EXPECT_EQ(c.large->target1.alpha, 1) << c.outcome;
        if (c.small) {
            EXPECT_EQ(c.small->target1.alpha, 0.8f) << c.outcome;
            // 148 and 620 are the dealer's and the player's card rows, so the small banner lands
            // on the hand it names.
            EXPECT_EQ(c.small->target1.y, c.smallY) << c.outcome;
            EXPECT_EQ(c.small->position1.y, c.smallY) << "placed at once: " << c.outcome;
        }
        EXPECT_EQ(table.dealer->cardAt(0)->faceUp, c.dealerCardTurned) << c.outcome;
        // Dimmed cards move toward 0.4 while the outcome is shown.
        const float dealerBefore = table.dealer->cardAt(1)->position.alpha;
        const float playerBefore = table.player->cardAt(1)->position.alpha;
        for (int i = 0; i < 30; ++i) frame();
        // A drop of more than 0.1 in 30 frames marks a hand being dimmed toward 0.4. A hand that
        // is not dimmed must not drop that far.
        EXPECT_EQ(table.dealer->cardAt(1)->position.alpha < dealerBefore - 0.1f, c.dealerAlpha < 1)
            << c.outcome;
        EXPECT_EQ(table.player->cardAt(1)->position.alpha < playerBefore - 0.1f, c.playerAlpha < 1)
            << c.outcome;
        // Sixty frames in "hit" with the pointer moved away let the cards settle before the next
        // case measures its starting alpha.
        for (int i = 0; i < 60; ++i) {
            game->state = u"hit";
            moveTo(0, 400);
            frame();
        }
    }
}

TEST_F(Game, SettlementPaysOneBetForEveryWinAndTakesOneForEveryLoss) {
    reachTable();
    struct Case {
        int32_t outcome, money, bet, moneyAfter, betAfter;
        const char* state;
    };
    // A win pays one bet, a tie pays nothing and a loss takes one bet. After 15 - 10 the bet is
    // lowered to the 5 that is left, and 0 money leads to "broke" with a bet of 0.
    const Case cases[] = {
        {OUTCOME_DEALER_BUST, 100, 10, 110, 10, "ready"},
        {OUTCOME_PLAYER_BLACKJACK, 100, 10, 110, 10, "ready"},
        {OUTCOME_PLAYER_WINS, 100, 10, 110, 10, "ready"},
        {OUTCOME_TIE, 100, 10, 100, 10, "ready"},
        {OUTCOME_DEALER_WINS, 15, 10, 5, 5, "ready"},
        {OUTCOME_DEALER_BLACKJACK, 100, 10, 90, 10, "ready"},
        {OUTCOME_PLAYER_BUST, 10, 10, 0, 0, "broke"},
    };
    for (const auto& c : cases) {
        table.player->money = c.money;
        table.player->bet = c.bet;
        game->outcome = c.outcome;
        game->state = u"result";
        frame();
        EXPECT_EQ(table.player->money, c.moneyAfter) << c.outcome;
        EXPECT_EQ(table.player->bet, c.betAfter) << "the bet never exceeds the money";
        EXPECT_EQ(narrowText(game->state), c.state);
        EXPECT_EQ(tandrel::test::readFileBytes(narrowText(prefsPath)),
                  std::to_string(c.moneyAfter) + "\r\n");
    }
    THand nextRun;
    // The last case saved 0, which reading treats as no value, so the default 1000 stays.
    readPreferences(nextRun, prefsPath);
    EXPECT_EQ(nextRun.money, 1000) << "a broke player starts the next run with 1000";
}

TEST_F(Game, ADealerBustAndADealerBlackjackComeFromTheCards) {
    reachTable();
    // Dealer 10 and 6 against the player's 19. After the hold a king is put on top, so the dealer
    // reaches 26 and the player wins the default bet of 1.
    dealStacked({10, 10, 6, 9});
    press(KEY_H);
    frame();
    stackDeck({CARD_KING});
    runUntil(u"ready");
    EXPECT_EQ(game->outcome, OUTCOME_DEALER_BUST);
    EXPECT_EQ(table.player->money, 1001);

    game->state = u"ready";
    // Every dealt card goes back into the deck so that stackDeck can find the ace, the queen and
    // the nines again.
    for (auto* hand : {table.player.get(), table.dealer.get()})
        while (auto card = hand->takeTopCard()) table.deck->addCard(card);
    // The dealer gets an ace and a queen, 21 in two cards, against the player's 9 and 9.
    dealStacked({CARD_ACE, 9, CARD_QUEEN, 9});
    EXPECT_EQ(game->outcome, OUTCOME_DEALER_BLACKJACK);
    frame();
    EXPECT_EQ(table.player->money, 1000);
    frame();
    EXPECT_TRUE(table.dealer->cardAt(0)->faceUp) << "the dealer's blackjack is shown";
}
