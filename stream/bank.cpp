#include "stream/bank.h"

namespace tandrel {

Ref<TBankStream> TBankStream::create(Ref<TBank> bank, bool readable, bool writeable) {
    auto stream = std::make_shared<TBankStream>();
    stream->attach(bank->bytes.data(), static_cast<int32_t>(bank->bytes.size()), readable,
                   writeable);
    stream->bank_ = std::move(bank);
    return stream;
}

Ref<TStream> TBankStreamFactory::createStream(const Ref<Object>& url, const String&, const String&,
                                              bool readable, bool writeable) {
    auto bank = std::dynamic_pointer_cast<TBank>(url);
    return bank ? TBankStream::create(bank, readable, writeable) : nullptr;
}

} // namespace tandrel
