/*
 * Tests the replicated object and its slots. Values set on a local object are packed into entries
 * that name a slot and a kind, unpacked into a second object and checked field by field. Int slots
 * take the smallest entry that holds the value, and the receiver keeps that form. Unpacking is all
 * or nothing, and checkSlots reports the same errors. The state tests drive close() and update()
 * from created through modified, synced and closing to gone, and show which steps yield a create,
 * modify or close message.
 */
#include "net/net_object.h"
#include "net/net_peer.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "tests/support/error_text.h"

namespace tandrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Every local object here has id 7, the id its create message carries.
Ref<TGNetObject> localObject(int32_t state = NET_STATE_CREATED) {
    return TGNetObject::create(7, state, nullptr, nullptr);
}

using test::errorOf;

// Each case is packed alone by masking bit 3. Values 0 to 255 take a byte entry and 256 to 65535 a
// short. Anything else, negatives included, takes a full int in big-endian order, so 300 is 0x01
// 0x2C and 70000 is 0x00 0x01 0x11 0x70.
TEST(NetSlot, IntChoosesTheSmallestEntry) {
    const struct {
        int32_t value;
        int32_t kind;
        Bytes entry; // slot 3
    } cases[] = {
        {0, SLOT_BYTE, {0x83, 0x00}},
        {200, SLOT_BYTE, {0x83, 0xC8}},
        {255, SLOT_BYTE, {0x83, 0xFF}},
        {256, SLOT_SHORT, {0xA3, 0x01, 0x00}},
        {300, SLOT_SHORT, {0xA3, 0x01, 0x2C}},
        {65535, SLOT_SHORT, {0xA3, 0xFF, 0xFF}},
        {65536, SLOT_INT, {0x23, 0x00, 0x01, 0x00, 0x00}},
        {70000, SLOT_INT, {0x23, 0x00, 0x01, 0x11, 0x70}},
        {-1, SLOT_INT, {0x23, 0xFF, 0xFF, 0xFF, 0xFF}},
        {INT32_MIN, SLOT_INT, {0x23, 0x80, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        auto object = localObject();
        object->setInt(3, c.value);
        EXPECT_EQ(object->slot(3).kind, c.kind) << c.value;
        EXPECT_EQ(object->packSlots(1u << 3), c.entry) << c.value;

        auto copy = localObject();
        copy->unpackSlots(c.entry);
        EXPECT_EQ(copy->getInt(3), c.value);
        EXPECT_EQ(copy->slot(3).kind, c.kind); // a relayed int keeps its smallest form
    }
}

// A slot keeps separate int, float and text fields. A setter changes only the kind and its own
// field, so the getter of another kind still returns what was stored earlier, not a converted
// value.
TEST(NetSlot, GettersReturnTheStoredFieldWhateverTheKind) {
    TGNetSlot slot;
    slot.setInt(5);
    slot.setFloat(2.5f);
    EXPECT_EQ(slot.kind, SLOT_FLOAT);
    EXPECT_EQ(slot.getInt(), 5);
    EXPECT_EQ(slot.getFloat(), 2.5f);
    slot.setText(u"x");
    EXPECT_EQ(slot.getText(), u"x");
    EXPECT_EQ(slot.getFloat(), 2.5f);
}

TEST(NetObject, PacksTheMaskedSlotsInOrder) {
    auto object = localObject();
    object->setInt(0, 7);
    object->setFloat(3, 1.5f);
    object->setText(31, u"A\u0141\u00E9"); // code units keep their low 8 bits
    object->setInt(5, 1);
    // Slots go out in index order, whatever order they were set in. The text in slot 31 carries a
    // two-byte length of 3, then one byte per code unit.
    EXPECT_EQ(object->packSlots(0xFFFFFFFFu),
              (Bytes{0x80, 0x07, 0x43, 0x3E, 0x00, 0x85, 0x01, 0x7F, 0x00, 0x03, 'A', 0x41, 0xE9}));
    EXPECT_EQ(object->packSlots(1u << 3 | 1u << 4), (Bytes{0x43, 0x3E, 0x00})); // 4 is empty
    EXPECT_TRUE(object->packSlots(0).empty());

    auto copy = localObject();
    copy->unpackSlots(object->packSlots(0xFFFFFFFFu));
    EXPECT_EQ(copy->getInt(0), 7);
    EXPECT_EQ(copy->getFloat(3), 1.5f);
    // Each text byte widens back to a code unit, so the U+0141 sent as 0x41 returns as a plain A.
    EXPECT_EQ(copy->getText(31), u"AA\u00E9");
    EXPECT_EQ(copy->slot(4).kind, SLOT_EMPTY);
    EXPECT_EQ(copy->dirty(), 0u); // received values are not changes of this host's
}

TEST(NetObject, ASlotGivenManyTimesKeepsItsLastValue) {
    Bytes data;
    for (int k = 0; k < 40; ++k) { // more entries than there are slots
        data.push_back(0x85);
        data.push_back(static_cast<uint8_t>(k));
    }
    data.insert(data.end(), {0x62, 0x00, 0x02, 'o', 'k', 0x41, 0xC0, 0x00});
    // Forty entries all for slot 5, each carrying its own index. Prefixes of 3, 32 and 33 entries
    // leave 2, 31 and 32, so the entry count is not bounded by the 32 slots, and the last entry
    // wins.
    for (size_t entries : {3u, 32u, 33u}) {
        auto object = localObject();
        object->unpackSlots(std::span(data).first(entries * 2));
        EXPECT_EQ(object->getInt(5), static_cast<int32_t>(entries) - 1);
    }
    auto object = localObject();
    object->unpackSlots(data);
    EXPECT_EQ(object->getInt(5), 39);
    EXPECT_EQ(object->getText(2), u"ok");
    EXPECT_EQ(object->getFloat(1), -2.0f);
}

TEST(NetObject, PackedSizeLimit) {
    auto object = localObject();
    // One header byte, two length bytes and 65517 text bytes make 65520. One more character gives
    // 65521, which raises MSG_DATA_TOO_LARGE.
    object->setText(0, String(65517, u'x')); // 65520 bytes in all: the largest allowed
    EXPECT_EQ(object->packSlots(1).size(), 65520u);
    object->setText(0, String(65518, u'x'));
    EXPECT_EQ(errorOf([&] { (void)object->packSlots(1); }), MSG_DATA_TOO_LARGE);
    EXPECT_EQ(object->packSlots(2).size(), 0u); // only masked slots count
    // touchSlot gives write access, used here to plant a kind the packer rejects once mask bit 1
    // selects slot 1.
    object->touchSlot(1).kind = 9;
    EXPECT_EQ(errorOf([&] { (void)object->packSlots(2); }), MSG_INVALID_DATA_TYPE);
}

TEST(NetObject, DataThatDoesNotDecodeChangesNothing) {
    const struct {
        Bytes data;
        const char* error;
    } cases[] = {
        {{0x00}, MSG_INVALID_DATA_TYPE},                     // entry kind 0
        {{0xC1, 0x00}, MSG_INVALID_DATA_TYPE},               // kind 6
        {{0xE1, 0x00}, MSG_INVALID_DATA_TYPE},               // kind 7
        {{0x21, 0x00, 0x00, 0x00}, MSG_CORRUPT_MESSAGE},     // int cut short
        {{0x41, 0x3C}, MSG_CORRUPT_MESSAGE},                 // float cut short
        {{0x61, 0x00}, MSG_CORRUPT_MESSAGE},                 // text length cut short
        {{0x61, 0x00, 0x03, 'a', 'b'}, MSG_CORRUPT_MESSAGE}, // text cut short
        {{0x81}, MSG_CORRUPT_MESSAGE},                       // byte missing
        {{0xA1, 0x01}, MSG_CORRUPT_MESSAGE},                 // short cut short
        {{0x81, 0x05, 0xA2, 0x01}, MSG_CORRUPT_MESSAGE},     // good entry, then a bad one
        {{0x81, 0x05, 0xE2}, MSG_INVALID_DATA_TYPE},
    };
    // Slot 1 holds 99 first, so any partial decode would show. Even a good byte entry for slot 1
    // followed by a bad entry must leave it at 99.
    for (const auto& c : cases) {
        auto object = localObject();
        object->setInt(1, 99);
        EXPECT_EQ(errorOf([&] { object->unpackSlots(c.data); }), c.error);
        EXPECT_EQ(errorOf([&] { TGNetObject::checkSlots(c.data); }), c.error);
        EXPECT_EQ(object->getInt(1), 99); // all or nothing
        EXPECT_EQ(object->slot(2).kind, SLOT_EMPTY);
    }
}

// A created object was never sent, so closing it goes straight to gone. A modified or synced one
// goes to closing so that update() can still send its close. Closing twice keeps it there.
TEST(NetObject, CloseByState) {
    const struct {
        int32_t before;
        int32_t after; // 0: raises
    } cases[] = {
        {NET_STATE_CREATED, NET_STATE_GONE},
        {NET_STATE_MODIFIED, NET_STATE_CLOSING},
        {NET_STATE_SYNCED, NET_STATE_CLOSING},
        {NET_STATE_CLOSING, NET_STATE_CLOSING},
        {NET_STATE_GONE, 0},
        {NET_STATE_MESSAGE, 0},
    };
    for (const auto& c : cases) {
        auto object = localObject(c.before);
        if (c.after) {
            object->close();
            EXPECT_EQ(object->state(), c.after) << c.before;
        } else {
            EXPECT_EQ(errorOf([&] { object->close(); }), MSG_ILLEGAL_STATE) << c.before;
        }
    }
}

TEST(NetObject, UpdateWalksTheLifecycle) {
    auto object = localObject();
    object->setInt(0, 7);
    object->target = std::make_shared<Object>();

    // The first update sends every set slot under the object's id and leaves the object synced. An
    // update with nothing dirty returns no message.
    auto created = object->update();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->kind, NET_MESSAGE_CREATE);
    EXPECT_EQ(created->id, 7);
    EXPECT_EQ(created->data, (Bytes{0x80, 0x07}));
    EXPECT_EQ(object->state(), NET_STATE_SYNCED);
    EXPECT_FALSE(object->update()); // nothing changed

    object->setInt(0, 7); // the same value still counts as a change
    EXPECT_EQ(object->state(), NET_STATE_MODIFIED);
    auto modified = object->update();
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->kind, NET_MESSAGE_MODIFY);
    EXPECT_EQ(modified->data, (Bytes{0x80, 0x07}));
    EXPECT_EQ(object->dirty(), 0u);

    object->close();
    // close() only marks the object. This update sends the close message, moves the object to gone
    // and drops its target.
    auto closing = object->update();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->kind, NET_MESSAGE_CLOSE);
    EXPECT_EQ(object->state(), NET_STATE_GONE);
    EXPECT_EQ(object->target, nullptr);
}

TEST(NetObject, ObjectsThatSendNothing) {
    auto neverSent = localObject();
    neverSent->setInt(0, 1);
    neverSent->close(); // closed before its first sync
    EXPECT_FALSE(neverSent->update());
    EXPECT_EQ(neverSent->state(), NET_STATE_GONE);

    // A remote copy moves on by the same rules but never speaks.
    auto remote = TGNetObject::create(3, NET_STATE_CREATED, nullptr, TNetPeer::create(nullptr));
    // A modify applied from outside moves the copy to modified like a local change. Its update
    // still returns nothing and only settles the state to synced.
    remote->applyMessage({3, NET_MESSAGE_MODIFY, {0x80, 0x09}});
    EXPECT_EQ(remote->state(), NET_STATE_MODIFIED);
    EXPECT_EQ(remote->getInt(0), 9);
    EXPECT_FALSE(remote->update());
    EXPECT_EQ(remote->state(), NET_STATE_SYNCED);
    remote->close();
    EXPECT_FALSE(remote->update());
    EXPECT_EQ(remote->state(), NET_STATE_GONE);
}

TEST(NetObject, MessagesCarryEverySlot) {
    // messageFor addresses the message by the id it is given, 42 rather than the object's own 7,
    // and marks it for the owner.
    auto object = localObject(NET_STATE_MESSAGE);
    object->setInt(2, 300);
    const auto message = object->messageFor(42);
    EXPECT_EQ(message.kind, NET_MESSAGE_TO_OWNER);
    EXPECT_EQ(message.id, 42);
    EXPECT_EQ(message.data, (Bytes{0xA2, 0x01, 0x2C}));
    EXPECT_EQ(object->createMessage().data, message.data);
    EXPECT_TRUE(object->closeMessage().data.empty());
    EXPECT_EQ(object->closeMessage().kind, NET_MESSAGE_CLOSE);
}

// Slots run from 0 to 31. A failed set leaves no dirty bit behind.
TEST(NetObject, SlotIndexOutOfRange) {
    auto object = localObject();
    EXPECT_EQ(errorOf([&] { object->setInt(32, 1); }), MSG_ARRAY_INDEX);
    EXPECT_EQ(errorOf([&] { (void)object->getText(-1); }), MSG_ARRAY_INDEX);
    EXPECT_EQ(object->dirty(), 0u);
}

} // namespace
} // namespace tandrel
