// The baseline for start-up: a minimal SDL2 program that opens a 1024 x 768 OpenGL window,
// decodes the game's 80 pictures with libpng and presents one frame. Prints the
// milliseconds since run.sh started it.
#include <GL/gl.h>
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <png.h>
#include <string>
#include <vector>

#include "bench/game_bench/bench_clock.h"

namespace {

// Decodes one PNG file to 8-bit RGBA rows; the number of bytes, 0 on failure.
size_t decodePng(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    size_t size = 0;
    // libpng jumps back here with a nonzero value on a read error, which skips the decode, leaves
    // size at 0 and still reaches the cleanup below.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        // These transforms make every row 8 bits per channel, expanding palette and low-depth
        // pixels and adding a 0xFF filler byte after the colour where the file has no alpha.
        png_set_strip_16(png);
        png_set_expand(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        // Needed so that the row size read next reflects the transforms, not the file's own
        // format.
        png_read_update_info(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        std::vector<uint8_t> pixels(rowBytes * height);
        std::vector<png_bytep> rows(height);
        // The row pointers point into one contiguous buffer: at 400 bytes per row, row 3 starts at
        // byte 1200.
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        size = pixels.size();
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return size;
}

} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("Baseline", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 1024, 768, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return 1;
    const double opened = millisSinceLaunch();
    std::vector<std::string> names;
    if (DIR* folder = opendir(GAME_IMAGES_DIR)) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            // Only names longer than the suffix are kept, so a file called just ".png" is skipped.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".png") names.push_back(name);
        }
        closedir(folder);
    }
    // readdir returns names in no set order, so they are sorted to keep the decode order the same
    // on every run.
    std::sort(names.begin(), names.end());
    size_t bytes = 0;
    for (const auto& name : names) bytes += decodePng(std::string(GAME_IMAGES_DIR) + "/" + name);
    const double loaded = millisSinceLaunch();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    const double presented = millisSinceLaunch();
    std::printf("%.2f %.2f %.2f %zu\n", presented, opened, loaded, names.size());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    // Exits with 1 when nothing was decoded, as with a missing or empty folder.
    return bytes > 0 ? 0 : 1;
}
