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

// A memory stream that keeps its bank alive; the bank does not grow through it.
class TBankStream : public TMemoryStream {
public:
    [[nodiscard]] static Ref<TBankStream> create(Ref<TBank> bank, bool readable, bool writeable);

private:
    Ref<TBank> bank_;
};

// Opens a stream over a bank handed to openStream in place of a URL string.
class TBankStreamFactory : public TStreamFactory {
public:
    Ref<TStream> createStream(const Ref<Object>& url, const String& scheme, const String& path,
                              bool readable, bool writeable) override;
};

} // namespace tandrel
