// The sprite scene through SDL2's own 2D renderer, SDL_RenderCopyExF with linear filtering
// and alpha blending, vsync off:
//   sprite_bench_sdl [count] [size] [seconds] [renderer]
// The renderer is SDL's name for one ("opengl", "software", ...); without it SDL picks the
// first that works, which on an X server with OpenGL is "opengl".
#include <SDL.h>

#include "bench/sprite_bench/sprite_scene.h"

using namespace sprite_bench;

int main(int argc, char** argv) {
    const Settings settings = settingsFrom(argc, argv);
    if (argc > 4) SDL_SetHint(SDL_HINT_RENDER_DRIVER, argv[4]);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sprites", 32, 32, WINDOW_WIDTH, WINDOW_HEIGHT, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "no renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    auto rgba = spritePixels(settings.size);
    SDL_Texture* texture = SDL_CreateTexture(
        renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, settings.size, settings.size);
    SDL_UpdateTexture(texture, nullptr, rgba.data(), settings.size * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);

    auto sprites = makeSprites(settings.count);
    const std::string name = std::string("sdl-") + info.name;
    measure(name.c_str(), settings, sprites, [&] {
        SDL_SetRenderDrawColor(renderer, 16, 24, 48, 255);
        SDL_RenderClear(renderer);
        for (const Sprite& s : sprites) {
            const float side = settings.size * s.scale;
            const SDL_FRect box{s.x - side / 2, s.y - side / 2, side, side};
            SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(s.alpha * 255));
            SDL_RenderCopyExF(renderer, texture, nullptr, &box, s.rotation, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(renderer);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    });
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
