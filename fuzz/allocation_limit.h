// Fails a fuzz input when one allocation made for it is larger than the input justifies:
// decoders of untrusted bytes must not let a few bytes claim a large block.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sanitizer/allocator_interface.h>

namespace tandrel::fuzz {

namespace detail {

inline bool watching = false;        // allocations count only while an input is decoded
inline size_t largestAllocation = 0; // the largest single block since watching began

inline void onAllocate(const volatile void*, size_t size) {
    if (watching && size > largestAllocation) largestAllocation = size;
}
inline void onFree(const volatile void*) {}

} // namespace detail

// Watches the allocations from its creation until check().
class AllocationLimit {
public:
    explicit AllocationLimit(size_t limit) : limit_(limit) {
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(detail::onAllocate, detail::onFree) != 0;
        (void)installed;
        detail::largestAllocation = 0;
        detail::watching = true;
    }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
    ~AllocationLimit() { detail::watching = false; }

    // Stops watching; aborts when a single allocation went over the limit.
    void check() {
        detail::watching = false;
        if (detail::largestAllocation <= limit_) return;
        std::fprintf(stderr, "one allocation of %zu bytes; this input justifies %zu\n",
                     detail::largestAllocation, limit_);
        std::abort();
    }

private:
    size_t limit_;
};

// What an input of size bytes may allocate at once: a few times its size for decoded forms
// (16-bit text, padded pixel rows), plus room for the decoder's fixed buffers.
[[nodiscard]] inline size_t justifiedBytes(size_t size) {
    return 8 * size + (size_t(1) << 20);
}

} // namespace tandrel::fuzz
