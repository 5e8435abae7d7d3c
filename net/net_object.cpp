/*
 * Holds a replicated object's 32 typed slots and converts them to and from their packed wire form.
 * Every setter goes through touchSlot, which sets the slot's dirty bit and moves a synchronised
 * object to modified. update packs the dirty slots into a message whose kind is the current state,
 * then advance clears the bits and moves the state on. Received bytes pass through walkEntries
 * twice: once to check them, then once to store them.
 */
#include "net/net_object.h"

#include <bit>

#include "net/half_float.h"
#include "runtime/error.h"

namespace tandrel {

namespace {

// All 32 bits set, so packSlots takes every slot; empty ones add no bytes.
constexpr uint32_t ALL_SLOTS = 0xFFFFFFFFu;

// Bytes of one packed entry, head byte included.
size_t entrySize(const TGNetSlot& slot) {
    // Must match what writeSlots emits, since packSlots allocates exactly this many bytes; for
    // example, a text of 4 units takes a head byte, 2 length bytes and 4 unit bytes, 7 in all.
    switch (slot.kind) {
    case SLOT_EMPTY:
        return 0;
    case SLOT_INT:
        return 5;
    case SLOT_FLOAT:
        return 3;
    case SLOT_TEXT:
        return slot.textValue.size() + 3;
    case SLOT_BYTE:
        return 2;
    case SLOT_SHORT:
        return 3;
    default:
        throw Error(MSG_INVALID_DATA_TYPE);
    }
}

// The 16 bits of a float entry, as they came.
struct Half {
    uint16_t bits;
};

// Walks the entries of packed slots, handing each slot index and value (int32_t, Half or
// the text's bytes) to visit. Raises for an unknown entry kind or an entry that overruns.
template <class Visit>
void walkEntries(std::span<const uint8_t> bytes, Visit&& visit) {
    const uint8_t* at = bytes.data();
    const uint8_t* const end = at + bytes.size();
    auto need = [&](size_t count) {
        if (static_cast<size_t>(end - at) < count) throw Error(MSG_CORRUPT_MESSAGE);
    };
    // Reads a big-endian 16-bit value at the cursor without moving it; each caller advances only
    // after need has checked the bytes.
    auto u16 = [&] { return static_cast<uint32_t>(at[0] << 8 | at[1]); };
    while (at < end) {
        const uint8_t head = *at++;
        // The head byte holds the slot index in its low 5 bits and the kind in its high 3; for
        // example, 163 is kind 5 (short) at slot 3.
        const int32_t slot = head & 31;
        switch (head >> 5) {
        case SLOT_INT:
            need(4);
            visit(slot,
                  static_cast<int32_t>(u16() << 16 | static_cast<uint32_t>(at[2] << 8 | at[3])));
            at += 4;
            break;
        case SLOT_FLOAT:
            need(2);
            visit(slot, Half{static_cast<uint16_t>(u16())});
            at += 2;
            break;
        case SLOT_TEXT: {
            need(2);
            const size_t length = u16();
            at += 2;
            // The declared length is checked only after its two bytes are skipped, so a length
            // longer than the remaining data raises instead of reading past end.
            need(length);
            visit(slot, std::span<const uint8_t>(at, length));
            at += length;
            break;
        }
        case SLOT_BYTE:
            need(1);
            visit(slot, static_cast<int32_t>(*at++));
            break;
        case SLOT_SHORT:
            need(2);
            visit(slot, static_cast<int32_t>(u16()));
            at += 2;
            break;
        // Kind 0 (empty) is never written, so it counts as invalid here, as do 6 and 7.
        default:
            throw Error(MSG_INVALID_DATA_TYPE);
        }
    }
}

void checkSlotIndex(int32_t i) {
    if (i < 0 || i >= NET_SLOT_COUNT) throw Error(MSG_ARRAY_INDEX);
}

} // namespace

void TGNetSlot::setInt(int32_t value) {
    intValue = value;
    // Picks the smallest wire kind; for example, 300 becomes a short written as 0x01 0x2C, and -1
    // an int of four bytes.
    if (value < 0 || value > 65535)
        kind = SLOT_INT;
    else if (value <= 255)
        kind = SLOT_BYTE;
    else
        kind = SLOT_SHORT;
}

void TGNetSlot::setFloat(float value) {
    floatValue = value;
    kind = SLOT_FLOAT;
}

void TGNetSlot::setText(const String& value) {
    textValue = value;
    kind = SLOT_TEXT;
}

Ref<TGNetObject> TGNetObject::create(int32_t id, int32_t state, const Ref<TNetHost>& host,
                                     Ref<TNetPeer> owner) {
    Ref<TGNetObject> object(new TGNetObject);
    object->id_ = id;
    object->state_ = state;
    object->host_ = host;
    object->owner_ = std::move(owner);
    return object;
}

void TGNetObject::close() {
    switch (state_) {
    case NET_STATE_CREATED:
        state_ = NET_STATE_GONE;
        break;
    case NET_STATE_MODIFIED:
    case NET_STATE_SYNCED:
        state_ = NET_STATE_CLOSING;
        break;
    case NET_STATE_CLOSING:
        break;
    default:
        throw Error(MSG_ILLEGAL_STATE);
    }
}

void TGNetObject::setInt(int32_t i, int32_t value) {
    touchSlot(i).setInt(value);
}
void TGNetObject::setFloat(int32_t i, float value) {
    touchSlot(i).setFloat(value);
}
void TGNetObject::setText(int32_t i, const String& value) {
    touchSlot(i).setText(value);
}
int32_t TGNetObject::getInt(int32_t i) const {
    return slot(i).getInt();
}
float TGNetObject::getFloat(int32_t i) const {
    return slot(i).getFloat();
}
const String& TGNetObject::getText(int32_t i) const {
    return slot(i).getText();
}

const TGNetSlot& TGNetObject::slot(int32_t i) const {
    checkSlotIndex(i);
    return slots_[static_cast<size_t>(i)];
}

TGNetSlot& TGNetObject::touchSlot(int32_t i) {
    checkSlotIndex(i);
    // The index check above keeps the shift within 0..31; the bit puts this slot in the next
    // update's message.
    dirty_ |= 1u << i;
    if (state_ == NET_STATE_SYNCED) state_ = NET_STATE_MODIFIED;
    return slots_[static_cast<size_t>(i)];
}

std::optional<TNetMessage> TGNetObject::update() {
    std::optional<TNetMessage> message;
    if (const int32_t kind = pendingMessageKind())
        message = TNetMessage{id_, kind, packSlots(dirty_)};
    advance();
    return message;
}

int32_t TGNetObject::pendingMessageKind() const {
    // Only a local object speaks; a synchronised one has nothing to say, and one closed
    // before its first sync was never announced, so nothing is sent for it either.
    if (owner_ || state_ == NET_STATE_SYNCED || state_ == NET_STATE_GONE) return 0;
    // State and message kind share numbers: created (1) sends create, modified (2) sends modify,
    // closing (3) sends close.
    return state_;
}

void TGNetObject::advance() {
    dirty_ = 0;
    if (state_ == NET_STATE_CREATED || state_ == NET_STATE_MODIFIED) {
        state_ = NET_STATE_SYNCED;
    } else if (state_ == NET_STATE_CLOSING) {
        // A closing object drops the program's reference as it becomes gone.
        target.reset();
        state_ = NET_STATE_GONE;
    }
}

void TGNetObject::applyMessage(const TNetMessage& message) {
    // Checking the whole buffer before storing means a corrupt message changes neither the slots
    // nor the state.
    checkSlots(message.data);
    applyChecked(message.kind, message.data);
}

TNetMessage TGNetObject::createMessage() const {
    return {id_, NET_MESSAGE_CREATE, packSlots(ALL_SLOTS)};
}

TNetMessage TGNetObject::closeMessage() const {
    return {id_, NET_MESSAGE_CLOSE, {}};
}

TNetMessage TGNetObject::messageFor(int32_t targetId) const {
    return {targetId, NET_MESSAGE_TO_OWNER, packSlots(ALL_SLOTS)};
}

std::vector<uint8_t> TGNetObject::packSlots(uint32_t mask) const {
    std::vector<uint8_t> out(packedSize(mask));
    writeSlots(mask, out.data());
    return out;
}

size_t TGNetObject::packedSize(uint32_t mask) const {
    size_t total = 0;
    // bits &= bits - 1 clears the lowest set bit on each round, so slots are visited in ascending
    // order; mask 0b1010 visits slot 1, then slot 3.
    for (uint32_t bits = mask; bits; bits &= bits - 1)
        total += entrySize(slots_[static_cast<size_t>(std::countr_zero(bits))]);
    // Keeps the 2-byte header plus the data within NET_MAX_PACKET_BYTES.
    if (total > static_cast<size_t>(NET_MAX_SLOT_BYTES)) throw Error(MSG_DATA_TOO_LARGE);
    return total;
}

void TGNetObject::writeSlots(uint32_t mask, uint8_t* at) const {
    auto put16 = [&at](uint32_t value) {
        at[0] = static_cast<uint8_t>(value >> 8);
        at[1] = static_cast<uint8_t>(value);
        at += 2;
    };
    for (uint32_t bits = mask; bits; bits &= bits - 1) {
        const int32_t i = std::countr_zero(bits);
        const TGNetSlot& slot = slots_[static_cast<size_t>(i)];
        // Empty slots get no entry, matching their zero size in entrySize.
        if (slot.kind == SLOT_EMPTY) continue;
        *at++ = static_cast<uint8_t>(slot.kind * 32 + i);
        const auto value = static_cast<uint32_t>(slot.intValue);
        switch (slot.kind) {
        case SLOT_INT:
            // Ints go out high half first; walkEntries reassembles the same 32 bits, so -1 travels
            // as four 0xFF bytes and decodes as -1.
            put16(value >> 16);
            put16(value);
            break;
        case SLOT_FLOAT:
            put16(floatToHalf(slot.floatValue));
            break;
        case SLOT_TEXT:
            put16(static_cast<uint32_t>(slot.textValue.size()));
            for (char16_t unit : slot.textValue) *at++ = static_cast<uint8_t>(unit);
            break;
        case SLOT_BYTE:
            *at++ = static_cast<uint8_t>(value);
            break;
        case SLOT_SHORT:
            put16(value);
            break;
        }
    }
}

void TGNetObject::checkSlots(std::span<const uint8_t> bytes) {
    walkEntries(bytes, [](int32_t, const auto&) {});
}

void TGNetObject::unpackSlots(std::span<const uint8_t> bytes) {
    checkSlots(bytes); // all or nothing: a bad entry late in the data changes no slot
    storeSlots(bytes);
}

void TGNetObject::applyChecked(int32_t kind, std::span<const uint8_t> data) {
    storeSlots(data);
    state_ = kind;
}

void TGNetObject::storeSlots(std::span<const uint8_t> bytes) {
    walkEntries(bytes, [this](int32_t i, const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        // Slots are written directly, not through touchSlot, so received values set no dirty bits;
        // the 5-bit index from the head byte is always within 0..31.
        TGNetSlot& slot = slots_[static_cast<size_t>(i)];
        if constexpr (std::is_same_v<Value, int32_t>)
            slot.setInt(value);
        else if constexpr (std::is_same_v<Value, Half>)
            slot.setFloat(halfToFloat(value.bits));
        else
            slot.setText(String(value.begin(), value.end()));
    });
}

} // namespace tandrel
