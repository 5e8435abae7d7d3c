// A connection to another host, with the tables that translate object ids between them.
#pragma once

#include <bitset>
#include <span>

#include "net/net_object.h"

struct _ENetPacket;
struct _ENetPeer;

namespace tandrel {

class TNetPeer : public Object, public std::enable_shared_from_this<TNetPeer> {
public:
    // A peer for an ENet peer, with empty id tables.
    [[nodiscard]] static Ref<TNetPeer> create(_ENetPeer* enetPeer);

    // Disconnects at once, without waiting for the other side.
    void close();
    // Records that this host's localId is the peer's remoteId.
    void mapIds(int32_t localId, int32_t remoteId);
    // Forgets localId and the peer's id it was paired with.
    void unmapId(int32_t localId);
    // The message in a packet: kind in the high 4 bits of byte 0, a 12-bit id, then packed
    // slots. Ids of kinds other than NET_MESSAGE_TO_OWNER are translated to this host's
    // ids (an id the peer never mapped stays as it came). Raises "Corrupt VUre message"
    // for fewer than 2 bytes.
    [[nodiscard]] TNetMessage decodePacket(std::span<const uint8_t> packet) const;
    // Sends a message reliably on channel 0; the id of NET_MESSAGE_TO_OWNER is translated to
    // the peer's id. Raises "ENet errror" when ENet refuses it.
    void send(const TNetMessage& message);

    // The ENet peer; null once closed.
    [[nodiscard]] _ENetPeer* enetPeer() const { return enetPeer_; }
    // The peer's id for this host's localId; 0 when unmapped.
    [[nodiscard]] int32_t localToRemote(int32_t localId) const;
    // This host's id for the peer's remoteId; 0 when unmapped.
    [[nodiscard]] int32_t remoteToLocal(int32_t remoteId) const;

private:
    friend class TNetHost;
    TNetPeer() = default;
    // A reliable ENet packet of a header and packed slots; null when ENet cannot make one.
    static _ENetPacket* makePacket(int32_t kind, int32_t id, std::span<const uint8_t> data);
    // The same with room for dataSize bytes of slots after the header, left to the caller.
    static _ENetPacket* makePacket(int32_t kind, int32_t id, size_t dataSize);
    // Queues a packet on channel 0; false when ENet refuses it (the packet stays the
    // caller's).
    bool sendPacket(_ENetPacket* packet);

    _ENetPeer* enetPeer_ = nullptr;
    std::array<int32_t, NET_ID_COUNT> localToRemote_{};
    std::array<int32_t, NET_ID_COUNT> remoteToLocal_{};
    std::bitset<NET_ID_COUNT> announced_; // peer's ids it created and has not closed yet
    std::bitset<NET_ID_COUNT> told_;      // this host's ids the peer has been sent a create for
    bool dropped_ = false;                // a send failed: no more sends until it is removed
};

// The two header bytes of a message: kind and the high 4 bits of the id, the id's low byte.
[[nodiscard]] std::array<uint8_t, 2> netMessageHeader(int32_t kind, int32_t id);

// What the header bytes of a packet say, before any translation of the id.
struct TNetHeader {
    int32_t kind = 0; // the high 4 bits of byte 0
    int32_t id = 0;   // 12 bits: the low 4 bits of byte 0, then byte 1
};
// Reads the header of a packet. Raises "Corrupt VUre message" for fewer than 2 bytes.
[[nodiscard]] TNetHeader readNetHeader(std::span<const uint8_t> packet);

} // namespace tandrel
