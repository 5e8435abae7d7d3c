// A hand of cards on the table: the player's or the dealer's, with the blackjack rules.
#pragma once

#include "game/card_pile.h"

namespace blackjack {

// Outcomes of compareHands, from the player's side.
inline constexpr int32_t OUTCOME_PLAYER_BLACKJACK = 2;  // + bet
inline constexpr int32_t OUTCOME_DEALER_BUST = 3;       // + bet
inline constexpr int32_t OUTCOME_PLAYER_WINS = 1;       // + bet
inline constexpr int32_t OUTCOME_TIE = 0;               // money unchanged
inline constexpr int32_t OUTCOME_DEALER_WINS = -1;      // - bet
inline constexpr int32_t OUTCOME_DEALER_BLACKJACK = -2; // - bet
inline constexpr int32_t OUTCOME_PLAYER_BUST = -3;      // - bet
inline constexpr int32_t OUTCOME_NONE = 10;             // no finished deal yet

// Cards in a hand that wins regardless of the other hand, when not over 21.
inline constexpr int32_t FIVE_CARD_HAND = 5;

class THand : public TCardPile {
public:
    bool isDealer = false; // decides where the cards are placed
    int32_t money = 1000;  // the player's money (player's hand only)
    int32_t bet = 1;       // the player's stake for the next deal (player's hand only)

    // Appends a card and sends it flying in from the hand's edge of the screen, face up.
    void addCard(Ref<TCard> card) override;
    // The blackjack value: court cards count 10, one ace counts 11 when that stays under 22.
    [[nodiscard]] int32_t handValue() const;
    // Compares this (the player's) hand with the dealer's into an OUTCOME_* code;
    // checkBlackjack makes a 21 win outright (only right after the four-card deal).
    [[nodiscard]] int32_t compareHands(const THand& dealer, bool checkBlackjack) const;
};

} // namespace blackjack
