/*
 * Keeps a table of replicated objects in step across ENet connections. At each sync, every changed
 * object's update is sent to the peers and objects that have gone are removed. Then the queued
 * ENet events are handled: received creates, modifies and closes are checked, applied here and
 * relayed to every other peer under this host's ids. service takes events into a queue, sync
 * handles them, and connect looks only for its own connect event. A peer that breaks the protocol
 * or fails a send is only marked by dropPeer and is removed later by dropFailedPeers, so the peer
 * list never changes while it is being walked. The free functions at the end form the
 * program-level interface, and each raises the null-object error for a null argument.
 */
#include "net/net_host.h"

#include <algorithm>
#include <enet/enet.h>

#include "net/socket.h"
#include "runtime/error.h"
#include "system/system_driver.h"

namespace tandrel {

namespace {

// Peer slots given to enet_host_create, which bounds the number of connections held at once.
constexpr size_t MAX_PEERS = 32;
// One channel, used both for the host and for each connection it makes.
constexpr size_t CHANNELS = 1;

// Turns a null reference from the program into the null-object error instead of a crash; every
// program-level function below goes through it.
template <class T>
T& deref(const Ref<T>& object) {
    if (!object) throw Error(MSG_NULL_OBJECT);
    return *object;
}

} // namespace

// The constructor is private, so make_shared cannot reach it.
Ref<TNetHost> TNetHost::create() {
    return Ref<TNetHost>(new TNetHost);
}

TNetHost::~TNetHost() {
    close();
}

// With bound false no address is passed, so ENet picks the local port, as a connecting host needs.
// A port outside 0..65535 fails before ENet is touched.
bool TNetHost::createEnetHost(int32_t port, bool bound) {
    if (port < 0 || port > 65535) return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    enetHost_ = enet_host_create(bound ? &address : nullptr, MAX_PEERS, CHANNELS, 0, 0);
    if (!enetHost_) return false;
    // Nothing larger than one message is legitimate; ENet's defaults would let a peer make
    // this host hold 32 MiB per packet. Received data waiting for a lost packet before it
    // may be handed over can reach the sender's 64 KiB window plus the full size of the large
    // packets the window reaches into; at one message's size ENet would refuse the very
    // retransmission that fills the gap, and the connection would stall.
    enetHost_->maximumPacketSize = NET_MAX_PACKET_BYTES;
    enetHost_->maximumWaitingData = 4 * NET_MAX_PACKET_BYTES;
    return true;
}

// Fails once any ENet host exists, including the unbound one that an earlier connect created.
bool TNetHost::listen(int32_t port) {
    return !enetHost_ && createEnetHost(port, true);
}

bool TNetHost::connect(int32_t ip, int32_t port, int32_t timeoutMs) {
    // A host that only connects gets its unbound ENet host on the first connect; a listening host
    // connects from its bound one.
    if (!enetHost_ && !createEnetHost(0, false)) return false;
    if (port < 0 || port > 65535) return false;
    ENetAddress address{};
    address.host = ENET_HOST_TO_NET_32(static_cast<uint32_t>(ip));
    address.port = static_cast<enet_uint16>(port);
    ENetPeer* enetPeer = enet_host_connect(enetHost_, &address, CHANNELS, 0);
    if (!enetPeer) return false;
    const int32_t start = currentMillis();
    // As a do-while, this services once even with a timeout of 0. Other events stay queued for the
    // next sync. The matching connect is erased here so that sync does not add the same peer a
    // second time.
    do {
        service();
        const auto found = std::find_if(pending_.begin(), pending_.end(), [&](const auto& e) {
            return e.type == ENET_EVENT_TYPE_CONNECT && e.peer == enetPeer;
        });
        if (found != pending_.end()) {
            pending_.erase(found);
            addPeer(enetPeer);
            return true;
        }
    } while (currentMillis() - start < timeoutMs);
    return false;
}

int32_t TNetHost::port() const {
    return enetHost_ ? enetHost_->address.port : 0;
}

void TNetHost::service() {
    if (!enetHost_) return;
    ENetEvent event;
    // A timeout of 0 returns as soon as ENet has nothing ready. Packets are only queued here and
    // stay owned until handleEvent, discardPendingOf or close releases them.
    while (enet_host_service(enetHost_, &event, 0) > 0)
        pending_.push_back({static_cast<int32_t>(event.type), event.peer, event.packet});
}

void TNetHost::sync() {
    // The four lists describe only this sync, so they are emptied before anything else.
    created_.clear();
    modified_.clear();
    closed_.clear();
    messages_.clear();

    bool anyGone = false;
    for (const auto& object : objects_) {
        if (object->state_ == NET_STATE_SYNCED && object->dirty_ == 0) continue; // nothing to do
        // update, with the message packed straight into the one packet every peer gets.
        if (const int32_t kind = object->pendingMessageKind()) {
            const uint32_t mask = object->dirty_;
            const size_t size = object->packedSize(mask); // raises before anything moves on
            // owner_ is excluded, so a remote object's update never goes back to the peer it came
            // from. For a local object owner_ is null, so every peer gets it.
            sendToPeers(kind, object->id_, object->owner_.get(), [&] {
                ENetPacket* packet = TNetPeer::makePacket(kind, object->id_, size);
                // makePacket fills the first two bytes, the header that receive strips with
                // subspan(2), and the slots follow. A null packet is returned as it is.
                if (packet) object->writeSlots(mask, packet->data + 2);
                return packet;
            });
        }
        object->advance();
        anyGone = anyGone || object->state_ == NET_STATE_GONE;
    }
    if (anyGone) {
        // Gone objects leave in one pass. The owning peer's id pairing is released, and
        // removeObject clears the table entry and every peer's told bit.
        std::erase_if(objects_, [this](const Ref<TGNetObject>& object) {
            if (object->state_ != NET_STATE_GONE) return false;
            if (object->owner_) object->owner_->unmapId(object->id_);
            removeObject(*object);
            return true;
        });
    }
    // Peers that failed a send during the updates are removed before their queued events are
    // handled.
    dropFailedPeers();

    // Every pending event in order, then whatever ENet has ready by then, until nothing is
    // left; one ENet pass per batch, not per event.
    for (service(); !pending_.empty(); service()) {
        while (!pending_.empty()) {
            // Copied before the pop, which would end the life of a reference to the front.
            const PendingEvent event = pending_.front();
            pending_.pop_front();
            handleEvent(event);
            // Dropping after each event also discards the rest of a dropped peer's queued events,
            // so none of them is handled.
            dropFailedPeers();
        }
    }
}

void TNetHost::handleEvent(const PendingEvent& event) {
    struct PacketRelease { // the packet goes back to ENet however handling ends
        const PendingEvent& event;
        ~PacketRelease() { releasePacket(event); }
    } release{event};

    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        addPeer(event.peer);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (TNetPeer* peer = peerFor(event.peer)) {
            // Clearing data makes peerFor return null for any later event of this ENet peer.
            event.peer->data = nullptr;
            peer->enetPeer_ = nullptr; // ENet has already let it go
            removePeer(*peer);
        }
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        // Packets from a peer no longer known here are ignored.
        if (TNetPeer* peer = peerFor(event.peer))
            receive(*peer, {event.packet->data, event.packet->dataLength});
        break;
    default:
        // Any other event type raises, and the guard above still releases the packet.
        throw Error(MSG_NET_ERROR);
    }
}

void TNetHost::receive(TNetPeer& peer, std::span<const uint8_t> packet) {
    // Packets still queued from a peer marked for dropping are ignored.
    if (peer.dropped_) return;
    TNetHeader header;
    // Any decode or slot error drops the peer instead of raising to the caller.
    try {
        header = readNetHeader(packet);
        TGNetObject::checkSlots(packet.subspan(2));
    } catch (const Error&) {
        dropPeer(peer);
        return;
    }
    // data is the slot bytes that follow the two-byte header.
    const auto data = packet.subspan(2);
    const auto rawId = static_cast<size_t>(header.id);

    Ref<TGNetObject> object;
    int32_t id = 0; // this host's id of the object
    switch (header.kind) {
    case NET_MESSAGE_TO_OWNER: { // the id is already this host's
        const auto& target = table_[static_cast<size_t>(header.id)];
        if (!target) return;
        // A remote target is an object of its owner peer, so the message goes on to that peer,
        // with this host acting as the hub. A local target makes a received message object, which
        // appears in messages_ after this sync.
        if (target->owner_) {
            sendOrDrop(*target->owner_, {header.id, header.kind, {data.begin(), data.end()}});
        } else {
            auto received =
                TGNetObject::create(header.id, NET_STATE_MESSAGE, shared_from_this(), nullptr);
            received->applyChecked(header.kind, data);
            messages_.push_back(received);
        }
        return;
    }
    case NET_MESSAGE_CREATE: {
        // The lowest free id from 1, whatever id the peer used; it equals NET_ID_COUNT when the
        // table is full. With ids 1 and 2 taken and 3 free, it gives 3.
        id = static_cast<int32_t>(std::find(table_.begin() + 1, table_.end(), nullptr) -
                                  table_.begin());
        if (rawId == 0 || peer.announced_[rawId] || id == NET_ID_COUNT) {
            dropPeer(peer); // a second create for one id, or this host is full
            return;
        }
        object =
            TGNetObject::create(id, NET_STATE_CREATED, shared_from_this(), peer.shared_from_this());
        addObject(object);
        // Pairs this host's id with the peer's id; remoteToLocal uses the pairing for later
        // modifies and closes.
        peer.mapIds(id, header.id);
        peer.announced_.set(rawId);
        objects_.push_back(object);
        created_.push_back(object);
        break;
    }
    case NET_MESSAGE_MODIFY:
    case NET_MESSAGE_CLOSE: {
        if (!peer.announced_[rawId]) {
            dropPeer(peer); // not an object of this peer
            return;
        }
        // A close frees the peer's id, so the peer may later announce a new object under it.
        if (header.kind == NET_MESSAGE_CLOSE) peer.announced_.reset(rawId);
        id = peer.remoteToLocal(header.id);
        object = table_[static_cast<size_t>(id)];
        // Our copy may already be closed here; the peer could not know.
        if (!object || object->owner_.get() != &peer) return;
        // A modify for an object that is already closing or gone here is still relayed to the
        // others, but it is not applied and not listed.
        if (header.kind == NET_MESSAGE_MODIFY &&
            (object->state_ == NET_STATE_GONE || object->state_ == NET_STATE_CLOSING)) {
            relay(header.kind, id, data, peer);
            return;
        }
        (header.kind == NET_MESSAGE_MODIFY ? modified_ : closed_).push_back(object);
        break;
    }
    default:
        dropPeer(peer);
        return;
    }
    // Creates, modifies and closes go on to the other peers under this host's id, and then change
    // the local copy.
    relay(header.kind, id, data, peer);
    object->applyChecked(header.kind, data);
}

void TNetHost::relay(int32_t kind, int32_t id, std::span<const uint8_t> data, TNetPeer& from) {
    sendToPeers(kind, id, &from, [&] { return TNetPeer::makePacket(kind, id, data); });
}

void TNetHost::close() {
    // Pending packets are released because no sync will handle them. Flushing before destroying
    // sends whatever ENet still has queued.
    for (const auto& peer : peers_) peer->close();
    peers_.clear();
    for (const auto& event : pending_) releasePacket(event);
    pending_.clear();
    if (enetHost_) {
        enet_host_flush(enetHost_);
        enet_host_destroy(enetHost_);
        enetHost_ = nullptr;
    }
}

void TNetHost::broadcast(const TNetMessage& message, const TNetPeer* exceptPeer) {
    if (message.kind == NET_MESSAGE_TO_OWNER) { // each peer has its own id for the target
        for (const auto& peer : peers_)
            if (peer.get() != exceptPeer && !peer->dropped_) sendOrDrop(*peer, message);
        return;
    }
    // Other kinds carry one id for all peers, so they share a single packet.
    sendToPeers(message.kind, message.id, exceptPeer,
                [&] { return TNetPeer::makePacket(message.kind, message.id, message.data); });
}

template <class MakePacket>
void TNetHost::sendToPeers(int32_t kind, int32_t id, const TNetPeer* exceptPeer,
                           MakePacket&& makePacket) {
    const bool aboutObject = kind == NET_MESSAGE_MODIFY || kind == NET_MESSAGE_CLOSE;
    const auto index = static_cast<size_t>(id);
    // The same bytes go to every peer: one packet, counted by ENet for each send.
    ENetPacket* packet = nullptr;
    for (const auto& peer : peers_) {
        if (peer.get() == exceptPeer || peer->dropped_) continue;
        // A peer that never heard of the object would take a change to it for an attack.
        if (aboutObject && !peer->told_[index]) continue;
        // Built only when some peer needs it, so nothing is allocated when every peer is skipped.
        if (!packet) packet = makePacket();
        if (!packet || !peer->sendPacket(packet)) {
            dropPeer(*peer); // it went away in the meantime
            continue;
        }
        // A create that reached the peer makes later modifies and closes of that id go to it.
        if (kind == NET_MESSAGE_CREATE) peer->told_.set(index);
    }
    // A reference count of 0 means no send took the packet, so it is destroyed here; otherwise
    // ENet frees it after the last send.
    if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
}

Ref<TNetPeer> TNetHost::addPeer(_ENetPeer* enetPeer) {
    auto peer = TNetPeer::create(enetPeer);
    // The back-pointer that peerFor reads; it is cleared again on disconnect.
    enetPeer->data = peer.get();
    peers_.push_back(peer);
    for (const auto& object : objects_) {
        // A remote object still in its first sync was announced to the peers of that
        // moment; a local one is announced by the next sync.
        const bool live = object->state_ == NET_STATE_SYNCED ||
                          object->state_ == NET_STATE_MODIFIED ||
                          (object->state_ == NET_STATE_CREATED && object->owner_);
        if (!live) continue;
        sendOrDrop(*peer, object->createMessage());
        // Marked so that later updates of the object reach this peer.
        peer->told_.set(static_cast<size_t>(object->id_));
    }
    return peer;
}

void TNetHost::sendOrDrop(TNetPeer& peer, const TNetMessage& message) {
    try {
        peer.send(message);
    } catch (const Error&) {
        dropPeer(peer); // it went away in the meantime
    }
}

void TNetHost::dropPeer(TNetPeer& peer) {
    // Only marks the peer. dropPeer is called while peers_ is being walked (in sendToPeers and
    // broadcast), so the removal waits for dropFailedPeers.
    peer.dropped_ = true;
    peersFailed_ = true;
}

void TNetHost::dropFailedPeers() {
    // Repeats because removing a peer broadcasts closes of its objects, and a failed send there
    // can mark further peers.
    while (peersFailed_) {
        peersFailed_ = false;
        // k stays put after a removal, because the erase shifts the next peer into slot k.
        for (size_t k = 0; k < peers_.size();) {
            if (!peers_[k]->dropped_) {
                ++k;
                continue;
            }
            // This copy keeps the peer alive while removePeer erases it from peers_.
            const auto peer = peers_[k];
            // Its queued events are released first, so none of them is handled after the peer is
            // gone.
            discardPendingOf(peer->enetPeer_);
            peer->close();
            removePeer(*peer);
        }
    }
}

void TNetHost::removePeer(TNetPeer& peer) {
    for (const auto& object : objects_) {
        // Objects already gone are skipped. Every other object the peer owned is closed for the
        // remaining peers and listed in closed_.
        if (object->owner_.get() != &peer || object->state_ == NET_STATE_GONE) continue;
        broadcast(object->closeMessage(), &peer);
        closed_.push_back(object);
        object->close();
    }
    std::erase_if(peers_, [&](const Ref<TNetPeer>& p) { return p.get() == &peer; });
}

void TNetHost::discardPendingOf(const _ENetPeer* enetPeer) {
    std::erase_if(pending_, [&](const PendingEvent& event) {
        if (event.peer != enetPeer) return false;
        releasePacket(event);
        return true;
    });
}

void TNetHost::releasePacket(const PendingEvent& event) {
    // Connect and disconnect events carry no packet.
    if (event.packet) enet_packet_destroy(event.packet);
}

TNetPeer* TNetHost::peerFor(const _ENetPeer* enetPeer) {
    // A peer's ENet peer points back to it from the moment it is added until it leaves.
    return enetPeer ? static_cast<TNetPeer*>(enetPeer->data) : nullptr;
}

Ref<TGNetObject> TNetHost::newObject() {
    // When the table is full, allocateId raises before anything is entered. The object reaches the
    // peers at the next sync.
    auto object = TGNetObject::create(allocateId(), NET_STATE_CREATED, shared_from_this(), nullptr);
    addObject(object);
    objects_.push_back(object);
    return object;
}

Ref<TGNetObject> TNetHost::newMessage() {
    // Id 0 is never an object's id, and a message is entered in neither the table nor objects_.
    return TGNetObject::create(0, NET_STATE_MESSAGE, shared_from_this(), nullptr);
}

void TNetHost::sendMessage(const TGNetObject& message, const TGNetObject& target) {
    // The owner peer is sent a copy for the target's id. A send error is not caught here, unlike
    // in sendOrDrop.
    if (target.owner_) target.owner_->send(message.messageFor(target.id_));
}

int32_t TNetHost::allocateId() const {
    // A linear scan from 1, because 0 is the message id; with ids 1 to 3 taken, it returns 4.
    for (int32_t id = 1; id < NET_ID_COUNT; ++id)
        if (!table_[static_cast<size_t>(id)]) return id;
    throw Error(MSG_OUT_OF_IDS);
}

void TNetHost::addObject(const Ref<TGNetObject>& object) {
    // .at raises std::out_of_range for an id outside the table.
    table_.at(static_cast<size_t>(object->id_)) = object;
}

void TNetHost::removeObject(const TGNetObject& object) {
    const auto id = static_cast<size_t>(object.id_);
    // Only an entry that still holds this very object is cleared, so a newer object that took the
    // id keeps its entry.
    if (id >= table_.size() || table_[id].get() != &object) return;
    table_[id] = nullptr;
    // Peers must then be told again of any object that later takes this id.
    for (const auto& peer : peers_) peer->told_.reset(id);
}

Ref<TGNetObject> TNetHost::objectById(int32_t id) const {
    // Id 0 and out-of-range ids give null, so a message's own id 0 finds no object.
    if (id <= 0 || id >= NET_ID_COUNT) return nullptr;
    return table_[static_cast<size_t>(id)];
}

Ref<TNetHost> openNetHost() {
    return TNetHost::create();
}

int32_t listenNetHost(const Ref<TNetHost>& host, int32_t port) {
    return deref(host).listen(port) ? 1 : 0;
}

int32_t connectNetHost(const Ref<TNetHost>& host, const String& address, int32_t port,
                       int32_t timeoutMs) {
    auto& h = deref(host);
    const int32_t ip = hostIp(address, 0);
    // 0.0.0.0 would reach this machine: a name that does not resolve connects to nothing.
    return ip != 0 && h.connect(ip, port, timeoutMs) ? 1 : 0;
}

void syncNetHost(const Ref<TNetHost>& host) {
    deref(host).sync();
}

void closeNetHost(const Ref<TNetHost>& host) {
    deref(host).close();
}

// The reference is to the host's own list, which the next sync replaces.
const std::vector<Ref<TGNetObject>>& netObjectsOfKind(const Ref<TNetHost>& host, int32_t kind) {
    auto& h = deref(host);
    switch (kind) {
    case 0:
        return h.objects();
    case 1:
        return h.created();
    case 2:
        return h.modified();
    case 3:
        return h.closed();
    default:
        throw Error(MSG_UNKNOWN_STATE);
    }
}

const std::vector<Ref<TGNetObject>>& netMessages(const Ref<TNetHost>& host) {
    return deref(host).messages();
}

Ref<TGNetObject> newNetObject(const Ref<TNetHost>& host) {
    return deref(host).newObject();
}

Ref<TGNetObject> newNetMessage(const Ref<TNetHost>& host) {
    return deref(host).newMessage();
}

void sendNetMessage(const Ref<TGNetObject>& message, const Ref<TGNetObject>& target) {
    auto& t = deref(target);
    // A local target returns before its host is looked up.
    if (!t.owner()) return;
    auto host = t.host();
    deref(host).sendMessage(deref(message), t);
}

Ref<TGNetObject> messageTargetObject(const Ref<TGNetObject>& message) {
    auto& m = deref(message);
    auto host = m.host();
    // A received message carries this host's id of its target, so the lookup finds it here.
    return deref(host).objectById(m.id());
}

int32_t netObjectState(const Ref<TGNetObject>& object) {
    return deref(object).state();
}

int32_t isLocalNetObject(const Ref<TGNetObject>& object) {
    // No owner peer counts as local, which includes messages received from peers.
    return deref(object).owner() ? 0 : 1;
}

int32_t isRemoteNetObject(const Ref<TGNetObject>& object) {
    return deref(object).owner() ? 1 : 0;
}

void setSlotInt(const Ref<TGNetObject>& object, int32_t slot, int32_t value) {
    deref(object).setInt(slot, value);
}
void setSlotFloat(const Ref<TGNetObject>& object, int32_t slot, float value) {
    deref(object).setFloat(slot, value);
}
void setSlotText(const Ref<TGNetObject>& object, int32_t slot, const String& value) {
    deref(object).setText(slot, value);
}
int32_t slotInt(const Ref<TGNetObject>& object, int32_t slot) {
    return deref(object).getInt(slot);
}
float slotFloat(const Ref<TGNetObject>& object, int32_t slot) {
    return deref(object).getFloat(slot);
}
String slotText(const Ref<TGNetObject>& object, int32_t slot) {
    return deref(object).getText(slot);
}

void setNetTarget(const Ref<TGNetObject>& object, Ref<Object> target) {
    deref(object).target = std::move(target);
}

Ref<Object> netTarget(const Ref<TGNetObject>& object) {
    return deref(object).target;
}

void closeNetObject(const Ref<TGNetObject>& object) {
    deref(object).close();
}

} // namespace tandrel
