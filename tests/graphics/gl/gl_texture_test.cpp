/*
 * Tests the texture-size rule and the texture upload. textureSize rounds each side up to a power
 * of two. While the acceptor refuses that size, it halves both sides together, and a side already
 * at 1 stays at 1. It throws once even 1 x 1 is refused. The rule is checked with a lambda
 * acceptor and then against a real Mesa context's GL_MAX_TEXTURE_SIZE. uploadTexture is checked to
 * stretch the pixmap, make every mipmap level, and leave the caller's binding and unpack row
 * length as they were.
 */
#include "graphics/gl/gl_texture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "graphics/gl/gl_display_driver.h"
#include "runtime/error.h"
#include "tests/graphics/gl/gl_test_support.h"

using namespace tandrel;
using namespace tandrel::test;

namespace {

TEST(GLTextureSize, PowersOfTwoHalvedTogetherWhileRefused) {
    // An OpenGL whose largest texture is 1024 x 1024.
    const auto upTo1024 = [](int32_t w, int32_t h) { return w <= 1024 && h <= 1024; };
    struct Case {
        int32_t width, height;
        TTextureSize size;
    };
    // Worked trace: 2000 x 100 rounds up to 2048 x 128, which is refused, so it halves to 1024 x
    // 64. Likewise 1025 x 3 goes from 2048 x 4 to 1024 x 2.
    const Case
        cases[] =
            {
                {100, 60, {128, 64}},    {256, 256, {256, 256}}, {1, 1, {1, 1}},
                {0, 0, {1, 1}},          {1024, 16, {1024, 16}}, {1025, 3, {1024, 2}},
                {2000, 100, {1024, 64}}, // both sides halve, so the height shrinks too
                {4000, 1, {1024, 1}},    // a side at 1 stays
            };
    for (const auto& c : cases)
        EXPECT_EQ(textureSize(c.width, c.height, upTo1024), c.size) << c.width << "x" << c.height;
}

TEST(GLTextureSize, RefusingEvenOneByOneFails) {
    int32_t asked = 0;
    // Counts each size offered to it; the comma expression returns false after counting.
    const auto refuseAll = [&asked](int32_t, int32_t) { return ++asked, false; };
    try {
        (void)textureSize(5, 3, refuseAll);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Unable to calculate tex size");
    }
    EXPECT_EQ(asked, 4); // 8x4, 4x2, 2x1, 1x1
}

class GLTexture : public ::testing::Test {
protected:
    // Opens a 64 x 64 window so the GL queries in each test go to a current context; TearDown
    // closes it.
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (tools/test.sh)";
        useSdlSystemDriver();
        startGLGraphics();
        context_ = openGraphics(64, 64, 0, 0, 0);
        ASSERT_TRUE(context_);
    }
    void TearDown() override { closeGraphics(); }

    Ref<TGraphics> context_;
};

TEST_F(GLTexture, MesaAcceptsUpToItsLargestSizeAndTheRuleFindsIt) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GE(largest, 1024);
    EXPECT_TRUE(textureSizeAccepted(largest, 1));
    EXPECT_FALSE(textureSizeAccepted(largest * 2, 1));
    EXPECT_EQ(textureSize(100, 60), (TTextureSize{128, 64}));
    // largest + 1 rounds up to twice the limit, which is refused, so it halves back to largest x
    // 1.
    EXPECT_EQ(textureSize(largest + 1, 1), (TTextureSize{largest, 1}));
}

TEST_F(GLTexture, UploadResizesToTheTextureSizeMakesEveryLevelAndKeepsTheState) {
    // 3 x 2 grey pixels (converted to RGBA), stretched to 4 x 2, then 2 x 1 and 1 x 1.
    auto pixmap = TPixmap::createPixmap(3, 2, PIXEL_I8, 4);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) pixmap->writePixel(x, y, int32_t(0xFF808080));
    GLuint before = 0;
    glGenTextures(1, &before);
    glBindTexture(GL_TEXTURE_2D, before);
    // An unusual row length and a foreign binding, both checked unchanged after the upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);

    const GLuint texture = uploadTexture(*pixmap, true);

    GLint bound = 0, rowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(static_cast<GLuint>(bound), before);
    EXPECT_EQ(rowLength, 7);
    ASSERT_NE(texture, 0u);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Querying a level past 1 x 1 reads 0 x 0, which shows that no extra level exists.
    const int32_t sizes[][2] = {{4, 2}, {2, 1}, {1, 1}, {0, 0}};
    for (GLint level = 0; level < 4; ++level) {
        GLint w = -1, h = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, sizes[level][0]) << "level " << level;
        EXPECT_EQ(h, sizes[level][1]) << "level " << level;
    }
    uint8_t texels[4 * 2 * 4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Uniform grey stays near 0x80 and opaque in every texel after stretching to 4 x 2.
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(texels[i * 4], 0x80, 1) << "texel " << i;
        EXPECT_EQ(texels[i * 4 + 3], 0xFF) << "texel " << i;
    }
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &before);
}

} // namespace
