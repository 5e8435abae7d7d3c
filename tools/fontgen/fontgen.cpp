// fontgen: turns a glyph source into an 8 x 16 font file of 1536 bytes.
//
//   fontgen <glyph source> <font file>
//
// The source holds the 96 glyphs of the codes 32 to 127 in order, one block each: a header
// line "char 0xNN" (anything may follow as the glyph's name), then 16 rows of 8 columns,
// '#' for ink and '.' for none. Blank lines and lines starting with ';' are comments. Ink
// may lie only in columns 1 to 7 and rows 1 to 12, and the space is empty.
//
// The font file is 16 rows of 96 bytes: byte (row * 96 + g) holds row `row` of the glyph of
// code g + 32, bit k (least significant first) its column k.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int GLYPHS = 96;
constexpr int ROWS = 16;
constexpr int COLUMNS = 8;
constexpr int FIRST_INK_ROW = 1;
constexpr int LAST_INK_ROW = 12;
constexpr int FIRST_INK_COLUMN = 1;

using FontData = std::array<uint8_t, GLYPHS * ROWS>;

struct SourceError {
    int line;
    std::string what;
};

bool isComment(const std::string& line) {
    return line.empty() || line[0] == ';' || line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string hex(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

FontData readSource(std::istream& in) {
    FontData font{};
    std::string line;
    int lineNumber = 0;
    // The next meaningful line, or false at the end of the source.
    const auto next = [&]() {
        while (std::getline(in, line)) {
            ++lineNumber;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!isComment(line)) return true;
        }
        return false;
    };
    for (int glyph = 0; glyph < GLYPHS; ++glyph) {
        const int code = glyph + 32;
        if (!next()) throw SourceError{lineNumber, "glyph " + hex(code) + " is missing"};
        std::istringstream header(line);
        std::string word, number;
        header >> word >> number;
        if (word != "char" || number.size() != 4 || number.compare(0, 2, "0x") != 0)
            throw SourceError{lineNumber, "expected the header \"char " + hex(code) + "\""};
        int found = -1;
        try {
            found = std::stoi(number.substr(2), nullptr, 16);
        } catch (const std::exception&) {
        }
        if (found != code)
            throw SourceError{lineNumber, "expected glyph " + hex(code) + ", found " + number};
        for (int row = 0; row < ROWS; ++row) {
            if (!next() || line.rfind("char", 0) == 0)
                throw SourceError{lineNumber, "glyph " + hex(code) + " has fewer than 16 rows"};
            if (line.size() != COLUMNS || line.find_first_not_of("#.") != std::string::npos)
                throw SourceError{lineNumber, "a row is 8 columns of '#' and '.'"};
            uint8_t bits = 0;
            for (int column = 0; column < COLUMNS; ++column) {
                if (line[static_cast<size_t>(column)] != '#') continue;
                if (row < FIRST_INK_ROW || row > LAST_INK_ROW || column < FIRST_INK_COLUMN)
                    throw SourceError{lineNumber, "ink outside columns 1 to 7 and rows 1 to 12"};
                if (glyph == 0) throw SourceError{lineNumber, "the space must be empty"};
                bits = static_cast<uint8_t>(bits | 1 << column);
            }
            font[static_cast<size_t>(row * GLYPHS + glyph)] = bits;
        }
    }
    if (next()) throw SourceError{lineNumber, "text after the last glyph"};
    return font;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fontgen <glyph source> <font file>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    FontData font;
    try {
        font = readSource(in);
    } catch (const SourceError& error) {
        std::cerr << argv[1] << ":" << error.line << ": " << error.what << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(font.data()),
              static_cast<std::streamsize>(font.size()));
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
