// The sprite scene through Draw2D and the OpenGL drawing driver:
//   sprite_bench_draw2d [count] [size] [seconds]
#include "bench/sprite_bench/sprite_scene.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_draw_driver.h"
#include "system/system_driver.h"

using namespace tandrel;
using namespace sprite_bench;

int main(int argc, char** argv) {
    const Settings settings = settingsFrom(argc, argv);
    // Selects the OpenGL drawing driver, which must come before openGraphics opens the window.
    startOpenGLDrawing();
    if (!openGraphics(WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0)) {
        std::fprintf(stderr, "no OpenGL window\n");
        return 1;
    }
    const auto rgba = spritePixels(settings.size);
    auto pixmap = TPixmap::createPixmap(settings.size, settings.size, PIXEL_RGBA8888, 4);
    // Copies row by row through pixelPtr. Source rows are packed at size * 4 bytes (128 for size
    // 32) and each lands at the start of the pixmap's row y.
    for (int y = 0; y < settings.size; ++y)
        std::memcpy(pixmap->pixelPtr(0, y), &rgba[static_cast<size_t>(y * settings.size * 4)],
                    static_cast<size_t>(settings.size * 4));
    const auto image = TImage::loadImageObject(pixmap, IMAGE_FILTERED, 0, 0, 0);
    midHandleImage(*image);
    setBlendMode(BLEND_ALPHA);
    // Same background as the SDL and SFML programs, so every program clears to the same colour.
    setClearColor(16, 24, 48);

    auto sprites = makeSprites(settings.count);
    measure("draw2d", settings, sprites, [&] {
        clearScreen();
        for (const Sprite& s : sprites) {
            // Rotation, scale and alpha are drawing state, so they are set again for each sprite
            // before its drawImage.
            setRotationAndScale(s.rotation, s.scale, s.scale);
            setDrawAlpha(s.alpha);
            drawImage(*image, s.x, s.y);
        }
        presentFrame(0);
        // Handles window events every frame, as the other programs drain theirs.
        pollSystem();
    });
    closeGraphics();
    return 0;
}
