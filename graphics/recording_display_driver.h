// A display driver for tests: contexts without real windows, a mode list the test sets, and a
// record of every present with the clock reading at that moment.
#pragma once

#include "graphics/graphics.h"

namespace tandrel {

class TRecordingDisplayDriver : public TDisplayDriver {
public:
    // A context of the recording driver.
    class Context : public TGraphics {
    public:
        Ref<TDisplayDriver> driver() const override { return owner.lock(); }
        void getSettings(int32_t& w, int32_t& h, int32_t& d, int32_t& hz,
                         int32_t& f) const override {
            w = width, h = height, d = depth, hz = hertz, f = flags;
        }
        void close() override { closed = true; }
        TWindowHandle window() const override { return windowHandle; }

        std::weak_ptr<TDisplayDriver> owner; // weak: the driver keeps its current context
        int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
        // The caller's window for an attached context, else a handle of its own that names
        // no window of the platform's.
        TWindowHandle windowHandle = nullptr;
        bool closed = false;
    };

    std::vector<TGraphicsMode> listModes() override;
    Ref<TGraphics> attachGraphics(TWindowHandle window, int32_t flags) override;
    Ref<TGraphics> createGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                  int32_t flags) override;
    void makeCurrent(const Ref<TGraphics>& graphics) override;
    // Records the sync value and the clock; advances the clock by presentMillis(sync).
    void present(int32_t sync) override;

    std::vector<TGraphicsMode> modes; // what listModes returns
    int32_t listModesCalls = 0;
    bool refuseContexts = false;             // createGraphics and attachGraphics give null
    Ref<TGraphics> current;                  // the context last made current
    std::vector<Ref<TGraphics>> madeCurrent; // every makeCurrent argument in order

    struct Present {
        int32_t sync;
        int32_t millis; // the clock when present was called
    };
    std::vector<Present> presents;
    // How long a present takes on the virtual clock (a vertical-blank wait, say).
    int32_t vsyncMillis = 0;
};

} // namespace tandrel
