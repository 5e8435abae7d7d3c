// A fixture with the virtual system driver and the recording drawing driver, a 1024 x 768
// window open and current, and a known built-in font file.
#pragma once

#include <gtest/gtest.h>

#include "graphics/recording_draw_driver.h"
#include "stream/embedded_files.h"
#include "system/virtual_system_driver.h"

namespace tandrel::test {

// A font file whose glyph 44 ("L") is the classic example and whose glyph 33 ("A") has one
// ink pixel at column 3 of row 4; every other glyph is empty.
inline const uint8_t* testFontFile() {
    static uint8_t bytes[1536] = {};
    for (int row = 2; row <= 9; ++row) bytes[row * 96 + 44] = 0x06;
    bytes[10 * 96 + 44] = 0xFE;
    bytes[4 * 96 + 33] = 0x08;
    return bytes;
}

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEmbeddedFile(u"vexilfont.bin", testFontFile(), 1536);
        system = std::make_shared<TVirtualSystemDriver>();
        setSystemDriver(system);
        driver = std::make_shared<TRecordingDrawDriver>();
        setGraphicsDriver(driver, GFX_DOUBLE_BUFFER);
        ASSERT_NE(openGraphics(1024, 768, 0, 0, 0), nullptr);
        driver->calls.clear();
    }
    void TearDown() override { closeGraphics(); }

    // The calls recorded since the last time this was asked.
    std::vector<std::string> take() {
        auto calls = std::move(driver->calls);
        driver->calls.clear();
        return calls;
    }

    Ref<TVirtualSystemDriver> system;
    Ref<TRecordingDrawDriver> driver;
};

} // namespace tandrel::test
