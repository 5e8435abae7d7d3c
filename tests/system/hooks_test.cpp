/*
 * Tests THookRegistry on private instances. Hooks on an id run from the highest priority down, and
 * hooks with equal priority run in the order they were added. Each callback receives the id, the
 * previous callback's result and its own context. Most tests attach record instances, which append
 * a letter to a Trace passed as the data, so the order of a run reads as a string. The tests also
 * cover removal by callback, the 256-id limit of allocHookId, range checks on ids, refusal of a
 * null callback, and callbacks that change the list of the id being run.
 */
#include <gtest/gtest.h>

#include "runtime/error.h"
#include "system/hooks.h"

using namespace tandrel;

namespace {

// Each callback appends its letter to the boxed trace it is handed and passes it on.
class Trace : public Object {
public:
    // Letters appended in call order.
    std::string calls;
};

// Each letter makes a distinct function, so every instantiation is a separate callback that
// removeHook can tell apart.
template <char Letter>
Ref<Object> record(int32_t, const Ref<Object>& data, const Ref<Object>&) {
    // Data that is not a Trace is passed on untouched.
    if (auto trace = std::dynamic_pointer_cast<Trace>(data)) trace->calls += Letter;
    return data;
}

// Runs id with a fresh, empty Trace and returns its letters, so an id with no hooks gives "".
std::string run(THookRegistry& hooks, int32_t id) {
    auto trace = std::make_shared<Trace>();
    hooks.runHooks(id, trace);
    return trace->calls;
}

} // namespace

TEST(Hooks, RunFromHighestPriorityAndInInsertionOrderWithinOne) {
    THookRegistry hooks;
    const int32_t id = hooks.allocHookId();
    hooks.addHook(id, record<'a'>, nullptr, 0);
    hooks.addHook(id, record<'b'>, nullptr, 5);
    hooks.addHook(id, record<'c'>, nullptr, 0);
    // b has priority 5 and runs first; a and c share priority 0 and keep the order they were added
    // in.
    EXPECT_EQ(run(hooks, id), "bac");
    hooks.addHook(id, record<'d'>, nullptr, 0);  // equal to the lowest: goes to the end
    hooks.addHook(id, record<'e'>, nullptr, 9);  // higher than all: goes to the head
    hooks.addHook(id, record<'f'>, nullptr, -1); // lower than all: the end
    // The order is e (9), b (5), then the priority-0 hooks a, c, d in insertion order, then f
    // (-1).
    EXPECT_EQ(run(hooks, id), "ebacdf");
}

TEST(Hooks, EachCallbackGetsItsContextAndThePreviousResult) {
    THookRegistry hooks;
    // This id was never allocated; it is accepted because it lies inside the table.
    const int32_t id = 3;
    auto first = [](int32_t hookId, const Ref<Object>& data, const Ref<Object>& context) {
        EXPECT_EQ(hookId, 3);
        EXPECT_EQ(data, nullptr);
        return context; // replaces the data
    };
    auto second = [](int32_t, const Ref<Object>& data, const Ref<Object>&) -> Ref<Object> {
        EXPECT_NE(data, nullptr);
        return nullptr; // a null result does not stop the chain
    };
    auto third = [](int32_t, const Ref<Object>& data, const Ref<Object>& context) {
        EXPECT_EQ(data, nullptr);
        return context;
    };
    auto marker = std::make_shared<Object>();
    hooks.addHook(id, first, std::make_shared<Object>(), 3);
    hooks.addHook(id, second, nullptr, 2);
    hooks.addHook(id, third, marker, 1);
    // First gets null and returns its own context; second sees that non-null value and returns
    // null; third sees null and returns marker, which becomes the result of runHooks.
    EXPECT_EQ(hooks.runHooks(id, nullptr), marker);
}

TEST(Hooks, RunWithoutHooksReturnsTheDataItself) {
    THookRegistry hooks;
    auto data = std::make_shared<Object>();
    // With no hooks the same pointer comes back.
    EXPECT_EQ(hooks.runHooks(7, data), data);
}

TEST(Hooks, RemoveTakesOnlyTheFirstMatchWhateverItsContext) {
    THookRegistry hooks;
    hooks.addHook(1, record<'a'>, std::make_shared<Object>(), 0);
    hooks.addHook(1, record<'b'>, nullptr, 0);
    hooks.addHook(1, record<'a'>, nullptr, 0);
    // Only the first record<'a'>, the one with a context, is removed; the later one with a null
    // context stays, so the order becomes b then a.
    hooks.removeHook(1, record<'a'>);
    EXPECT_EQ(run(hooks, 1), "ba");
    hooks.removeHook(1, record<'c'>); // not attached: nothing happens
    // Id 2 has no hooks, so removing from it does nothing.
    hooks.removeHook(2, record<'a'>);
    EXPECT_EQ(run(hooks, 1), "ba");
}

TEST(Hooks, IdsRunFrom0To255ThenFailForever) {
    THookRegistry hooks;
    // Each registry hands out ids from 0 upward.
    for (int32_t expected = 0; expected < 256; ++expected) ASSERT_EQ(hooks.allocHookId(), expected);
    // The exhausted state persists: every later call throws the same error.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            (void)hooks.allocHookId();
            FAIL() << "the 257th id must fail";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Too many hook ids");
        }
    }
}

TEST(Hooks, IdsOutsideTheTableAreRefused) {
    THookRegistry hooks;
    // 256 is one past the last valid id and -1 is below the first; add, run and remove each check
    // the range.
    EXPECT_THROW(hooks.addHook(256, record<'a'>, nullptr, 0), Error);
    EXPECT_THROW(hooks.runHooks(-1, nullptr), Error);
    EXPECT_THROW(hooks.removeHook(1000, record<'a'>), Error);
}

TEST(Hooks, AHookWithoutACallbackIsRefusedWhenAdded) {
    THookRegistry hooks;
    try {
        hooks.addHook(0, nullptr, nullptr, 0);
        ADD_FAILURE() << "a hook without a callback was added";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), MSG_NULL_FUNCTION);
    }
    EXPECT_EQ(run(hooks, 0), "") << "nothing was attached, so running the id calls nothing";
}

namespace {

// Hooks that change the list of the id they run on.
THookRegistry* changing = nullptr;

// Records x, then during the run removes itself and b, and adds n at priority 100 and z at -100 to
// the same id.
Ref<Object> removeSelfAndNext(int32_t id, const Ref<Object>& data, const Ref<Object>&) {
    record<'x'>(id, data, nullptr);
    changing->removeHook(id, removeSelfAndNext);
    changing->removeHook(id, record<'b'>);
    changing->addHook(id, record<'n'>, nullptr, 100);
    changing->addHook(id, record<'z'>, nullptr, -100);
    return data;
}

} // namespace

TEST(Hooks, CallbacksMayAddAndRemoveHooksOfTheRunningId) {
    THookRegistry hooks;
    // removeSelfAndNext reaches the registry through this global, so it is set before the runs and
    // cleared afterwards.
    changing = &hooks;
    hooks.addHook(0, record<'a'>, nullptr, 3);
    hooks.addHook(0, removeSelfAndNext, nullptr, 2);
    hooks.addHook(0, record<'b'>, nullptr, 1);
    hooks.addHook(0, record<'c'>, nullptr, 0);
    // A removed hook is not called again; hooks added during a run wait for the next run.
    EXPECT_EQ(run(hooks, 0), "axc");
    // On the second run n (100) heads the list, then a (3) and c (0), then z (-100); x and b are
    // gone.
    EXPECT_EQ(run(hooks, 0), "nacz");
    changing = nullptr;
}
