#include "graphics/graphics.h"

#include "runtime/error.h"
#include "runtime/exit_actions.h"
#include "stream/pixmap_loader.h"
#include "system/hooks.h"
#include "system/input.h"
#include "system/system_driver.h"

namespace tandrel {

namespace {

struct Settings {
    int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
};

struct GraphicsModule {
    bool started = false;
    Ref<TDisplayDriver> driver;
    int32_t defaultFlags = 0;
    std::vector<TGraphicsMode> modes; // cache; empty until asked for
    Ref<TGraphics> current;
    Settings settings; // of the current context
    Ref<TGraphics> primary;
    int32_t seq = 0;
    bool softPacing = false;
    int32_t paceRate = 0;
    uint32_t paceStart = 0; // clock reading at open
    uint32_t paceAccum = 0; // milliseconds times paceRate of the schedule; wraps
    int32_t presentHook = -1;
    bool exitActionRegistered = false;
};

GraphicsModule& graphics() {
    static GraphicsModule module;
    return module;
}

void advanceSeq() {
    auto& g = graphics();
    g.seq = static_cast<int32_t>(static_cast<uint32_t>(g.seq) + 1u); // wraps to negative
    if (g.seq == 0) g.seq = 1; // 0 never marks a live generation
}

// The clock as an unsigned reading, so that differences wrap instead of overflowing.
uint32_t clockMillis() {
    return static_cast<uint32_t>(currentMillis());
}

// The signed distance from one clock reading to a later one, across a wrap of the clock.
int32_t millisBetween(uint32_t from, uint32_t to) {
    return static_cast<int32_t>(to - from);
}

// Releases the current context on its own driver before another is used.
void releaseCurrent() {
    auto& g = graphics();
    if (g.driver && g.current) g.driver->makeCurrent(nullptr);
}

TDisplayDriver& driver() {
    auto& g = graphics();
    if (!g.driver) throw Error(MSG_NULL_OBJECT);
    return *g.driver;
}

// Decides whether the primary context needs the timer to pace it: a full-screen context
// whose swaps already wait for the vertical blank at its rate does not.
bool needsSoftPacing(int32_t depth, int32_t hertz) {
    if (hertz == 0) return false;
    if (depth == 0) return true;
    const uint32_t end = clockMillis() + 1000;
    int32_t run = 0;
    while (millisBetween(clockMillis(), end) > 0) {
        const uint32_t t0 = clockMillis();
        driver().present(1);
        const int64_t off = int64_t{millisBetween(t0, clockMillis())} - 1000 / hertz;
        if (off >= -1 && off <= 1) {
            if (++run == 3) return false;
        } else {
            run = 0;
        }
    }
    return true;
}

} // namespace

String TGraphicsMode::toText() const {
    return intToText(width) + u"," + intToText(height) + u"," + intToText(depth) + u" " +
           intToText(hertz) + u"Hz";
}

Ref<TDataType> TGraphics::dataType() const {
    return driver();
}

void TDisplayDriver::writeFields(TStream& stream, const Object& object) {
    int32_t width, height, depth, hertz, flags;
    static_cast<const TGraphics&>(object).getSettings(width, height, depth, hertz, flags);
    stream.writeInt(width);
    stream.writeInt(height);
    stream.writeInt(depth);
    stream.writeInt(hertz);
}

Ref<Object> TDisplayDriver::readFields(TStream& stream) {
    const int32_t width = stream.readInt();
    const int32_t height = stream.readInt();
    const int32_t depth = stream.readInt();
    const int32_t hertz = stream.readInt();
    return openGraphics(width, height, depth, hertz, 0);
}

void startGraphics() {
    auto& g = graphics();
    if (g.started) return;
    g.started = true;
    startSystem();
    startInput();
    startPixmapLoaders();
    g.presentHook = allocHookId();
}

void setGraphicsDriver(Ref<TDisplayDriver> newDriver, int32_t defaultFlags) {
    startGraphics();
    auto& g = graphics();
    if (newDriver != g.driver) {
        releaseCurrent();
        g.modes.clear();
        if (newDriver) registerDataType(newDriver);
        g.driver = std::move(newDriver);
    }
    g.defaultFlags = defaultFlags;
    g.current = nullptr;
    g.settings = {};
}

Ref<TDisplayDriver> graphicsDriver() {
    return graphics().driver;
}

std::vector<TGraphicsMode> graphicsModes() {
    auto& g = graphics();
    if (g.modes.empty()) g.modes = driver().listModes();
    return g.modes;
}

int32_t graphicsModeCount() {
    return static_cast<int32_t>(graphicsModes().size());
}

void getGraphicsMode(int32_t index, int32_t& width, int32_t& height, int32_t& depth,
                     int32_t& hertz) {
    const auto modes = graphicsModes();
    if (index < 0 || index >= static_cast<int32_t>(modes.size())) throw Error(MSG_ARRAY_INDEX);
    const auto& mode = modes[static_cast<size_t>(index)];
    width = mode.width, height = mode.height, depth = mode.depth, hertz = mode.hertz;
}

int32_t graphicsModeExists(int32_t width, int32_t height, int32_t depth, int32_t hertz) {
    for (const auto& m : graphicsModes()) {
        if ((width == 0 || m.width == width) && (height == 0 || m.height == height) &&
            (depth == 0 || m.depth == depth) && (hertz == 0 || m.hertz == hertz))
            return 1;
    }
    return 0;
}

Ref<TGraphics> createGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                              int32_t flags) {
    return driver().createGraphics(width, height, depth, hertz, flags | graphics().defaultFlags);
}

Ref<TGraphics> attachGraphics(TWindowHandle window, int32_t flags) {
    return driver().attachGraphics(window, flags | graphics().defaultFlags);
}

void makeGraphicsCurrent(const Ref<TGraphics>& context) {
    auto& g = graphics();
    if (!context) {
        releaseCurrent();
        g.current = nullptr;
        g.settings = {};
        return;
    }
    auto owner = context->driver();
    if (owner != g.driver) {
        releaseCurrent();
        g.modes.clear();
        g.driver = owner;
    }
    auto& s = g.settings;
    context->getSettings(s.width, s.height, s.depth, s.hertz, s.flags);
    owner->makeCurrent(context);
    g.current = context;
}

Ref<TGraphics> currentGraphics() {
    return graphics().current;
}
Ref<TGraphics> primaryGraphics() {
    return graphics().primary;
}

void closeGraphicsContext(const Ref<TGraphics>& graphicsToClose) {
    const Ref<TGraphics> context = graphicsToClose; // the argument may be the primary itself
    if (!context) return;
    auto& g = graphics();
    if (context == g.primary) g.primary = nullptr;
    if (context == g.current) makeGraphicsCurrent(nullptr);
    context->close();
}

int32_t graphicsWidth() {
    return graphics().settings.width;
}
int32_t graphicsHeight() {
    return graphics().settings.height;
}
int32_t graphicsDepth() {
    return graphics().settings.depth;
}
int32_t graphicsHertz() {
    return graphics().settings.hertz;
}
int32_t graphicsFlags() {
    return graphics().settings.flags;
}

Ref<TGraphics> openGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                            int32_t flags) {
    startGraphics();
    closeGraphics();
    auto& g = graphics();
    auto context = driver().createGraphics(width, height, depth, hertz, flags | g.defaultFlags);
    if (!context) return nullptr;
    advanceSeq();
    makeGraphicsCurrent(context);
    g.softPacing = needsSoftPacing(depth, hertz);
    g.paceRate = hertz;
    g.paceStart = clockMillis();
    g.primary = context;
    enableInput(nullptr);
    // In the window just opened: the platform may not have given it the focus yet.
    if (const TWindowHandle window = context->window())
        movePointerInWindow(window, width / 2, height / 2);
    else
        movePointer(width / 2, height / 2);
    if (!g.exitActionRegistered) {
        g.exitActionRegistered = true;
        addExitAction(closeGraphics);
    }
    return context;
}

void closeGraphics() {
    auto& g = graphics();
    if (!g.primary) return;
    advanceSeq();
    disableInput();
    closeGraphicsContext(g.primary);
}

void presentFrame(int32_t sync) {
    startGraphics();
    auto& g = graphics();
    runHooks(g.presentHook, nullptr);
    if (sync != -1) {
        driver().present(sync);
        return;
    }
    if (g.current != g.primary || !g.softPacing) {
        driver().present(1);
        return;
    }
    // The schedule and the clock are compared modulo 2^32, so that neither the clock nor the
    // accumulator going round disturbs the pacing: the wait is the accumulator's lead over
    // elapsed * rate, which is exact while that lead is within 2^31.
    const uint32_t rate = static_cast<uint32_t>(g.paceRate);
    const uint32_t elapsed = clockMillis() - g.paceStart;
    g.paceAccum += 1000;
    const auto lead = static_cast<int32_t>(g.paceAccum - elapsed * rate);
    const int64_t wait = int64_t{lead} / g.paceRate;
    if (wait > 0 && wait < 1000)
        delayMillis(static_cast<int32_t>(wait));
    else
        g.paceAccum = elapsed * rate;
    driver().present(0);
}

int32_t graphicsSeq() {
    return graphics().seq;
}

int32_t presentHook() {
    startGraphics();
    return graphics().presentHook;
}

} // namespace tandrel
