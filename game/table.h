// The table: the deck, both hands, the sprites, the number displays and the pictures they
// are drawn with. Made once at start-up; the game state machine moves things on it.
#pragma once

#include "game/hand.h"
#include <functional>

#include "game/sprite.h"

namespace blackjack {

// Left-button number and the keys the game reads (virtual-key codes).
inline constexpr int32_t KEY_ESCAPE = 27;
inline constexpr int32_t KEY_SPACE = 32;
inline constexpr int32_t KEY_H = 72;
inline constexpr int32_t KEY_W = 87;

struct TTable {
    Ref<TCardPile> deck;
    Ref<THand> player;
    Ref<THand> dealer;

    Ref<TSprite> raiseArrow, lowerArrow, hitMe, holdMe, dealMe;
    Ref<TSprite> bust, blackjack, win, lose, tie;
    Ref<TSprite> background; // title picture (layer 1), farewell picture (layer 2)
    Ref<TSprite> ufo;        // saucer (layer 1), title logo (layer 2)

    Ref<TNumberDisplay> betDisplay;
    Ref<TNumberDisplay> moneyDisplay;
    std::array<Ref<tandrel::TImage>, 10> digits;
    Ref<tandrel::TImage> cardBack;

    TSpringDivisors springs;
};

// Lays out a hand's cards (centred on x 512, 200 apart), steps each card's spring, and
// draws them first to last.
void layoutAndAnimate(THand& hand, float cardDivisor);
void drawCards(const THand& hand, tandrel::TImage* back);

// The twelve sprites at their start poses, made from the loaded pictures by name
// ("arrow", "hitme_glow", ...; see makeTableSprites in table.cpp).
void makeTableSprites(TTable& table,
                      const std::function<Ref<tandrel::TImage>(const String&)>& picture);

} // namespace blackjack
