// The text of the error an action raises, for tables of failure cases.
#pragma once

#include <functional>
#include <string>

#include "runtime/error.h"

namespace tandrel::test {

// The message of the Error that action raises, or "no error" when it returns.
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace tandrel::test
