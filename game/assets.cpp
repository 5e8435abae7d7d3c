/*
 * Builds the game's ordered list of picture names once and registers each built-in picture under
 * its name as an embedded file. gameImageNames holds the list in a function-local static.
 * registerGameImages walks that list and skips names that builtInImage does not find. Registration
 * has to happen before any "incbin::" load of these names.
 */
#include "game/assets.h"

#include "game/card.h"
#include "stream/embedded_files.h"

namespace blackjack {

const std::vector<String>& gameImageNames() {
    // The lambda runs only on the first call. Later calls return the same vector.
    static const std::vector<String> names = [] {
        std::vector<String> list;
        // The digits go 1 to 9, then 0, giving names such as "images/n1.png".
        for (const char* digit : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"})
            list.push_back(u"images/n" + tandrel::widenText(digit) + u".png");
        for (const char16_t* name :
             {u"arrow", u"arrow_glow", u"hitme", u"hitme_glow", u"hold", u"hold_glow", u"deal",
              u"deal_glow", u"bust", u"blackjack", u"win", u"lose", u"tie", u"title", u"zorvath",
              u"ufo", u"broke", u"back"})
            list.push_back(u"images/" + String(name) + u".png");
        // Four suits times values 2 to 14 give 52 names. With the 10 digits and 18 named pictures,
        // that makes 80. These names come from cardImageName, which is the same function the card
        // faces are later loaded through.
        for (const char16_t* suit : CARD_SUITS)
            for (int32_t value = 2; value <= CARD_ACE; ++value)
                list.push_back(cardImageName(suit, value));
        return list;
    }();
    return names;
}

int32_t registerGameImages() {
    int32_t added = 0;
    for (const auto& name : gameImageNames()) {
        // When a name has no built-in picture, nothing is registered for it. In that case the
        // count stays below the list's length.
        if (const auto* file = builtInImage(name))
            added += tandrel::registerEmbeddedFile(name, file->begin, file->size());
    }
    return added;
}

} // namespace blackjack
