/*
 * Checks the process-wide exit-action list directly through addExitAction and runExitActions. Each
 * test runs the list until it is empty, so no action is left over for the next test.
 */
#include <gtest/gtest.h>

#include "runtime/exit_actions.h"
#include "tests/support/error_text.h"

using namespace tandrel;
using tandrel::test::errorOf;

// 'c' is added while 'b' runs and runs right after it, before 'a', so an action added during the
// run is still run in that same pass. The second run prints nothing, as each action is removed
// once run.
TEST(ExitActions, RunInReverseOrderOnceEachIncludingOnesAddedWhileRunning) {
    std::string trace;
    addExitAction([&] { trace += 'a'; });
    addExitAction([&] {
        trace += 'b';
        addExitAction([&] { trace += 'c'; });
    });
    runExitActions();
    EXPECT_EQ(trace, "bca");
    runExitActions();
    EXPECT_EQ(trace, "bca") << "actions run only once";
}

TEST(ExitActions, AnEmptyActionIsRefusedAtRegistrationAndTheOthersStillRun) {
    std::string trace;
    addExitAction([&] { trace += 'a'; });
    void (*nullAction)() = nullptr;
    // Both an empty std::function and one made from a null function pointer count as empty. Each
    // is refused with that error text, and 'a' still runs.
    const std::function<void()> empties[] = {std::function<void()>(), nullAction};
    for (const auto& empty : empties)
        EXPECT_EQ(errorOf([&] { addExitAction(empty); }),
                  "Attempt to call uninitialized function pointer");
    runExitActions();
    EXPECT_EQ(trace, "a");
}
