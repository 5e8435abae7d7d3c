// The drawing layer's own cost per sprite: the sprite scene through Draw2D and the
// recording drawing driver with recording off, so that no OpenGL runs. Run under
//   valgrind --tool=callgrind --toggle-collect=sprite_bench_frame sprite_bench_cost N F
// the instructions counted are those of the F frames alone, without the set-up.
#include "bench/sprite_bench/sprite_scene.h"
#include "graphics/draw2d.h"
#include "graphics/recording_draw_driver.h"
#include "system/virtual_system_driver.h"

using namespace tandrel;
using namespace sprite_bench;

// One frame: clear, every sprite with its own rotation, scale and alpha, present.
extern "C" __attribute__((noinline)) void sprite_bench_frame(TImage& image,
                                                             const std::vector<Sprite>& sprites) {
    clearScreen();
    for (const Sprite& s : sprites) {
        setRotationAndScale(s.rotation, s.scale, s.scale);
        setDrawAlpha(s.alpha);
        drawImage(image, s.x, s.y);
    }
    presentFrame(0);
}

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 20;
    setSystemDriver(std::make_shared<TVirtualSystemDriver>());
    const auto driver = std::make_shared<TRecordingDrawDriver>();
    driver->recording = false;
    setGraphicsDriver(driver, GFX_DOUBLE_BUFFER);
    if (!openGraphics(WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0)) return 1;
    const auto image = TImage::loadImageObject(TPixmap::createPixmap(32, 32, PIXEL_RGBA8888, 4),
                                               IMAGE_FILTERED, 0, 0, 0);
    midHandleImage(*image);
    setBlendMode(BLEND_ALPHA);
    auto sprites = makeSprites(count);
    (void)image->imageFrame(0); // the driver frame is set-up: made before counting
    for (int i = 0; i < frames; ++i) {
        turnSprites(sprites);
        sprite_bench_frame(*image, sprites);
    }
    std::printf("cost count=%d frames=%d\n", count, frames);
    closeGraphics();
    return 0;
}
