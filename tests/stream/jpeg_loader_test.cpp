// The JPEG loader against the decoder program of the same library (djpeg, accurate integer
// IDCT): pictures encoded here with cjpeg, pictures from outside the project, and data made
// to be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "stream/jpeg_loader.h"
#include "stream/memory_stream.h"
#include "tests/stream/scripted_stream.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using tandrel::test::ChildResult;
using tandrel::test::readFileBytes;
using tandrel::test::runChild;
using tandrel::test::ScriptedStream;
using tandrel::test::TempDir;
using tandrel::test::writeFileBytes;

namespace {

// A picture in the decoder program's terms: 1 (grey) or 3 (RGB) channels, rows packed.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    std::string samples;
};

// A binary PGM or PPM with maxval 255, as the decoder program writes them.
std::optional<Picture> parsePnm(const std::string& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return std::nullopt;
    size_t at = 2;
    int64_t fields[3] = {};
    for (int64_t& field : fields) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        const size_t start = at;
        for (; at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])); ++at)
            field = field * 10 + (bytes[at] - '0');
        if (at == start || field > 1 << 20) return std::nullopt;
    }
    ++at; // the one whitespace byte before the samples
    Picture picture{static_cast<int32_t>(fields[0]),
                    static_cast<int32_t>(fields[1]),
                    bytes[1] == '5' ? 1 : 3,
                    {}};
    const size_t count = static_cast<size_t>(fields[0] * fields[1]) * picture.channels;
    if (fields[2] != 255 || at > bytes.size() || bytes.size() - at != count) return std::nullopt;
    picture.samples = bytes.substr(at);
    return picture;
}

std::string pnmOf(const Picture& picture) {
    return "P" + std::to_string(picture.channels == 1 ? 5 : 6) + "\n" +
           std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n" +
           picture.samples;
}

// The pixmap's picture, rows without their padding.
Picture pictureOf(const TPixmap& pixmap) {
    Picture picture{pixmap.width, pixmap.height, PIXEL_BYTES[pixmap.format], {}};
    for (int32_t y = 0; y < pixmap.height; ++y)
        picture.samples.append(reinterpret_cast<const char*>(pixmap.pixelPtr(0, y)),
                               size_t(pixmap.width) * picture.channels);
    return picture;
}

// A pixmap's picture with every channel varying from pixel to pixel.
Picture testPicture(int32_t width, int32_t height, int32_t channels) {
    auto pixmap = TPixmap::createPixmap(width, height, channels == 1 ? PIXEL_I8 : PIXEL_RGB888, 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
                pixmap->pixelPtr(x, y)[c] =
                    static_cast<uint8_t>(x * 29 + y * 53 + c * 85 + (x * y * 7) % 31);
    return pictureOf(*pixmap);
}

// Matches when the pixmap has the picture's size and samples, the format of its channels and
// rows aligned to 4 bytes; names the first differing sample otherwise.
testing::AssertionResult samePicture(const Ref<TPixmap>& pixmap, const Picture& expected) {
    if (!pixmap) return testing::AssertionFailure() << "no pixmap";
    const int32_t format = expected.channels == 1 ? PIXEL_I8 : PIXEL_RGB888;
    const int32_t rowBytes = expected.width * expected.channels;
    if (pixmap->width != expected.width || pixmap->height != expected.height ||
        pixmap->format != format || pixmap->pitch != (rowBytes + 3) / 4 * 4)
        return testing::AssertionFailure()
               << "pixmap " << pixmap->width << "x" << pixmap->height << " format "
               << pixmap->format << " pitch " << pixmap->pitch << ", expected " << expected.width
               << "x" << expected.height << " format " << format;
    for (int32_t y = 0; y < expected.height; ++y) {
        const uint8_t* row = pixmap->pixelPtr(0, y);
        const auto* want =
            reinterpret_cast<const uint8_t*>(expected.samples.data()) + size_t(y) * rowBytes;
        if (std::memcmp(row, want, size_t(rowBytes)) == 0) continue;
        const int32_t i =
            static_cast<int32_t>(std::mismatch(row, row + rowBytes, want).first - row);
        return testing::AssertionFailure()
               << "pixel (" << i / expected.channels << ", " << y << ") channel "
               << i % expected.channels << " is " << int{row[i]} << ", expected " << int{want[i]};
    }
    return testing::AssertionSuccess();
}

ChildResult decodeWithTool(const std::string& path) {
    return runChild("/usr/bin/djpeg", {"-dct", "int", "-pnm", path});
}

Ref<TPixmap> loadBytes(const std::string& bytes) {
    return loadPixmapJPEG(TMemoryStream::create(bytes.data(), static_cast<int32_t>(bytes.size())));
}

// Loads with standard error captured; printed receives what was written there.
Ref<TPixmap> loadQuietly(const std::string& bytes, std::string& printed) {
    testing::internal::CaptureStderr();
    Ref<TPixmap> pixmap;
    try {
        pixmap = loadBytes(bytes);
    } catch (...) {
        printed = testing::internal::GetCapturedStderr();
        throw;
    }
    printed = testing::internal::GetCapturedStderr();
    return pixmap;
}

// Encodes a picture with cjpeg and the given options; the JPEG file's bytes.
std::string encode(const TempDir& dir, const Picture& picture,
                   const std::vector<std::string>& options) {
    const std::string source = dir.file("source.pnm");
    writeFileBytes(source, pnmOf(picture));
    std::vector<std::string> args = options;
    args.push_back(source);
    const ChildResult encoded = runChild("/usr/bin/cjpeg", args);
    EXPECT_EQ(encoded.status, 0) << encoded.err;
    return encoded.out;
}

// The decoder program's picture of JPEG bytes; nullopt when it fails.
std::optional<Picture> toolPicture(const TempDir& dir, const std::string& jpeg) {
    const std::string path = dir.file("picture.jpg");
    writeFileBytes(path, jpeg);
    const ChildResult decoded = decodeWithTool(path);
    if (decoded.status != 0) return std::nullopt;
    return parsePnm(decoded.out);
}

// A JPEG built byte by byte, for what cjpeg cannot make. Every coefficient is 0, so every
// sample decodes to 128; the only Huffman code, a single 0 bit, stands for symbol 0 (a DC
// difference of 0, or an end of block).
struct PlainJpeg {
    uint8_t frame = 0xC0; // the start-of-frame marker: C0 baseline, C2 progressive, ...
    uint8_t precision = 8;
    int32_t width = 8;
    int32_t height = 8;
    int32_t components = 1;
    int32_t scans = 1;    // progressive: the DC scan, then that many minus one AC scans
    bool badCode = false; // baseline: 48 1 bits (stuffed 0xFF bytes), which no code starts
};

std::string segment(uint8_t marker, const std::string& body) {
    const size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           body;
}

// count 0 bits, then 1 bits up to a whole byte.
std::string zeroBits(int64_t count) {
    std::string bytes(static_cast<size_t>(count / 8), '\0');
    if (count % 8) bytes += static_cast<char>(0xFF >> (count % 8));
    return bytes;
}

std::string plainJpeg(const PlainJpeg& plain) {
    std::string jpeg = "\xFF\xD8" + segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
    std::string frame{static_cast<char>(plain.precision), static_cast<char>(plain.height >> 8),
                      static_cast<char>(plain.height),    static_cast<char>(plain.width >> 8),
                      static_cast<char>(plain.width),     static_cast<char>(plain.components)};
    std::string scan{static_cast<char>(plain.components)};
    for (int c = 1; c <= plain.components; ++c) {
        frame += {static_cast<char>(c), '\x11', '\0'};
        scan += {static_cast<char>(c), '\0'};
    }
    jpeg += segment(plain.frame, frame);
    const std::string oneCode = '\x01' + std::string(16, '\0');
    jpeg += segment(0xC4, '\x00' + oneCode + '\x10' + oneCode);
    const int64_t blocks = int64_t{(plain.width + 7) / 8} * ((plain.height + 7) / 8);
    if (plain.frame != 0xC2) {
        jpeg += segment(0xDA, scan + std::string{0, 63, 0}) +
                (plain.badCode ? std::string("\xFF\0\xFF\0\xFF\0\xFF\0\xFF\0\xFF\0", 12)
                               : zeroBits(blocks * plain.components * 2));
    } else {
        jpeg += segment(0xDA, scan + std::string{0, 0, 0}) + zeroBits(blocks * plain.components);
        // Each coefficient of component 1 in turn: a first scan of its bits from 10 down,
        // then one refinement scan per bit; one end-of-band code per block in each.
        int32_t left = plain.scans - 1;
        for (int k = 1; k < 64 && left > 0; ++k)
            for (int low = 10; low >= 0 && left > 0; --low, --left) {
                const char high = static_cast<char>(low == 10 ? 0 : low + 1);
                jpeg +=
                    segment(0xDA, std::string{1, 1, 0, static_cast<char>(k), static_cast<char>(k),
                                              static_cast<char>(high << 4 | low)}) +
                    zeroBits(blocks);
            }
    }
    return jpeg + "\xFF\xD9";
}

} // namespace

TEST(JpegLoader, EncodedPicturesMatchTheDecoderProgram) {
    struct Encoding {
        const char* name;
        int32_t width;
        int32_t height;
        int32_t channels;
        std::vector<std::string> options;
    };
    const Encoding encodings[] = {
        {"grey 1x1", 1, 1, 1, {}},
        {"colour 1x1", 1, 1, 3, {}},
        {"grey 17x9", 17, 9, 1, {}},
        {"colour 17x9, 4:2:0", 17, 9, 3, {}},
        {"colour 17x9, 4:4:4", 17, 9, 3, {"-sample", "1x1"}},
        {"colour 33x21, 4:2:2", 33, 21, 3, {"-sample", "2x1"}},
        {"colour made grey", 33, 21, 3, {"-grayscale"}},
        {"colour kept as RGB", 17, 9, 3, {"-rgb"}},
        {"grey progressive", 17, 9, 1, {"-progressive"}},
        {"colour progressive 1x1", 1, 1, 3, {"-progressive"}},
        {"colour progressive 40x31", 40, 31, 3, {"-progressive"}},
        {"restart every row", 33, 21, 3, {"-restart", "1"}},
        {"restart every block", 17, 9, 1, {"-restart", "1B"}},
        {"progressive with restarts", 40, 31, 3, {"-progressive", "-restart", "1"}},
        {"optimised tables", 40, 31, 3, {"-optimize"}},
        {"arithmetic", 40, 31, 3, {"-arithmetic"}},
        {"arithmetic progressive", 40, 31, 3, {"-arithmetic", "-progressive"}},
        {"quality 100", 17, 9, 3, {"-quality", "100"}},
        {"long and thin", 301, 2, 3, {"-quality", "90"}},
    };
    TempDir dir;
    for (const Encoding& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        const std::string jpeg = encode(
            dir, testPicture(encoding.width, encoding.height, encoding.channels), encoding.options);
        const std::optional<Picture> expected = toolPicture(dir, jpeg);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(samePicture(loadBytes(jpeg), *expected));
        // A few bytes per read, to cross the loader's buffer at every kind of place.
        auto trickle = std::make_shared<ScriptedStream>(jpeg);
        trickle->chunk = 7;
        EXPECT_TRUE(samePicture(loadPixmapJPEG(trickle), *expected)) << "7 bytes per read";
    }
}

TEST(JpegLoader, OutsidePicturesMatchTheDecoderProgram) {
    const char* corpora = std::getenv("TANDREL_CORPORA");
    if (!corpora) GTEST_SKIP() << "TANDREL_CORPORA is not set";
    const std::filesystem::path root = std::filesystem::path(corpora) / "gdk-pixbuf-tests";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    int matched = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        const std::string bytes = entry.is_regular_file() ? readFileBytes(path) : "";
        if (bytes.compare(0, 2, "\xFF\xD8") != 0) continue;
        SCOPED_TRACE(path);
        std::string printed;
        const Ref<TPixmap> pixmap = loadQuietly(bytes, printed);
        EXPECT_EQ(printed, "");

        // The frame header first, so that pictures too big to load are never decoded here.
        int width = 0, height = 0, components = 0;
        const std::string header = runChild("/usr/bin/rdjpgcom", {"-verbose", path}).out;
        const size_t at = header.find("JPEG image is ");
        if (at != std::string::npos &&
            std::sscanf(header.c_str() + at, "JPEG image is %dw * %dh, %d color", &width, &height,
                        &components) == 3 &&
            (components == 2 || components > 3 ||
             !pixmapFits(width, height, components == 1 ? PIXEL_I8 : PIXEL_RGB888))) {
            EXPECT_EQ(pixmap, nullptr) << width << "x" << height << ", " << components;
            continue;
        }
        const ChildResult tool = decodeWithTool(path);
        if (tool.status != 0) {
            EXPECT_EQ(pixmap, nullptr) << tool.err;
            continue;
        }
        const std::optional<Picture> expected = parsePnm(tool.out);
        ASSERT_TRUE(expected);
        // A warning from the decoder program allows null.
        if (tool.err.empty() || pixmap) {
            EXPECT_TRUE(samePicture(pixmap, *expected)) << tool.err;
        }
        matched += tool.err.empty() ? 1 : 0;
    }
    EXPECT_GT(matched, 0) << "no valid JPEG file under " << root;
}

TEST(JpegLoader, LoadsOnlyEightBitGreyAndColourWithinTheLimits) {
    const int32_t maxScans = 256;
    struct Case {
        const char* name;
        PlainJpeg jpeg;
        int32_t format; // PIXEL_NONE: refused
    };
    const Case cases[] = {
        {"grey", {}, PIXEL_I8},
        {"colour", {.width = 17, .height = 9, .components = 3}, PIXEL_RGB888},
        {"a bad Huffman code", {.badCode = true}, PIXEL_NONE},
        {"two components", {.components = 2}, PIXEL_NONE},
        {"four components (CMYK)", {.components = 4}, PIXEL_NONE},
        {"12-bit samples", {.frame = 0xC1, .precision = 12}, PIXEL_NONE},
        {"lossless", {.frame = 0xC3}, PIXEL_NONE},
        {"hierarchical", {.frame = 0xC5}, PIXEL_NONE},
        {"progressive, most scans", {.frame = 0xC2, .width = 9, .scans = maxScans}, PIXEL_I8},
        {"progressive, one scan too many", {.frame = 0xC2, .scans = maxScans + 1}, PIXEL_NONE},
        {"grey of 2^28 + 16384 bytes", {.width = 16384, .height = 16385}, PIXEL_NONE},
        {"colour of 28380 x 9459 bytes",
         {.width = 9459, .height = 9459, .components = 3},
         PIXEL_NONE},
        // A fitting pixmap, but the coefficients of all its scans would take 288 MB.
        {"progressive grey 12000x12000",
         {.frame = 0xC2, .width = 12000, .height = 12000},
         PIXEL_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string printed;
        const Ref<TPixmap> pixmap = loadQuietly(plainJpeg(c.jpeg), printed);
        EXPECT_EQ(printed, "");
        if (c.format == PIXEL_NONE) {
            EXPECT_EQ(pixmap, nullptr);
            continue;
        }
        const int32_t channels = PIXEL_BYTES[c.format];
        EXPECT_TRUE(samePicture(
            pixmap, {c.jpeg.width, c.jpeg.height, channels,
                     std::string(size_t(c.jpeg.width) * c.jpeg.height * channels, '\x80')}));
    }
}

// Every shortened form of a file: a single-scan file still loads when only its final marker
// is missing, and gives null once any of its entropy-coded data is; a file of several scans
// or with arithmetic coding needs everything.
TEST(JpegLoader, CutFilesGiveNullUnlessOnlyTheLastMarkerIsMissing) {
    struct Variant {
        const char* name;
        std::vector<std::string> options;
        bool singleScan;
    };
    const Variant variants[] = {
        {"baseline", {}, true},
        {"baseline with restarts", {"-restart", "1"}, true},
        {"progressive", {"-progressive"}, false},
        {"arithmetic", {"-arithmetic"}, false},
    };
    TempDir dir;
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        const std::string jpeg = encode(dir, testPicture(17, 9, 3), variant.options);
        const Ref<TPixmap> whole = loadBytes(jpeg);
        ASSERT_NE(whole, nullptr);
        const Picture expected = pictureOf(*whole);
        for (size_t length = 0; length < jpeg.size(); ++length) {
            SCOPED_TRACE(length);
            std::string printed;
            const Ref<TPixmap> pixmap = loadQuietly(jpeg.substr(0, length), printed);
            EXPECT_EQ(printed, "");
            if (variant.singleScan && length + 2 >= jpeg.size()) {
                ASSERT_TRUE(samePicture(pixmap, expected));
            } else {
                ASSERT_EQ(pixmap, nullptr);
            }
        }
    }
}

// Every byte replaced in turn, by its complement and by a marker prefix: a picture or null,
// never a fault, an exception or a message.
TEST(JpegLoader, DamagedBytesNeverHurt) {
    TempDir dir;
    for (const auto& options : {std::vector<std::string>{"-restart", "1"},
                                std::vector<std::string>{"-progressive", "-grayscale"}}) {
        const std::string jpeg = encode(dir, testPicture(17, 9, 3), options);
        for (size_t i = 2; i < jpeg.size(); ++i)
            for (const char replacement : {static_cast<char>(~jpeg[i]), '\xFF'}) {
                std::string damaged = jpeg;
                damaged[i] = replacement;
                SCOPED_TRACE(i);
                std::string printed;
                Ref<TPixmap> pixmap;
                EXPECT_NO_THROW(pixmap = loadQuietly(damaged, printed));
                EXPECT_EQ(printed, "");
                if (pixmap) {
                    EXPECT_TRUE(pixmap->format == PIXEL_I8 || pixmap->format == PIXEL_RGB888);
                    EXPECT_GE(pixmap->pitch, pixmap->width * PIXEL_BYTES[pixmap->format]);
                }
            }
    }
}

namespace {

// Serves its bytes up to failAt, then raises a stream error or an error of another kind.
class FailingStream : public ScriptedStream {
public:
    FailingStream(std::string input, size_t failAt, bool streamError)
        : ScriptedStream(std::move(input)), failAt(failAt), streamError(streamError) {}
    int32_t read(void* buffer, int32_t count) override {
        if (at >= failAt) {
            if (streamError) throw TStreamReadException();
            throw std::runtime_error("not a stream error");
        }
        return ScriptedStream::read(buffer, std::min<int32_t>(count, int32_t(failAt - at)));
    }

    size_t failAt;
    bool streamError;
};

} // namespace

TEST(JpegLoader, StreamsThatFailGiveNullAndOtherErrorsPassThrough) {
    TempDir dir;
    const Picture picture = testPicture(40, 31, 3);
    const std::string jpeg = encode(dir, picture, {});
    const std::optional<Picture> expected = toolPicture(dir, jpeg);
    ASSERT_TRUE(expected);
    // Where the stream fails, the end of the data would still give the picture.
    const size_t lastMarker = jpeg.size() - 2;
    enum Outcome {
        LOADS,
        NULL_PIXMAP,
        RAISES
    };
    struct Case {
        const char* name;
        std::function<Ref<TStream>()> stream;
        Outcome outcome;
    };
    const Case cases[] = {
        {"after other bytes",
         [&] {
             auto stream = std::make_shared<ScriptedStream>("junk" + jpeg);
             stream->at = 4;
             return stream;
         },
         LOADS},
        {"one byte per read",
         [&] {
             auto stream = std::make_shared<ScriptedStream>(jpeg);
             stream->chunk = 1;
             return stream;
         },
         LOADS},
        {"stalls before the last marker",
         [&] {
             auto stream = std::make_shared<ScriptedStream>(jpeg.substr(0, lastMarker));
             stream->neverEnds = true;
             return stream;
         },
         NULL_PIXMAP},
        {"stalls in the first marker",
         [&] {
             auto stream = std::make_shared<ScriptedStream>("\xFF");
             stream->neverEnds = true;
             return stream;
         },
         NULL_PIXMAP},
        {"not JPEG", [] { return std::make_shared<ScriptedStream>("\x89PNG\r\n\x1A\n"); },
         NULL_PIXMAP},
        {"empty", [] { return std::make_shared<ScriptedStream>(); }, NULL_PIXMAP},
        {"stream error before the last marker",
         [&] { return std::make_shared<FailingStream>(jpeg, lastMarker, true); }, NULL_PIXMAP},
        {"stream error at once", [&] { return std::make_shared<FailingStream>(jpeg, 0, true); },
         NULL_PIXMAP},
        {"other error mid-picture",
         [&] { return std::make_shared<FailingStream>(jpeg, jpeg.size() / 2, false); }, RAISES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<TStream> stream = c.stream();
        switch (c.outcome) {
        case LOADS:
            EXPECT_TRUE(samePicture(loadPixmapJPEG(stream), *expected));
            break;
        case NULL_PIXMAP:
            EXPECT_EQ(loadPixmapJPEG(stream), nullptr);
            break;
        case RAISES:
            EXPECT_THROW((void)loadPixmapJPEG(stream), std::runtime_error);
            break;
        }
    }
}
