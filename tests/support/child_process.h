// Runs a program as a child process and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace tandrel::test {

struct ChildResult {
    int status = -1; // exit status 0..255, or -1 when it did not exit normally
    std::string out; // everything written to standard output
    std::string err; // everything written to standard error
};

// Runs program with args (program itself not included) and waits for it.
[[nodiscard]] ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& workingDir = {});

} // namespace tandrel::test
