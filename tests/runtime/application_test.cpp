/*
 * Runs the probe program as a child process with a command and checks its standard output,
 * standard error and exit status. The checks cover the folders, title and arguments recorded at
 * start-up, uncaught throws, terminating signals, writes to a closed pipe and the order of exit
 * actions. An exit status of 255 is the -1 the runtime returns, cut to 8 bits.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using tandrel::test::runChild;
using tandrel::test::TempDir;

namespace {

// Each piece ending in '\n' becomes one line. Text after the last newline is dropped, so "" gives
// no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

// The eight lines are the launch folder, the executable's folder, its path, the title, the three
// arguments and the current folder. The launch folder is compared in canonical form, so links in
// the temporary path do not make it differ.
TEST(Application, StartUpRecordsFoldersTitleAndArgumentsAndEntersTheExecutableFolder) {
    const std::filesystem::path probe = std::filesystem::canonical(APPLICATION_PROBE);
    const std::string launch = std::filesystem::temp_directory_path().string();
    auto result = runChild(probe.string(), {"info", "second arg"}, launch);
    ASSERT_EQ(result.status, 0) << result.err;
    auto out = lines(result.out);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0], std::filesystem::canonical(launch).string());
    EXPECT_EQ(out[1], probe.parent_path().string());
    EXPECT_EQ(out[2], probe.string());
    EXPECT_EQ(out[3], "Tandrel Application");
    EXPECT_EQ(out[4], probe.string());
    EXPECT_EQ(out[5], "info");
    EXPECT_EQ(out[6], "second arg") << "arguments keep their spaces";
    EXPECT_EQ(out[7], probe.parent_path().string()) << "the executable's folder is current";
}

// The probe is copied into a folder whose name holds a backslash and made executable. With only
// one argument it prints 7 lines, and each path must come back with its backslash unchanged.
TEST(Application, BackslashesInFolderNamesAreOrdinaryCharactersOnLinux) {
    const TempDir temp;
    const std::filesystem::path launch = temp.path() / "launch\\here";
    const std::filesystem::path folder = temp.path() / "back\\slash";
    std::filesystem::create_directories(launch);
    std::filesystem::create_directories(folder);
    const std::filesystem::path probe = folder / "probe";
    std::filesystem::copy_file(APPLICATION_PROBE, probe);
    std::filesystem::permissions(probe, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    auto result = runChild(probe.string(), {"info"}, launch.string());
    ASSERT_EQ(result.status, 0) << result.err;
    auto out = lines(result.out);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], launch.string());
    EXPECT_EQ(out[1], folder.string());
    EXPECT_EQ(out[2], probe.string());
    EXPECT_EQ(out[6], folder.string()) << "the executable's folder is current";
}

TEST(Application, UncaughtErrorPrintsOnlyItsTextAndExitsWithMinusOne) {
    auto result = runChild(APPLICATION_PROBE, {"throw"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, "Something went wrong\n");
    EXPECT_EQ(result.out, "");
}

// With no option the probe raises SIGTERM and then returns from its body.
TEST(Application, FatalSignalBecomesReceivedSignal) {
    auto result = runChild(APPLICATION_PROBE, {"signal"});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, "Received Signal\n");
}

TEST(Application, AnUncaughtErrorOrTextPrintsOnlyItsTextRunsTheExitActionsAndGivesMinusOne) {
    struct Case {
        const char* thrown;
        const char* text;
    };
    const Case cases[] = {
        {"error", "Something went wrong\n"},
        {"string", "Thrown text\n"},
        {"literal", "Thrown literal\n"},
        {"bytes", "Thrown bytes\n"},
    };
    for (const auto& c : cases) {
        auto result = runChild(APPLICATION_PROBE, {"throw-after-action", c.thrown});
        EXPECT_EQ(result.status, 255) << c.thrown;
        EXPECT_EQ(result.err, c.text);
        EXPECT_EQ(result.out, "exit action\n") << c.thrown;
    }
}

// In the "idle" cases the program never asks for the signal, so it is ended without running the
// exit actions. It still exits with 255 and "Received Signal".
TEST(Application, InterruptAndTerminateBecomeReceivedSignalAfterTheExitActions) {
    struct Case {
        const char* signal;
        const char* then; // what the program does after the signal
        const char* out;  // the exit actions run unless the program never asks
    };
    const Case cases[] = {
        {"TERM", "return", "exit action\n"},
        {"INT", "return", "exit action\n"},
        {"TERM", "check", "exit action\n"},
        {"INT", "check", "exit action\n"},
        {"TERM", "idle", ""}, // ended by the fallback, without the actions
        {"INT", "idle", ""},
    };
    for (const auto& c : cases) {
        auto result = runChild(APPLICATION_PROBE, {"signal", c.signal, c.then});
        EXPECT_EQ(result.status, 255) << c.signal << " " << c.then;
        EXPECT_EQ(result.err, "Received Signal\n") << c.signal << " " << c.then;
        EXPECT_EQ(result.out, c.out) << c.signal << " " << c.then;
    }
}

TEST(Application, AWriteToAClosedPipeFailsInsteadOfEndingTheProgram) {
    auto result = runChild(APPLICATION_PROBE, {"sigpipe"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "EPIPE\n");
}

// The exit status is the value the body returned. The actions run after "body done", newest first.
TEST(Application, ExitActionsRunNewestFirstAfterMainReturns) {
    auto result = runChild(APPLICATION_PROBE, {"exit-actions"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.out, "body done\naction 3\naction 2\naction 1\n");
}
