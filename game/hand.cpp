/*
 * Places each dealt card on its hand's row and scores and compares blackjack hands. addCard sets a
 * card's start pose and spring target, handValue sums a hand, and compareHands turns both sums
 * into an OUTCOME_* code through a fixed order of checks.
 */
#include "game/hand.h"

namespace blackjack {

namespace {

constexpr float DEALER_ROW_Y = 148;
constexpr float PLAYER_ROW_Y = 620;
constexpr float SCREEN_HEIGHT = 768;

} // namespace

void THand::addCard(Ref<TCard> card) {
    TCard& c = *card;
    TCardPile::addCard(std::move(card));
    const int32_t n = cardCount();
    // The newest card's slot among n cards: n = 1 gives 512, n = 2 gives 612, and layoutAndAnimate
    // moves the earlier cards each frame.
    const auto x = static_cast<float>((612 - 100 * n) + 200 * (n - 1));
    if (isDealer) {
        c.position = {x, 0, -90, 0, 0, 0};
        c.target = {x, DEALER_ROW_Y, 0, 1, 1, 1};
    } else {
        c.position = {x, SCREEN_HEIGHT, 90, 0, 0, 0};
        c.target = {x, PLAYER_ROW_Y, 0, 1, 1, 1};
    }
    c.faceUp = true;
}

int32_t THand::handValue() const {
    int32_t hard = 0, soft = 0;
    bool aceSeen = false;
    for (const auto& card : cards_) {
        int32_t v = card->value;
        if (v >= CARD_JACK && v <= CARD_KING) v = 10;
        if (v == CARD_ACE) v = 1, aceSeen = true;
        hard += v;
        // Only one ace is ever counted as 11: for A, A, 9 hard is 11 and soft is 21.
        if (aceSeen) soft = hard + 10;
    }
    // Without an ace soft stays 0, so the test soft > hard falls back to hard.
    return soft < 22 && soft > hard ? soft : hard;
}

int32_t THand::compareHands(const THand& dealer, bool checkBlackjack) const {
    const int32_t p = handValue(), d = dealer.handValue();
    if (checkBlackjack) {
        if (p == 21) return OUTCOME_PLAYER_BLACKJACK;
        if (d == 21) return OUTCOME_DEALER_BLACKJACK;
    }
    if (p > 21) return OUTCOME_PLAYER_BUST;
    if (d > 21) return OUTCOME_DEALER_BUST;
    // This comes after the bust tests, so a five-card hand over 21 still loses.
    if (cardCount() == FIVE_CARD_HAND) return OUTCOME_PLAYER_WINS;
    if (dealer.cardCount() == FIVE_CARD_HAND) return OUTCOME_DEALER_WINS;
    if (p > d) return OUTCOME_PLAYER_WINS;
    if (p < d) return OUTCOME_DEALER_WINS;
    return OUTCOME_TIE;
}

} // namespace blackjack
