// The runtime's error classes and its own fault texts.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "runtime/text.h"

namespace tandrel {

// Root of every exception the runtime raises; what() is the system's own message text.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    // The message as text.
    [[nodiscard]] String text() const { return widenText(what()); }
};

// Fault texts of the runtime's own checks.
inline constexpr const char* MSG_ABSTRACT_METHOD = "Attempt to call abstract method";
inline constexpr const char* MSG_NULL_FUNCTION = "Attempt to call uninitialized function pointer";
inline constexpr const char* MSG_NULL_OBJECT = "Attempt to access field or method of Null object";
inline constexpr const char* MSG_ARRAY_INDEX = "Attempt to index array element beyond array length";
inline constexpr const char* MSG_END_OF_DATA = "Attempt to read beyond end of data";
inline constexpr const char* MSG_LIST_INDEX = "List index out of range";
inline constexpr const char* MSG_RECEIVED_SIGNAL = "Received Signal";
inline constexpr const char* MSG_MEMORY_EXCEPTION = "Unhandled Memory Exception Error";

// Raises the error for an operation that an abstract class leaves unimplemented.
[[noreturn]] void abstractMethod();

// The text of an exception that nobody caught: an error's message, or the thrown text itself
// (String, std::string or a literal of either); "Unhandled exception" for anything else.
[[nodiscard]] std::string uncaughtText(std::exception_ptr error);
// Writes uncaughtText and an end of line to standard error, and flushes it.
void reportUncaught(std::exception_ptr error);

} // namespace tandrel
