// Runs the runtime's process start-up, then does what its first argument asks.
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

int probe() {
    const std::string command = appArgs().size() > 1 ? narrowText(appArgs()[1]) : "";
    if (command == "info") {
        printText(launchDir());
        printText(appDir());
        printText(appPath());
        printText(applicationTitle());
        for (const auto& arg : appArgs()) printText(arg);
        char cwd[4096];
        std::printf("%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
        return 0;
    }
    if (command == "throw") throw Error("Something went wrong");
    if (command == "signal") std::raise(SIGTERM);
    if (command == "exit-actions") {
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
