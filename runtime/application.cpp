#include "runtime/application.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include "runtime/error.h"
#include "runtime/exit_actions.h"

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

// Where an interrupting or terminating signal stands: the handler only records it, and the
// message pump or the end of runApplication acts on it, where exit actions are safe.
enum : int {
    SIGNAL_NONE,
    SIGNAL_PENDING,
    SIGNAL_ENDING
};
volatile std::sig_atomic_t signalState = SIGNAL_NONE;

// A program that does not pump within SIGNAL_GRACE_SECONDS ends here, without its actions.
extern "C" void onSignalGraceOver(int sig) {
    onFatalSignal(sig);
}

extern "C" void onEndSignal(int sig) {
    if (signalState != SIGNAL_NONE) onFatalSignal(sig); // asked again: end at once
    signalState = SIGNAL_PENDING;
    struct sigaction fallback {};
    fallback.sa_handler = onSignalGraceOver;
    sigaction(SIGALRM, &fallback, nullptr);
    alarm(SIGNAL_GRACE_SECONDS);
}

// The program is ending now: a signal from here on ends it at once, and the fallback is
// no longer needed. True when a signal was pending.
bool takeOverSignal() {
    sigset_t ending, former;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, &former);
    const bool pending = signalState == SIGNAL_PENDING;
    if (pending) alarm(0);
    signalState = SIGNAL_ENDING;
    pthread_sigmask(SIG_SETMASK, &former, nullptr);
    return pending;
}

// An exception that escapes where no catch can see it (a noexcept boundary, a thread).
void onTerminate() {
    dieWith(uncaughtText(std::current_exception()).c_str());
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
    for (int sig : {SIGILL, SIGSEGV, SIGABRT}) std::signal(sig, onFatalSignal);
    for (int sig : {SIGINT, SIGTERM}) std::signal(sig, onEndSignal);
    for (int sig : {SIGBUS, SIGFPE}) std::signal(sig, onHardwareFault);
    std::signal(SIGPIPE, SIG_IGN); // a write to a closed pipe or socket fails as an error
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

void checkSignal() {
    if (signalState == SIGNAL_PENDING) throw Error(MSG_RECEIVED_SIGNAL);
}

int runApplication(int argc, char** argv, const std::function<int()>& body) {
    startRuntime(argc, argv);
    int status = -1;
    bool failed = false;
    try {
        status = body();
    } catch (...) {
        reportUncaught(std::current_exception());
        failed = true;
    }
    if (takeOverSignal() && !failed) {
        reportUncaught(std::make_exception_ptr(Error(MSG_RECEIVED_SIGNAL)));
        failed = true;
    }
    // Before main returns, so before any module state is destroyed.
    if (!runEveryExitAction()) failed = true;
    return failed ? -1 : status;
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
