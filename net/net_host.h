// A host of replicated objects: it listens for peers, connects to another host, or both,
// keeps its objects in step with every peer at each sync, and relays what one peer sends
// to the others, so that a listening host is the hub of a star.
//
// A peer is untrusted input. A packet that does not decode, a kind the protocol does not
// have, a create for an id the peer already created, a modify or close for an object the
// peer never created, or a create when this host has no free id gets the peer disconnected
// at once, as if it had left; this host's objects stay as they were.
#pragma once

#include <deque>
#include <vector>

#include "net/net_peer.h"

struct _ENetHost;
struct _ENetPacket;

namespace tandrel {

class TNetHost : public Object, public std::enable_shared_from_this<TNetHost> {
public:
    // A host with no ENet host yet.
    [[nodiscard]] static Ref<TNetHost> create();
    ~TNetHost() override;

    // Takes every event ENet has ready, without waiting, into the pending events.
    void service();
    // One synchronisation: every object's update is sent to the peers and gone objects are
    // removed; then every pending event is handled (peers joining and leaving, packets).
    void sync();
    // Closes every peer, then flushes and destroys the ENet host.
    void close();
    // Sends a message to every peer but exceptPeer, in the order they joined.
    void broadcast(const TNetMessage& message, const TNetPeer* exceptPeer);
    // A peer for an ENet peer that just connected; it is sent a create for every live
    // object, so that a peer joining late learns of everything.
    Ref<TNetPeer> addPeer(_ENetPeer* enetPeer);

    // Every object of the host, in the order they were added.
    [[nodiscard]] const std::vector<Ref<TGNetObject>>& objects() const { return objects_; }
    // The connected peers.
    [[nodiscard]] const std::vector<Ref<TNetPeer>>& peers() const { return peers_; }
    // Objects created, modified and closed during the last sync.
    [[nodiscard]] const std::vector<Ref<TGNetObject>>& created() const { return created_; }
    [[nodiscard]] const std::vector<Ref<TGNetObject>>& modified() const { return modified_; }
    [[nodiscard]] const std::vector<Ref<TGNetObject>>& closed() const { return closed_; }
    // Messages received during the last sync.
    [[nodiscard]] const std::vector<Ref<TGNetObject>>& messages() const { return messages_; }

    // A new local object with the lowest free id. Raises "Out of VUre object IDs".
    Ref<TGNetObject> newObject();
    // A new message object: id 0, state message, no owner, not entered anywhere.
    [[nodiscard]] Ref<TGNetObject> newMessage();
    // Sends a message object to the owner of a remote target; nothing for a local target.
    void sendMessage(const TGNetObject& message, const TGNetObject& target);
    // The lowest id 1..4095 with no object. Raises "Out of VUre object IDs".
    [[nodiscard]] int32_t allocateId() const;
    // Enters an object in the id table.
    void addObject(const Ref<TGNetObject>& object);
    // Empties the object's entry in the id table.
    void removeObject(const TGNetObject& object);
    // The object with this id, or null.
    [[nodiscard]] Ref<TGNetObject> objectById(int32_t id) const;

    // Creates the ENet host bound to any address at port, with room for 32 peers. False
    // when there already is one or ENet cannot create it.
    bool listen(int32_t port);
    // Connects to ip:port (ip with the first dotted number in the high byte), servicing
    // until the peer answers or timeoutMs pass. An attempt that times out is not cancelled:
    // should the peer still answer, the next sync adds it.
    bool connect(int32_t ip, int32_t port, int32_t timeoutMs);
    // The local port the ENet host is bound to (the one chosen for port 0 too); 0 without
    // an ENet host.
    [[nodiscard]] int32_t port() const;

private:
    TNetHost() = default;

    // An ENet event taken by service and not handled yet.
    struct PendingEvent {
        int32_t type;        // ENet's event type
        _ENetPeer* peer;     // who it came from
        _ENetPacket* packet; // received bytes (owned until handled)
    };

    bool createEnetHost(int32_t port, bool bound);
    void handleEvent(const PendingEvent& event);
    void receive(TNetPeer& peer, std::span<const uint8_t> packet);
    // Passes a received message on to every other peer, with this host's id.
    void relay(int32_t kind, int32_t id, std::span<const uint8_t> data, TNetPeer& from);
    // Sends one packet, made by makePacket when the first peer needs it, to every peer but
    // exceptPeer; changes and closes only to peers that were told of the object.
    template <class MakePacket>
    void sendToPeers(int32_t kind, int32_t id, const TNetPeer* exceptPeer, MakePacket&& makePacket);
    [[nodiscard]] static TNetPeer* peerFor(const _ENetPeer* enetPeer);
    // Sends to one peer; a failure marks the peer for dropping instead of raising.
    void sendOrDrop(TNetPeer& peer, const TNetMessage& message);
    // Disconnects a peer that broke the protocol or could not be sent to.
    void dropPeer(TNetPeer& peer);
    // Removes the peers marked for dropping, as if each had left.
    void dropFailedPeers();
    // What a peer leaving does: its objects are closed here and on the other peers.
    void removePeer(TNetPeer& peer);
    void discardPendingOf(const _ENetPeer* enetPeer);
    static void releasePacket(const PendingEvent& event);

    _ENetHost* enetHost_ = nullptr;
    std::deque<PendingEvent> pending_;
    std::vector<Ref<TNetPeer>> peers_;
    std::vector<Ref<TGNetObject>> objects_;
    std::vector<Ref<TGNetObject>> created_, modified_, closed_;
    std::vector<Ref<TGNetObject>> messages_;
    std::array<Ref<TGNetObject>, NET_ID_COUNT> table_;
    bool peersFailed_ = false; // some peer is marked for dropping
};

// Program-level operations. Null arguments raise the null-object error.

// A new host with no ENet host yet.
[[nodiscard]] Ref<TNetHost> openNetHost();
// Listens at port: 1 on success, 0 when the host already has an ENet host or creation fails.
int32_t listenNetHost(const Ref<TNetHost>& host, int32_t port);
// Connects to the first IPv4 address of address at port: 1 when connected within timeoutMs.
int32_t connectNetHost(const Ref<TNetHost>& host, const String& address, int32_t port,
                       int32_t timeoutMs);
// One synchronisation.
void syncNetHost(const Ref<TNetHost>& host);
// Closes every peer, then shuts down the ENet host.
void closeNetHost(const Ref<TNetHost>& host);
// Kind 0: all objects; 1, 2, 3: created, modified, closed during the last sync. Any other
// kind raises "Unknown object state".
[[nodiscard]] const std::vector<Ref<TGNetObject>>& netObjectsOfKind(const Ref<TNetHost>& host,
                                                                    int32_t kind);
// The messages received during the last sync.
[[nodiscard]] const std::vector<Ref<TGNetObject>>& netMessages(const Ref<TNetHost>& host);
// A new local object with the lowest free id, in state created.
Ref<TGNetObject> newNetObject(const Ref<TNetHost>& host);
// A new message object to fill and send with sendNetMessage.
[[nodiscard]] Ref<TGNetObject> newNetMessage(const Ref<TNetHost>& host);
// Sends a message object to the owner of a remote target; nothing for a local target.
void sendNetMessage(const Ref<TGNetObject>& message, const Ref<TGNetObject>& target);
// The object of the message's host whose id is the message's id; null when there is none.
[[nodiscard]] Ref<TGNetObject> messageTargetObject(const Ref<TGNetObject>& message);
// The object's state, NET_STATE_*.
[[nodiscard]] int32_t netObjectState(const Ref<TGNetObject>& object);
// 1 when the object was made here (no owner), else 0.
[[nodiscard]] int32_t isLocalNetObject(const Ref<TGNetObject>& object);
// 1 when the object came from a peer, else 0.
[[nodiscard]] int32_t isRemoteNetObject(const Ref<TGNetObject>& object);
// Marks the slot for the next sync, then stores the value.
void setSlotInt(const Ref<TGNetObject>& object, int32_t slot, int32_t value);
void setSlotFloat(const Ref<TGNetObject>& object, int32_t slot, float value);
void setSlotText(const Ref<TGNetObject>& object, int32_t slot, const String& value);
// The slot's value.
[[nodiscard]] int32_t slotInt(const Ref<TGNetObject>& object, int32_t slot);
[[nodiscard]] float slotFloat(const Ref<TGNetObject>& object, int32_t slot);
[[nodiscard]] String slotText(const Ref<TGNetObject>& object, int32_t slot);
// Attaches the program's own reference to an object; never transmitted.
void setNetTarget(const Ref<TGNetObject>& object, Ref<Object> target);
// The reference attached with setNetTarget.
[[nodiscard]] Ref<Object> netTarget(const Ref<TGNetObject>& object);
// Closes the object (see TGNetObject::close).
void closeNetObject(const Ref<TGNetObject>& object);

} // namespace tandrel
