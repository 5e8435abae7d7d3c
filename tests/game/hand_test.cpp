/*
 * Checks scoring, outcome comparison, the starting money and bet, and where added cards start and
 * aim. handOf builds hands from bare values, and the dealer flag chooses the edge a card flies in
 * from and the row it aims at. The value table fixes how aces count. The comparison table fixes
 * which rule is checked first: busts come before the five-card rule, and the player's bust before
 * the dealer's. Blackjack counts only when checkBlackjack is set; without it, an ace and a jack is
 * an ordinary 21.
 */
#include <gtest/gtest.h>

#include "game/hand.h"

using namespace blackjack;

namespace {

// A hand of the given values (suits do not matter for the value).
THand handOf(std::initializer_list<int32_t> values, bool isDealer = false) {
    THand hand;
    hand.isDealer = isDealer;
    for (int32_t v : values) {
        auto card = std::make_shared<TCard>();
        card->value = v;
        hand.addCard(card);
    }
    return hand;
}

constexpr int32_t J = CARD_JACK, Q = CARD_QUEEN, K = CARD_KING, A = CARD_ACE;

} // namespace

TEST(Hand, StartsWithTheDefaultMoneyAndBet) {
    THand hand;
    EXPECT_FALSE(hand.isDealer);
    EXPECT_EQ(hand.money, 1000);
    EXPECT_EQ(hand.bet, 1);
    EXPECT_EQ(hand.cardCount(), 0);
}

TEST(Hand, Value) {
    struct Case {
        std::initializer_list<int32_t> cards;
        int32_t value;
    };
    // An ace counts 11 unless that passes 21, and then 1. So A, A, 9 is 11 + 1 + 9 = 21, A, 10, A
    // is 1 + 10 + 1 = 12, and four aces are 11 + 3 = 14.
    const Case cases[] = {
        {{}, 0},         {{A, A}, 12},     {{A, A, 9}, 21},    {{A, 6, 10}, 17},
        {{K, Q, 2}, 22}, {{A, K}, 21},     {{A, 5, 10}, 16},   {{J, Q}, 20},
        {{5, A}, 16},    {{10, A}, 21},    {{A, A, A, A}, 14}, {{2, 3, 4, 5, 6}, 20},
        {{9, A, A}, 21}, {{A, 10, A}, 12},
    };
    for (const auto& c : cases) {
        auto hand = handOf(c.cards);
        EXPECT_EQ(hand.handValue(), c.value) << "hand of " << c.cards.size() << " cards";
    }
}

TEST(Hand, CompareHands) {
    struct Case {
        std::initializer_list<int32_t> player, dealer;
        bool checkBlackjack;
        int32_t outcome;
    };
    const Case cases[] = {
        {{A, J},
         {A, Q},
         true,
         OUTCOME_PLAYER_BLACKJACK}, // the player's blackjack wins a tie of 21s
        {{9, 8}, {A, K}, true, OUTCOME_DEALER_BLACKJACK},
        {{A, J}, {9, 8}, false, OUTCOME_PLAYER_WINS}, // without the check 21 is ordinary
        {{A, J}, {A, Q}, false, OUTCOME_TIE},
        {{2, 3, 4, 5, 6}, {A, K}, false, OUTCOME_PLAYER_WINS}, // five cards beat 21
        {{10, K}, {2, 2, 3, 3, 4}, false, OUTCOME_DEALER_WINS},
        {{2, 2, 3, 3, 4}, {2, 2, 3, 3, 5}, false, OUTCOME_PLAYER_WINS}, // player's five first
        {{10, 5, K}, {10, 6, Q}, false, OUTCOME_PLAYER_BUST}, // 25 against 26: player bust first
        {{10, 8}, {10, 6, Q}, false, OUTCOME_DEALER_BUST},
        {{10, 8}, {10, 8}, false, OUTCOME_TIE},
        {{10, 9}, {10, 8}, false, OUTCOME_PLAYER_WINS},
        {{10, 7}, {10, 8}, false, OUTCOME_DEALER_WINS},
        {{10, 8, 4}, {10, 2, 3, 4, 9}, true, OUTCOME_PLAYER_BUST}, // bust beats five-card rule
        {{10, 5}, {10, 2, 3, 4, 9}, false, OUTCOME_DEALER_BUST},
    };
    for (const auto& c : cases) {
        auto player = handOf(c.player), dealer = handOf(c.dealer, true);
        EXPECT_EQ(player.compareHands(dealer, c.checkBlackjack), c.outcome)
            << player.handValue() << " against " << dealer.handValue();
    }
}

TEST(Hand, AddedCardsFlyInFromTheirEdgeTowardTheirColumn) {
    // Columns lie 100 apart from x 512, so the third card aims at 712. The player's cards start at
    // the bottom edge, y 768, turned 90, and aim at row 620. The dealer's start at y 0, turned
    // -90, and aim at row 148.
    auto player = handOf({2, 3, 4});
    auto third = player.cardAt(2);
    EXPECT_EQ(third->position, (TPose{712, 768, 90, 0, 0, 0}));
    EXPECT_EQ(third->target, (TPose{712, 620, 0, 1, 1, 1}));
    EXPECT_EQ(player.cardAt(0)->target.x, 512);
    EXPECT_EQ(player.cardAt(1)->target.x, 612);

    auto dealer = handOf({5}, true);
    EXPECT_EQ(dealer.cardAt(0)->position, (TPose{512, 0, -90, 0, 0, 0}));
    EXPECT_EQ(dealer.cardAt(0)->target, (TPose{512, 148, 0, 1, 1, 1}));
}

TEST(Hand, AddingACardTurnsItFaceUpAndKeepsItsVelocity) {
    THand hand;
    auto card = std::make_shared<TCard>();
    card->faceUp = false;
    card->velocity = {1, 2, 3, 4, 5, 6};
    hand.addCard(card);
    EXPECT_TRUE(card->faceUp);
    EXPECT_EQ(card->velocity, (TPose{1, 2, 3, 4, 5, 6}));
}
