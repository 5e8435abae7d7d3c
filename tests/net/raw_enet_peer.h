// Helpers of the replication tests: hosts joined over 127.0.0.1, syncing until something
// holds, and a bare ENet client that sends whatever bytes a test gives it.
#pragma once

#include <atomic>
#include <chrono>
#include <enet/enet.h>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

#include "net/net_host.h"
#include "net/net_module.h"

namespace tandrel::test {

inline constexpr int32_t LOOPBACK = 0x7F000001; // 127.0.0.1

using Bytes = std::vector<uint8_t>;

// Syncs every host in turn until done() holds; false after timeoutMs.
inline bool syncUntil(std::initializer_list<TNetHost*> hosts, const std::function<bool()>& done,
                      int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        for (auto* host : hosts) host->sync();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A few rounds of syncs of every host, for traffic that should have no effect.
inline void syncRounds(std::initializer_list<TNetHost*> hosts, int rounds = 30) {
    for (int k = 0; k < rounds; ++k) {
        for (auto* host : hosts) host->sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A listening host on a port the system picks.
inline Ref<TNetHost> listeningHost() {
    startNet();
    auto host = TNetHost::create();
    EXPECT_TRUE(host->listen(0));
    return host;
}

// Connects client to hub with TNetHost::connect while a thread services the hub; the hub
// adds the peer at its next sync.
inline bool joinHub(TNetHost& hub, TNetHost& client) {
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) {
            hub.service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool joined = client.connect(LOOPBACK, hub.port(), 5000);
    stop = true;
    pump.join();
    return joined;
}

// A bare ENet client: it sends raw packets and keeps what it receives.
class RawEnetPeer {
public:
    explicit RawEnetPeer(int32_t port) {
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetAddress address{};
        address.host = ENET_HOST_TO_NET_32(static_cast<uint32_t>(LOOPBACK));
        address.port = static_cast<enet_uint16>(port);
        peer_ = host_ ? enet_host_connect(host_, &address, 1, 0) : nullptr;
    }
    ~RawEnetPeer() {
        if (host_) enet_host_destroy(host_);
    }
    RawEnetPeer(const RawEnetPeer&) = delete;
    RawEnetPeer& operator=(const RawEnetPeer&) = delete;

    // Takes every ready event.
    void service() {
        ENetEvent event;
        while (host_ && enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(event.packet->data,
                                      event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
        }
    }
    // Sends bytes reliably on channel 0.
    void send(const Bytes& bytes) {
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(peer_, 0, packet);
        enet_host_flush(host_);
    }
    // Services this client and syncs the hub until done() holds.
    bool runUntil(TNetHost& hub, const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            service();
            hub.sync();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Connects to hub and waits until the hub has added it.
    bool join(TNetHost& hub) {
        const size_t before = hub.peers().size();
        return runUntil(hub, [&] { return connected && hub.peers().size() > before; });
    }

    bool connected = false;      // the hub accepted the connection
    bool disconnected = false;   // the hub ended it
    std::vector<Bytes> received; // every packet that came, in order

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

} // namespace tandrel::test
