// Starts the OpenGL display driver in a process of its own and does what its first
// argument asks:
//   open                 opens a window and prints "opened"
//   intervals SYNC...    presents once without a context, then once per SYNC in a window,
//                        and prints every swap interval the driver set, comma-separated
//   text-image PATH      writes drawTextGL's rendering of all 96 characters as a PNG
#include <GL/gl.h>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/gl/draw_text_gl.h"
#include "graphics/gl/gl_display_driver.h"
#include "runtime/application.h"
#include "stream/pixmap.h"
#include "stream/png_loader.h"
#include "system/sdl/sdl_system_driver.h"

using namespace tandrel;

namespace {

int intervals(const std::vector<String>& syncs) {
    std::vector<int32_t> set;
    setSwapIntervalControl([&set](int32_t interval) { set.push_back(interval); });
    auto& driver = *glDisplayDriver();
    driver.present(1); // no current context: nothing
    if (!openGraphics(64, 64, 0, 0, 0)) return 2;
    for (const auto& sync : syncs) driver.present(textToInt(sync));
    for (size_t i = 0; i < set.size(); ++i) std::printf(i ? ",%d" : "%d", set[i]);
    std::printf("\n");
    return 0;
}

// Three lines of 32 characters in light grey on dark blue, with a margin of 8 pixels.
int textImage(const String& path) {
    constexpr int width = 32 * 8 + 16, height = 3 * 20 + 12;
    if (!openGraphics(width, height, 0, 0, 0)) return 2;
    glClearColor(0.08f, 0.10f, 0.22f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(235, 235, 220, 255);
    for (int line = 0; line < 3; ++line) {
        String text;
        for (int c = 32 + line * 32; c < 64 + line * 32; ++c) text += static_cast<char16_t>(c);
        drawTextGL(text, 8, static_cast<float>(8 + line * 20));
    }
    auto pixmap = TPixmap::createPixmap(width, height, PIXEL_RGBA8888, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixmap->pixels);
    return savePixmapPNG(*flipPixmapY(*pixmap), path, 9) ? 0 : 3;
}

int probe() {
    const auto& args = appArgs();
    const std::string command = args.size() > 1 ? narrowText(args[1]) : "";
    setSystemDriver(std::make_shared<TSDLSystemDriver>());
    startGLGraphics();
    if (command == "open") {
        if (!openGraphics(320, 240, 0, 0, 0)) return 2;
        std::printf("opened\n");
        return 0;
    }
    if (command == "intervals") return intervals({args.begin() + 2, args.end()});
    if (command == "text-image" && args.size() > 2) return textImage(args[2]);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    return runApplication(argc, argv, probe);
}
