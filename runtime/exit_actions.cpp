#include "runtime/exit_actions.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>
#include <vector>

#include "runtime/error.h"

namespace tandrel {

namespace {

std::vector<std::function<void()>>& exitActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

// The exit handler; an action that raised makes the status -1, as an uncaught error does.
void runAtExit() {
    if (runEveryExitAction()) return;
    std::fflush(nullptr);
    _exit(255);
}

} // namespace

void addExitAction(std::function<void()> action) {
    if (!action) throw Error(MSG_NULL_FUNCTION);
    auto& actions = exitActions();
    actions.push_back(std::move(action));
    // Handlers and destructors of static objects run in reverse order of registration:
    // renewing the handler puts the actions before everything made so far.
    std::atexit(runAtExit);
}

void runExitActions() {
    auto& actions = exitActions();
    while (!actions.empty()) {
        auto action = std::move(actions.back());
        actions.pop_back();
        action();
    }
}

bool runEveryExitAction() {
    bool clean = true;
    while (!exitActions().empty()) {
        try {
            runExitActions();
        } catch (...) {
            reportUncaught(std::current_exception());
            clean = false;
        }
    }
    return clean;
}

} // namespace tandrel
