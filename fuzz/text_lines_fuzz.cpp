// Feeds arbitrary bytes to the text decoders. The first byte picks the encoding, the second
// the order of line reads and hexadecimal raw-line reads; the rest is the text. Every read
// either consumes input or meets the end, lines are never longer than the bytes they came
// from, and nothing but the runtime's own errors is raised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "allocation_limit.h"
#include "stream/memory_stream.h"
#include "stream/text_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandrel;
    if (size < 2 || size > INT32_MAX) return 0;
    const int32_t encoding = TEXT_LATIN1 + data[0] % 4;
    const uint8_t order = data[1];
    const auto length = static_cast<int32_t>(size - 2);
    fuzz::AllocationLimit limit(fuzz::justifiedBytes(size));
    auto bytes = TMemoryStream::create(data + 2, length);
    auto text = TTextStream::createTextStream(bytes, encoding);
    std::vector<uint8_t> raw(TEXT_HEX_LINE_BYTES + 1);
    try {
        for (int32_t step = 0; !text->eof(); ++step) {
            const int32_t before = bytes->position();
            if (order >> (step % 8) & 1) {
                const String line = text->readLine();
                if (static_cast<int32_t>(line.size()) > bytes->position() - before) std::abort();
            } else {
                text->readBytes(raw.data(), static_cast<int32_t>(raw.size()));
            }
            if (bytes->position() == before && !text->eof()) std::abort(); // would never end
        }
    } catch (const Error&) {
        // a malformed hexadecimal line end
    }
    limit.check();
    return 0;
}
