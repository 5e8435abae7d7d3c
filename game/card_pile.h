// An ordered pile of cards, the first being the top; the deck is one.
#pragma once

#include <vector>

#include "game/card.h"

namespace blackjack {

class TCardPile : public tandrel::Object {
public:
    // The card at a place counting from 0, or null when the pile is shorter.
    [[nodiscard]] Ref<TCard> cardAt(int32_t index) const;
    // Number of cards.
    [[nodiscard]] int32_t cardCount() const;
    // Removes and returns the top card, or null from an empty pile.
    Ref<TCard> takeTopCard();
    // Puts a card at the end of the pile.
    virtual void addCard(Ref<TCard> card);
    // Draws a new key 0..64999 for every card in order, then sorts stably by key.
    void shuffle();
    // Sorts ascending by shuffle key; cards with equal keys keep their order.
    void sortByShuffleKey();

    // A pile of the 52 cards in deck-index order, 2 of clubs first, ace of spades last.
    [[nodiscard]] static Ref<TCardPile> createFullDeck();

protected:
    std::vector<Ref<TCard>> cards_; // first is the top
};

} // namespace blackjack
