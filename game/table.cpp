/*
 * Lays out, animates and draws the hands, and builds the table's sprites. layoutAndAnimate
 * recomputes every card's target x on each call, so the earlier cards slide left as a card is
 * added. drawCards draws first to last, so each card covers the one before it. makeTableSprites
 * gets its pictures by name through the callback.
 */
#include "game/table.h"

namespace blackjack {

void layoutAndAnimate(THand& hand, float cardDivisor) {
    const int32_t n = hand.cardCount();
    for (int32_t i = 0; i < n; ++i) {
        auto card = hand.cardAt(i);
        // With three cards the targets are 312, 512 and 712.
        card->target.x = static_cast<float>(612 - 100 * n + 200 * i);
        animate(*card, cardDivisor);
    }
}

void drawCards(const THand& hand, tandrel::TImage* back) {
    for (int32_t i = 0; i < hand.cardCount(); ++i) drawCard(*hand.cardAt(i), back);
}

void makeTableSprites(TTable& table,
                      const std::function<Ref<tandrel::TImage>(const String&)>& picture) {
    // Each listed pose is both the position and the target of its layer.
    auto make = [&](const String& name, const String& image1, const String& image2, TPose pose1,
                    const TPose* pose2) {
        auto sprite = TSprite::createSprite(name, picture(image1), picture(image2));
        sprite->position1 = sprite->target1 = pose1;
        // Without pose2, layer 2 keeps an all-zero position and a target of alpha 0, so it stays
        // invisible.
        if (pose2) sprite->position2 = sprite->target2 = *pose2;
        return sprite;
    };
    // Alpha 0 in both poses, so the arrows start hidden; the lower arrow is the same picture
    // turned 180 degrees.
    const TPose raise{70, 340, 0, 1, 1, 0}, lower{70, 428, 180, 1, 1, 0};
    const TPose dealerRow{512, 148, 0, 1, 1, 0}, playerRow{512, 620, 0, 1, 1, 0};
    const TPose centre{512, 384, 0, 1, 1, 0};
    table.raiseArrow = make(u"Arrow", u"arrow", u"arrow_glow", raise, &raise);
    table.lowerArrow = make(u"Arrow", u"arrow", u"arrow_glow", lower, &lower);
    table.hitMe = make(u"HitMe", u"hitme", u"hitme_glow", dealerRow, &dealerRow);
    table.holdMe = make(u"HoldMe", u"hold", u"hold_glow", playerRow, &playerRow);
    table.dealMe = make(u"DealMe", u"deal", u"deal_glow", centre, &centre);
    table.bust = make(u"Bust", u"bust", u"bust", dealerRow, nullptr);
    table.blackjack = make(u"Blackjack", u"blackjack", u"blackjack", dealerRow, nullptr);
    table.win = make(u"Win", u"win", u"win", centre, nullptr);
    table.lose = make(u"Lose", u"lose", u"lose", centre, nullptr);
    table.tie = make(u"Tie", u"tie", u"tie", centre, nullptr);
    table.background = make(u"Background", u"title", u"broke", centre, &centre);
    // Layer 1 starts and stays above the screen's top edge, tilted -30 degrees.
    table.ufo = make(u"Ufo", u"ufo", u"zorvath", TPose{1000, -400, -30, 1, 1, 1}, nullptr);
    // Layer 2 starts at x -600 and targets x 600, so it glides in from the left at half opacity.
    table.ufo->position2 = TPose{-600, 650, 0, 1, 1, 0.5f};
    table.ufo->target2 = TPose{600, 650, 0, 1, 1, 0.5f};
}

} // namespace blackjack
