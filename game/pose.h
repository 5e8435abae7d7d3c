// Poses: where a picture is, how it is turned and scaled, and how opaque it is.
#pragma once

namespace blackjack {

// Six floats, always in this order.
struct TPose {
    float x = 0;        // centre x in screen pixels
    float y = 0;        // centre y in screen pixels, downward
    float rotation = 0; // degrees, clockwise on screen
    float scaleX = 0;
    float scaleY = 0;
    float alpha = 0; // opacity 0..1

    friend bool operator==(const TPose&, const TPose&) = default;
};

} // namespace blackjack
