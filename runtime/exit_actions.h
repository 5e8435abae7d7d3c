// Actions run once when the process exits, newest first.
#pragma once

#include <functional>

namespace tandrel {

// Registers an action to run at process exit; actions run in reverse order of registration.
// An empty action raises "Attempt to call uninitialized function pointer" here.
//
// runApplication runs the actions when the program's body ends, before any module state is
// destroyed, whoever registered first. A program that ends through std::exit, or that
// does not run under runApplication, gets them from an exit handler renewed at every
// registration: state first made after the newest registration is gone by then.
void addExitAction(std::function<void()> action);

// Runs and forgets every registered action, newest first; an action registered while the
// actions run runs too. An action that raises is forgotten and the error passes on; the
// actions after it stay registered.
void runExitActions();

// Runs every action as runExitActions does; the text of an action that raises goes to
// standard error and the next action runs. False when one raised.
bool runEveryExitAction();

} // namespace tandrel
