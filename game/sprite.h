// Everything on the table moves by one damped spring step per frame toward its target
// pose: sprites (a picture in two layers, the second usually a glow), cards, and the
// number displays drawn with the digit pictures.
#pragma once

#include <array>

#include "game/card.h"
#include "graphics/image.h"

namespace blackjack {

// Spring divisors: a larger divisor gives a slower, softer motion.
struct TSpringDivisors {
    float cards = 8;   // cardSpringDivisor
    float sprites = 8; // spriteSpringDivisor
};

// One spring step of every component: velocity += ((target - position) - velocity K) 2 / K^2,
// then position += velocity, all in 32-bit floats.
void springStep(TPose& position, TPose& velocity, const TPose& target, float divisor);

// A picture in two layers drawn at the same place.
class TSprite : public tandrel::Object {
public:
    TPose position1{0, 0, 0, 0, 0, 1}; // current pose of layer 1
    TPose target1{0, 0, 0, 1, 1, 1};   // target of layer 1
    TPose velocity1{};
    TPose position2{};               // current pose of layer 2
    TPose target2{0, 0, 0, 1, 1, 0}; // target of layer 2
    TPose velocity2{};
    Ref<tandrel::TImage> image1;
    Ref<tandrel::TImage> image2;
    String name; // for identification only

    // One spring step of both layers.
    void animate(float divisor);
    // Draws layer 1, then layer 2, each with its rotation, scale and alpha.
    void drawSprite() const;

    // A sprite with the initial poses.
    [[nodiscard]] static Ref<TSprite> createSprite(const String& name, Ref<tandrel::TImage> image1,
                                                   Ref<tandrel::TImage> image2);
};

// One spring step of a card.
void animate(TCard& card, float divisor);
// Draws a card's face (or the back when it is face down) with its pose.
void drawCard(const TCard& card, tandrel::TImage* back);

// Draws the player's bet or money with the digit pictures.
class TNumberDisplay : public tandrel::Object {
public:
    bool visible = false;    // nothing is drawn while false
    bool showsMoney = false; // the money, or else the bet
    int32_t x = 100;         // reference x: one digit is centred at x + 13
    int32_t y = 384;         // centre y of the digits

    // Draws value: with n digits, the first centred at x + 25 - 12 n, then every 25 pixels.
    void drawNumber(int32_t value, const std::array<Ref<tandrel::TImage>, 10>& digits) const;

    [[nodiscard]] static Ref<TNumberDisplay> create(bool showsMoney, int32_t x, int32_t y);
};

} // namespace blackjack
