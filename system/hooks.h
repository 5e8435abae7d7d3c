// Numbered hooks: callbacks attached to an id, run from the highest priority to the lowest,
// each handing its result on to the next.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/object.h"

namespace tandrel {

// A hook callback: gets the hook id, the data passed along the chain and its own context,
// and returns the data for the next hook.
using THookCallback = Ref<Object> (*)(int32_t id, const Ref<Object>& data,
                                      const Ref<Object>& context);

// Number of hook ids; ids run from 0 to HOOK_ID_COUNT - 1.
inline constexpr int32_t HOOK_ID_COUNT = 256;

// One callback attached to a hook id.
struct THook {
    int32_t priority = 0; // higher runs earlier
    THookCallback callback = nullptr;
    Ref<Object> context;  // handed back to the callback on every call
    bool removed = false; // unlinked while a run may still hold it
};

// A table of hook lists. The process has one (hookRegistry()); tests may make their own.
class THookRegistry {
public:
    // Hands out the next id, 0 first; fails with "Too many hook ids" beyond 255, and
    // keeps failing from then on.
    [[nodiscard]] int32_t allocHookId();
    // Attaches a callback to an id, after every hook of the same or higher priority; a null
    // callback fails with "Attempt to call uninitialized function pointer".
    void addHook(int32_t id, THookCallback callback, Ref<Object> context, int32_t priority);
    // Passes data through every hook of the id in order and returns the final data.
    Ref<Object> runHooks(int32_t id, Ref<Object> data);
    // Detaches the first hook of the id with this callback; the context is not compared.
    void removeHook(int32_t id, THookCallback callback);

private:
    std::vector<Ref<THook>>& list(int32_t id);

    std::array<std::vector<Ref<THook>>, HOOK_ID_COUNT> lists_; // hooks of each id, in run order
    int32_t lastHookId_ = -1;                                  // last id handed out
};

// The process-wide hook table.
[[nodiscard]] THookRegistry& hookRegistry();

// allocHookId of the process-wide table.
[[nodiscard]] int32_t allocHookId();
// addHook of the process-wide table.
void addHook(int32_t id, THookCallback callback, Ref<Object> context, int32_t priority);
// runHooks of the process-wide table.
Ref<Object> runHooks(int32_t id, Ref<Object> data);
// removeHook of the process-wide table.
void removeHook(int32_t id, THookCallback callback);

} // namespace tandrel
