/*
 * Tests the card pile: a full deck in index order, comparison by shuffle key, out-of-range access,
 * and shuffling. Shuffling draws one random key per card and then sorts stably. The fixture fills
 * the suit and value tables before each test. pileWithKeys makes small piles from card indices 0,
 * 1, 2 and so on, which give clubs of value 2, 3, 4, so values() can read the pile order back as
 * numbers.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

#include "game/card_pile.h"
#include "system/random.h"

using namespace blackjack;

namespace {

class CardPileTest : public ::testing::Test {
protected:
    void SetUp() override { fillCardSuitsAndValues(); }
};

// Three distinct cards with given keys, in pile order A, B, C.
Ref<TCardPile> pileWithKeys(std::initializer_list<int32_t> keys) {
    auto pile = std::make_shared<TCardPile>();
    int32_t index = 0;
    for (int32_t key : keys) {
        auto card = TCard::createCard(index++);
        card->shuffleKey = key;
        pile->addCard(card);
    }
    return pile;
}

std::vector<int32_t> values(const TCardPile& pile) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < pile.cardCount(); ++i) out.push_back(pile.cardAt(i)->value);
    return out;
}

} // namespace

TEST_F(CardPileTest, FullDeckListsEachSuitTwoToAceInIndexOrder) {
    auto deck = TCardPile::createFullDeck();
    ASSERT_EQ(deck->cardCount(), 52);
    for (int32_t i = 0; i < 52; ++i) {
        auto card = deck->cardAt(i);
        // Index 27 gives suit CARD_SUITS[2] and value 2 + 1 = 3. Value 14 is CARD_ACE, as the last
        // card shows.
        EXPECT_EQ(card->suit, CARD_SUITS[i / 13]) << i;
        EXPECT_EQ(card->value, 2 + i % 13) << i;
        EXPECT_EQ(card->shuffleKey, 0);
        EXPECT_TRUE(card->faceUp);
        EXPECT_EQ(card->position, TPose{});
        EXPECT_EQ(card->target, (TPose{0, 0, 0, 1, 1, 1}));
        EXPECT_EQ(card->velocity, TPose{});
    }
    EXPECT_EQ(deck->cardAt(0)->suit, u"club");
    EXPECT_EQ(deck->cardAt(51)->suit, u"spade");
    EXPECT_EQ(deck->cardAt(51)->value, CARD_ACE);
    EXPECT_EQ(cardImageName(u"spade", 14), u"images/14_spade.png");
    EXPECT_EQ(cardImageName(u"club", 2), u"images/2_club.png");
}

TEST_F(CardPileTest, CardsCompareByKeyAndNeverEqual) {
    TCard a, b;
    a.shuffleKey = 5, b.shuffleKey = 3;
    EXPECT_EQ(a.compare(b), 1);
    EXPECT_EQ(b.compare(a), -1);
    b.shuffleKey = 5;
    EXPECT_EQ(a.compare(b), -1);
    EXPECT_EQ(b.compare(a), -1);
}

TEST_F(CardPileTest, OutOfRangePlacesAndEmptyPilesGiveNull) {
    auto pile = pileWithKeys({1, 2});
    EXPECT_EQ(pile->cardAt(2), nullptr);
    EXPECT_EQ(pile->cardAt(-1), nullptr);
    auto top = pile->cardAt(0);
    // The top card is the one at index 0.
    EXPECT_EQ(pile->takeTopCard(), top);
    EXPECT_EQ(pile->cardCount(), 1);
    (void)pile->takeTopCard();
    EXPECT_EQ(pile->takeTopCard(), nullptr);
    EXPECT_EQ(pile->cardCount(), 0);
}

TEST_F(CardPileTest, ShuffleDrawsOneKeyPerCardInOrderAndSortsStably) {
    auto deck = TCardPile::createFullDeck();
    std::vector<Ref<TCard>> before;
    for (int32_t i = 0; i < 52; ++i) before.push_back(deck->cardAt(i));

    // The keys are drawn after one seeding, and the generator is reseeded the same way before
    // shuffling. The test passes only if shuffle takes one randomInRange(0, 65000) per card, in
    // pile order.
    tandrel::seedRandom(2024);
    std::vector<int32_t> keys;
    for (int i = 0; i < 52; ++i)
        keys.push_back(static_cast<int32_t>(tandrel::randomInRange(0, 65000)));
    tandrel::seedRandom(2024);
    deck->shuffle();

    for (size_t i = 0; i < 52; ++i) EXPECT_EQ(before[i]->shuffleKey, keys[i]) << i;
    std::vector<size_t> order(52);
    std::iota(order.begin(), order.end(), 0);
    // The expected order is a stable sort of the original positions, so cards with equal keys keep
    // their deck order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    for (size_t i = 0; i < 52; ++i)
        EXPECT_EQ(deck->cardAt(static_cast<int32_t>(i)), before[order[i]]);
}

TEST_F(CardPileTest, SortByKeyIsAscendingAndKeepsTheOrderOfEqualKeys) {
    auto pile = pileWithKeys({5, 3, 5}); // values 2, 3, 4 stand for cards A, B, C
    pile->sortByShuffleKey();
    EXPECT_EQ(values(*pile), (std::vector<int32_t>{3, 2, 4}));

    auto same = pileWithKeys({7, 7, 7, 7, 7});
    same->sortByShuffleKey();
    EXPECT_EQ(values(*same), (std::vector<int32_t>{2, 3, 4, 5, 6}));

    // Values 2 to 7 carry these keys. Key 0 holds 3 and 5, key 12 holds 4 and 7, and key 64999
    // holds 2 and 6, which gives 3, 5, 4, 7, 2, 6.
    auto mixed = pileWithKeys({64999, 0, 12, 0, 64999, 12});
    mixed->sortByShuffleKey();
    EXPECT_EQ(values(*mixed), (std::vector<int32_t>{3, 5, 4, 7, 2, 6}));
}
