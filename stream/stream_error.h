// The errors that streams raise.
#pragma once

#include "runtime/error.h"

namespace tandrel {

// Base of every stream error; catching it catches them all.
class TStreamException : public Error {
public:
    using Error::Error;
};

// A read came back empty before the end of the stream.
class TStreamReadException : public TStreamException {
public:
    TStreamReadException() : TStreamException("Error reading from stream") {}
};

// A write could not store anything.
class TStreamWriteException : public TStreamException {
public:
    TStreamWriteException() : TStreamException("Error writing to stream") {}
};

// Texts of plain runtime errors (Error, not TStreamException): they report misuse of a
// stream or malformed data, so handlers of stream failures, such as the picture loader
// chain, let them through to the caller.
inline constexpr const char* MSG_NOT_READABLE = "Stream is not readable";
inline constexpr const char* MSG_NOT_WRITEABLE = "Stream is not writeable";
inline constexpr const char* MSG_UNABLE_TO_READ_OBJECT = "Unable to read object";
inline constexpr const char* MSG_UNABLE_TO_WRITE_OBJECT = "Unable to write object";
inline constexpr const char* MSG_MALFORMED_LINE_END = "Malformed line terminator";

} // namespace tandrel
