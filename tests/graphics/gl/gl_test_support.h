// Helpers of the OpenGL driver tests: the glyph sources read independently of the font
// tool, pixels read back from the frame buffer, the event pump, and X-side facts about a
// window taken from outside tools rather than from SDL.
#pragma once

#include <SDL.h>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tandrel::test {

// The 96 glyphs of a glyph source: rows[g][row] has bit k set for ink in column k.
using GlyphRows = std::vector<std::array<uint8_t, 16>>;
// Reads "graphics/fonts/<name>.txt" with a parser of its own.
[[nodiscard]] GlyphRows readGlyphSource(const std::string& name);
// True when the glyph of code c has ink at (column, row).
[[nodiscard]] bool glyphInk(const GlyphRows& glyphs, int code, int column, int row);

// One pixel as read back: red, green, blue.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// The current context's back buffer, rows top first; width x height from (0, 0) at top-left
// of a surface `surfaceHeight` pixels high.
[[nodiscard]] std::vector<Rgb> readBack(int width, int height, int surfaceHeight);

// Selects the SDL system driver, whose pump delivers the window messages, once per process.
void useSdlSystemDriver();

// Pumps the window messages until done() is true, at most `rounds` rounds of 10 ms; true
// when done() became true.
bool pumpUntil(const std::function<bool()>& done, int rounds = 300);

// The X window id of an SDL window, in decimal, for xdotool.
[[nodiscard]] std::string xWindowId(SDL_Window* window);
// Runs xdotool with arguments; its standard output, or "" when it failed.
std::string xdotool(const std::vector<std::string>& arguments);
// Gives the keyboard focus to an X window and waits until it has it; false on failure.
bool xFocus(const std::string& windowId);
// Where X places a window: its top-left on the screen and its size.
struct WindowGeometry {
    int x = -1, y = -1, width = 0, height = 0;
};
[[nodiscard]] WindowGeometry xGeometry(SDL_Window* window);

// A small mapped window of another X client, for the focus to go to.
class ForeignWindow {
public:
    ForeignWindow();
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // Its X window id in decimal; "" when it could not be made.
    [[nodiscard]] std::string id() const;

private:
    void* display_ = nullptr; // the client's own connection
    unsigned long window_ = 0;
};

// The display's current mode as width x height.
[[nodiscard]] std::string currentDisplayMode();

} // namespace tandrel::test
