// Process start-up: signal handlers, the folders and arguments of the process, and the
// top-level catch that turns an uncaught error into exit status -1.
#pragma once

#include <functional>
#include <vector>

#include "runtime/text.h"

namespace tandrel {

// Runs the process start-up, then body, then the exit actions; returns body's status. An
// exception that nobody catches (an error, or a thrown text) writes its text to standard
// error and gives status -1, and so does an interrupting or terminating signal ("Received
// Signal"); the exit actions run in every case.
[[nodiscard]] int runApplication(int argc, char** argv, const std::function<int()>& body);

// The process start-up alone: installs the signal handlers, records the folders, the title
// and the arguments, and makes the executable's folder the current directory. SIGILL,
// SIGSEGV and SIGABRT end the process at once with "Received Signal" and status -1; SIGPIPE
// is ignored, so a write to a closed pipe or socket fails as an error.
void startRuntime(int argc, char** argv);

// SIGINT and SIGTERM are only recorded: the message pump calls this, which raises "Received
// Signal", so the program ends through runApplication with its exit actions. A program that
// has not got that far SIGNAL_GRACE_SECONDS later (timed with SIGALRM), or that gets such a
// signal again or after its body has ended, ends at once with that text and status -1,
// without its actions.
void checkSignal();
inline constexpr unsigned SIGNAL_GRACE_SECONDS = 1; // how long a signal waits for the pump

// The three folders and paths below use "/" on Windows, where every "\" becomes "/"; on
// other systems "\" is part of a file name and is kept.

// The current directory when the process started.
[[nodiscard]] const String& launchDir();
// The folder that holds the executable, without a trailing "/".
[[nodiscard]] const String& appDir();
// The executable's full path.
[[nodiscard]] const String& appPath();
// The argument strings, the program's own name first.
[[nodiscard]] const std::vector<String>& appArgs();

// Caption of windows and message boxes; "Tandrel Application" unless the program sets it.
[[nodiscard]] const String& applicationTitle();
// Sets the caption of windows and message boxes opened from now on.
void setApplicationTitle(String title);

} // namespace tandrel
