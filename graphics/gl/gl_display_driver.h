// The OpenGL display driver: windows with OpenGL contexts on SDL2, all sharing their
// textures through one hidden context, full-screen display modes taken while a window has
// the focus, and buffer swaps with a chosen swap interval.
#pragma once

#include <functional>

#include "graphics/graphics.h"

namespace tandrel {

// The driver; one instance, reached through glDisplayDriver().
class TGLDisplayDriver : public TDisplayDriver {
public:
    // The primary display's modes of at least 16 bits per pixel in the display's order,
    // duplicates kept, at most 1024; depth is bytes per pixel x 8.
    std::vector<TGraphicsMode> listModes() override;
    // A context drawing into a window the caller made with SDL_WINDOW_OPENGL (an
    // SDL_Window*), whose pixel format SDL chose from the OpenGL attributes set when the
    // window was made; its size follows the window. Null when no context can be made.
    Ref<TGraphics> attachGraphics(TWindowHandle window, int32_t flags) override;
    // A context with a window of its own: depth 0 gives a window captioned
    // applicationTitle() whose client area starts at (32, 32); any other depth a
    // full-screen window that takes the display mode width x height x depth (at hertz
    // when not 0) while it has the focus. Null when no window or context can be made.
    Ref<TGraphics> createGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                  int32_t flags) override;
    // Makes a context of this driver current; null or a context of another driver makes
    // none current. Nothing happens when it already is.
    void makeCurrent(const Ref<TGraphics>& graphics) override;
    // Swaps the current context's buffers; nothing without one. The swap interval becomes
    // 1 for a non-zero sync, else 0, set only when it differs from the last one set.
    void present(int32_t sync) override;

    // Makes the hidden shared context current, or, when it already is, the current
    // context again. Called in pairs around making and deleting textures.
    void toggleSharedContext();
};

// The driver, made on first use.
[[nodiscard]] Ref<TGLDisplayDriver> glDisplayDriver();

// Starts the OpenGL display driver: the graphics core, drawTextGL's font file
// "gldrawtextfont.bin" among the embedded files, and the driver selected with
// GFX_DOUBLE_BUFFER. Safe to call again.
void startGLGraphics();

// Sets the swap interval of the current context. A platform without the control, or one
// that refuses the value, leaves the interval as it is: no error.
using TSwapIntervalControl = std::function<void(int32_t interval)>;
// Replaces the platform's swap-interval control (a recording one in tests); an empty one
// puts the platform's back.
void setSwapIntervalControl(TSwapIntervalControl control);

} // namespace tandrel
