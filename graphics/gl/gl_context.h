// A graphics context of the OpenGL display driver, and the record of a window with its
// OpenGL context that stands behind it.
#pragma once

#include "graphics/graphics.h"

namespace tandrel {

// What a context record stands for.
inline constexpr int32_t GL_KIND_SHARED = 0;      // the hidden context every other shares with
inline constexpr int32_t GL_KIND_ATTACHED = 1;    // a context in a window the caller made
inline constexpr int32_t GL_KIND_WINDOWED = 2;    // a window of its own
inline constexpr int32_t GL_KIND_FULL_SCREEN = 3; // a full-screen window of its own

// One window with its OpenGL context; the driver keeps every live record in one list.
struct TGLRecord {
    TGLRecord* next = nullptr;      // the record made before this one
    int32_t kind = GL_KIND_SHARED;  // GL_KIND_*
    int32_t width = 0;              // client width in pixels; followed for an attached window
    int32_t height = 0;             // client height in pixels; likewise
    int32_t depth = 0;              // bits per pixel; 0 for a window
    int32_t hertz = 0;              // refresh rate asked for; 0 = any
    int32_t flags = 0;              // the graphics flags it was made with
    TWindowHandle window = nullptr; // the SDL_Window
    void* context = nullptr;        // the SDL_GLContext
};

// A context of the OpenGL display driver; closed when the last reference goes, if not
// before.
class TGLContext : public TGraphics {
public:
    explicit TGLContext(TGLRecord* record) : record_(record) {}
    ~TGLContext() override;
    TGLContext(const TGLContext&) = delete;
    TGLContext& operator=(const TGLContext&) = delete;

    // The OpenGL display driver.
    [[nodiscard]] Ref<TDisplayDriver> driver() const override;
    // The record's settings, the size of an attached window read from it now; all 0 once
    // closed.
    void getSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz,
                     int32_t& flags) const override;
    // Closes the record: the context, and the window unless the caller made it.
    void close() override;

    // The window drawn into (an SDL_Window*); null once closed.
    [[nodiscard]] TWindowHandle window() const override {
        return record_ ? record_->window : nullptr;
    }
    // The record behind the context; null once closed.
    [[nodiscard]] TGLRecord* record() const { return record_; }

private:
    TGLRecord* record_; // null once closed
};

// Closes a record: unlinks it, makes no context current if it was current, gives back a
// display mode its window holds, deletes its OpenGL context and destroys its window unless
// the caller made it.
void closeGLRecord(TGLRecord* record);
// Reads an attached window's client size into its record.
void refreshGLRecordSize(TGLRecord& record);

} // namespace tandrel
