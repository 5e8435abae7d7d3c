// The game's 80 pictures: their registered names in registration order, and their
// registration with the embedded-file registry.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/built_in_files.h"
#include "runtime/text.h"

// The pictures built into the executable from images/ (generated at build time).
const tandrel::TBuiltInFile* builtInImage(std::u16string_view name);

namespace blackjack {

using tandrel::String;

// Number of pictures the game registers.
inline constexpr int32_t GAME_IMAGE_COUNT = 80;

// The registered names in registration order: the digits 1 to 9 then 0, the arrow and the
// buttons with their glows, the banners, title, logo, saucer, farewell picture, card back,
// then the cards by suit (club, diamond, heart, spade) and value 2 to 14.
[[nodiscard]] const std::vector<String>& gameImageNames();

// Registers every picture as an embedded file, in order; returns how many were added.
int32_t registerGameImages();

} // namespace blackjack
