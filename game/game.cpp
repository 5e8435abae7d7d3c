/*
 * Runs the game as a state machine keyed by the string `state`, advanced once per frame through
 * update. Each state reads input, sets sprite and card targets and alphas, and picks the next
 * state by assigning to `state`. drawTable then animates and draws everything and resets the
 * per-frame alphas, so any state that wants dimming or glows must set them again every frame.
 * Dealing, resetting and the dealer's turn are paced by `step`, which stepTimer's ticks advance.
 * `outcome` comes from compareHands and decides the banners and the money change. Preferences are
 * read on init and saved after every result.
 */
#include "game/game.h"

#include "game/preferences.h"
#include "graphics/draw2d.h"
#include "system/input.h"
#include "system/system_driver.h"

namespace blackjack {

using tandrel::buttonHitCount;
using tandrel::currentMillis;
using tandrel::isButtonDown;
using tandrel::isKeyDown;
using tandrel::keyHitCount;

namespace {

constexpr int32_t LEFT_BUTTON = 1;
constexpr int32_t MAX_BET = 100;
// While the button is held on an arrow, the bet changes by at most one every 75 ms.
constexpr int32_t BET_REPEAT_MILLIS = 75;
// A button's glow is cleared this long after buttonRefreshTime, which each press resets.
constexpr int32_t BUTTON_GLOW_MILLIS = 300;
constexpr int32_t DEAL_STEP_MILLIS = 300;
constexpr int32_t DEALER_STEP_MILLIS = 600;

void setCardAlphas(THand& hand, float alpha) {
    for (int32_t i = 0; i < hand.cardCount(); ++i) hand.cardAt(i)->target.alpha = alpha;
}

void setCardTargets(THand& hand, const TPose& target) {
    for (int32_t i = 0; i < hand.cardCount(); ++i) hand.cardAt(i)->target = target;
}

void takeCard(TCardPile& deck, THand& hand) {
    // An empty deck yields null, so the hand is left unchanged.
    if (auto card = deck.takeTopCard()) hand.addCard(card);
}

// Clock comparisons go by subtraction, so that they survive the clock's wrap.
bool clockPassed(int32_t now, int32_t moment) {
    // For example, now 1000 against a moment of 1300 gives -300, which has not passed yet. Equal
    // times count as not passed either.
    return now - moment > 0;
}

} // namespace

const std::vector<THelpLine>& helpText() {
    // Built once. Each line is drawn at its own x and y by stateHelp.
    static const std::vector<THelpLine> lines = {
        {60, 60, u"Welcome to Zorvath Blackjack by Orlek."},
        {160, 260, u"How to play!"},
        {50, 300, u"Raise and lower your bet with the arrows on"},
        {50, 320, u"the left side of the screen between hands."},
        {50, 360, u"Click on DEAL or hit space to deal the cards."},
        {50, 400, u"Click on the dealers hand or hit space to get"},
        {50, 420, u"an extra card."},
        {50, 460, u"Click on your hand or hit H to hold."},
        {50, 500, u"The winner is the one with the highest hand"},
        {50, 520, u"that is not above 21."},
        {50, 540, u"Aces count as either 11 or 1 and jacks, kings"},
        {50, 560, u"and queens count as 10."},
        {50, 620, u"If you get five cards without going bust you"},
        {50, 640, u"win."},
        {100, 680, u"Hit Escape to Quit at any time."},
        {130, 700, u"Hit SPACE to continue."},
    };
    return lines;
}

Ref<TGame> TGame::create(TTable& table, Ref<TStepTimer> stepTimer, String prefsPath) {
    auto game = std::make_shared<TGame>();
    // Only a raw pointer to the table is kept, so the table must outlive the game. TGameSession
    // holds both of them.
    game->table = &table;
    game->stepTimer = std::move(stepTimer);
    game->prefsPath = std::move(prefsPath);
    // Both clocks start at creation, so the first glow clear and the first bet change wait for
    // their intervals.
    game->buttonRefreshTime = game->lastBetChange = currentMillis();
    return game;
}

bool TGame::mouseInRect(int32_t x, int32_t y, int32_t width, int32_t height) const {
    const int32_t px = tandrel::pointerX(), py = tandrel::pointerY();
    // The edges are excluded. With x = 20 and width = 100, only px from 21 to 119 counts.
    return px > x && px < x + width && py > y && py < y + height;
}

void TGame::update() {
    // An unknown state runs no handler, but the table is still drawn.
    if (state == u"title")
        stateTitle();
    else if (state == u"help")
        stateHelp();
    else if (state == u"init")
        stateInit();
    else if (state == u"deal")
        stateDeal();
    else if (state == u"reset")
        stateReset();
    else if (state == u"hit")
        stateHit();
    else if (state == u"hold")
        stateHold();
    else if (state == u"result")
        stateResult();
    else if (state == u"ready")
        stateReady();
    else if (state == u"broke")
        stateBroke();
    drawTable();
    // Escape is read as held here. In every state, this ends the program at the end of the frame.
    if (isKeyDown(KEY_ESCAPE)) quitRequested = true;
    // Keys are flushed every frame after the states have read them. The mouse is flushed only
    // while flushMouseEachFrame is set. changeBetWithArrow clears that flag while the button is
    // held over an arrow, and stateReady sets it again once the pointer leaves both bet areas.
    if (flushMouseEachFrame) tandrel::flushMouse();
    tandrel::flushKeys();
}

void TGame::drawTable() {
    auto& t = *table;
    const float spriteK = t.springs.sprites, cardK = t.springs.cards;
    // The draw order puts the background and saucer first, then the dealer's and player's cards,
    // the two numbers, and last the state sprites, which therefore cover everything else.
    for (auto* sprite : {t.background.get(), t.ufo.get()}) {
        sprite->animate(spriteK);
        sprite->drawSprite();
    }
    for (auto* hand : {t.dealer.get(), t.player.get()}) {
        layoutAndAnimate(*hand, cardK);
        drawCards(*hand, t.cardBack.get());
    }
    t.betDisplay->drawNumber(t.player->bet, t.digits);
    t.moneyDisplay->drawNumber(t.player->money, t.digits);
    for (const auto& sprite : sprites) {
        sprite->animate(spriteK);
        sprite->drawSprite();
    }
    // Arrow alphas drop to 0 after every draw. The arrows therefore show only while stateReady
    // raises them again each frame, and they fade in every other state.
    for (auto* arrow : {t.raiseArrow.get(), t.lowerArrow.get()})
        arrow->target1.alpha = arrow->target2.alpha = 0;
    const int32_t now = currentMillis();
    if (clockPassed(now, buttonRefreshTime + BUTTON_GLOW_MILLIS)) {
        for (auto* button : {t.hitMe.get(), t.holdMe.get(), t.dealMe.get()})
            button->target1.alpha = button->target2.alpha = 0;
        // Restarting the clock here means hover glows set every frame are cleared at most once
        // every 300 ms.
        buttonRefreshTime = now;
    }
    // Card dimming lasts only until this reset. The hit hover and the outcome banners have to dim
    // the cards again on each frame.
    setCardAlphas(*t.player, 1);
    setCardAlphas(*t.dealer, 1);
}

void TGame::stateTitle() {
    auto& t = *table;
    // Stiffness 20 holds on the title screen. The first space or click switches to 8 and sends the
    // background to x = 850.
    t.springs.sprites = 20;
    t.background->target1.alpha = 1;
    if (keyHitCount(KEY_SPACE) || buttonHitCount(LEFT_BUTTON)) {
        t.springs.sprites = 8;
        t.background->target1.x = 850;
        state = u"help";
    }
}

void TGame::stateHelp() {
    auto& t = *table;
    t.ufo->target1 = TPose{200, 160, 0, 1, 1, 1};
    t.ufo->target2.x = 2000;
    t.ufo->target2.alpha = 0;
    // The help text is drawn before drawTable, so the table's sprites are painted over it.
    tandrel::setDrawAlpha(0.5f);
    for (const auto& line : helpText())
        tandrel::drawText(line.text, static_cast<float>(line.x), static_cast<float>(line.y));
    tandrel::setDrawAlpha(1);
    if (keyHitCount(KEY_SPACE) || buttonHitCount(LEFT_BUTTON)) state = u"init";
}

void TGame::stateInit() {
    auto& t = *table;
    // The player's saved values are loaded before the first bet can be changed.
    readPreferences(*t.player, prefsPath);
    // Before init this list is empty, so the title and help screens draw no buttons, arrows or
    // banners.
    sprites = {t.raiseArrow, t.lowerArrow, t.hitMe, t.holdMe,    t.dealMe,
               t.win,        t.lose,       t.tie,   t.blackjack, t.bust};
    t.betDisplay->visible = t.moneyDisplay->visible = true;
    t.background->target1.alpha = 0.5f;
    t.ufo->target1.alpha = 0.5f;
    t.ufo->target1.x = -300;
    t.ufo->target1.y = 600;
    state = u"ready";
}

// Called every frame from stateReady, so the last hand's banners and dimmed cards stay until
// stateReset clears them. smallBanner sets both the position and the target y, so the banner jumps
// to the hand's row instead of sliding there. Outcomes not listed show nothing.
void TGame::showOutcome() {
    auto& t = *table;
    auto smallBanner = [](TSprite& banner, float y) {
        banner.position1.y = banner.target1.y = y;
        banner.target1.alpha = 0.8f;
    };
    switch (outcome) {
    case OUTCOME_DEALER_BUST:
        setCardAlphas(*t.dealer, 0.4f);
        smallBanner(*t.bust, 148);
        t.win->target1.alpha = 1;
        break;
    case OUTCOME_PLAYER_BLACKJACK:
        setCardAlphas(*t.player, 0.4f);
        smallBanner(*t.blackjack, 620);
        t.win->target1.alpha = 1;
        break;
    case OUTCOME_PLAYER_WINS:
        t.win->target1.alpha = 1;
        break;
    case OUTCOME_TIE:
        t.tie->target1.alpha = 1;
        break;
    case OUTCOME_DEALER_WINS:
        t.lose->target1.alpha = 1;
        break;
    case OUTCOME_DEALER_BLACKJACK:
        // A dealer blackjack reveals the face-down first card.
        if (auto first = t.dealer->cardAt(0)) first->faceUp = true;
        setCardAlphas(*t.dealer, 0.4f);
        smallBanner(*t.blackjack, 148);
        t.lose->target1.alpha = 1;
        break;
    case OUTCOME_PLAYER_BUST:
        setCardAlphas(*t.player, 0.4f);
        smallBanner(*t.bust, 620);
        t.lose->target1.alpha = 1;
        break;
    default:
        break;
    }
}

void TGame::changeBetWithArrow(TSprite& arrow, int32_t x, int32_t y, int32_t change) {
    auto& player = *table->player;
    // Each arrow's area is 100 × 90 from (x, y). A pointer outside it only dims the arrow.
    if (!mouseInRect(x, y, 100, 90)) {
        arrow.target1.alpha = 0.6f;
        return;
    }
    arrow.target1.alpha = 0.9f;
    if (!isButtonDown(LEFT_BUTTON)) return;
    const int32_t now = currentMillis();
    const bool allowed =
        change > 0 ? player.bet < MAX_BET && player.bet < player.money : player.bet > 1;
    if (allowed && clockPassed(now, lastBetChange + BET_REPEAT_MILLIS)) {
        player.bet += change;
        lastBetChange = now;
    }
    // The arrow glows whenever it is pressed, even when the bet cannot change.
    arrow.target2.alpha = 1;
    flushMouseEachFrame = false;
}

void TGame::stateReady() {
    auto& t = *table;
    showOutcome();
    changeBetWithArrow(*t.raiseArrow, 20, 290, +1);
    changeBetWithArrow(*t.lowerArrow, 20, 388, -1);
    if (!mouseInRect(50, 280, 100, 70) && !mouseInRect(50, 410, 100, 70))
        flushMouseEachFrame = true;
    t.dealMe->target1.alpha = 0.1f;
    // Holding space deals at once. The mouse needs a click inside the 500 × 230 area at (250,
    // 270).
    bool dealRequested = isKeyDown(KEY_SPACE);
    if (mouseInRect(250, 270, 500, 230)) {
        t.dealMe->target1.alpha = 0.2f;
        if (buttonHitCount(LEFT_BUTTON)) dealRequested = true;
    }
    if (dealRequested) {
        t.dealMe->target2.alpha = 1;
        t.dealMe->target1.alpha = 1;
        buttonRefreshTime = currentMillis();
        // Reset begins counting its steps from 0.
        step = 0;
        state = u"reset";
    }
}

void TGame::stateReset() {
    auto& t = *table;
    for (auto* banner : {t.win.get(), t.tie.get(), t.lose.get(), t.blackjack.get(), t.bust.get()})
        banner->target1.alpha = 0;
    // step is read before this frame's tick. Step 1 sends the cards off screen, and step 3 gathers
    // and reshuffles them. At 300 ms a tick, that happens about 0.3 s and 0.9 s after the deal.
    stepTimer->interval = DEAL_STEP_MILLIS;
    if (step == 1) {
        setCardTargets(*t.player, TPose{0, 896, 0, 1, 1, 0});
        setCardTargets(*t.dealer, TPose{0, -128, 0, 1, 1, 0});
    }
    if (step == 3) {
        for (auto* hand : {t.player.get(), t.dealer.get()})
            while (auto card = hand->takeTopCard()) t.deck->TCardPile::addCard(card);
        t.deck->shuffle();
        step = 0;
        state = u"deal";
    }
    if (stepTimer->tick()) ++step;
}

void TGame::stateDeal() {
    auto& t = *table;
    stepTimer->interval = DEAL_STEP_MILLIS;
    // Odd steps deal one card each and set an even step, and the next tick makes it odd again. The
    // order is dealer (first card face down), player, dealer, player. After the fourth card, a
    // natural blackjack on either side skips the hitting state.
    switch (step) {
    case 1:
        takeCard(*t.deck, *t.dealer);
        if (auto first = t.dealer->cardAt(0)) first->faceUp = false;
        step = 2;
        break;
    case 3:
        takeCard(*t.deck, *t.player);
        step = 4;
        break;
    case 5:
        takeCard(*t.deck, *t.dealer);
        step = 6;
        break;
    case 7:
        takeCard(*t.deck, *t.player);
        step = 0;
        outcome = t.player->compareHands(*t.dealer, true);
        state = outcome == OUTCOME_PLAYER_BLACKJACK || outcome == OUTCOME_DEALER_BLACKJACK
                    ? u"result"
                    : u"hit";
        break;
    default:
        break;
    }
    if (stepTimer->tick()) ++step;
}

void TGame::stateHit() {
    auto& t = *table;
    t.dealMe->target1.alpha = 0;
    // Hitting needs space held, or a click in the dealer's area at the top. Holding needs H, or a
    // click in the player's area at the bottom. Hovering over an area dims that hand for this
    // frame.
    bool hitRequested = isKeyDown(KEY_SPACE);
    if (mouseInRect(200, -1, 624, 300)) {
        t.hitMe->target1.alpha = 0.6f;
        setCardAlphas(*t.dealer, 0.4f);
        if (buttonHitCount(LEFT_BUTTON)) hitRequested = true;
    } else {
        setCardAlphas(*t.dealer, 1);
    }
    bool holdRequested = isKeyDown(KEY_H);
    if (mouseInRect(200, 476, 624, 300)) {
        t.holdMe->target1.alpha = 0.6f;
        setCardAlphas(*t.player, 0.4f);
        if (buttonHitCount(LEFT_BUTTON)) holdRequested = true;
    } else {
        setCardAlphas(*t.player, 1);
    }
    // A hit wins over a hold requested in the same frame.
    if (hitRequested) {
        t.hitMe->target1.alpha = 0.9f;
        t.hitMe->target2.alpha = 1;
        buttonRefreshTime = currentMillis();
        takeCard(*t.deck, *t.player);
        outcome = t.player->compareHands(*t.dealer, false);
        // A bust or a fifth card ends the hand at once. Otherwise the player may hit again.
        if (outcome == OUTCOME_PLAYER_BUST || t.player->cardCount() == FIVE_CARD_HAND)
            state = u"result";
    } else if (holdRequested) {
        t.holdMe->target1.alpha = 0.9f;
        t.holdMe->target2.alpha = 1;
        buttonRefreshTime = currentMillis();
        step = 0;
        state = u"hold";
    }
}

void TGame::stateHold() {
    auto& t = *table;
    stepTimer->interval = DEALER_STEP_MILLIS;
    // The dealer's face-down card is revealed as soon as the player holds.
    if (auto first = t.dealer->cardAt(0)) first->faceUp = true;
    const int32_t d = t.dealer->handValue(), p = t.player->handValue();
    // A tick sets step to 1, and the next frame uses it up. That gives one decision per 600 ms:
    // the dealer draws while below the player's value and under five cards. For example, player 18
    // against dealer 16 draws, while dealer 19 ends the hand.
    if (step != 0) {
        step = 0;
        if (p > d && t.dealer->cardCount() < FIVE_CARD_HAND) {
            takeCard(*t.deck, *t.dealer);
        } else {
            outcome = t.player->compareHands(*t.dealer, false);
            state = u"result";
        }
    }
    if (stepTimer->tick()) step = 1;
}

void TGame::stateResult() {
    auto& player = *table->player;
    // This state runs for one frame only. Outcomes above 0 pay the bet, those below 0 take it, and
    // 0 changes nothing.
    if (outcome > 0) player.money += player.bet;
    if (outcome < 0) player.money -= player.bet;
    // The bet is capped at the remaining money. For example, losing 50 from 80 leaves money 30 and
    // a bet of 30.
    if (player.bet > player.money) player.bet = player.money;
    savePreferences(player, prefsPath);
    // At zero money the bet is also 0, and the game moves to the broke screen.
    state = player.money == 0 ? u"broke" : u"ready";
}

void TGame::stateBroke() {
    auto& t = *table;
    t.betDisplay->visible = t.moneyDisplay->visible = false;
    // Stiffer springs of 50 make the cards fly off quickly, toward the bottom and the top, while
    // the displays are hidden.
    t.springs.cards = t.springs.sprites = 50;
    setCardTargets(*t.player, TPose{512, 850, 9, 0, 0, 0});
    setCardTargets(*t.dealer, TPose{512, -100, -90, 0, 0, 0});
    t.background->target1.alpha = 0;
    t.background->target2.alpha = 1;
    // Escape, checked as a hit here and as held in update, is the only way out of this state.
    if (keyHitCount(KEY_ESCAPE)) quitRequested = true;
}

} // namespace blackjack
