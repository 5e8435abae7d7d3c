/*
 * Exercises TNetHost object replication over ENet on the loopback, where changes move between
 * hosts only as each host calls sync or service. That is why the tests loop through syncUntil,
 * syncRounds or RawEnetPeer::runUntil until a condition holds. Clients joined to a hub form a
 * star: the hub relays objects and messages between them, and each peer maps its local ids to the
 * hub's. RawEnetPeer records the exact packets the hub emits and feeds it malformed, random or
 * flooding ones, after which the hub must drop that peer and keep serving the rest. A second
 * process running the example program and a set of program errors close the suite.
 */
#include "net/net_host.h"

#include <gtest/gtest.h>
#include <random>

#include "net/net_module.h"
#include "runtime/error.h"
#include "tests/net/raw_enet_peer.h"
#include "tests/support/child_process.h"
#include "tests/support/error_text.h"

namespace tandrel {
namespace {

using test::Bytes;
using test::RawEnetPeer;
using test::syncRounds;
using test::syncUntil;

using test::errorOf;

// The copy on host of the object whose slot 0 holds tag.
Ref<TGNetObject> findByTag(const TNetHost& host, int32_t tag) {
    // Linear scan in the host's object order. Objects with an empty slot 0 are skipped before
    // getInt, and the first match wins, so tags must be unique on a host.
    for (const auto& object : host.objects())
        if (object->slot(0).kind != SLOT_EMPTY && object->getInt(0) == tag) return object;
    return nullptr;
}

// Membership by Ref equality, used against the lists that netObjectsOfKind returns.
bool contains(const std::vector<Ref<TGNetObject>>& list, const Ref<TGNetObject>& object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

TEST(NetHost, PacketsOnTheWire) {
    auto hub = test::listeningHost();
    RawEnetPeer raw(hub->port());
    ASSERT_TRUE(raw.join(*hub));

    auto object = newNetObject(hub);
    // The first object on a fresh host takes id 1.
    ASSERT_EQ(object->id(), 1);
    setSlotInt(object, 0, 7);
    setSlotFloat(object, 3, 1.5f);
    // neverSent takes id 2, but because it is created and closed within one sync, it has no entry
    // afterwards and no packet about it leaves the hub.
    auto neverSent = newNetObject(hub); // created and closed before any sync
    setSlotInt(neverSent, 0, 1);
    closeNetObject(neverSent);
    hub->sync();
    EXPECT_EQ(hub->objectById(2), nullptr);
    // Exactly one packet arrives for this sync, for object 1, and it is checked byte for byte.
    ASSERT_TRUE(raw.runUntil(*hub, [&] { return raw.received.size() == 1; }));
    EXPECT_EQ(raw.received[0], (Bytes{0x10, 0x01, 0x80, 0x07, 0x43, 0x3E, 0x00}));

    // Each change is one packet of exactly the changed slot.
    const struct {
        std::function<void()> change;
        Bytes packet;
    } changes[] = {
        {[&] { setSlotInt(object, 1, 200); }, {0x20, 0x01, 0x81, 0xC8}},
        {[&] { setSlotInt(object, 1, 300); }, {0x20, 0x01, 0xA1, 0x01, 0x2C}},
        {[&] { setSlotInt(object, 1, -1); }, {0x20, 0x01, 0x21, 0xFF, 0xFF, 0xFF, 0xFF}},
        {[&] { setSlotInt(object, 1, 70000); }, {0x20, 0x01, 0x21, 0x00, 0x01, 0x11, 0x70}},
        {[&] { setSlotText(object, 2, u"\u0141"); }, {0x20, 0x01, 0x62, 0x00, 0x01, 0x41}},
        {[&] { setSlotInt(object, 1, 70000); }, {0x20, 0x01, 0x21, 0x00, 0x01, 0x11, 0x70}},
        {[&] { closeNetObject(object); }, {0x30, 0x01}},
    };
    // After each change the test waits for one more packet and compares only the newest. The
    // repeated setSlotInt(object, 1, 70000), a value slot 1 already holds, must still produce its
    // packet.
    for (const auto& c : changes) {
        const size_t before = raw.received.size();
        c.change();
        ASSERT_TRUE(raw.runUntil(*hub, [&] { return raw.received.size() > before; }));
        EXPECT_EQ(raw.received.back(), c.packet);
    }
    // After extra rounds the total is the first create plus the 7 changes, 8 packets in all, and
    // the closed object is gone from the hub.
    syncRounds({hub.get()});
    raw.service();
    EXPECT_EQ(raw.received.size(), 1 + std::size(changes)); // the never-sent object stayed home
    EXPECT_TRUE(hub->objects().empty());
}

TEST(NetHost, IdsRunFrom1To4095) {
    startNet();
    auto host = openNetHost();
    // Ids 1 through 4095 are handed out in order; the 4096th request raises MSG_OUT_OF_IDS rather
    // than wrapping.
    for (int32_t id = 1; id < 4096; ++id) ASSERT_EQ(newNetObject(host)->id(), id);
    EXPECT_EQ(errorOf([&] { (void)newNetObject(host); }), MSG_OUT_OF_IDS);
    closeNetObject(host->objectById(17));
    // The sync is what frees id 17. Reuse takes the lowest free id rather than continuing past
    // 4095.
    host->sync();
    EXPECT_EQ(newNetObject(host)->id(), 17); // the lowest free id is reused
}

TEST(NetHost, ALateJoinerFirstReceivesEveryLiveObject) {
    auto hub = test::listeningHost();
    for (int32_t tag : {10, 300, 70000}) setSlotInt(newNetObject(hub), 0, tag);
    hub->sync();

    RawEnetPeer raw(hub->port());
    ASSERT_TRUE(raw.join(*hub));
    // The joiner must first get one create per live object in id order, and only after them the
    // later modify of id 2 and the create of id 4.
    ASSERT_TRUE(raw.runUntil(*hub, [&] { return raw.received.size() >= 3; }));
    setSlotInt(hub->objectById(2), 1, 1);
    setSlotInt(newNetObject(hub), 0, 6);
    ASSERT_TRUE(raw.runUntil(*hub, [&] { return raw.received.size() >= 5; }));
    EXPECT_EQ(raw.received[0], (Bytes{0x10, 0x01, 0x80, 10}));
    EXPECT_EQ(raw.received[1], (Bytes{0x10, 0x02, 0xA0, 0x01, 0x2C}));
    EXPECT_EQ(raw.received[2], (Bytes{0x10, 0x03, 0x20, 0x00, 0x01, 0x11, 0x70}));
    EXPECT_EQ(raw.received[3], (Bytes{0x20, 0x02, 0x81, 0x01}));
    EXPECT_EQ(raw.received[4], (Bytes{0x10, 0x04, 0x80, 6}));
}

// An object that reaches the hub in the very sync in which another peer joins was relayed
// before that peer was there; the joiner must still hear of it.
TEST(NetHost, ALateJoinerHearsOfAnObjectArrivingInTheSameSync) {
    auto hub = test::listeningHost();
    auto client = openNetHost();
    ASSERT_TRUE(test::joinHub(*hub, *client));
    hub->sync();
    setSlotInt(newNetObject(client), 0, 77);
    client->sync(); // the create is on its way

    // Only service until the hub holds both the create and the joiner's connection.
    RawEnetPeer raw(hub->port());
    // At most 200 rounds of 1 ms, servicing both the raw peer and the hub so the connection
    // completes, while the hub does not sync yet.
    for (int k = 0; k < 200 && !raw.connected; ++k) {
        raw.service();
        hub->service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(raw.connected);
    // More hub service without sync lets the client's create arrive. The next sync both holds the
    // create and counts two peers, and the joiner's first packet must still be that create.
    for (int k = 0; k < 20; ++k) {
        hub->service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    hub->sync();
    ASSERT_TRUE(findByTag(*hub, 77));
    ASSERT_EQ(hub->peers().size(), 2u);
    ASSERT_TRUE(raw.runUntil(*hub, [&] { return !raw.received.empty(); }));
    EXPECT_EQ(raw.received[0], (Bytes{0x10, 0x01, 0x80, 77}));
}

// One hub and three clients; every host owns one object tagged in slot 0.
class Star : public ::testing::Test {
protected:
    // SetUp waits until every host holds all 4 objects: the hub's own plus one per client.
    void SetUp() override {
        hub = test::listeningHost();
        setSlotInt(newNetObject(hub), 0, 100);
        for (int k = 0; k < 3; ++k) {
            clients[k] = openNetHost();
            auto own = newNetObject(clients[k]);
            setSlotInt(own, 0, k + 1);
            setSlotText(own, 1, u"client " + intToText(k + 1));
            ASSERT_TRUE(test::joinHub(*hub, *clients[k]));
        }
        ASSERT_TRUE(syncAll([&] {
            for (auto& client : clients)
                if (client->objects().size() != 4) return false;
            return hub->objects().size() == 4;
        }));
    }
    bool syncAll(const std::function<bool()>& done) {
        // Relayed changes need the hub and the clients to sync in turn, so all four hosts are
        // driven together.
        return syncUntil({hub.get(), clients[0].get(), clients[1].get(), clients[2].get()}, done);
    }

    Ref<TNetHost> hub;
    Ref<TNetHost> clients[3];
};

TEST_F(Star, EveryClientSeesEveryOther) {
    for (int k = 0; k < 3; ++k) {
        for (int32_t tag : {1, 2, 3, 100}) {
            auto copy = findByTag(*clients[k], tag);
            ASSERT_TRUE(copy) << "client " << k << " tag " << tag;
            // Only the client's own object is local; its copies of the other clients' objects and
            // of the hub's are remote.
            EXPECT_EQ(isRemoteNetObject(copy), tag != k + 1);
            if (tag <= 3) {
                EXPECT_EQ(slotText(copy, 1), u"client " + intToText(tag));
            }
            if (tag == k + 1) continue;
            // The copy's id is this client's own; the hub's id for it is in the peer's table.
            EXPECT_EQ(copy->owner()->localToRemote(copy->id()), findByTag(*hub, tag)->id());
        }
    }

    auto own = findByTag(*clients[0], 1);
    // Client 2 sees these two slots only after the hub relays them. Its copy is then listed under
    // kind 2 and reads NET_STATE_MODIFIED.
    setSlotInt(own, 2, 555);
    setSlotFloat(own, 3, -0.25f);
    auto copyOn2 = findByTag(*clients[2], 1);
    ASSERT_TRUE(syncAll([&] { return contains(netObjectsOfKind(clients[2], 2), copyOn2); }));
    EXPECT_EQ(slotInt(copyOn2, 2), 555);
    EXPECT_EQ(slotFloat(copyOn2, 3), -0.25f);
    EXPECT_EQ(slotInt(findByTag(*clients[1], 1), 2), 555);
    EXPECT_EQ(netObjectState(copyOn2), NET_STATE_MODIFIED);

    // Closing tag 2 on its owner: the other hosts first list their copy under kind 3, and later
    // syncs remove it everywhere, leaving client 0 with 3 objects.
    closeNetObject(findByTag(*clients[1], 2));
    auto goneOn0 = findByTag(*clients[0], 2);
    ASSERT_TRUE(syncAll([&] { return contains(netObjectsOfKind(clients[0], 3), goneOn0); }));
    ASSERT_TRUE(syncAll([&] {
        return !findByTag(*clients[0], 2) && !findByTag(*clients[2], 2) && !findByTag(*hub, 2);
    }));
    EXPECT_EQ(clients[0]->objects().size(), 3u);
}

TEST_F(Star, MessagesReachTheOwnerThroughTheHub) {
    auto message = newNetMessage(clients[0]);
    EXPECT_EQ(netObjectState(message), NET_STATE_MESSAGE);
    setSlotInt(message, 0, 42);
    setSlotText(message, 5, u"hello");
    // One message, three targets. Client 3's object sends through the hub to clients[2], the hub's
    // own object ends at the hub, and a target the sender owns itself sends nothing.
    sendNetMessage(message, findByTag(*clients[0], 3));   // client 3's object, via the hub
    sendNetMessage(message, findByTag(*clients[0], 100)); // the hub's own object
    sendNetMessage(message, findByTag(*clients[0], 1));   // local: nothing is sent

    Ref<TGNetObject> received, receivedByHub;
    ASSERT_TRUE(syncAll([&] {
        if (!netMessages(clients[2]).empty()) received = netMessages(clients[2]).front();
        if (!netMessages(hub).empty()) receivedByHub = netMessages(hub).front();
        return received && receivedByHub;
    }));
    EXPECT_EQ(slotInt(received, 0), 42);
    EXPECT_EQ(slotText(received, 5), u"hello");
    // The target arrives as the receiver's own local object.
    EXPECT_EQ(messageTargetObject(received), findByTag(*clients[2], 3));
    EXPECT_EQ(netObjectState(received), NET_STATE_MESSAGE);

    EXPECT_EQ(messageTargetObject(receivedByHub), findByTag(*hub, 100));
    EXPECT_EQ(slotInt(receivedByHub, 0), 42);
    // Extra rounds give any stray delivery time to show; neither the sender nor the uninvolved
    // client may then hold a message.
    syncRounds({hub.get(), clients[0].get(), clients[1].get(), clients[2].get()});
    EXPECT_TRUE(netMessages(clients[0]).empty());
    EXPECT_TRUE(netMessages(clients[1]).empty());
}

TEST_F(Star, ADepartedPeersObjectsCloseThenGo) {
    setSlotInt(newNetObject(clients[1]), 0, 22);
    ASSERT_TRUE(syncAll(
        [&] { return findByTag(*clients[0], 22) != nullptr && findByTag(*hub, 22) != nullptr; }));
    auto onHub = findByTag(*hub, 2), secondOnHub = findByTag(*hub, 22);
    auto onClient = findByTag(*clients[0], 2);
    // Both objects of the closed client, tags 2 and 22, become closing on the hub while still
    // listed under kind 0. The next hub sync removes them, and the hub keeps its two remaining
    // peers.
    closeNetHost(clients[1]);

    ASSERT_TRUE(syncUntil({hub.get()}, [&] { return !netObjectsOfKind(hub, 3).empty(); }));
    EXPECT_TRUE(contains(netObjectsOfKind(hub, 3), onHub));
    EXPECT_TRUE(contains(netObjectsOfKind(hub, 3), secondOnHub));
    EXPECT_EQ(netObjectState(onHub), NET_STATE_CLOSING);
    EXPECT_TRUE(contains(netObjectsOfKind(hub, 0), onHub));
    EXPECT_EQ(hub->peers().size(), 2u);
    hub->sync();
    EXPECT_FALSE(contains(netObjectsOfKind(hub, 0), onHub));
    EXPECT_FALSE(contains(netObjectsOfKind(hub, 0), secondOnHub));

    // The others hear of it through the hub.
    ASSERT_TRUE(syncUntil({hub.get(), clients[0].get()},
                          [&] { return contains(netObjectsOfKind(clients[0], 3), onClient); }));
    // Once the copy shows under kind 3, one more sync of client 0 removes both objects of the
    // departed client.
    clients[0]->sync();
    EXPECT_FALSE(findByTag(*clients[0], 2));
    EXPECT_FALSE(findByTag(*clients[0], 22));
}

TEST_F(Star, APeerThatCannotBeReachedIsDroppedNotFatal) {
    auto copyOfHubs = findByTag(*clients[0], 100);
    // Closing the peer directly leaves the host with a peer it cannot send to. A message send
    // raises MSG_ENET_ERROR, but the following sync must drop the peer without raising and list
    // the hub object's copy under kind 3.
    clients[0]->peers().front()->close(); // the connection is gone under the host's feet
    auto message = newNetMessage(clients[0]);
    EXPECT_EQ(errorOf([&] { sendNetMessage(message, copyOfHubs); }), MSG_ENET_ERROR);

    setSlotInt(findByTag(*clients[0], 1), 2, 9); // the sync that sends this must not raise
    EXPECT_EQ(errorOf([&] { clients[0]->sync(); }), "no error");
    EXPECT_TRUE(clients[0]->peers().empty());
    EXPECT_TRUE(contains(netObjectsOfKind(clients[0], 3), copyOfHubs));

    // The hub learns the client left; the others keep syncing.
    ASSERT_TRUE(syncAll([&] { return !findByTag(*clients[2], 1); }));
    // The two remaining clients keep replicating through the hub after client 0's object is gone
    // from them.
    setSlotInt(findByTag(*clients[1], 2), 2, 77);
    ASSERT_TRUE(syncAll([&] { return slotInt(findByTag(*clients[2], 2), 2) == 77; }));
}

// A hub with an object of its own, an honest client, and a raw peer that has created one
// object (its id 5) before it misbehaves.
class HostilePeer : public ::testing::Test {
protected:
    void SetUp() override {
        hub = test::listeningHost();
        setSlotInt(newNetObject(hub), 0, 100);
        honest = openNetHost();
        setSlotInt(newNetObject(honest), 0, 1);
        ASSERT_TRUE(test::joinHub(*hub, *honest));
        // Hub and honest client are fully synced before the raw peer joins. The raw peer's object
        // must also reach the honest client, so its later removal can be checked on both hosts.
        ASSERT_TRUE(syncUntil({hub.get(), honest.get()}, [&] {
            return findByTag(*honest, 100) != nullptr && findByTag(*hub, 1) != nullptr;
        }));
        raw = std::make_unique<RawEnetPeer>(hub->port());
        ASSERT_TRUE(raw->join(*hub));
        raw->send({0x10, 0x05, 0x80, 0x33}); // its own object, tag 51
        ASSERT_TRUE(raw->runUntil(*hub, [&] { return findByTag(*hub, 51) != nullptr; }));
        ASSERT_TRUE(syncUntil({hub.get(), honest.get()},
                              [&] { return findByTag(*honest, 51) != nullptr; }));
    }

    // Sends packets and checks that the raw peer is cut off, its object closed everywhere,
    // and nothing else touched.
    void expectCutOff(const std::vector<Bytes>& packets) {
        // All packets are sent before the wait. The peer must then be disconnected, the hub
        // unchanged, and the raw peer's object closed on both hosts.
        for (const auto& packet : packets) raw->send(packet);
        ASSERT_TRUE(raw->runUntil(*hub, [&] { return raw->disconnected; }));
        expectHubIntact();
        ASSERT_TRUE(syncUntil({hub.get(), honest.get()},
                              [&] { return !findByTag(*hub, 51) && !findByTag(*honest, 51); }));
    }

    void expectHubIntact() {
        auto own = findByTag(*hub, 100);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->id(), 1);
        // Slot 1 is never set in SetUp, so any value here could only have come from a bad packet.
        EXPECT_EQ(own->slot(1).kind, SLOT_EMPTY);
        auto honestCopy = findByTag(*hub, 1);
        ASSERT_TRUE(honestCopy);
        EXPECT_EQ(honestCopy->slot(1).kind, SLOT_EMPTY);
        EXPECT_NE(honestCopy->state(), NET_STATE_CLOSING);
        // The honest client still syncs both ways.
        const int32_t value = ++round;
        // round gives each check a new value, so a value left from an earlier check cannot satisfy
        // this wait.
        setSlotInt(findByTag(*honest, 1), 3, value);
        setSlotInt(own, 3, value);
        ASSERT_TRUE(syncUntil({hub.get(), honest.get()}, [&] {
            return slotInt(honestCopy, 3) == value && slotInt(findByTag(*honest, 100), 3) == value;
        }));
    }

    Ref<TNetHost> hub, honest;
    std::unique_ptr<RawEnetPeer> raw;
    int32_t round = 0;
};

TEST_F(HostilePeer, BadPacketsCutThePeerOff) {
    const int32_t honestId = findByTag(*hub, 1)->id();
    const struct {
        const char* what;
        Bytes packet;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x20}},
        {"kind 0", {0x00, 0x05}},
        {"kind 4", {0x40, 0x05, 0x80, 0x01}},
        {"kind 15", {0xF0, 0x05}},
        {"modify the hub's object", {0x20, 0x01, 0x81, 0x63}},
        {"close the honest client's object", {0x30, static_cast<uint8_t>(honestId)}},
        {"modify an id it never created", {0x20, 0x09, 0x81, 0x63}},
        {"create an id twice", {0x10, 0x05, 0x80, 0x01}},
        {"create id 0", {0x10, 0x00}},
        {"create with a bad entry", {0x10, 0x06, 0x00}},
        {"modify its own object with an overrun", {0x20, 0x05, 0x81, 0x02, 0x21, 0x00}},
        {"message with an unknown entry kind", {0x50, 0x01, 0xE0, 0x00}},
        {"text longer than the packet", {0x20, 0x05, 0x61, 0xFF, 0xFF, 'a'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectCutOff({c.packet});
        // A fatal failure inside expectCutOff only ends that helper, so the loop stops here
        // instead of running the remaining cases against a broken state.
        if (HasFatalFailure()) return;
        // A fresh raw peer with its object for the next case.
        raw = std::make_unique<RawEnetPeer>(hub->port());
        ASSERT_TRUE(raw->join(*hub));
        raw->send({0x10, 0x05, 0x80, 0x33});
        ASSERT_TRUE(raw->runUntil(*hub, [&] { return findByTag(*hub, 51) != nullptr; }));
    }
}

TEST_F(HostilePeer, RandomBytesNeverHurtTheHub) {
    // A fixed seed gives the same 200 packets, each 0 to 39 bytes, on every run.
    std::mt19937 random(12345);
    for (int attempt = 0; attempt < 200 && !raw->disconnected; ++attempt) {
        Bytes packet(random() % 40);
        for (auto& b : packet) b = static_cast<uint8_t>(random());
        if (!packet.empty() && (packet[0] >> 4) == 1) packet[0] |= 0x80; // no new creates
        raw->send(packet);
        // A predicate that is never true just services for the bound of 2 before the next packet.
        raw->runUntil(
            *hub, [] { return false; }, 2);
    }
    // At least one of the random packets must have made the hub cut the peer off.
    EXPECT_TRUE(raw->disconnected);
    expectHubIntact();
}

TEST_F(HostilePeer, ACreateFloodEndsWhenTheHubIsFull) {
    for (int32_t id = 6; id < 4096; ++id)
        raw->send({0x10, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0x81, 0x01});
    // The flood covers ids 6 to 4095, 4090 creates, and must end with the peer disconnected within
    // the bound of 30000.
    ASSERT_TRUE(raw->runUntil(
        *hub, [&] { return raw->disconnected; }, 30000));
    expectHubIntact();
    ASSERT_TRUE(syncUntil(
        {hub.get(), honest.get()},
        [&] { return hub->objects().size() == 2 && honest->objects().size() == 2; }, 30000));
    // Ids 1 and 2 stay with the hub's own object and the honest client's copy, so 3 is the lowest
    // free id.
    EXPECT_EQ(newNetObject(hub)->id(), 3); // every id the flood took is free again
}

TEST_F(HostilePeer, OversizedPacketsAreRefused) {
    Bytes huge(70000, 0x81); // kind 4 entries for its own object, far over one message
    huge[0] = 0x20;
    huge[1] = 0x05;
    raw->send(huge);
    // Whether or not the peer is cut off, none of the oversized packet may be applied, so slot 1
    // of the raw peer's object on the hub stays empty.
    raw->runUntil(
        *hub, [] { return false; }, 300);
    auto copy = findByTag(*hub, 51);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->slot(1).kind, SLOT_EMPTY);
    expectHubIntact();
}

// The example program as a second process: it connects, its object's counter climbs, it
// sees what this host changes, and its object goes when it leaves.
TEST(NetHost, TwoProcessesKeepTheirObjectsInStep) {
    auto hub = test::listeningHost();
    auto own = newNetObject(hub);
    setSlotText(own, 2, u"test hub");

    test::ChildResult result;
    // runChild blocks for the child's whole run of about 4 seconds, so it gets its own thread
    // while this one keeps syncing the hub.
    std::thread child([&] {
        result =
            test::runChild(TANDREL_REPLICATED_OBJECTS_EXAMPLE,
                           {"connect", "127.0.0.1", std::to_string(hub->port()), "--seconds", "4"});
    });
    Ref<TGNetObject> theirs;
    const bool counted = syncUntil(
        {hub.get()},
        [&] {
            // The child's object is recognised by having an owner and the name "connector" in slot
            // 2; its counter in slot 0 must reach 2.
            for (const auto& object : hub->objects())
                if (object->owner() && slotText(object, 2) == u"connector") theirs = object;
            return theirs && slotInt(theirs, 0) >= 2;
        },
        10000);
    // The child must print this value with the hub's name before it leaves, after which only the
    // hub's own object remains.
    setSlotInt(own, 0, 41);
    const bool left = syncUntil(
        {hub.get()}, [&] { return hub->objects().size() == 1; }, 10000);
    child.join();
    EXPECT_TRUE(counted);
    EXPECT_TRUE(left);
    // Read only after join, so result is complete.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("count 41, wave 0.000, name \"test hub\""), std::string::npos)
        << result.out;
}

TEST(NetHost, ProgramErrorsAndFailures) {
    startNet();
    auto host = openNetHost();
    // Kinds 4 and -1 raise MSG_UNKNOWN_STATE and a null host raises MSG_NULL_OBJECT, while a name
    // that does not resolve makes connectNetHost return 0.
    EXPECT_EQ(errorOf([&] { (void)netObjectsOfKind(host, 4); }), MSG_UNKNOWN_STATE);
    EXPECT_EQ(errorOf([&] { (void)netObjectsOfKind(host, -1); }), MSG_UNKNOWN_STATE);
    EXPECT_EQ(errorOf([&] { syncNetHost(nullptr); }), MSG_NULL_OBJECT);
    EXPECT_EQ(connectNetHost(host, u"no-such-host.invalid", 9, 100), 0);

    auto hub = test::listeningHost();
    // listenNetHost returns 0 both for a host that already listens and for a port another host
    // holds.
    EXPECT_EQ(listenNetHost(hub, 0), 0); // already has its ENet host
    auto other = openNetHost();
    EXPECT_EQ(listenNetHost(other, hub->port()), 0); // the port is taken

    // Nobody answers: 0 after the time-out.
    auto lonely = openNetHost();
    // The port is 1, or 2 if the hub itself holds 1, so nothing answers and the call returns 0
    // after the time-out of 200.
    EXPECT_EQ(connectNetHost(lonely, u"127.0.0.1", hub->port() == 1 ? 2 : 1, 200), 0);

    auto object = newNetObject(host);
    setNetTarget(object, boxText(u"mine"));
    EXPECT_EQ(*unboxText(netTarget(object)), u"mine");
    EXPECT_EQ(isLocalNetObject(object), 1);
    // A new message has no target until it is sent.
    EXPECT_EQ(messageTargetObject(newNetMessage(host)), nullptr);
}

} // namespace
} // namespace tandrel
