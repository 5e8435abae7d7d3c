/*
 * Runs a program in a forked child, with standard output and error going to fresh temporary files
 * and standard input read from /dev/null. The parent waits for the child, reads both files into a
 * ChildResult, then deletes them.
 */
#include "tests/support/child_process.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tandrel::test {

namespace {

// Reads a whole file in 4096-byte pieces. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

} // namespace

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDir) {
    char outPath[] = "/tmp/tandrel-child-out-XXXXXX";
    char errPath[] = "/tmp/tandrel-child-err-XXXXXX";
    int outFd = mkstemp(outPath), errFd = mkstemp(errPath);
    ChildResult result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        // The parent sees 126 when chdir fails and 127 when execv fails.
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
        // argv starts with the program path as argument zero and ends with the null pointer that
        // execv requires.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The status is set only for a normal exit, so a child killed by a signal keeps -1.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    // The parent closes its own copies of the descriptors before reading the files back.
    close(outFd);
    close(errFd);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    unlink(outPath);
    unlink(errPath);
    return result;
}

} // namespace tandrel::test
