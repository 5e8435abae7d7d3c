/*
 * Provides the throw for unimplemented abstract methods, plus the text and reporting of uncaught
 * exceptions. uncaughtText rethrows the stored exception so it can be sorted by its type.
 */
#include "runtime/error.h"

#include <cstdio>

namespace tandrel {

void abstractMethod() {
    throw Error(MSG_ABSTRACT_METHOD);
}

std::string uncaughtText(std::exception_ptr error) {
    try {
        // A null pointer skips the rethrow and yields the fallback text.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Error and every other std::exception is caught here first.
        return e.what();
    } catch (const String& text) {
        return narrowText(text);
    } catch (const char16_t* text) {
        return text ? narrowText(text) : std::string();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text ? text : "";
    } catch (...) {
    }
    return "Unhandled exception";
}

void reportUncaught(std::exception_ptr error) {
    const std::string text = uncaughtText(std::move(error)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace tandrel
