// Replicated objects: 32 typed slots kept in step between hosts, the messages that carry
// them and the packed form of their slots on the wire.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/text.h"

namespace tandrel {

class TNetHost;
class TNetPeer;

// Slot kinds; each has its own entry on the wire.
inline constexpr int32_t SLOT_EMPTY = 0;
inline constexpr int32_t SLOT_INT = 1;   // int32, 4 bytes
inline constexpr int32_t SLOT_FLOAT = 2; // float, sent as a 16-bit half
inline constexpr int32_t SLOT_TEXT = 3;  // text, 2-byte length then one byte per code unit
inline constexpr int32_t SLOT_BYTE = 4;  // int 0..255, 1 byte
inline constexpr int32_t SLOT_SHORT = 5; // int 256..65535, 2 bytes

// Object states.
inline constexpr int32_t NET_STATE_GONE = -1;    // removed from its host at the next sync
inline constexpr int32_t NET_STATE_CREATED = 1;  // not yet synchronised
inline constexpr int32_t NET_STATE_MODIFIED = 2; // slots changed since the last sync
inline constexpr int32_t NET_STATE_CLOSING = 3;  // goes at the next sync
inline constexpr int32_t NET_STATE_SYNCED = 4;   // in step with the peers
inline constexpr int32_t NET_STATE_MESSAGE = 5;  // a one-shot message object

// Message kinds: the high 4 bits of a packet's first byte.
inline constexpr int32_t NET_MESSAGE_CREATE = 1;
inline constexpr int32_t NET_MESSAGE_MODIFY = 2;
inline constexpr int32_t NET_MESSAGE_CLOSE = 3;
inline constexpr int32_t NET_MESSAGE_TO_OWNER = 5;

inline constexpr int32_t NET_SLOT_COUNT = 32;
inline constexpr int32_t NET_ID_COUNT = 4096;              // ids are 12 bits; 0 is never used
inline constexpr int32_t NET_MAX_SLOT_BYTES = 65520;       // packed slots of one message
inline constexpr int32_t NET_MAX_PACKET_BYTES = 2 + 65520; // header and packed slots

inline constexpr const char* MSG_OUT_OF_IDS = "Out of VUre object IDs";
inline constexpr const char* MSG_DATA_TOO_LARGE = "VUre message data too large";
inline constexpr const char* MSG_INVALID_DATA_TYPE = "Invalid VUre data type";
inline constexpr const char* MSG_CORRUPT_MESSAGE = "Corrupt VUre message";
inline constexpr const char* MSG_ILLEGAL_STATE = "Illegal object state";
inline constexpr const char* MSG_UNKNOWN_STATE = "Unknown object state";
inline constexpr const char* MSG_ENET_ERROR = "ENet errror";
inline constexpr const char* MSG_NET_ERROR = "VUre error";

// One slot: an int, a float or a text, and which of them it holds.
class TGNetSlot {
public:
    // Stores the value; the kind follows from it: negative or above 65535 int, 0..255 byte,
    // 256..65535 short.
    void setInt(int32_t value);
    // Stores the value as a float.
    void setFloat(float value);
    // Stores the text.
    void setText(const String& value);
    // The stored int, whatever the kind.
    [[nodiscard]] int32_t getInt() const { return intValue; }
    // The stored float, whatever the kind.
    [[nodiscard]] float getFloat() const { return floatValue; }
    // The stored text, whatever the kind.
    [[nodiscard]] const String& getText() const { return textValue; }

    int32_t kind = SLOT_EMPTY; // SLOT_*
    int32_t intValue = 0;      // value of the int, byte and short kinds
    float floatValue = 0;      // value of the float kind
    String textValue;          // value of the text kind
};

// What travels in one packet: a kind, an object id and packed slots.
struct TNetMessage {
    int32_t id = 0;            // the object's id (for NET_MESSAGE_TO_OWNER the target's)
    int32_t kind = 0;          // NET_MESSAGE_*
    std::vector<uint8_t> data; // packed slots
};

// A replicated object, or a one-shot message built like one.
class TGNetObject : public Object {
public:
    // A new object with empty slots.
    [[nodiscard]] static Ref<TGNetObject> create(int32_t id, int32_t state,
                                                 const Ref<TNetHost>& host, Ref<TNetPeer> owner);

    // The state, NET_STATE_*.
    [[nodiscard]] int32_t state() const { return state_; }
    // Marks the object for closing: created becomes gone (it was never sent), modified and
    // synchronised become closing. Raises "Illegal object state" in the other states.
    void close();
    // touchSlot(i), then the slot's setter.
    void setInt(int32_t i, int32_t value);
    void setFloat(int32_t i, float value);
    void setText(int32_t i, const String& value);
    // The slot's getter.
    [[nodiscard]] int32_t getInt(int32_t i) const;
    [[nodiscard]] float getFloat(int32_t i) const;
    [[nodiscard]] const String& getText(int32_t i) const;
    // Marks slot i for the next sync (a synchronised object becomes modified); returns it.
    TGNetSlot& touchSlot(int32_t i);
    // One sync step: the message a local object sends now, if any; the state moves on.
    [[nodiscard]] std::optional<TNetMessage> update();
    // Takes on a received message: its slots, then its kind as the state.
    void applyMessage(const TNetMessage& message);
    // Announces the object: kind create with every slot.
    [[nodiscard]] TNetMessage createMessage() const;
    // Ends the object on the peers: kind close, no slots.
    [[nodiscard]] TNetMessage closeMessage() const;
    // This object as a message to targetId's owner, with every slot.
    [[nodiscard]] TNetMessage messageFor(int32_t targetId) const;
    // The slots whose bit is set in mask, in ascending order. Raises "VUre message data too
    // large" above 65520 bytes and "Invalid VUre data type" for a slot of unknown kind.
    [[nodiscard]] std::vector<uint8_t> packSlots(uint32_t mask) const;
    // Stores every entry of packed slots. Raises "Invalid VUre data type" or "Corrupt VUre
    // message" for data that does not decode, and then changes no slot.
    void unpackSlots(std::span<const uint8_t> bytes);
    // Raises what unpackSlots would for the same bytes, changing nothing.
    static void checkSlots(std::span<const uint8_t> bytes);

    // The id on this host: 1..4095, 0 for a message.
    [[nodiscard]] int32_t id() const { return id_; }
    // The host that holds the object; null once the host is gone.
    [[nodiscard]] Ref<TNetHost> host() const { return host_.lock(); }
    // The peer the object came from; null for a local object and a message.
    [[nodiscard]] const Ref<TNetPeer>& owner() const { return owner_; }
    // Slot i (0..31).
    [[nodiscard]] const TGNetSlot& slot(int32_t i) const;
    // Bit i set when slot i changed since the last sync.
    [[nodiscard]] uint32_t dirty() const { return dirty_; }

    Ref<Object> target; // the program's own reference; never transmitted

private:
    friend class TNetHost;
    TGNetObject() = default;
    // The kind of message update would send now; 0 for none.
    [[nodiscard]] int32_t pendingMessageKind() const;
    // The rest of update once its message is built: dirty cleared, the state moved on.
    void advance();
    // Bytes of the packed slots of mask; raises as packSlots does.
    [[nodiscard]] size_t packedSize(uint32_t mask) const;
    // Writes the packed slots of mask, packedSize(mask) bytes, to out.
    void writeSlots(uint32_t mask, uint8_t* out) const;
    // applyMessage for slots that checkSlots has passed.
    void applyChecked(int32_t kind, std::span<const uint8_t> data);
    // Stores every entry of packed slots that checkSlots has passed.
    void storeSlots(std::span<const uint8_t> bytes);

    int32_t id_ = 0;
    int32_t state_ = 0;
    std::weak_ptr<TNetHost> host_; // weak: the host holds its objects
    Ref<TNetPeer> owner_;
    std::array<TGNetSlot, NET_SLOT_COUNT> slots_;
    uint32_t dirty_ = 0;
};

} // namespace tandrel
