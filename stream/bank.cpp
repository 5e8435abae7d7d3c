/*
 * Builds streams over memory banks. The factory accepts only a TBank passed as the URL object, and
 * each stream keeps that bank alive and takes its bytes from it.
 */
#include "stream/bank.h"

namespace tandrel {

Ref<TBankStream> TBankStream::create(Ref<TBank> bank, bool readable, bool writeable) {
    auto stream = std::make_shared<TBankStream>();
    stream->attach(nullptr, 0, readable, writeable); // the bytes come from block()
    stream->bank_ = std::move(bank);
    return stream;
}

std::span<uint8_t> TBankStream::block() {
    // The span is taken from the vector on every call, so it follows any resize of the bank.
    return bank_->bytes;
}

Ref<TStream> TBankStreamFactory::createStream(const Ref<Object>& url, const String&, const String&,
                                              bool readable, bool writeable) {
    // A URL object that is not a bank gives null.
    auto bank = std::dynamic_pointer_cast<TBank>(url);
    return bank ? TBankStream::create(bank, readable, writeable) : nullptr;
}

} // namespace tandrel
