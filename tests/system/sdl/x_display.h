// A private X server for the real-window tests, and the tools that drive it as a user
// would: xdotool and the XTest helper program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tandrel::test {

// Gives this process an X server of its own (Xvfb, 1024x768x24, -noreset) and points
// DISPLAY at it, so that injected input reaches no other program's windows. Started once;
// the server ends with the process. False when it cannot be started.
[[nodiscard]] bool usePrivateDisplay();

// Runs xdotool with these arguments; true when it succeeded.
bool xdotool(const std::vector<std::string>& arguments);
// Runs the XTest helper (press/release KEYSYM, find NAME, close WINDOW, focus WINDOW,
// click-button WINDOW INDEX COUNT); true when it succeeded.
bool xInput(const std::vector<std::string>& arguments);
// The id of the first window named name, waiting for it to appear; 0 when none did.
[[nodiscard]] unsigned long findWindow(const std::string& name);

// Calls condition until it holds or 20 seconds have passed; true when it held. A time-out
// only, for events that a real server delivers in its own time.
bool waitUntil(const std::function<bool()>& condition);

} // namespace tandrel::test
