/*
 * Keeps one process-wide set of card tables, fills their suit and value columns, and builds cards
 * by copying one table row. The image column is filled by the start-up code after
 * fillCardSuitsAndValues. createCard only reads the tables, so the tables must be filled before
 * any card is created.
 */
#include "game/card.h"

#include "runtime/error.h"

namespace blackjack {

TCardTables& cardTables() {
    static TCardTables tables;
    return tables;
}

void fillCardSuitsAndValues() {
    auto& tables = cardTables();
    size_t index = 0;
    for (const char16_t* suit : CARD_SUITS) {
        // The index advances with the value, so index = 13 × suit + value − 2. For example, the
        // ace of spades is 3 × 13 + 14 − 2 = 51.
        for (int32_t value = 2; value <= CARD_ACE; ++value, ++index) {
            tables.suits[index] = suit;
            tables.values[index] = value;
        }
    }
}

String cardImageName(const String& suit, int32_t value) {
    return u"images/" + tandrel::intToText(value) + u"_" + suit + u".png";
}

int32_t TCard::compare(const TCard& other) const {
    // Equal keys also give -1, so two cards never compare as equal.
    return other.shuffleKey < shuffleKey ? 1 : -1;
}

Ref<TCard> TCard::createCard(int32_t index) {
    if (index < 0 || index >= DECK_SIZE) throw tandrel::Error(tandrel::MSG_ARRAY_INDEX);
    const auto& tables = cardTables();
    auto card = std::make_shared<TCard>();
    card->suit = tables.suits[static_cast<size_t>(index)];
    card->value = tables.values[static_cast<size_t>(index)];
    // The image stays null if the faces were not loaded before this call.
    card->image = tables.images[static_cast<size_t>(index)];
    return card;
}

} // namespace blackjack
