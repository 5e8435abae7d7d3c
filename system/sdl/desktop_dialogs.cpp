/*
 * Asks the desktop for a file or folder by running zenity or kdialog from the search path and
 * reading the chosen path from its standard output; it also starts xdg-open detached. chooseFile
 * and chooseFolder find the chooser, make the initial path absolute, convert the filter text into
 * TFileFilter entries and build that chooser's argument list. runForOutput then spawns the program
 * with standard output on a pipe and returns the output only on exit status 0. A cancel, a failed
 * run or no chooser all end as the empty text.
 */
#include "system/sdl/desktop_dialogs.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tandrel {

namespace {

// Each separator starts a new part, so an empty text gives one empty part and "a::b" gives "a", ""
// and "b".
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

// A path made absolute against the current folder, with "\" read as the separator too.
std::string absolutePath(std::string path) {
    // The empty path stays empty so callers still see no initial path. If the filesystem call
    // fails, the path comes back with only its separators changed. lexically_normal turns
    // "/a/./b/../c" into "/a/c".
    if (path.empty()) return path;
    for (char& c : path)
        if (c == '\\') c = '/';
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Argument vector for exec: the program, then the arguments, then null.
std::vector<char*> argumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    // The pointers point into program and arguments, which must outlive the vector unchanged. The
    // const_cast is only there to match the exec signature.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Waits for a child; its exit status, or -1 when it did not exit normally.
int waitForChild(pid_t pid) {
    int status = 0;
    // A wait interrupted by a signal is retried. Any other failure counts as -1, the same as a
    // child that did not exit normally.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The chooser's answer: its output without the line end, or the empty text.
String answerOf(const TChooser& chooser, const std::vector<std::string>& arguments) {
    if (chooser.kind == TChooserKind::NONE) return {};
    std::string path = runForOutput(chooser.program, arguments).value_or(std::string());
    // Only one trailing newline is removed. A cancelled or failed chooser gives no output and so
    // the empty text.
    if (!path.empty() && path.back() == '\n') path.pop_back();
    return widenText(path);
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            // Each byte of 0x80 and above becomes two UTF-8 bytes: 0xE9 gives 0xC3 (0xC0 | 3) and
            // 0xA9 (0x80 | 0x29).
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

} // namespace

std::vector<TFileFilter> convertFileFilter(std::string_view filter) {
    if (filter.empty()) return {};
    // The Windows filter format: names and patterns separated by NUL, extensions of one entry
    // by ";".
    std::string list;
    // "Image Files:png,jpg;Text:txt" becomes "Image Files", NUL, "*.png,jpg;Text", NUL, "*.txt"
    // here. The loop below then makes it "Image Files", NUL, "*.png;*.jpg", NUL, "Text", NUL,
    // "*.txt", which splits into name, patterns, name, patterns.
    if (filter.find(':') == std::string_view::npos) {
        list = std::string("Files") + '\0' + "*." + std::string(filter);
    } else {
        for (const char c : filter) {
            if (c == ':')
                list += std::string(1, '\0') + "*.";
            else
                list += c;
        }
    }
    std::string rewritten;
    // This is a single pass, so the ";" written for a "," is not read again as an entry separator.
    for (const char c : list) {
        if (c == ';')
            rewritten += '\0';
        else if (c == ',')
            rewritten += ";*.";
        else
            rewritten += c;
    }
    const std::vector<std::string> parts = split(rewritten, '\0');
    std::vector<TFileFilter> filters;
    // Parts are taken in pairs, so an odd last part (a name with no patterns) is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        filters.push_back(TFileFilter{parts[i], split(parts[i + 1], ';')});
    return filters;
}

std::string findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty()) return {};
    for (const std::string& folder : split(path, ':')) {
        // Empty PATH entries are skipped rather than read as the current folder. A match must be a
        // regular file the process may execute.
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + std::string(name);
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

TChooser findChooser() {
    if (std::string program = findProgram("zenity"); !program.empty())
        return {TChooserKind::ZENITY, std::move(program)};
    if (std::string program = findProgram("kdialog"); !program.empty())
        return {TChooserKind::KDIALOG, std::move(program)};
    return {};
}

std::vector<std::string> fileChooserArguments(TChooserKind kind, const std::string& title,
                                              const std::vector<TFileFilter>& filters, bool save,
                                              const std::string& initialPath) {
    std::vector<std::string> arguments;
    if (kind == TChooserKind::ZENITY) {
        // "--name=value" in one argument, so that a value starting with "-" stays a value.
        arguments = {"--file-selection", "--title=" + title};
        if (save) {
            arguments.emplace_back("--save");
            arguments.emplace_back("--confirm-overwrite");
        }
        if (!initialPath.empty()) arguments.push_back("--filename=" + initialPath);
        for (const auto& filter : filters)
            arguments.push_back("--file-filter=" + filter.name + " | " +
                                join(filter.patterns, " "));
    } else if (kind == TChooserKind::KDIALOG) {
        // kdialog takes the start path as a positional argument after the mode, with "." meaning
        // the current folder. All filters go in one argument of newline-separated "patterns|name"
        // entries.
        arguments = {"--title", title, save ? "--getsavefilename" : "--getopenfilename",
                     initialPath.empty() ? "." : initialPath};
        std::vector<std::string> entries;
        for (const auto& filter : filters)
            entries.push_back(join(filter.patterns, " ") + "|" + filter.name);
        if (!entries.empty()) arguments.push_back(join(entries, "\n"));
    }
    return arguments;
}

std::vector<std::string> folderChooserArguments(TChooserKind kind, const std::string& title,
                                                const std::string& initialPath) {
    if (kind == TChooserKind::ZENITY) {
        std::vector<std::string> arguments = {"--file-selection", "--directory",
                                              "--title=" + title};
        // A trailing "/" opens the folder itself rather than its parent.
        if (!initialPath.empty())
            arguments.push_back("--filename=" + initialPath +
                                (initialPath.back() == '/' ? "" : "/"));
        return arguments;
    }
    if (kind == TChooserKind::KDIALOG)
        return {"--title", title, "--getexistingdirectory",
                initialPath.empty() ? "." : initialPath};
    return {};
}

std::optional<std::string> runForOutput(const std::string& program,
                                        const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child, except the copy that the file action
    // duplicates onto standard output.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = argumentVector(program, arguments);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a full path such as findProgram
    // returns.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed before reading, so the read loop sees end of file once the
    // child side closes standard output. Reading everything before waiting keeps a chooser from
    // blocking on a full pipe.
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        while (true) {
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0)
                output.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
    close(pipeEnds[0]);
    // When the spawn failed, pid was never set, and the short-circuit keeps it from being waited
    // for.
    if (spawned != 0 || waitForChild(pid) != 0) return std::nullopt;
    return output;
}

String chooseFile(const String& title, const String& filter, bool save, const String& initialPath) {
    const TChooser chooser = findChooser();
    std::string initial = absolutePath(narrowText(initialPath));
    // isFolder is false for the empty path, so back() never runs on an empty string.
    if (isFolder(initial) && initial.back() != '/') initial += '/'; // open inside it
    // Patterns and paths are file-name bytes; names and titles are shown to the user.
    std::vector<TFileFilter> filters = convertFileFilter(narrowText(filter));
    for (auto& entry : filters) entry.name = latin1ToUtf8(entry.name);
    return answerOf(chooser,
                    fileChooserArguments(chooser.kind, desktopText(title), filters, save, initial));
}

String chooseFolder(const String& title, const String& initialPath) {
    const TChooser chooser = findChooser();
    return answerOf(chooser, folderChooserArguments(chooser.kind, desktopText(title),
                                                    absolutePath(narrowText(initialPath))));
}

bool openDetached(const std::string& target) {
    const std::string program = findProgram("xdg-open");
    if (program.empty()) return false;
    std::vector<char*> argv = argumentVector(program, {target});
    // Everything is prepared before fork: between fork and exec only async-signal-safe
    // calls may run. The middle child exits at once, so the opener is adopted by init.
    const pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        const pid_t opener = fork();
        if (opener == 0) {
            // A new session detaches the opener from the caller's terminal and process group.
            setsid();
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        // The middle child's status reports only whether the opener was forked (0, or 1 on
        // failure). An exec failure in the opener, status 127, never reaches the caller.
        _exit(opener < 0 ? 1 : 0);
    }
    return waitForChild(middle) == 0;
}

std::string desktopText(const String& text) {
    return latin1ToUtf8(narrowText(text));
}

} // namespace tandrel
