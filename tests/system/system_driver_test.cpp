/*
 * Tests the base system driver and the driver-facing helpers against the virtual driver fixture.
 * The base TSystemDriver throws the abstract-method error from every listed operation, while the
 * fixture's driver counts pumps, keeps a pointer counter and a settable 32-bit clock, and takes
 * posted messages for a window whose procedure the tests swap in and out.
 */
#include <regex>

#include "runtime/error.h"
#include "system/system_driver.h"
#include "tests/support/error_text.h"
#include "virtual_system.h"

using namespace tandrel;

namespace {

class SystemDriver : public tandrel::test::VirtualSystemTest {};

} // namespace

TEST(AbstractSystemDriver, EveryOperationIsAbstract) {
    TSystemDriver d;
    int32_t a = 0, b = 0;
    // Each lambda makes one call with minimal arguments; results are cast to void so that only
    // whether it throws matters.
    const std::function<void()> calls[] = {
        [&] { d.pollSystem(); },
        [&] { d.waitSystem(); },
        [&] { (void)d.currentMillis(); },
        [&] { d.delayMillis(1); },
        [&] { d.movePointer(1, 1); },
        [&] { d.movePointerInWindow(nullptr, 1, 1); },
        [&] { d.setPointerVisible(1); },
        [&] { d.showNotice(u"", 0); },
        [&] { (void)d.askOkCancel(u"", 0); },
        [&] { (void)d.askYesNoCancel(u"", 0); },
        [&] { (void)d.requestFilePath(u"", u"", 0, u""); },
        [&] { (void)d.requestFolderPath(u"", u""); },
        [&] { d.openWithShell(u""); },
        [&] { d.windowClientSize(nullptr, a, b); },
        [&] { d.startTimerTicks(1, 1); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Reached only when an operation returns instead of throwing.
            ADD_FAILURE() << "an abstract operation returned";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Attempt to call abstract method");
        }
    }
}

TEST_F(SystemDriver, APumpInsideAPumpReturnsAtOnce) {
    int nested = 0;
    setWindowProcedure(window, [&](const TWindowMessage&) {
        // This runs inside the outer pollSystem, so any pump counted here is a nested one, and the
        // guard must keep the count at zero.
        const int before = driver->pumps;
        pollSystem();
        waitSystem();
        nested += driver->pumps - before;
    });
    // One posted WM_PAINT makes the outer pump call the procedure exactly once.
    driver->post(window, WM_PAINT);
    pollSystem();
    // Removed before the second poll, which checks only that the pump guard was released.
    clearWindowProcedure(window);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(driver->pumps, 1);
    pollSystem();
    EXPECT_EQ(driver->pumps, 2) << "the guard is released after the pump";
}

TEST_F(SystemDriver, PointerVisibilityFollowsTheCounterRule) {
    // Shows stop at 0 and hides at -1, so two shows still leave the counter at 0 and one hide is
    // enough to hide the pointer.
    showPointer();
    showPointer();
    EXPECT_EQ(driver->pointerCounter, 0);
    hidePointer();
    EXPECT_EQ(driver->pointerCounter, -1) << "hidden after two shows and one hide";
    hidePointer();
    EXPECT_EQ(driver->pointerCounter, -1);
    // One show after any number of hides makes the pointer visible again.
    showPointer();
    EXPECT_EQ(driver->pointerCounter, 0);
}

TEST_F(SystemDriver, ClockDifferencesSurviveTheWrap) {
    // 16 ms before 2^32; after 40 ms the clock reads 0xFFFFFFF0 + 40 - 2^32 = 24, and the signed
    // difference of the two readings is still 40.
    driver->clock = 0xFFFFFFF0u;
    const int32_t before = currentMillis();
    delayMillis(40);
    EXPECT_EQ(currentMillis() - before, 40);
    EXPECT_EQ(driver->clock, 24u) << "the clock wrapped past 2^32";
}

TEST_F(SystemDriver, DateAndTimeTexts) {
    // Only the shape is checked, with loose digit ranges, since both texts come from the current
    // time.
    EXPECT_TRUE(std::regex_match(
        narrowText(currentDateText()),
        std::regex("[0-3][0-9] (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4}")));
    EXPECT_TRUE(std::regex_match(narrowText(currentTimeText()),
                                 std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")));
}

TEST_F(SystemDriver, AnEmptyWindowProcedureIsRefusedAndTheFormerOneStays) {
    int handled = 0;
    setWindowProcedure(window, [&](const TWindowMessage&) { ++handled; });
    // Both entries are empty procedures, one default-made and one made from a null function
    // pointer.
    void (*nullProcedure)(const TWindowMessage&) = nullptr;
    const TWindowProcedure empties[] = {TWindowProcedure(), nullProcedure};
    for (const auto& empty : empties) {
        EXPECT_EQ(tandrel::test::errorOf([&] { setWindowProcedure(window, empty); }),
                  "Attempt to call uninitialized function pointer");
    }
    driver->post(window, WM_PAINT);
    EXPECT_NO_THROW(pollSystem());
    clearWindowProcedure(window);
    // handled is 1 only if the first procedure survived both refused replacements and took the
    // message.
    EXPECT_EQ(handled, 1);
}
