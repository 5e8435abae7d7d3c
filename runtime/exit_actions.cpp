#include "runtime/exit_actions.h"

#include <cstdlib>
#include <vector>

namespace tandrel {

namespace {

std::vector<std::function<void()>>& exitActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

} // namespace

void addExitAction(std::function<void()> action) {
    auto& actions = exitActions();
    static const bool hooked = (std::atexit(runExitActions), true);
    (void)hooked;
    actions.push_back(std::move(action));
}

void runExitActions() {
    auto& actions = exitActions();
    while (!actions.empty()) {
        auto action = std::move(actions.back());
        actions.pop_back();
        action();
    }
}

} // namespace tandrel
