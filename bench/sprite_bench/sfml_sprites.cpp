// The sprite scene through SFML 2.5 sprites, smooth texture and alpha blending, vsync off
// and no frame limit:
//   sprite_bench_sfml [count] [size] [seconds]
#include <SFML/Graphics.hpp>

#include "bench/sprite_bench/sprite_scene.h"

using namespace sprite_bench;

int main(int argc, char** argv) {
    const Settings settings = settingsFrom(argc, argv);
    sf::RenderWindow window(sf::VideoMode(WINDOW_WIDTH, WINDOW_HEIGHT), "sprites",
                            sf::Style::Titlebar | sf::Style::Close);
    // With vsync off and no frame limit, display() does not wait, so the frame rate measures
    // drawing alone.
    window.setVerticalSyncEnabled(false);
    window.setFramerateLimit(0);
    const auto rgba = spritePixels(settings.size);
    sf::Texture texture;
    texture.create(static_cast<unsigned>(settings.size), static_cast<unsigned>(settings.size));
    texture.update(rgba.data());
    texture.setSmooth(true);

    auto sprites = makeSprites(settings.count);
    // One sf::Sprite per scene sprite, built once; each frame only changes its transform and
    // colour.
    std::vector<sf::Sprite> drawn(sprites.size(), sf::Sprite(texture));
    // Puts the origin at the picture's centre (16, 16 for size 32). Position, rotation and scale
    // then act around the centre, the way scene positions are given.
    for (auto& d : drawn) d.setOrigin(settings.size / 2.0f, settings.size / 2.0f);
    measure("sfml", settings, sprites, [&] {
        window.clear(sf::Color(16, 24, 48));
        for (size_t i = 0; i < sprites.size(); ++i) {
            const Sprite& s = sprites[i];
            sf::Sprite& d = drawn[i];
            d.setPosition(s.x, s.y);
            d.setRotation(s.rotation);
            d.setScale(s.scale, s.scale);
            // Maps the scene's alpha of 0.25..1 onto the colour's alpha, 63 to 255.
            d.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(s.alpha * 255)));
            window.draw(d, sf::BlendAlpha);
        }
        window.display();
        sf::Event event;
        while (window.pollEvent(event)) {
        }
    });
    return 0;
}
