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

inline constexpr const char* MSG_NOT_READABLE = "Stream is not readable";
inline constexpr const char* MSG_NOT_WRITEABLE = "Stream is not writeable";
inline constexpr const char* MSG_UNABLE_TO_READ_OBJECT = "Unable to read object";
inline constexpr const char* MSG_UNABLE_TO_WRITE_OBJECT = "Unable to write object";

} // namespace tandrel
