// Memory banks: blocks of bytes that a URL can name, and streams over them.
#pragma once

#include <vector>

#include "stream/memory_stream.h"
#include "stream/stream_factory.h"

namespace tandrel {

// A block of bytes owned by the bank.
class TBank : public Object {
public:
    std::vector<uint8_t> bytes; // the bank's memory
};

// A memory stream that keeps its bank alive and reaches the bytes through the bank on every
// call, so that resizing the bank while the stream is open is safe; the bank does not grow
// through it.
class TBankStream : public TMemoryStream {
public:
    // A stream at position 0 over the bank.
    [[nodiscard]] static Ref<TBankStream> create(Ref<TBank> bank, bool readable, bool writeable);

protected:
    std::span<uint8_t> block() override;

private:
    Ref<TBank> bank_; // the bytes' owner
};

// Opens a stream over a bank handed to openStream in place of a URL string.
class TBankStreamFactory : public TStreamFactory {
public:
    Ref<TStream> createStream(const Ref<Object>& url, const String& scheme, const String& path,
                              bool readable, bool writeable) override;
};

} // namespace tandrel
