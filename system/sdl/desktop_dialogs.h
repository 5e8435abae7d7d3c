// The desktop's own file and folder choosers (zenity, or kdialog) and its document opener
// (xdg-open), each run as a child process with its arguments passed as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace tandrel {

// One entry of a chooser's filter list.
struct TFileFilter {
    std::string name;                  // shown to the user
    std::vector<std::string> patterns; // "*.png", "*.jpg"
};

// The filter list of the system's filter text: "Image Files:png,jpg;Text:txt" gives
// "Image Files" (*.png *.jpg) and "Text" (*.txt); a text without ":" is one list of
// extensions named "Files". Names and patterns are paired in order, as the Windows filter
// format pairs them; a name left without patterns is dropped. Empty for the empty text.
[[nodiscard]] std::vector<TFileFilter> convertFileFilter(std::string_view filter);

// The choosers this layer knows.
enum class TChooserKind {
    NONE,
    ZENITY,
    KDIALOG,
};

// A chooser program found on the search path.
struct TChooser {
    TChooserKind kind = TChooserKind::NONE;
    std::string program; // its full path
};

// The chooser to use: zenity when installed, else kdialog, else none.
[[nodiscard]] TChooser findChooser();
// The full path of an executable on the search path (PATH), or the empty text.
[[nodiscard]] std::string findProgram(std::string_view name);

// The chooser's arguments (without the program) for a file chooser. save asks for a name to
// save under, with confirmation before an existing file is replaced; initialPath (absolute,
// "/"-separated, may be empty) is the file or folder shown first.
[[nodiscard]] std::vector<std::string> fileChooserArguments(TChooserKind kind,
                                                            const std::string& title,
                                                            const std::vector<TFileFilter>& filters,
                                                            bool save,
                                                            const std::string& initialPath);
// The chooser's arguments for a folder chooser opened at initialPath.
[[nodiscard]] std::vector<std::string>
folderChooserArguments(TChooserKind kind, const std::string& title, const std::string& initialPath);

// Runs a program and waits for it; what it wrote to standard output when it exits with
// status 0, else nothing. Its input and error output are the null device.
[[nodiscard]] std::optional<std::string> runForOutput(const std::string& program,
                                                      const std::vector<std::string>& arguments);

// Asks for a file with the desktop's chooser: the chosen path, or the empty text when the
// user cancels or no chooser is installed. filter is the system's filter text.
[[nodiscard]] String chooseFile(const String& title, const String& filter, bool save,
                                const String& initialPath);
// Asks for a folder the same way.
[[nodiscard]] String chooseFolder(const String& title, const String& initialPath);

// Starts the desktop's opener on target and returns without waiting for it; the opener
// runs on in a session of its own and leaves no unreaped child behind. False when no opener
// is installed or it could not be started.
bool openDetached(const std::string& target);

// Text for the desktop, which reads UTF-8: each code unit's low byte taken as Latin-1.
[[nodiscard]] std::string desktopText(const String& text);

} // namespace tandrel
