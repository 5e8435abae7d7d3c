// Graphics contexts and display modes: the selected display driver, its full-screen
// modes, the current and the primary context, and frame presentation with pacing.
#pragma once

#include <cstdint>
#include <vector>

#include "stream/data_stream.h"
#include "system/window_message.h"

namespace tandrel {

// Graphics flags; the driver's default flags are added to every request.
inline constexpr int32_t GFX_DOUBLE_BUFFER = 2;
inline constexpr int32_t GFX_ALPHA_BITS = 4;
inline constexpr int32_t GFX_DEPTH_BITS = 8;
inline constexpr int32_t GFX_STENCIL_BITS = 16;
inline constexpr int32_t GFX_ACCUM_BITS = 32;

// One full-screen display mode.
class TGraphicsMode : public Object {
public:
    TGraphicsMode() = default;
    TGraphicsMode(int32_t w, int32_t h, int32_t d, int32_t hz)
        : width(w), height(h), depth(d), hertz(hz) {}

    // "width,height,depth hertzHz", for example "1024,768,32 60Hz".
    [[nodiscard]] String toText() const;

    int32_t width = 0;  // pixels
    int32_t height = 0; // pixels
    int32_t depth = 0;  // bits per pixel
    int32_t hertz = 0;  // refresh rate
};

class TDisplayDriver;

// One graphics context: a window (or a full-screen display) to draw into.
class TGraphics : public TSerializable {
public:
    // Its type is its driver.
    [[nodiscard]] Ref<TDataType> dataType() const override;
    // The driver that made it.
    [[nodiscard]] virtual Ref<TDisplayDriver> driver() const = 0;
    // Width, height, depth (0 for a window), hertz and flags.
    virtual void getSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz,
                             int32_t& flags) const = 0;
    // Releases the window and the context.
    virtual void close() = 0;
    // The window drawn into; null for a context without a window of the platform's.
    [[nodiscard]] virtual TWindowHandle window() const = 0;
};

// Makes graphics contexts and shows their frames. A driver is also the data type of its
// contexts ("KVT.Graphics.TGraphics": width, height, depth, hertz).
class TDisplayDriver : public TDataType, public std::enable_shared_from_this<TDisplayDriver> {
public:
    // The full-screen modes of the display.
    [[nodiscard]] virtual std::vector<TGraphicsMode> listModes() = 0;
    // A context drawing into a window the caller made; null on failure.
    [[nodiscard]] virtual Ref<TGraphics> attachGraphics(TWindowHandle window, int32_t flags) = 0;
    // A context with a window of its own (depth 0) or full screen; null on failure.
    [[nodiscard]] virtual Ref<TGraphics>
    createGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz, int32_t flags) = 0;
    // Makes a context current (null: none).
    virtual void makeCurrent(const Ref<TGraphics>& graphics) = 0;
    // Shows the current context's back buffer; sync 1 waits for the vertical blank.
    virtual void present(int32_t sync) = 0;

    String typeName() const override { return u"KVT.Graphics.TGraphics"; }
    void writeFields(TStream& stream, const Object& object) override;
    Ref<Object> readFields(TStream& stream) override;
};

// Selects the display driver and its default flags; clears the current context.
void setGraphicsDriver(Ref<TDisplayDriver> driver, int32_t defaultFlags);
// The selected display driver, or null.
[[nodiscard]] Ref<TDisplayDriver> graphicsDriver();
// The driver's full-screen modes (asked once, then cached until the driver changes).
[[nodiscard]] std::vector<TGraphicsMode> graphicsModes();
[[nodiscard]] int32_t graphicsModeCount();
// The fields of the index-th mode.
void getGraphicsMode(int32_t index, int32_t& width, int32_t& height, int32_t& depth,
                     int32_t& hertz);
// 1 when a mode matches; an argument of 0 matches anything.
[[nodiscard]] int32_t graphicsModeExists(int32_t width, int32_t height, int32_t depth,
                                         int32_t hertz);
// A new context (not made current); null on failure.
[[nodiscard]] Ref<TGraphics> createGraphics(int32_t width, int32_t height, int32_t depth,
                                            int32_t hertz, int32_t flags);
// A context for a window the caller made; null on failure.
[[nodiscard]] Ref<TGraphics> attachGraphics(TWindowHandle window, int32_t flags);
// Makes a context current (null: none), switching driver when it belongs to another one.
void makeGraphicsCurrent(const Ref<TGraphics>& graphics);
// The current context, or null.
[[nodiscard]] Ref<TGraphics> currentGraphics();
// The primary context (the one openGraphics returned), or null.
[[nodiscard]] Ref<TGraphics> primaryGraphics();
// Closes a context, forgetting it as primary and as current first.
void closeGraphicsContext(const Ref<TGraphics>& graphics);
// Settings of the current context; 0 without one.
[[nodiscard]] int32_t graphicsWidth();
[[nodiscard]] int32_t graphicsHeight();
[[nodiscard]] int32_t graphicsDepth();
[[nodiscard]] int32_t graphicsHertz();
[[nodiscard]] int32_t graphicsFlags();
// Closes the primary context and opens a new one, current and primary: a window for
// depth 0, full screen otherwise; hertz 0 means no pacing. Null when it cannot be made.
[[nodiscard]] Ref<TGraphics> openGraphics(int32_t width, int32_t height, int32_t depth,
                                          int32_t hertz, int32_t flags);
// Closes the primary context, if any.
void closeGraphics();
// Runs the present hook and shows the frame: sync 0 or 1 swaps at once or at the
// vertical blank; -1 paces the primary context to its hertz.
void presentFrame(int32_t sync);
// The context generation: changes on every open and every close that closes something;
// never 0 once a context was opened.
[[nodiscard]] int32_t graphicsSeq();
// The hook run with null data on every presentFrame.
[[nodiscard]] int32_t presentHook();

// Starts the graphics core: the system, input and stream modules, and the present hook.
// Safe to call again.
void startGraphics();

} // namespace tandrel
