// Runs the runtime's process start-up, then does what its first argument asks.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "runtime/application.h"
#include "runtime/error.h"
#include "runtime/exit_actions.h"

using namespace tandrel;

namespace {

void printText(const String& text) {
    std::printf("%s\n", narrowText(text).c_str());
}

// This is the body runApplication runs. The command is argv[1], "" when absent, and an unknown
// command returns 0.
int probe() {
    const std::string command = appArgs().size() > 1 ? narrowText(appArgs()[1]) : "";
    if (command == "info") {
        printText(launchDir());
        printText(appDir());
        printText(appPath());
        printText(applicationTitle());
        for (const auto& arg : appArgs()) printText(arg);
        // The current folder is printed last, so the test can check that start-up changed it.
        char cwd[4096];
        std::printf("%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
        return 0;
    }
    const std::string option = appArgs().size() > 2 ? narrowText(appArgs()[2]) : "";
    if (command == "throw") throw Error("Something went wrong");
    // The exit action is registered first, so the test can see that it still runs when a thrown
    // Error, String, char16_t literal or std::string goes uncaught.
    if (command == "throw-after-action") {
        addExitAction([] { std::printf("exit action\n"); });
        if (option == "error") throw Error("Something went wrong");
        if (option == "string") throw String(u"Thrown text");
        if (option == "literal") throw u"Thrown literal";
        if (option == "bytes") throw std::string("Thrown bytes");
        return 0;
    }
    if (command == "signal") {
        // Raises the signal named by the option, then: "return" returns at once, "check"
        // asks for the signal as the message pump does, "idle" waits without asking.
        addExitAction([] { std::printf("exit action\n"); });
        std::raise(option == "INT" ? SIGINT : SIGTERM);
        const std::string then = appArgs().size() > 3 ? narrowText(appArgs()[3]) : "";
        if (then == "check") checkSignal();
        if (then == "idle")
            for (;;) pause();
        return 0;
    }
    // The read end is closed before the write, so the write has no reader. It prints "EPIPE" when
    // the write fails that way rather than the process being ended by SIGPIPE.
    if (command == "sigpipe") {
        int ends[2];
        if (pipe(ends) != 0) return 2;
        close(ends[0]);
        const ssize_t written = write(ends[1], "x", 1);
        std::printf("%s\n", written < 0 && errno == EPIPE ? "EPIPE" : "written");
        return 0;
    }
    if (command == "exit-actions") {
        // Actions are registered in the order 1 to 3. The body then returns 3, which the test
        // expects as the exit status.
        for (int i = 1; i <= 3; ++i) addExitAction([i] { std::printf("action %d\n", i); });
        std::printf("body done\n");
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return runApplication(argc, argv, probe);
}
