/*
 * Checks TEvent. A default event has a zero id, zero numbers and null references, and create fills
 * every field in argument order. The text form is checked for each named id, for unknown ids and
 * for extras. Emitting is checked by attaching a collecting callback to the emit hook: emit and
 * emitSystemEvent both pass their event through it, and an event on the stack reaches the hook as
 * a copy. Collected events go into one file-level vector, so each emitting test clears it first
 * and removes its hook before asserting.
 */
#include <gtest/gtest.h>

#include "system/event.h"
#include "system/hooks.h"

using namespace tandrel;

TEST(Event, NewEventsAreEmptyAndCreateSetsEveryField) {
    TEvent empty;
    EXPECT_EQ(empty.id, 0);
    // OR-ing the four numeric fields gives zero only if each one is zero, so one check covers all
    // four.
    EXPECT_EQ(empty.data | empty.mods | empty.x | empty.y, 0);
    EXPECT_EQ(empty.source, nullptr);
    EXPECT_EQ(empty.extra, nullptr);

    auto source = std::make_shared<Object>();
    auto extra = boxText(u"payload");
    // The argument order is id, source, data, mods, x, y, extra; the expected id and mods below
    // are the numeric values of these two constants.
    auto e = TEvent::create(EVENT_MOUSE_DOWN, source, 1, MODIFIER_SHIFT, -5, 700, extra);
    EXPECT_EQ(e->id, 0x401);
    EXPECT_EQ(e->source, source);
    EXPECT_EQ(e->data, 1);
    EXPECT_EQ(e->mods, 1);
    EXPECT_EQ(e->x, -5);
    EXPECT_EQ(e->y, 700);
    EXPECT_EQ(e->extra, extra);
}

TEST(Event, TextFormNamesEveryKnownId) {
    struct Case {
        int32_t id;
        const char16_t* name;
    };
    const Case cases[] = {
        {0x101, u"AppSuspend"},      {0x102, u"AppResume"},     {0x103, u"AppTerminate"},
        {0x104, u"AppOpenFile"},     {0x201, u"KeyDown"},       {0x202, u"KeyUp"},
        {0x203, u"KeyChar"},         {0x401, u"MouseDown"},     {0x402, u"MouseUp"},
        {0x403, u"MouseMove"},       {0x404, u"MouseWheel"},    {0x405, u"MouseEnter"},
        {0x406, u"MouseLeave"},      {0x801, u"TimerTick"},     {0x2001, u"GadgetAction"},
        {0x2002, u"GadgetPaint"},    {0x2003, u"GadgetSelect"}, {0x2004, u"GadgetMenu"},
        {0x2005, u"GadgetOpen"},     {0x2006, u"GadgetClose"},  {0x2007, u"GadgetDone"},
        {0x4001, u"WindowMove"},     {0x4002, u"WindowSize"},   {0x4003, u"WindowClose"},
        {0x4004, u"WindowActivate"}, {0x4005, u"WindowAccept"}, {0x8001, u"MenuAction"},
    };
    for (const auto& c : cases) {
        // create with only an id leaves every other field zero or null, so the lines differ only
        // in the name, and a null extra prints as empty quotes.
        EXPECT_EQ(TEvent::create(c.id)->toText(),
                  String(c.name) + u": data=0, mods=0, x=0, y=0, extra=\"\"")
            << c.id;
    }
}

TEST(Event, TextFormWritesNumbersUnknownIdsAndOnlyTextualExtras) {
    EXPECT_EQ(TEvent::create(EVENT_KEY_DOWN, nullptr, 65)->toText(),
              u"KeyDown: data=65, mods=0, x=0, y=0, extra=\"\"");
    // An id with no name prints as "Unknown Event, id=" and the decimal id; a boxed text extra is
    // printed between the quotes.
    EXPECT_EQ(TEvent::create(9, nullptr, -1, 3, -20, 30, boxText(u"hi"))->toText(),
              u"Unknown Event, id=9: data=-1, mods=3, x=-20, y=30, extra=\"hi\"");
    // A plain Object extra is not text, so it prints as empty quotes, the same as a null extra.
    EXPECT_EQ(TEvent::create(0x202, nullptr, 0, 0, 0, 0, std::make_shared<Object>())->toText(),
              u"KeyUp: data=0, mods=0, x=0, y=0, extra=\"\"");
}

namespace {

// Filled by collect while it is attached; shared by the emitting tests.
std::vector<Ref<TEvent>> seen;

// Has the hook callback signature; it keeps only TEvent data and returns the data unchanged, so
// any later hook in the chain gets the same event.
Ref<Object> collect(int32_t, const Ref<Object>& data, const Ref<Object>&) {
    if (auto event = std::dynamic_pointer_cast<TEvent>(data)) seen.push_back(event);
    return data;
}

} // namespace

TEST(Event, EmittingRunsTheEventThroughTheEmitHook) {
    startEvents();
    startEvents(); // a second start allocates nothing
    EXPECT_EQ(emitEventHook(), 0) << "the events module allocates the first hook id";
    seen.clear();
    addHook(emitEventHook(), collect, nullptr, 0);
    auto event = TEvent::create(EVENT_KEY_UP, nullptr, 27);
    event->emit();
    emitSystemEvent(EVENT_MOUSE_MOVE, nullptr, 0, 2, 10, 20);
    removeHook(emitEventHook(), collect);
    // Emitted after the hook was removed, so the size check below fails if removal did not take
    // effect.
    emitSystemEvent(EVENT_KEY_DOWN);
    ASSERT_EQ(seen.size(), 2u);
    // emit on an event already held by a Ref passes that same object, so the pointers compare
    // equal.
    EXPECT_EQ(seen[0], event);
    EXPECT_EQ(seen[1]->toText(), u"MouseMove: data=0, mods=2, x=10, y=20, extra=\"\"");
}

TEST(Event, AnEventHeldByNoReferenceIsEmittedAsACopy) {
    seen.clear();
    addHook(emitEventHook(), collect, nullptr, 0);
    // No shared pointer owns this stack event, so emit has to hand the hook a copy rather than the
    // object itself.
    TEvent local;
    local.id = EVENT_KEY_CHAR;
    local.data = 'q';
    EXPECT_NO_THROW(local.emit());
    removeHook(emitEventHook(), collect);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].get(), &local) << "a hook may keep what it gets: never the local object";
    // The copy keeps the fields: 'q' prints as 113.
    EXPECT_EQ(seen[0]->toText(), u"KeyChar: data=113, mods=0, x=0, y=0, extra=\"\"");
}
