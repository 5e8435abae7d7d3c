// Actions run once when the process exits, newest first.
#pragma once

#include <functional>

namespace tandrel {

// Registers an action to run at process exit; actions run in reverse order of registration.
void addExitAction(std::function<void()> action);

// Runs and forgets every registered action, newest first. Process exit calls this; an
// action registered while the actions run runs too.
void runExitActions();

} // namespace tandrel
