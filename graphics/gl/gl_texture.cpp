/*
 * Sizes and uploads textures on the current OpenGL context. textureSize starts from the next
 * powers of two and halves them while the test refuses. uploadTexture converts to RGBA, resizes to
 * that size and sends level 0 and optional mipmap levels. It then restores the bound texture and
 * unpack row length it read first.
 */
#include "graphics/gl/gl_texture.h"

#include <GL/gl.h>
#include <algorithm>

#include "runtime/error.h"

namespace tandrel {

namespace {

constexpr const char* MSG_TEXTURE_SIZE = "Unable to calculate tex size";

int32_t powerOfTwoAtLeast(int32_t size) {
    int32_t power = 1;
    while (power < size && power < (int32_t(1) << 30)) power *= 2;
    return power;
}

} // namespace

bool textureSizeAccepted(int32_t width, int32_t height) {
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint accepted = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &accepted);
    // A refused proxy reports width 0.
    return accepted != 0;
}

TTextureSize textureSize(int32_t width, int32_t height, const TTextureSizeTest& accepted) {
    TTextureSize size{powerOfTwoAtLeast(width), powerOfTwoAtLeast(height)};
    while (!accepted(size.width, size.height)) {
        if (size.width == 1 && size.height == 1) throw Error(MSG_TEXTURE_SIZE);
        // Only sides above 1 shrink, so a refused 1024 x 2 tries 512 x 1, then 256 x 1.
        if (size.width > 1) size.width /= 2;
        if (size.height > 1) size.height /= 2;
    }
    return size;
}

uint32_t uploadTexture(const TPixmap& source, bool mipmapped) {
    Ref<TPixmap> held; // the pixmap in use when it is not the source
    const TPixmap* pixmap = &source;
    if (pixmap->format != PIXEL_RGBA8888) {
        held = pixmap->convertPixmap(PIXEL_RGBA8888);
        pixmap = held.get();
    }
    const TTextureSize size = textureSize(pixmap->width, pixmap->height);
    if (size.width != pixmap->width || size.height != pixmap->height) {
        held = resizePixmap(*pixmap, size.width, size.height);
        pixmap = held.get();
    }
    GLint boundTexture = 0, rowLength = 0;
    // Read before binding so the caller's state comes back at the end.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    for (GLint level = 0;; ++level) {
        // Set per level because each resized pixmap has its own pitch; padded rows are skipped.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pixmap->pitch / PIXEL_BYTES[PIXEL_RGBA8888]);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, pixmap->width, pixmap->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixmap->pixels);
        if (!mipmapped || (pixmap->width == 1 && pixmap->height == 1)) break;
        // For example, 4 x 1 becomes 2 x 1, then 1 x 1, which ends the loop.
        held =
            resizePixmap(*pixmap, std::max(pixmap->width / 2, 1), std::max(pixmap->height / 2, 1));
        pixmap = held.get();
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    return name;
}

} // namespace tandrel
