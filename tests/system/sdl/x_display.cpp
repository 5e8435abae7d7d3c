/*
 * Starts a private Xvfb once per process and wraps the external programs that the real-window
 * tests drive it with. usePrivateDisplay keeps the server's display name in a function-local
 * static, so the server is forked only on the first call, and every later call re-exports DISPLAY
 * and drops WAYLAND_DISPLAY. findWindow polls the XTest helper through waitUntil, which gives up
 * after 20 seconds.
 */
#include "tests/system/sdl/x_display.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

#include "system/sdl/desktop_dialogs.h"
#include "tests/support/child_process.h"

namespace tandrel::test {

namespace {

// Starts Xvfb on the first free display number; the display's name, or empty.
std::string startServer() {
    const std::string server = findProgram("Xvfb");
    if (server.empty()) return {};
    // With -displayfd the server writes the display number it chose, then a newline, to the write
    // end of this pipe.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const std::string fd = std::to_string(pipeEnds[1]);
    std::vector<const char*> argv = {server.c_str(), "-displayfd", fd.c_str(),  "-screen", "0",
                                     "1024x768x24",  "-noreset",   "-nolisten", "tcp",     nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        // The server ends with this process; its output would keep the test's pipes open.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // Only the parent reads, so the child drops its copy of the read end.
        close(pipeEnds[0]);
        execv(server.c_str(), const_cast<char**>(argv.data()));
        // execv returns only on failure; _exit then ends the child without running the parent's
        // atexit handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    // Closing the parent's write end lets read see end of file if the server dies before writing a
    // number, instead of blocking.
    close(pipeEnds[1]);
    // A failed fork (pid -1) skips the read and gives an empty name; the bytes "1\n" give ":1".
    std::string number;
    char c = 0;
    while (pid > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    return number.empty() ? std::string() : ":" + number;
}

} // namespace

bool usePrivateDisplay() {
    // Initialized on the first call only, so a server that failed to start is not tried again.
    static const std::string display = startServer();
    if (display.empty()) return false;
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

bool xdotool(const std::vector<std::string>& arguments) {
    static const std::string program = findProgram("xdotool");
    // Without xdotool on the path every call fails instead of running.
    return !program.empty() && runChild(program, arguments).status == 0;
}

bool xInput(const std::vector<std::string>& arguments) {
    return runChild(TANDREL_X_INPUT, arguments).status == 0;
}

unsigned long findWindow(const std::string& name) {
    unsigned long window = 0;
    waitUntil([&] {
        const ChildResult found = runChild(TANDREL_X_INPUT, {"find", name});
        // strtoul stops at the first newline, so the first printed id is taken; a failed run or a
        // 0 keeps polling.
        if (found.status == 0) window = std::strtoul(found.out.c_str(), nullptr, 10);
        return window != 0;
    });
    return window;
}

bool waitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // A condition that turns true late still counts: the deadline is checked only after a
        // failed test.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace tandrel::test
