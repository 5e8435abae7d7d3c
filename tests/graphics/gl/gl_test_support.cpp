/*
 * Supports the OpenGL driver tests. It parses glyph sources, reads back the frame buffer, pumps
 * events, and asks xdotool and Xlib about windows from outside SDL. The X helpers go through
 * xdotool's --shell output or the window id in decimal. ForeignWindow opens a second X connection
 * so the focus can go to another client. currentDisplayMode reads display 0 through SDL, so SDL
 * video must already be initialised.
 */
#include "tests/graphics/gl/gl_test_support.h"

#include <GL/gl.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "system/sdl/sdl_system_driver.h"
#include "system/system_driver.h"
#include "tests/support/child_process.h"

namespace tandrel::test {

// A line starting "char 0x" begins a glyph, and up to 16 following lines of exactly 8 characters
// fill its rows. row starts at 16, so lines before the first header are skipped and glyphs.back()
// is never called on an empty list.
GlyphRows readGlyphSource(const std::string& name) {
    const std::string path = std::string(GLYPH_SOURCES) + "/" + name + ".txt";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    GlyphRows glyphs;
    std::string line;
    int row = 16;
    while (std::getline(in, line)) {
        if (line.rfind("char 0x", 0) == 0) {
            glyphs.emplace_back();
            row = 0;
        } else if (row < 16 && line.size() == 8) {
            for (int column = 0; column < 8; ++column)
                if (line[static_cast<size_t>(column)] == '#')
                    glyphs.back()[static_cast<size_t>(row)] |= static_cast<uint8_t>(1 << column);
            ++row;
        }
    }
    if (glyphs.size() != 96) throw std::runtime_error(path + ": not 96 glyphs");
    return glyphs;
}

// Code 32 is index 0, so codes 32 to 127 cover the 96 glyphs.
bool glyphInk(const GlyphRows& glyphs, int code, int column, int row) {
    return (glyphs[static_cast<size_t>(code - 32)][static_cast<size_t>(row)] >> column & 1) != 0;
}

// glReadPixels counts rows from the bottom, so the top `height` rows start at surfaceHeight −
// height. The loop then flips them so row 0 is the top. For example, readBack(64, 64, 64) reads
// from row 0.
std::vector<Rgb> readBack(int width, int height, int surfaceHeight) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width * height * 4));
    // Alignment 1 keeps the rows packed, which matches the width × 4 indexing below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, surfaceHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Rgb> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &bytes[static_cast<size_t>(((height - 1 - y) * width + x) * 4)];
            pixels[static_cast<size_t>(y * width + x)] = {p[0], p[1], p[2]};
        }
    }
    return pixels;
}

void useSdlSystemDriver() {
    // The static flag makes later calls do nothing, so every fixture in the process shares one
    // system driver.
    static bool selected = false;
    if (selected) return;
    selected = true;
    setSystemDriver(std::make_shared<TSDLSystemDriver>());
}

// Each round polls before it checks, so done() sees the messages of that round. The default of 300
// rounds waits about 3 seconds.
bool pumpUntil(const std::function<bool()>& done, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        pollSystem();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string xWindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Returns "" unless SDL can describe the window as an X11 one.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "";
    return std::to_string(info.info.x11.window);
}

std::string xdotool(const std::vector<std::string>& arguments) {
    const ChildResult result = runChild("/usr/bin/xdotool", arguments);
    return result.status == 0 ? result.out : "";
}

bool xFocus(const std::string& windowId) {
    return runChild("/usr/bin/xdotool", {"windowfocus", "--sync", windowId}).status == 0;
}

WindowGeometry xGeometry(SDL_Window* window) {
    std::istringstream shell(xdotool({"getwindowgeometry", "--shell", xWindowId(window)}));
    std::map<std::string, int> values;
    std::string line;
    while (std::getline(shell, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    // map::operator[] gives 0 for any key xdotool did not print.
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

ForeignWindow::ForeignWindow() {
    Display* display = XOpenDisplay(nullptr);
    // Without a connection display_ stays null, so id() gives "" and the destructor does nothing.
    if (!display) return;
    display_ = display;
    window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 900, 700, 20, 20, 0, 0, 0);
    XMapWindow(display, window_);
    // XSync waits until the server has processed the map request, so the window can take the focus
    // right away.
    XSync(display, False);
}

ForeignWindow::~ForeignWindow() {
    if (!display_) return;
    Display* display = static_cast<Display*>(display_);
    XDestroyWindow(display, window_);
    XCloseDisplay(display);
}

std::string ForeignWindow::id() const {
    return display_ ? std::to_string(window_) : "";
}

std::string currentDisplayMode() {
    SDL_DisplayMode mode;
    // Returns "" when SDL cannot report a mode for display 0.
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return "";
    return std::to_string(mode.w) + "x" + std::to_string(mode.h);
}

} // namespace tandrel::test
