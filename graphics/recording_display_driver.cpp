/*
 * Implements the display driver with contexts that only store their settings, and records
 * listModes calls, makeCurrent arguments and each present with the clock reading.
 */
#include "graphics/recording_display_driver.h"

#include "system/system_driver.h"

namespace tandrel {

std::vector<TGraphicsMode> TRecordingDisplayDriver::listModes() {
    ++listModesCalls;
    return modes;
}

Ref<TGraphics> TRecordingDisplayDriver::attachGraphics(TWindowHandle window, int32_t flags) {
    if (refuseContexts) return nullptr;
    auto context = std::make_shared<Context>();
    context->owner = shared_from_this();
    context->windowHandle = window;
    context->flags = flags;
    return context;
}

Ref<TGraphics> TRecordingDisplayDriver::createGraphics(int32_t width, int32_t height, int32_t depth,
                                                       int32_t hertz, int32_t flags) {
    if (refuseContexts) return nullptr;
    auto context = std::make_shared<Context>();
    context->owner = shared_from_this();
    context->width = width, context->height = height, context->depth = depth;
    context->hertz = hertz, context->flags = flags;
    // A created context has no platform window, so its own address serves as a handle that differs
    // for each live context.
    context->windowHandle = context.get();
    return context;
}

void TRecordingDisplayDriver::makeCurrent(const Ref<TGraphics>& graphics) {
    current = graphics;
    // Every call is kept in call order, repeats and null included.
    madeCurrent.push_back(graphics);
}

void TRecordingDisplayDriver::present(int32_t sync) {
    // The clock is read before the wait, so the record shows when present began.
    presents.push_back({sync, currentMillis()});
    if (sync && vsyncMillis > 0) delayMillis(vsyncMillis);
}

} // namespace tandrel
