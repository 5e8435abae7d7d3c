#include "runtime/application.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

#include "runtime/error.h"

namespace tandrel {

namespace {

struct Process {
    String launchDir;
    String appDir;
    String appPath;
    std::vector<String> args;
    String title = u"Tandrel Application";
};

Process& process() {
    static Process state;
    return state;
}

// Paths use "/" only: Windows hands over "\" as well. Elsewhere "\" is an ordinary
// character of a file name and stays.
String withSlashes(String path) {
#ifdef _WIN32
    for (auto& c : path)
        if (c == u'\\') c = u'/';
#endif
    return path;
}

// Writes a line to standard error with async-signal-safe calls only, then ends the process.
[[noreturn]] void dieWith(const char* text) {
    std::string line = std::string(text) + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    _exit(255);
}

extern "C" void onFatalSignal(int) {
    static const char line[] = "Received Signal\n";
    ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    _exit(255);
}

extern "C" void onHardwareFault(int) {
    static const char line[] = "Unhandled Memory Exception Error\n";
    ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    _exit(255);
}

// An exception that escapes where no catch can see it (a noexcept boundary, a thread).
void onTerminate() {
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            dieWith(e.what());
        } catch (...) {
        }
    }
    dieWith("Unhandled exception");
}

std::string currentDirectory() {
    std::string buffer(4096, '\0');
    if (!getcwd(buffer.data(), buffer.size())) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

std::string executablePath(const char* argv0) {
    std::string buffer(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n > 0) return buffer.substr(0, static_cast<size_t>(n));
    return argv0 ? argv0 : "";
}

} // namespace

void startRuntime(int argc, char** argv) {
    for (int sig : {SIGILL, SIGSEGV, SIGABRT, SIGTERM}) std::signal(sig, onFatalSignal);
    for (int sig : {SIGBUS, SIGFPE}) std::signal(sig, onHardwareFault);
    std::set_terminate(onTerminate);

    auto& p = process();
    p.launchDir = withSlashes(widenText(currentDirectory()));
    p.appPath = withSlashes(widenText(executablePath(argc > 0 ? argv[0] : nullptr)));
    auto slash = p.appPath.rfind(u'/');
    p.appDir = slash == String::npos ? p.launchDir : p.appPath.substr(0, slash ? slash : 1);
    p.args.clear();
    for (int i = 0; i < argc; ++i) p.args.push_back(widenText(argv[i]));
    if (!p.appDir.empty() && chdir(narrowText(p.appDir).c_str()) != 0) {
        // The launch directory stays current; relative paths then resolve there.
    }
}

int runApplication(int argc, char** argv, const std::function<int()>& body) {
    startRuntime(argc, argv);
    try {
        return body();
    } catch (const std::exception& e) {
        std::fputs(e.what(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        return -1;
    }
}

const String& launchDir() {
    return process().launchDir;
}
const String& appDir() {
    return process().appDir;
}
const String& appPath() {
    return process().appPath;
}
const std::vector<String>& appArgs() {
    return process().args;
}
const String& applicationTitle() {
    return process().title;
}
void setApplicationTitle(String title) {
    process().title = std::move(title);
}

} // namespace tandrel
