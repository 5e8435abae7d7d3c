// The two font files: built from their glyph sources by tools/fontgen, which refuses
// sources that break the font rules.
#include <gtest/gtest.h>

#include "graphics/gl/draw_text_gl.h"
#include "graphics/image_font.h"
#include "stream/embedded_files.h"
#include "tests/graphics/gl/gl_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The font file's bytes for a glyph source: 16 rows of 96 bytes.
std::string fontBytes(const GlyphRows& glyphs) {
    // Lays the bytes out row-major: the byte at row * 96 + g holds row `row` of glyph g, and glyph
    // g is code 32 + g.
    std::string bytes(1536, '\0');
    for (size_t row = 0; row < 16; ++row)
        for (size_t g = 0; g < 96; ++g) bytes[row * 96 + g] = static_cast<char>(glyphs[g][row]);
    return bytes;
}

// Registers the fonts before looking the file up. A missing file returns an empty string, which
// the size checks then catch.
std::string embeddedBytes(const char16_t* name) {
    registerGLFontFiles();
    startImageFonts();
    const TEmbeddedFile* file = findEmbeddedFile(name);
    if (!file) return "";
    return std::string(reinterpret_cast<const char*>(file->data), static_cast<size_t>(file->size));
}

// Each embedded font must equal the bytes built from its glyph source.
TEST(GLFontFiles, EachEmbeddedFileHoldsItsGlyphSource) {
    for (const auto& [name, file] : {std::pair{"gldrawtextfont", u"gldrawtextfont.bin"},
                                     std::pair{"vexilfont", u"vexilfont.bin"}}) {
        const std::string bytes = embeddedBytes(file);
        ASSERT_EQ(bytes.size(), 1536u) << name;
        EXPECT_EQ(bytes, fontBytes(readGlyphSource(name))) << name;
    }
}

TEST(GLFontFiles, VexilHasTheDocumentedLetterLAndDeleteBar) {
    const std::string bytes = embeddedBytes(u"vexilfont.bin");
    ASSERT_EQ(bytes.size(), 1536u);
    const auto byte = [&bytes](int row, int glyph) {
        return static_cast<uint8_t>(bytes[static_cast<size_t>(row * 96 + glyph)]);
    };
    for (int row = 0; row < 16; ++row) {
        // Bit n is column n. The L is columns 1 and 2 in rows 2 to 9, with a base of columns 1 to
        // 7 in row 10.
        const uint8_t l = row >= 2 && row <= 9 ? 0x06 : row == 10 ? 0xFE : 0x00;
        EXPECT_EQ(byte(row, 44), l) << "L, row " << row;
        // Code 127: ink only in columns 3 to 5, a bar.
        EXPECT_EQ(byte(row, 95) & ~0x38, 0) << "code 127, row " << row;
    }
    // Row 6 of code 127 must fill all three bar columns.
    EXPECT_EQ(byte(6, 95), 0x38);
}

TEST(GLFontFiles, BothFontsKeepInkInsideTheCellAndTheSpaceEmpty) {
    for (const char16_t* name : {u"gldrawtextfont.bin", u"vexilfont.bin"}) {
        const std::string bytes = embeddedBytes(name);
        ASSERT_EQ(bytes.size(), 1536u);
        for (int row = 0; row < 16; ++row) {
            for (int g = 0; g < 96; ++g) {
                const auto bits = static_cast<uint8_t>(bytes[static_cast<size_t>(row * 96 + g)]);
                // Column 0, whose bit is 0x01, must always be empty. Rows 0 and 13 to 15, and the
                // whole of glyph 0 (the space), must have no ink at all.
                const bool inkAllowed = row >= 1 && row <= 12 && g != 0;
                EXPECT_EQ(bits & (inkAllowed ? 0x01 : 0xFF), 0) << "glyph " << g << " row " << row;
            }
        }
    }
}

// fontgen on a copy of the vexil source with one fault put in.
TEST(GLFontTool, RefusesSourcesThatBreakTheRulesAndWritesNothing) {
    // The unmodified vexil source from which each faulty copy is made.
    std::string good = readFileBytes(std::string(GLYPH_SOURCES) + "/vexilfont.txt");
    ASSERT_FALSE(good.empty());
    // The block of a glyph: its header line and 16 rows after it.
    const auto block = [&good](int code) {
        char header[16];
        std::snprintf(header, sizeof header, "char 0x%02X", code);
        return good.find(header);
    };
    // Returns the offset where row `row` of the glyph begins, counting the rows that follow the
    // header line.
    const auto rowAt = [&good, &block](int code, int row) {
        size_t at = good.find('\n', block(code)) + 1;
        for (int i = 0; i < row; ++i) at = good.find('\n', at) + 1;
        return at;
    };
    struct Case {
        const char* fault;
        std::function<std::string()> source;
        const char* message;
    };
    // Each case changes one thing in a copy of the source. The offset +3 targets column 3, erasing
    // 9 characters drops one row and its newline, and block + 7 overwrites the two hex digits
    // after "char 0x".
    const Case cases[] = {
        {"ink in column 0", [&] { return std::string(good).replace(rowAt('A', 5), 1, "#"); },
         "ink outside columns 1 to 7 and rows 1 to 12"},
        {"ink in row 0", [&] { return std::string(good).replace(rowAt('A', 0) + 3, 1, "#"); },
         "ink outside columns 1 to 7 and rows 1 to 12"},
        {"ink in row 13", [&] { return std::string(good).replace(rowAt('g', 13) + 3, 1, "#"); },
         "ink outside columns 1 to 7 and rows 1 to 12"},
        {"ink in the space", [&] { return std::string(good).replace(rowAt(' ', 5) + 3, 1, "#"); },
         "the space must be empty"},
        {"a row of 9 columns", [&] { return std::string(good).insert(rowAt('B', 3), "."); },
         "a row is 8 columns of '#' and '.'"},
        {"a stray character", [&] { return std::string(good).replace(rowAt('B', 3) + 2, 1, "x"); },
         "a row is 8 columns of '#' and '.'"},
        {"15 rows", [&] { return std::string(good).erase(rowAt('C', 15), 9); },
         "glyph 0x43 has fewer than 16 rows"},
        {"glyphs out of order", [&] { return std::string(good).replace(block('D') + 7, 2, "45"); },
         "expected glyph 0x44, found 0x45"},
        {"the last glyph missing", [&] { return good.substr(0, block(127)); },
         "glyph 0x7F is missing"},
        {"text after the last glyph", [&] { return good + "........\n"; },
         "text after the last glyph"},
    };
    TempDir dir;
    const std::string source = dir.file("font.txt"), output = dir.file("font.bin");
    // Each faulty source must make fontgen exit with status 1, print an error that starts with the
    // source path and contains the expected message, and leave the output file empty.
    for (const auto& c : cases) {
        writeFileBytes(source, c.source());
        const ChildResult result = runChild(FONTGEN, {source, output});
        EXPECT_EQ(result.status, 1) << c.fault;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.fault << ": " << result.err;
        EXPECT_EQ(result.err.rfind(source + ":", 0), 0u) << c.fault << ": " << result.err;
        EXPECT_TRUE(readFileBytes(output).empty()) << c.fault;
    }
    // The unmodified source must build a file identical to the embedded vexil font.
    writeFileBytes(source, good);
    ASSERT_EQ(runChild(FONTGEN, {source, output}).status, 0);
    EXPECT_EQ(readFileBytes(output), embeddedBytes(u"vexilfont.bin"));
}

} // namespace
