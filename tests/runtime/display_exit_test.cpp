// How a program with a real display ends: exit actions against module state, and signals
// against a full-screen mode. Each program runs against a private X server, whose modes the
// test can change without disturbing other displays.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/system/sdl/x_display.h"

using namespace tandrel::test;

namespace {

// The screen's current size as "WxH", as xrandr reports it.
std::string screenSize() {
    const ChildResult result = runChild("/usr/bin/xrandr", {"--current"});
    const size_t at = result.out.find(" current ");
    int width = 0, height = 0;
    if (at == std::string::npos ||
        std::sscanf(result.out.c_str() + at, " current %d x %d", &width, &height) != 2)
        return "?";
    return std::to_string(width) + "x" + std::to_string(height);
}

// A program started with its standard output on a pipe, so that the test can wait for a
// line before it acts.
class RunningChild {
public:
    RunningChild(const std::string& program, const std::vector<std::string>& args) {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ends[1], STDOUT_FILENO);
            const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            close(ends[0]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(ends[1]);
        out_ = ends[0];
    }
    ~RunningChild() {
        if (pid_ > 0 && status_ == -2) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // Reads the standard output up to and including the next end of line; "" at its end.
    std::string readLine() {
        std::string line;
        char c = 0;
        while (out_ >= 0 && read(out_, &c, 1) == 1) {
            line += c;
            if (c == '\n') break;
        }
        return line;
    }
    void signal(int sig) const { kill(pid_, sig); }
    // Waits for the end: the exit status 0..255, or -1 when a signal killed it.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    // Everything written to standard error.
    [[nodiscard]] std::string err() const { return readFileBytes(errPath_); }

private:
    TempDir temp_;
    std::string errPath_ = temp_.file("err");
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -2; // not yet waited for
};

class DisplayExit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(usePrivateDisplay()) << "needs Xvfb";
        // The private server starts with one mode; the full-screen program takes another.
        (void)runChild("/usr/bin/xrandr", {"--newmode", "800x600_60", "38.25", "800", "832", "912",
                                           "1024", "600", "603", "607", "624", "-hsync", "+vsync"});
        (void)runChild("/usr/bin/xrandr", {"--addmode", "screen", "800x600_60"});
        ASSERT_EQ(screenSize(), "1024x768");
    }
    void TearDown() override {
        if (screenSize() != "1024x768") (void)runChild("/usr/bin/xrandr", {"-s", "1024x768"});
    }
};

TEST_F(DisplayExit, AnActionRegisteredBeforeTheDisplayOpensRunsBeforeAnyStateIsGone) {
    const std::vector<std::string> endings[] = {{}, {"exit"}}; // return, or std::exit
    for (const auto& ending : endings) {
        std::vector<std::string> args{"action-then-open"};
        args.insert(args.end(), ending.begin(), ending.end());
        const ChildResult result = runChild(DISPLAY_EXIT_PROBE, args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "opened\nexit action\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(DisplayExit, ATerminatingSignalGivesTheDisplayModeBackBeforeTheEnd) {
    for (const int sig : {SIGTERM, SIGINT}) {
        RunningChild child(DISPLAY_EXIT_PROBE, {"full-screen"});
        ASSERT_EQ(child.readLine(), "opened\n") << child.err();
        EXPECT_EQ(screenSize(), "800x600");
        child.signal(sig);
        EXPECT_EQ(child.wait(), 255) << sig;
        EXPECT_EQ(child.err(), "Received Signal\n");
        EXPECT_EQ(screenSize(), "1024x768") << sig;
        TearDown();
    }
}

} // namespace
