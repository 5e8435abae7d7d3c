/*
 * Keeps a callback list for each id, sorted by falling priority. runHooks threads one data value
 * through a list, with each callback's result fed to the next. Lists change in place while runs
 * walk copies of them, and the removed flag links the two.
 */
#include "system/hooks.h"

#include <algorithm>

#include "runtime/error.h"

namespace tandrel {

int32_t THookRegistry::allocHookId() {
    ++lastHookId_;
    // Example: the 257th call raises lastHookId_ to 256 and fails; each later call goes to 257 and
    // is clamped back before failing.
    if (lastHookId_ >= HOOK_ID_COUNT) {
        lastHookId_ = HOOK_ID_COUNT; // stays past the end without ever overflowing
        throw Error("Too many hook ids");
    }
    return lastHookId_;
}

std::vector<Ref<THook>>& THookRegistry::list(int32_t id) {
    if (id < 0 || id >= HOOK_ID_COUNT) throw Error(MSG_ARRAY_INDEX);
    return lists_[static_cast<size_t>(id)];
}

void THookRegistry::addHook(int32_t id, THookCallback callback, Ref<Object> context,
                            int32_t priority) {
    auto& hooks = list(id);
    // The id is checked first, so a bad id fails with the index error even when the callback is
    // null.
    if (!callback) throw Error(MSG_NULL_FUNCTION); // refused now rather than called later
    auto hook = std::make_shared<THook>(THook{priority, callback, std::move(context)});
    // A new hook goes before the first one of strictly lower priority, so equal priorities run in
    // the order added. Example: adding 0 to [0, -10000] inserts at index 1.
    auto at = std::find_if(hooks.begin(), hooks.end(),
                           [&](const Ref<THook>& h) { return h->priority < priority; });
    hooks.insert(at, std::move(hook));
}

Ref<Object> THookRegistry::runHooks(int32_t id, Ref<Object> data) {
    auto& hooks = list(id);
    if (hooks.empty()) return data;
    // Callbacks may add or remove hooks of this id: walk a snapshot, skip removed ones.
    const std::vector<Ref<THook>> snapshot = hooks;
    for (const auto& hook : snapshot)
        if (!hook->removed) data = hook->callback(id, data, hook->context);
    return data;
}

void THookRegistry::removeHook(int32_t id, THookCallback callback) {
    auto& hooks = list(id);
    auto at = std::find_if(hooks.begin(), hooks.end(),
                           [&](const Ref<THook>& h) { return h->callback == callback; });
    // A callback that is not attached is ignored.
    if (at == hooks.end()) return;
    (*at)->removed = true;
    hooks.erase(at);
}

THookRegistry& hookRegistry() {
    static THookRegistry registry;
    return registry;
}

int32_t allocHookId() {
    return hookRegistry().allocHookId();
}

void addHook(int32_t id, THookCallback callback, Ref<Object> context, int32_t priority) {
    hookRegistry().addHook(id, callback, std::move(context), priority);
}

Ref<Object> runHooks(int32_t id, Ref<Object> data) {
    return hookRegistry().runHooks(id, std::move(data));
}

void removeHook(int32_t id, THookCallback callback) {
    hookRegistry().removeHook(id, callback);
}

} // namespace tandrel
