#include "graphics/gl/gl_display_driver.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/gl/draw_text_gl.h"
#include "graphics/gl/gl_context.h"
#include "graphics/gl/gl_display_modes.h"
#include "runtime/application.h"
#include "runtime/error.h"
#include "system/message_translation.h"
#include "system/sdl/desktop_dialogs.h"
#include "system/system_driver.h"

namespace tandrel {

namespace {

constexpr const char* MSG_DISPLAY_MODE = "GLGraphicsDriver failed to set display mode";

struct GLModule {
    bool started = false;                     // startGLGraphics ran
    bool video = false;                       // SDL's video is up
    TGLRecord* head = nullptr;                // every live record, newest first
    TGLRecord* current = nullptr;             // the record made current by makeCurrent
    TGLRecord* shared = nullptr;              // the hidden shared context, made once
    SDL_Window* modeOwner = nullptr;          // the full-screen window holding the display mode
    int32_t lastInterval = -1;                // the swap interval present set last
    TSwapIntervalControl swapIntervalControl; // empty: SDL's
};

GLModule& module() {
    static GLModule m;
    return m;
}

SDL_Window* sdlWindow(const TGLRecord* record) {
    return record ? static_cast<SDL_Window*>(record->window) : nullptr;
}

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Starts SDL's video on a display the user can see. SDL falls back to drivers without one
// (offscreen, dummy) when it finds none; those count only when asked for by name.
bool startVideo() {
    auto& m = module();
    if (m.video) return true;
    const bool named = environmentSet("SDL_VIDEODRIVER");
    if (!named && !environmentSet("DISPLAY") && !environmentSet("WAYLAND_DISPLAY")) {
        SDL_SetError("DISPLAY and WAYLAND_DISPLAY are not set");
        return false;
    }
    // The window procedure alone decides when a full-screen window is minimised.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!named && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("SDL found no display, only its %s video driver", driver.c_str());
        return false;
    }
    m.video = true;
    return true;
}

// Without the shared context no window can draw: say why and stop.
[[noreturn]] void failSharedContext(const char* what) {
    std::fprintf(stderr, "GLGraphicsDriver: %s: %s\n", what, SDL_GetError());
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

void bindRecord(const TGLRecord* record) {
    SDL_GL_MakeCurrent(sdlWindow(record), record ? record->context : nullptr);
}

void setSwapInterval(int32_t interval) {
    auto& m = module();
    if (m.swapIntervalControl)
        m.swapIntervalControl(interval);
    else
        SDL_GL_SetSwapInterval(interval); // refused under some servers: left as it is
}

// The pixel format and context version every window and context is made with.
void requestPixelFormat(int32_t flags, bool share) {
    SDL_GL_ResetAttributes();
    const auto bit = [flags](int32_t flag) { return (flags & flag) != 0 ? 1 : 0; };
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, bit(GFX_ALPHA_BITS));
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, bit(GFX_DEPTH_BITS));
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, bit(GFX_STENCIL_BITS));
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, bit(GFX_ACCUM_BITS));
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, bit(GFX_ACCUM_BITS));
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, bit(GFX_ACCUM_BITS));
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, bit(GFX_DOUBLE_BUFFER));
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0);
}

void link(TGLRecord* record) {
    auto& m = module();
    record->next = m.head;
    m.head = record;
}

void unlink(TGLRecord* record) {
    for (TGLRecord** at = &module().head; *at; at = &(*at)->next) {
        if (*at == record) {
            *at = record->next;
            return;
        }
    }
}

TGLRecord* findRecord(TWindowHandle window) {
    for (TGLRecord* r = module().head; r; r = r->next)
        if (r->window == window && r->kind != GL_KIND_SHARED) return r;
    return nullptr;
}

TGLRecord& sharedRecord() {
    auto& m = module();
    if (m.shared) return *m.shared;
    if (!startVideo()) failSharedContext("no display for OpenGL windows");
    requestPixelFormat(0, false);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) failSharedContext("no OpenGL window could be made");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) failSharedContext("no OpenGL context could be made");
    auto* record = new TGLRecord;
    record->kind = GL_KIND_SHARED;
    record->width = record->height = 1;
    record->window = window;
    record->context = context;
    link(record);
    m.shared = record;
    bindRecord(m.current); // making a context makes it current
    return *record;
}

// A new OpenGL context for a window, sharing textures with the shared context; null when
// the window's pixel format or the context cannot be had.
SDL_GLContext makeSharingContext(SDL_Window* window) {
    bindRecord(&sharedRecord());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    bindRecord(module().current);
    return context;
}

std::vector<SDL_DisplayMode> displayModes(int display) {
    std::vector<SDL_DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0) break;
        modes.push_back(mode);
    }
    return modes;
}

std::vector<TPlatformMode> platformModes(const std::vector<SDL_DisplayMode>& modes) {
    std::vector<TPlatformMode> out;
    for (const auto& mode : modes)
        out.push_back({mode.w, mode.h, static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format)),
                       mode.refresh_rate});
    return out;
}

// Puts a full-screen window into a display mode of exactly its size and depth, at hertz
// when not 0.
bool enterMode(SDL_Window* window, const TGLRecord& record, int32_t hertz) {
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) display = 0;
    const auto modes = displayModes(display);
    const int32_t index =
        findDisplayMode(platformModes(modes), record.width, record.height, record.depth, hertz);
    if (index < 0) return false;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
    return SDL_SetWindowDisplayMode(window, &modes[static_cast<size_t>(index)]) == 0 &&
           SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

// A full-screen window that gains the focus takes its display mode.
void takeDisplayMode(const TGLRecord& record) {
    auto& m = module();
    SDL_Window* window = sdlWindow(&record);
    bool rateApplied = record.hertz != 0;
    bool entered = enterMode(window, record, record.hertz);
    if (!entered && record.hertz != 0) {
        rateApplied = false;
        entered = enterMode(window, record, 0);
    }
    if (!entered) throw Error(MSG_DISPLAY_MODE);
    m.modeOwner = window;
    setSwapInterval(rateApplied ? 1 : 0); // not remembered: present sets its own again
}

// The window holding the display mode gives it back when it loses the focus or goes.
void giveBackDisplayMode() {
    auto& m = module();
    SDL_Window* window = m.modeOwner;
    if (!window) return;
    SDL_SetWindowFullscreen(window, 0);
    SDL_MinimizeWindow(window);
    setSwapInterval(0);
    m.modeOwner = nullptr;
}

void windowProcedure(const TWindowMessage& message) {
    translateWindowMessage(message.window, message.message, message.wParam, message.lParam,
                           nullptr);
    const TGLRecord* record = findRecord(message.window);
    if (!record) return;
    auto& m = module();
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!m.modeOwner) systemDriver().setMouseCapture(message.window, true);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (!m.modeOwner) systemDriver().setMouseCapture(message.window, false);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ACTIVATEAPP: {
        const bool gained = message.message == WM_SETFOCUS ||
                            (message.message == WM_ACTIVATEAPP && message.wParam != 0);
        if (gained && record->kind == GL_KIND_FULL_SCREEN && m.modeOwner != message.window)
            takeDisplayMode(*record);
        else if (!gained && m.modeOwner == message.window)
            giveBackDisplayMode();
        break;
    }
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window as the desktop would; other system keys do nothing.
        if (message.wParam == static_cast<uint64_t>(VK_F4))
            processWindowMessage({message.window, WM_CLOSE, 0, 0});
        break;
    default:
        // Closing is the program's decision; paint needs nothing, frames are presented.
        break;
    }
}

// A window of its own for a new record; the client area is width x height at (32, 32), or
// covers the display from (0, 0) for full screen.
SDL_Window* makeWindow(int32_t width, int32_t height, bool fullScreen) {
    Uint32 style = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullScreen) style |= SDL_WINDOW_BORDERLESS;
    const int at = fullScreen ? 0 : 32;
    return SDL_CreateWindow(desktopText(applicationTitle()).c_str(), at, at, width, height, style);
}

} // namespace

void closeGLRecord(TGLRecord* record) {
    auto& m = module();
    unlink(record);
    if (m.current == record) {
        bindRecord(nullptr);
        m.current = nullptr;
    }
    SDL_Window* window = sdlWindow(record);
    if (window == m.modeOwner) giveBackDisplayMode();
    SDL_GL_DeleteContext(record->context);
    if (record->kind == GL_KIND_WINDOWED || record->kind == GL_KIND_FULL_SCREEN) {
        clearWindowProcedure(record->window);
        SDL_DestroyWindow(window);
    }
    delete record;
}

void refreshGLRecordSize(TGLRecord& record) {
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow(&record), &width, &height);
    record.width = width;
    record.height = height;
}

std::vector<TGraphicsMode> TGLDisplayDriver::listModes() {
    if (!startVideo()) return {};
    return listedModes(platformModes(displayModes(0)));
}

Ref<TGraphics> TGLDisplayDriver::attachGraphics(TWindowHandle window, int32_t flags) {
    sharedRecord();
    if (!window) return nullptr;
    requestPixelFormat(flags, true);
    SDL_GLContext context = makeSharingContext(static_cast<SDL_Window*>(window));
    if (!context) return nullptr;
    auto* record = new TGLRecord;
    record->kind = GL_KIND_ATTACHED;
    record->flags = flags;
    record->window = window;
    record->context = context;
    refreshGLRecordSize(*record);
    link(record);
    return std::make_shared<TGLContext>(record);
}

Ref<TGraphics> TGLDisplayDriver::createGraphics(int32_t width, int32_t height, int32_t depth,
                                                int32_t hertz, int32_t flags) {
    sharedRecord();
    const bool fullScreen = depth != 0;
    requestPixelFormat(flags, true);
    SDL_Window* window = makeWindow(width, height, fullScreen);
    if (!window) return nullptr;
    SDL_GLContext context = makeSharingContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto* record = new TGLRecord;
    record->kind = fullScreen ? GL_KIND_FULL_SCREEN : GL_KIND_WINDOWED;
    record->width = width;
    record->height = height;
    record->depth = depth;
    record->hertz = hertz;
    record->flags = flags;
    record->window = window;
    record->context = context;
    link(record);
    auto graphics = std::make_shared<TGLContext>(record);
    setWindowProcedure(window, windowProcedure);
    // A window that appears takes the focus, and a full-screen one its display mode.
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    if (fullScreen) takeDisplayMode(*record); // throws with the window closed again
    return graphics;
}

void TGLDisplayDriver::makeCurrent(const Ref<TGraphics>& graphics) {
    auto& m = module();
    const auto context = std::dynamic_pointer_cast<TGLContext>(graphics);
    TGLRecord* record = context ? context->record() : nullptr;
    if (record == m.current) return;
    bindRecord(record);
    m.current = record;
}

void TGLDisplayDriver::present(int32_t sync) {
    auto& m = module();
    if (!m.current) return;
    const int32_t interval = sync != 0 ? 1 : 0;
    if (interval != m.lastInterval) {
        m.lastInterval = interval;
        setSwapInterval(interval);
    }
    SDL_GL_SwapWindow(sdlWindow(m.current));
}

void TGLDisplayDriver::toggleSharedContext() {
    const TGLRecord& shared = sharedRecord();
    if (SDL_GL_GetCurrentContext() != shared.context)
        bindRecord(&shared);
    else
        bindRecord(module().current);
}

Ref<TGLDisplayDriver> glDisplayDriver() {
    static const Ref<TGLDisplayDriver> driver = std::make_shared<TGLDisplayDriver>();
    return driver;
}

void startGLGraphics() {
    auto& m = module();
    if (m.started) return;
    m.started = true;
    startGraphics();
    registerGLFontFiles();
    setGraphicsDriver(glDisplayDriver(), GFX_DOUBLE_BUFFER);
}

void setSwapIntervalControl(TSwapIntervalControl control) {
    module().swapIntervalControl = std::move(control);
}

} // namespace tandrel
