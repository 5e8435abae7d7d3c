// Playing cards and the start-up tables that say which suit, value and face each of the
// 52 deck indexes has.
#pragma once

#include <array>
#include <cstdint>

#include "game/pose.h"
#include "runtime/text.h"

namespace tandrel {
class TImage;
}

namespace blackjack {

using tandrel::Ref;
using tandrel::String;

// Number of cards in the deck, and of entries in each card table.
inline constexpr int32_t DECK_SIZE = 52;
// Suit names in deck-index order.
inline constexpr const char16_t* CARD_SUITS[4] = {u"club", u"diamond", u"heart", u"spade"};
// Card values: 2..10, then jack, queen, king and ace.
inline constexpr int32_t CARD_JACK = 11;
inline constexpr int32_t CARD_QUEEN = 12;
inline constexpr int32_t CARD_KING = 13;
inline constexpr int32_t CARD_ACE = 14;

// The suit, value and face image of each deck index (13 x suit index + value - 2).
struct TCardTables {
    std::array<String, DECK_SIZE> suits;
    std::array<int32_t, DECK_SIZE> values{};
    std::array<Ref<tandrel::TImage>, DECK_SIZE> images;
};

// The process-wide card tables, read by createCard.
[[nodiscard]] TCardTables& cardTables();
// Fills the suit and value tables in index order: clubs, diamonds, hearts, spades, each 2..14.
void fillCardSuitsAndValues();
// The registered name of a face picture, such as "images/14_spade.png".
[[nodiscard]] String cardImageName(const String& suit, int32_t value);

// One playing card; all 52 exist for the whole run and move between deck and hands.
class TCard : public tandrel::Object {
public:
    String suit;                    // "club", "diamond", "heart" or "spade"
    int32_t value = 0;              // 2..10, 11 jack, 12 queen, 13 king, 14 ace
    int32_t shuffleKey = 0;         // key of the last shuffle, 0..64999
    TPose position{};               // current pose
    TPose target{0, 0, 0, 1, 1, 1}; // pose the card moves toward
    TPose velocity{};               // per-frame change of each component
    bool faceUp = true;             // face image when true, the shared back when false
    Ref<tandrel::TImage> image;     // face image

    // Orders by shuffle key: 1 when other's key is smaller, else -1 (never 0).
    [[nodiscard]] int32_t compare(const TCard& other) const;

    // A new card with the suit, value and image of a deck index.
    [[nodiscard]] static Ref<TCard> createCard(int32_t index);
};

} // namespace blackjack
