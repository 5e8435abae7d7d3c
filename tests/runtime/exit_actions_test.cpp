#include <gtest/gtest.h>

#include "runtime/exit_actions.h"

using namespace tandrel;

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
