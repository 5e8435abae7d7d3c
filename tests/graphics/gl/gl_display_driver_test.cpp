// The OpenGL display driver on a real X server: windows, full-screen modes, focus, shared
// textures, pixel formats, attached windows, swap intervals and the end without a display.
#include "graphics/gl/gl_display_driver.h"

#include <GL/gl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

#include "graphics/gl/gl_context.h"
#include "graphics/gl/gl_texture.h"
#include "runtime/application.h"
#include "runtime/error.h"
#include "system/event.h"
#include "system/hooks.h"
#include "system/system_driver.h"
#include "tests/graphics/gl/gl_test_support.h"
#include "tests/support/child_process.h"

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Xvfb starts with one mode; two more are added before SDL first lists them, so that full
// screen changes the mode for real.
class ExtraModes : public ::testing::Environment {
public:
    // With no DISPLAY this adds nothing; each fixture test then fails in its own SetUp with a
    // message instead of crashing here.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) return;
        SDL_InitSubSystem(SDL_INIT_VIDEO); // holds the server open while xrandr works
        const std::vector<std::vector<std::string>> modes = {
            {"800x600_60", "38.25", "800", "832", "912", "1024", "600", "603", "607", "624"},
            {"640x480_75", "30.75", "640", "664", "720", "800", "480", "483", "487", "500"},
        };
        // mode is a copy, so the name has to be read before "--newmode" takes index 0. For the
        // first entry xrandr gets "--newmode 800x600_60 38.25 800 … 624 -hsync +vsync".
        for (auto mode : modes) {
            const std::string name = mode[0];
            mode.insert(mode.begin(), "--newmode");
            mode.insert(mode.end(), {"-hsync", "+vsync"});
            (void)runChild("/usr/bin/xrandr", mode); // already there after an earlier run
            (void)runChild("/usr/bin/xrandr", {"--addmode", "screen", name});
        }
    }
};
// Registered during static initialisation, so googletest runs ExtraModes::SetUp before any test
// and takes ownership of the object; the returned pointer is never read.
[[maybe_unused]] const auto* const extraModes = ::testing::AddGlobalTestEnvironment(new ExtraModes);

// Every swap interval the driver sets, instead of asking the server.
std::vector<int32_t>& intervalsSet() {
    // Shared by every test in the process; the fixture clears it in SetUp, and some tests clear it
    // again before each check.
    static std::vector<int32_t> set;
    return set;
}

// Filled by recordEvent while it is hooked; the tests clear it before each stretch they compare.
std::vector<int32_t>& eventsSeen() {
    static std::vector<int32_t> seen;
    return seen;
}

// Records the application's events (activation and closing), not those of the pointer.
Ref<Object> recordEvent(int32_t, const Ref<Object>& data, const Ref<Object>&) {
    // Data that is not a TEvent casts to null and is not recorded; the filter on id keeps the list
    // to the events the tests compare. data is returned as it came in.
    if (const auto event = std::dynamic_pointer_cast<TEvent>(data); event && event->id < 0x200)
        eventsSeen().push_back(event->id);
    return data;
}

// Null for null graphics or for any graphics that is not a TGLContext. It is also null once the
// context is closed, as the reopening test checks.
SDL_Window* sdlWindow(const Ref<TGraphics>& graphics) {
    const auto context = std::dynamic_pointer_cast<TGLContext>(graphics);
    return context ? static_cast<SDL_Window*>(context->window()) : nullptr;
}

// Where the pointer is on the screen, as X reports it to another client.
std::pair<int, int> xPointer() {
    // If xdotool fails the text is empty, so the result stays (-1, -1) and cannot equal a real
    // centre.
    std::istringstream shell(xdotool({"getmouselocation", "--shell"}));
    int x = -1, y = -1;
    std::string line;
    while (std::getline(shell, line)) {
        // rfind(…, 0) == 0 is a prefix test, and atoi reads the number after the two-character
        // key.
        if (line.rfind("X=", 0) == 0) x = std::atoi(line.c_str() + 2);
        if (line.rfind("Y=", 0) == 0) y = std::atoi(line.c_str() + 2);
    }
    return {x, y};
}

class GLDriver : public ::testing::Test {
protected:
    // The SDL system driver must be chosen before startGLGraphics. The flags given here are what
    // openGraphics with flags 0 reports, as the windowed test shows.
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (tools/test.sh)";
        useSdlSystemDriver();
        startGLGraphics();
        setGraphicsDriver(glDisplayDriver(), GFX_DOUBLE_BUFFER);
        intervalsSet().clear();
        // Installed after the clear, so the list holds only intervals set by this test's own
        // calls.
        setSwapIntervalControl([](int32_t interval) { intervalsSet().push_back(interval); });
    }
    // closeGraphics runs while the recorder is still installed, so the interval 0 set when a
    // full-screen context closes goes to the recorder. The title is reset because some tests
    // change it.
    void TearDown() override {
        closeGraphics();
        setSwapIntervalControl(nullptr);
        setApplicationTitle(u"Tandrel Application");
    }
    TGLDisplayDriver& driver() { return *glDisplayDriver(); }
};

// Rates come from the modelines: 38.25 MHz / (1024 × 624) ≈ 59.9 Hz is listed as 60, and 30.75 MHz
// / (800 × 500) ≈ 76.9 Hz is listed as 77. The Xvfb mode has no rate and shows 0Hz.
TEST_F(GLDriver, ListsTheXvfbModesWithDepthAsBytesTimesEight) {
    std::vector<std::string> modes;
    for (const auto& mode : graphicsModes()) modes.push_back(narrowText(mode.toText()));
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), "1024,768,32 0Hz"); // 24-bit colour in 32-bit pixels
    EXPECT_NE(std::find(modes.begin(), modes.end(), "800,600,32 60Hz"), modes.end());
    EXPECT_NE(std::find(modes.begin(), modes.end(), "640,480,32 77Hz"), modes.end());
    EXPECT_EQ(graphicsModeExists(1024, 768, 32, 0), 1);
    // No mode is 0x0, and 24 is not a listed depth here.
    EXPECT_EQ(graphicsModeExists(0, 0, 24, 0), 0);
}

TEST_F(GLDriver, WindowedContextHasItsClientAreaAt32And32WithTheTitle) {
    setApplicationTitle(u"Tandrel window test");
    const auto graphics = openGraphics(640, 480, 0, 0, 0);
    ASSERT_TRUE(graphics);
    EXPECT_EQ(graphicsWidth(), 640);
    EXPECT_EQ(graphicsHeight(), 480);
    EXPECT_EQ(graphicsDepth(), 0);
    EXPECT_EQ(graphicsHertz(), 0);
    EXPECT_EQ(graphicsFlags(), GFX_DOUBLE_BUFFER);
    SDL_Window* window = sdlWindow(graphics);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Tandrel window test");
    const WindowGeometry client = xGeometry(window);
    EXPECT_EQ(client.x, 32);
    EXPECT_EQ(client.y, 32);
    EXPECT_EQ(client.width, 640);
    EXPECT_EQ(client.height, 480);
    // The frame, where a window manager draws one, lies around the client area.
    int top = 0, left = 0, bottom = 0, right = 0;
    // SDL_GetWindowBordersSize returns 0 only when it can report the borders, so the borders are
    // checked only in that case.
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
        EXPECT_GE(std::min({top, left, bottom, right}), 0);
    }
    // The driver sets the viewport to the client size, 640 by 480.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_EQ(currentDisplayMode(), "1024x768"); // a window leaves the mode alone
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

// Each open and each close moves the sequence by one. Reopening first closes the former window, so
// the second open moves it by 2, from start + 1 to start + 3.
TEST_F(GLDriver, ReopeningClosesTheFormerWindowAndEachChangeMovesTheSequence) {
    const int32_t start = graphicsSeq();
    const auto first = openGraphics(200, 100, 0, 0, 0);
    ASSERT_TRUE(first);
    const Uint32 firstId = SDL_GetWindowID(sdlWindow(first));
    EXPECT_EQ(graphicsSeq(), start + 1);
    const auto second = openGraphics(300, 150, 0, 0, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(graphicsSeq(), start + 3); // closed, then opened
    EXPECT_EQ(SDL_GetWindowFromID(firstId), nullptr);
    int32_t w = -1, h = -1, d = -1, hz = -1, f = -1;
    // The fields start at -1, so a sum of 0 shows the closed context overwrote every one of them
    // with zero.
    first->getSettings(w, h, d, hz, f);
    EXPECT_EQ(w + h + d + hz + f, 0);
    EXPECT_EQ(graphicsWidth(), 300);
    closeGraphics();
    EXPECT_EQ(graphicsSeq(), start + 4);
    EXPECT_EQ(sdlWindow(second), nullptr);
    // With nothing open, the second close leaves the sequence at start + 4.
    closeGraphics(); // nothing open: nothing changes
    EXPECT_EQ(graphicsSeq(), start + 4);
}

// A full-screen context fills the screen from (0, 0) and changes the server's mode to its own
// size; closing it puts the desktop mode back.
TEST_F(GLDriver, FullScreenContextTakesItsModeAndGivesItBackOnClose) {
    const auto graphics = openGraphics(800, 600, 32, 60, 0);
    ASSERT_TRUE(graphics);
    EXPECT_EQ(graphicsDepth(), 32);
    EXPECT_EQ(graphicsHertz(), 60);
    EXPECT_EQ(currentDisplayMode(), "800x600");
    const WindowGeometry client = xGeometry(sdlWindow(graphics));
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    closeGraphics();
    EXPECT_EQ(currentDisplayMode(), "1024x768");
}

TEST_F(GLDriver, FullScreenRetriesWithoutTheRateAndSetsTheIntervalByWhetherItApplied) {
    struct Case {
        int32_t width, height, hertz;
        const char* mode;
        int32_t interval; // set when the mode is taken
    };
    // The interval is 1 only when the exact requested rate was set. When the rate is missing, or
    // when the rate is 0 (any), it is 0. Closing always adds a 0 after it.
    const Case cases[] = {
        {800, 600, 60, "800x600", 1},  // the rate applied
        {800, 600, 75, "800x600", 0},  // no such rate: taken without it
        {640, 480, 0, "640x480", 0},   // any rate asked for
        {1024, 768, 0, "1024x768", 0}, // the desktop's own mode
    };
    for (const auto& c : cases) {
        intervalsSet().clear();
        const auto graphics = createGraphics(c.width, c.height, 32, c.hertz, 0);
        ASSERT_TRUE(graphics) << c.mode;
        EXPECT_EQ(currentDisplayMode(), c.mode);
        EXPECT_EQ(intervalsSet(), (std::vector<int32_t>{c.interval})) << c.mode;
        closeGraphicsContext(graphics);
        EXPECT_EQ(currentDisplayMode(), "1024x768");
        EXPECT_EQ(intervalsSet(), (std::vector<int32_t>{c.interval, 0})) << c.mode;
    }
}

TEST_F(GLDriver, AFullScreenModeThatCannotBeSetRaisesAndLeavesNoWindow) {
    setApplicationTitle(u"Tandrel impossible mode");
    struct Case {
        int32_t width, height, depth, hertz;
    };
    // 1000x700 is not a mode, 800x600 is listed only at 32 bits, and 1024x768 only at 32, so each
    // request has to fail.
    const Case cases[] = {{1000, 700, 32, 0}, {800, 600, 16, 60}, {1024, 768, 24, 0}};
    for (const auto& c : cases) {
        try {
            (void)createGraphics(c.width, c.height, c.depth, c.hertz, 0);
            ADD_FAILURE() << c.width << "x" << c.height << "x" << c.depth << ": no error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "GLGraphicsDriver failed to set display mode");
        }
        EXPECT_EQ(currentDisplayMode(), "1024x768");
        // An empty search by title means no window of that name is left on the server.
        EXPECT_EQ(xdotool({"search", "--name", "Tandrel impossible mode"}), "");
    }
}

TEST_F(GLDriver, FocusLeavingAFullScreenWindowGivesTheModeBackAndReturningRetakesIt) {
    const ForeignWindow other;
    ASSERT_NE(other.id(), "");

    const auto graphics = openGraphics(800, 600, 32, 60, 0);
    ASSERT_TRUE(graphics);
    driver().present(1);
    ASSERT_EQ(currentDisplayMode(), "800x600");
    // A condition that never holds pumps all 5 rounds, so the focus events of opening are used up
    // before the hook is added.
    pumpUntil([] { return false; }, 5); // the focus events of opening
    intervalsSet().clear();
    eventsSeen().clear();
    addHook(emitEventHook(), recordEvent, nullptr, 1000);

    ASSERT_TRUE(xFocus(other.id()));
    EXPECT_TRUE(pumpUntil([] { return currentDisplayMode() == "1024x768"; }));
    // Losing the focus puts the desktop mode back and sets interval 0.
    EXPECT_EQ(intervalsSet(), (std::vector<int32_t>{0}));
    driver().present(1); // present's own last interval is still 1: not set again
    EXPECT_EQ(intervalsSet(), (std::vector<int32_t>{0}));

    ASSERT_TRUE(xFocus(xWindowId(sdlWindow(graphics))));
    EXPECT_TRUE(pumpUntil([] { return currentDisplayMode() == "800x600"; }));
    // Getting the focus back takes the mode again and sets interval 1. This goes with one suspend
    // and then one resume event.
    EXPECT_EQ(intervalsSet(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(eventsSeen(), (std::vector<int32_t>{EVENT_APP_SUSPEND, EVENT_APP_RESUME}));

    removeHook(emitEventHook(), recordEvent);
    closeGraphics();
    EXPECT_EQ(currentDisplayMode(), "1024x768");
}

TEST_F(GLDriver, OpeningCentresThePointerInTheNewWindowWhereverTheFocusIs) {
    // The focus as the window opens: another window of the program, which SDL goes on
    // reporting until the new window's focus is delivered, or another client's window, so
    // that SDL reports none.
    struct Case {
        const char* focus;
        bool ownWindow; // the program's other window has it
    };
    for (const Case c :
         {Case{"another window of the program", true}, Case{"another client's window", false}}) {
        // In each case a window of this program and a window of another client both exist; the
        // cases differ only in which one has the focus when the new window opens.
        SDL_Window* own = SDL_CreateWindow("Tandrel focus holder", 600, 400, 200, 150, 0);
        ASSERT_NE(own, nullptr) << SDL_GetError();
        const ForeignWindow foreign;
        ASSERT_NE(foreign.id(), "");
        ASSERT_TRUE(xFocus(c.ownWindow ? xWindowId(own) : foreign.id())) << c.focus;
        // In the foreign case SDL reports no keyboard focus, so the wait is for a null focus.
        SDL_Window* const focused = c.ownWindow ? own : nullptr;
        ASSERT_TRUE(pumpUntil([&] { return SDL_GetKeyboardFocus() == focused; })) << c.focus;
        // The pointer is moved away to (1, 1) first, so only the centring can put it at the new
        // window's centre, for example client (32, 32) gives (192, 152).
        ASSERT_EQ(runChild("/usr/bin/xdotool", {"mousemove", "--sync", "1", "1"}).status, 0);

        const auto graphics = openGraphics(320, 240, 0, 0, 0);
        ASSERT_TRUE(graphics) << c.focus;
        const WindowGeometry client = xGeometry(sdlWindow(graphics));
        const std::pair<int, int> centre{client.x + 160, client.y + 120};
        EXPECT_EQ(xPointer(), centre) << c.focus;

        closeGraphics();
        SDL_DestroyWindow(own);
        // Pumping after the destroy delivers the focus changes before the next case sets up its
        // own focus.
        pumpUntil([] { return false; }, 5);
    }
}

TEST_F(GLDriver, ATextureMadeInTheSharedContextShowsInEveryWindow) {
    const auto first = createGraphics(64, 64, 0, 0, 0);
    const auto second = createGraphics(64, 64, 0, 0, 0);
    ASSERT_TRUE(first && second);
    makeGraphicsCurrent(first);
    // Saved so the test can check that the second toggle returns to exactly this context.
    const void* firstContext = SDL_GL_GetCurrentContext();

    auto orange = TPixmap::createPixmap(4, 4, PIXEL_RGBA8888, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) orange->writePixel(x, y, int32_t(0xFFFF8000));
    // The first toggle makes the shared context current for the upload, and the second makes the
    // former context current again.
    driver().toggleSharedContext();
    EXPECT_NE(SDL_GL_GetCurrentContext(), firstContext);
    const GLuint texture = uploadTexture(*orange, true);
    driver().toggleSharedContext();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), firstContext);

    for (const auto& graphics : {first, second}) {
        makeGraphicsCurrent(graphics);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        // The comma operator pairs each texture coordinate with its vertex in one statement.
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(1, 0), glVertex2f(1, -1);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glTexCoord2f(0, 1), glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        // Index 32 × 64 + 32 is the centre pixel of the 64 by 64 read-back, well inside the quad
        // that covers the surface.
        EXPECT_EQ(readBack(64, 64, 64)[32 * 64 + 32], (Rgb{255, 128, 0}));
    }
    makeGraphicsCurrent(nullptr);
    closeGraphicsContext(first);
    closeGraphicsContext(second);
}

TEST_F(GLDriver, EachFlagAsksForItsBuffer) {
    struct Case {
        int32_t flag;
        GLenum query;
        const char* name;
    };
    const Case cases[] = {
        {GFX_DOUBLE_BUFFER, GL_DOUBLEBUFFER, "double buffer"},
        {GFX_ALPHA_BITS, GL_ALPHA_BITS, "alpha"},
        {GFX_DEPTH_BITS, GL_DEPTH_BITS, "depth"},
        {GFX_STENCIL_BITS, GL_STENCIL_BITS, "stencil"},
        {GFX_ACCUM_BITS, GL_ACCUM_RED_BITS, "accumulation"},
    };
    for (const auto& c : cases) {
        // Each case asks for one flag alone. getSettings must give it back unchanged, and the
        // matching GL query must report at least one bit, or true for the double buffer.
        const auto graphics = driver().createGraphics(32, 32, 0, 0, c.flag);
        ASSERT_TRUE(graphics) << c.name;
        int32_t w, h, d, hz, flags;
        graphics->getSettings(w, h, d, hz, flags);
        EXPECT_EQ(flags, c.flag) << c.name;
        driver().makeCurrent(graphics);
        GLint value = 0;
        glGetIntegerv(c.query, &value);
        EXPECT_GE(value, 1) << c.name;
        driver().makeCurrent(nullptr);
        graphics->close();
    }
}

TEST_F(GLDriver, AnAttachedContextFollowsTheCallersWindowAndLeavesItOpen) {
    // The caller picks the pixel format when it makes the window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's pixel format comes from the attributes set just before it is created, so the
    // double buffer shows up as the GFX_DOUBLE_BUFFER flag.
    SDL_Window* window = SDL_CreateWindow("caller's window", 100, 100, 300, 200, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const auto graphics = attachGraphics(window, 0);
    ASSERT_TRUE(graphics);
    int32_t w, h, d, hz, flags;
    graphics->getSettings(w, h, d, hz, flags);
    EXPECT_EQ(std::vector<int32_t>({w, h, d, hz, flags}),
              std::vector<int32_t>({300, 200, 0, 0, GFX_DOUBLE_BUFFER}));

    makeGraphicsCurrent(graphics);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(readBack(300, 200, 200)[0], (Rgb{0, 255, 0}));

    // getSettings follows the window's current size, so resizing the caller's window changes the
    // reported width and height without reattaching.
    SDL_SetWindowSize(window, 400, 250);
    graphics->getSettings(w, h, d, hz, flags);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 250);
    closeGraphicsContext(graphics);
    const Uint32 id = SDL_GetWindowID(window);
    // Closing an attached context leaves the caller's window alive, so the caller destroys it.
    EXPECT_EQ(SDL_GetWindowFromID(id), window);
    SDL_DestroyWindow(window);

    // Nothing to draw into: no context.
    SDL_Window* plain = SDL_CreateWindow("no OpenGL", 0, 0, 50, 50, SDL_WINDOW_HIDDEN);
    ASSERT_NE(plain, nullptr);
    // A window made without SDL_WINDOW_OPENGL, or a null window, gives no context.
    EXPECT_FALSE(attachGraphics(plain, 0));
    EXPECT_FALSE(attachGraphics(nullptr, 0));
    SDL_DestroyWindow(plain);
}

TEST_F(GLDriver, AltF4AsksTheProgramToCloseAndOtherSystemKeysDoNothingMore) {
    const auto graphics = openGraphics(100, 100, 0, 0, 0);
    ASSERT_TRUE(graphics);
    pumpUntil([] { return false; }, 5);
    struct Case {
        int32_t key;
        bool closes;
    };
    const Case cases[] = {{VK_F4, true}, {'X', false}, {VK_F10, false}, {VK_MENU, false}};
    addHook(emitEventHook(), recordEvent, nullptr, 1000);
    for (const auto& c : cases) {
        eventsSeen().clear();
        // Only the key with the WM_SYSKEYDOWN message changes from case to case; the final three
        // do not count as closing.
        processWindowMessage({sdlWindow(graphics), WM_SYSKEYDOWN, static_cast<uint64_t>(c.key),
                              keyLParam(0x3E, false, false, false)});
        const bool closed =
            std::count(eventsSeen().begin(), eventsSeen().end(), EVENT_APP_TERMINATE) == 1;
        EXPECT_EQ(closed, c.closes) << "key " << c.key;
    }
    removeHook(emitEventHook(), recordEvent);
    // Closing is the program's to do: the window is still there.
    processWindowMessage({sdlWindow(graphics), WM_CLOSE, 0, 0});
    EXPECT_NE(sdlWindow(graphics), nullptr);
    EXPECT_NE(SDL_GetWindowID(sdlWindow(graphics)), 0u);
}

TEST(GLDriverProcess, TheFirstPresentSetsTheIntervalAndLaterOnesOnlyChanges) {
    struct Case {
        std::vector<std::string> syncs;
        std::string set;
    };
    // Presenting with no context sets nothing. The first present in a window always sets the
    // interval, and later presents set it only when it changes. Any non-zero sync counts as 1, so
    // 0, 0, 5 gives 0,1.
    const Case cases[] = {
        {{}, "\n"},                 // present without a context sets nothing
        {{"1", "1", "1"}, "1\n"},   // the first always sets it
        {{"0", "0", "5"}, "0,1\n"}, // any non-zero sync is 1
        {{"1", "0", "0", "1"}, "1,0,1\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"intervals"};
        args.insert(args.end(), c.syncs.begin(), c.syncs.end());
        const ChildResult result = runChild(GL_PROBE, args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.set);
    }
}

TEST(GLDriverProcess, WithoutADisplayOrOpenGLTheProgramEndsWithOneLineGivingTheReason) {
    struct Case {
        std::vector<std::string> environment; // arguments of env(1)
        std::string line;
    };
    const Case cases[] = {
        {{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"},
         "GLGraphicsDriver: no display for OpenGL windows: DISPLAY and WAYLAND_DISPLAY are not "
         "set"},
        // A display that SDL cannot reach: it falls back to drawing off screen, unseen.
        {{"-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "DISPLAY=:4999"},
         "GLGraphicsDriver: no display for OpenGL windows: SDL found no display, only its "
         "offscreen video driver"},
        // A display without OpenGL, asked for by name.
        {{"SDL_VIDEODRIVER=dummy"},
         "GLGraphicsDriver: no OpenGL window could be made: OpenGL support is either not "
         "configured in SDL or not available in current SDL video driver (dummy) or platform"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.environment;
        args.insert(args.end(), {GL_PROBE, "open"});
        const ChildResult result = runChild("/usr/bin/env", args);
        // A non-zero exit status and no "opened" on standard output show that the probe stopped
        // before it opened anything.
        EXPECT_NE(result.status, 0) << c.line;
        EXPECT_EQ(result.out, ""); // nothing was opened
        // The platform's libraries may say something of their own before it.
        const size_t line = result.err.find("GLGraphicsDriver");
        ASSERT_NE(line, std::string::npos) << result.err;
        const std::string ours = result.err.substr(line);
        EXPECT_EQ(ours, c.line + "\n");
        // The driver's message has to start a line of its own: at the start of stderr, or right
        // after a newline from the platform's libraries.
        EXPECT_EQ(line == 0 || result.err[line - 1] == '\n', true) << result.err;
    }
}

} // namespace
