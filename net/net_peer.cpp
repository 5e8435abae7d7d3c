/*
 * Frames messages for ENet and translates object ids between this host and one peer. Two header
 * bytes carry a 4-bit kind and a 12-bit id, followed by the packed slots; send builds a reliable
 * packet from a message, and decodePacket takes one apart. mapIds and unmapId keep the two id
 * tables as mirror images, with 0 meaning unmapped.
 */
#include "net/net_peer.h"

#include <cstring>
#include <enet/enet.h>

#include "runtime/error.h"

namespace tandrel {

namespace {

size_t idIndex(int32_t id) {
    if (id < 0 || id >= NET_ID_COUNT) throw Error(MSG_ARRAY_INDEX);
    return static_cast<size_t>(id);
}

} // namespace

std::array<uint8_t, 2> netMessageHeader(int32_t kind, int32_t id) {
    // For example, kind 2 with id 291 gives bytes 33 and 35; readNetHeader turns them back into
    // kind 2 and id (33 & 15) * 256 + 35 = 291.
    return {static_cast<uint8_t>(kind * 16 + (id >> 8 & 15)), static_cast<uint8_t>(id & 255)};
}

TNetHeader readNetHeader(std::span<const uint8_t> packet) {
    if (packet.size() < 2) throw Error(MSG_CORRUPT_MESSAGE);
    return {packet[0] >> 4, (packet[0] & 15) * 256 + packet[1]};
}

Ref<TNetPeer> TNetPeer::create(_ENetPeer* enetPeer) {
    Ref<TNetPeer> peer(new TNetPeer);
    peer->enetPeer_ = enetPeer;
    return peer;
}

void TNetPeer::close() {
    if (enetPeer_) {
        enetPeer_->data = nullptr;
        enet_peer_disconnect_now(enetPeer_, 0);
    }
    enetPeer_ = nullptr;
}

void TNetPeer::mapIds(int32_t localId, int32_t remoteId) {
    localToRemote_[idIndex(localId)] = remoteId;
    remoteToLocal_[idIndex(remoteId)] = localId;
}

void TNetPeer::unmapId(int32_t localId) {
    int32_t& remote = localToRemote_[idIndex(localId)];
    // Clears the reverse entry only if it still names localId, since a later mapIds may have
    // paired that remote id with another local id.
    if (remoteToLocal_[idIndex(remote)] == localId) remoteToLocal_[idIndex(remote)] = 0;
    remote = 0;
}

int32_t TNetPeer::localToRemote(int32_t localId) const {
    return localToRemote_[idIndex(localId)];
}

int32_t TNetPeer::remoteToLocal(int32_t remoteId) const {
    return remoteToLocal_[idIndex(remoteId)];
}

TNetMessage TNetPeer::decodePacket(std::span<const uint8_t> packet) const {
    const TNetHeader header = readNetHeader(packet);
    TNetMessage message{header.id, header.kind, {packet.begin() + 2, packet.end()}};
    if (message.kind != NET_MESSAGE_TO_OWNER) {
        // No idIndex check is needed here: the header id has 12 bits, so it is always below
        // NET_ID_COUNT.
        const int32_t local = remoteToLocal_[static_cast<size_t>(message.id)];
        if (local != 0) message.id = local;
    }
    return message;
}

_ENetPacket* TNetPeer::makePacket(int32_t kind, int32_t id, size_t dataSize) {
    ENetPacket* packet = enet_packet_create(nullptr, 2 + dataSize, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return nullptr;
    const auto header = netMessageHeader(kind, id);
    std::memcpy(packet->data, header.data(), 2);
    return packet;
}

_ENetPacket* TNetPeer::makePacket(int32_t kind, int32_t id, std::span<const uint8_t> data) {
    ENetPacket* packet = makePacket(kind, id, data.size());
    if (packet && !data.empty()) std::memcpy(packet->data + 2, data.data(), data.size());
    return packet;
}

bool TNetPeer::sendPacket(_ENetPacket* packet) {
    return enetPeer_ && enet_peer_send(enetPeer_, 0, packet) == 0;
}

void TNetPeer::send(const TNetMessage& message) {
    const int32_t id =
        message.kind == NET_MESSAGE_TO_OWNER ? localToRemote(message.id) : message.id;
    ENetPacket* packet = enetPeer_ ? makePacket(message.kind, id, message.data) : nullptr;
    // Also raised for a closed peer, because no packet is made without an ENet peer.
    if (!packet) throw Error(MSG_ENET_ERROR);
    if (!sendPacket(packet)) {
        // ENet did not take the packet, so it is destroyed here before raising.
        enet_packet_destroy(packet);
        throw Error(MSG_ENET_ERROR);
    }
}

} // namespace tandrel
