/*
 * Keeps a pile as a vector whose front is the top card. Cards are added at the back and taken from
 * the front. A shuffle draws a new key for every card and then stable-sorts by key, so the card
 * order depends only on the keys drawn.
 */
#include "game/card_pile.h"

#include <algorithm>

#include "system/random.h"

namespace blackjack {

Ref<TCard> TCardPile::cardAt(int32_t index) const {
    if (index < 0 || index >= cardCount()) return nullptr;
    return cards_[static_cast<size_t>(index)];
}

int32_t TCardPile::cardCount() const {
    return static_cast<int32_t>(cards_.size());
}

Ref<TCard> TCardPile::takeTopCard() {
    if (cards_.empty()) return nullptr;
    // Erasing the front shifts every remaining card down by one place.
    Ref<TCard> card = std::move(cards_.front());
    cards_.erase(cards_.begin());
    return card;
}

void TCardPile::addCard(Ref<TCard> card) {
    cards_.push_back(std::move(card));
}

void TCardPile::shuffle() {
    for (auto& card : cards_)
        card->shuffleKey = tandrel::truncToInt(tandrel::randomInRange(0.0, 65000.0));
    sortByShuffleKey();
}

void TCardPile::sortByShuffleKey() {
    // A stable sort keeps cards with equal keys in their current order, so the result depends only
    // on the keys and the previous order.
    std::stable_sort(cards_.begin(), cards_.end(), [](const Ref<TCard>& a, const Ref<TCard>& b) {
        return a->shuffleKey < b->shuffleKey;
    });
}

Ref<TCardPile> TCardPile::createFullDeck() {
    auto deck = std::make_shared<TCardPile>();
    // Cards are created in index order, so the pile starts with the 2 of clubs on top.
    for (int32_t index = 0; index < DECK_SIZE; ++index) deck->addCard(TCard::createCard(index));
    return deck;
}

} // namespace blackjack
