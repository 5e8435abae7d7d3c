/*
 * Moves and draws sprites, cards and number displays. springStep is the one motion rule, applied
 * each frame to both layers of a sprite or to a card. Drawing sets the runtime's rotation, scale
 * and alpha before each picture and resets them afterward, so whatever is drawn next starts
 * unrotated, unscaled and opaque.
 */
#include "game/sprite.h"

#include "graphics/draw2d.h"

namespace blackjack {

namespace {

// Pointers in TPose field order, so springStep can loop over all six components alike.
std::array<float*, 6> components(TPose& p) {
    return {&p.x, &p.y, &p.rotation, &p.scaleX, &p.scaleY, &p.alpha};
}

// A null image draws nothing, but the draw state is still set.
void drawPosed(tandrel::TImage* image, const TPose& pose) {
    tandrel::setRotationAndScale(pose.rotation, pose.scaleX, pose.scaleY);
    tandrel::setDrawAlpha(pose.alpha);
    if (image) tandrel::drawImage(*image, pose.x, pose.y, 0);
}

void resetDrawState() {
    tandrel::setRotationAndScale(0, 1, 1);
    tandrel::setDrawAlpha(1);
}

} // namespace

void springStep(TPose& position, TPose& velocity, const TPose& target, float divisor) {
    auto p = components(position), v = components(velocity);
    // The cast only gives access through the same pointer array; target values are only read.
    auto t = components(const_cast<TPose&>(target));
    // With divisor 8, a component at rest 100 short of its target gains velocity 100 × 2 / 64 =
    // 3.125 and moves that far in the first step.
    for (size_t i = 0; i < 6; ++i) {
        *v[i] = *v[i] + ((*t[i] - *p[i]) - *v[i] * divisor) * 2.0f / (divisor * divisor);
        *p[i] = *p[i] + *v[i];
    }
}

void TSprite::animate(float divisor) {
    springStep(position1, velocity1, target1, divisor);
    springStep(position2, velocity2, target2, divisor);
}

void TSprite::drawSprite() const {
    drawPosed(image1.get(), position1);
    drawPosed(image2.get(), position2);
    resetDrawState();
}

Ref<TSprite> TSprite::createSprite(const String& name, Ref<tandrel::TImage> image1,
                                   Ref<tandrel::TImage> image2) {
    auto sprite = std::make_shared<TSprite>();
    sprite->name = name;
    sprite->image1 = std::move(image1);
    sprite->image2 = std::move(image2);
    return sprite;
}

void animate(TCard& card, float divisor) {
    springStep(card.position, card.velocity, card.target, divisor);
}

void drawCard(const TCard& card, tandrel::TImage* back) {
    drawPosed(card.faceUp ? card.image.get() : back, card.position);
    resetDrawState();
}

void TNumberDisplay::drawNumber(int32_t value,
                                const std::array<Ref<tandrel::TImage>, 10>& digits) const {
    if (!visible) return;
    // n counts a minus sign too: it gets no picture but still shifts the digits. With 250, n = 3
    // and the digits sit at x - 11, x + 14 and x + 39.
    const std::string text = tandrel::narrowText(tandrel::intToText(value));
    const auto n = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < n; ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (c < '0' || c > '9') continue; // a minus sign has no picture
        tandrel::setDrawAlpha(0.9f);
        // A digit without a loaded picture leaves a gap in its slot.
        if (const auto& digit = digits[static_cast<size_t>(c - '0')])
            tandrel::drawImage(*digit, static_cast<float>(x + 25 - 12 * n + 25 * i),
                               static_cast<float>(y), 0);
        tandrel::setDrawAlpha(1);
    }
}

Ref<TNumberDisplay> TNumberDisplay::create(bool showsMoney, int32_t x, int32_t y) {
    auto display = std::make_shared<TNumberDisplay>();
    display->showsMoney = showsMoney;
    display->x = x;
    display->y = y;
    return display;
}

} // namespace blackjack
