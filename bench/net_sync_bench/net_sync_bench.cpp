// Replicated objects against raw ENet over 127.0.0.1, every host in a process of its own
// (forked by this program):
//   pair:   a sender connects to a receiver that listens;
//   fanout: a sender and 8 receivers connect to a hub that relays the sender's packets.
// The sender owns 1,000 objects and changes 4 slots of each per round (an int tick, two
// float coordinates, a small int frame), one reliable packet per object. The raw side sends
// packets of the same sizes in the same order on channel 0 (the layer's bytes for the same
// changes), from hosts made as the layer makes them: 32 peers, one channel, and its limits
// on packet size and waiting data. Its hub forwards every packet it receives to every other
// peer.
// Receivers report the rounds they have received back to the sender (a slot of an object of
// their own, or a raw packet of the same size), and the sender runs at most DEPTH rounds
// ahead of the slowest: queues stay bounded, so what is measured is delivery. The default of
// 4 rounds is 60,000 bytes of packets, under the 65,522 bytes a host made with the layer's
// settings holds undelivered per peer; ENet refuses, without acknowledging, what comes in
// above that, even the retransmission that would let the rest be delivered.
// A process with nothing to do waits on its ENet socket for up to 1 ms, so that ten
// processes can share two cores.
//   net_sync_bench pair|fanout layer|raw [--rounds N] [--warmup N] [--depth N]
//                  [--receive-buffer BYTES]
// --receive-buffer sets SO_RCVBUF on every host of both sides (the layer's through its ENet
// peers), to tell apart what the processors cost from what the drops of full ENet-default
// 256 KiB buffers cost.
// Prints one line: mode, side, packets per second delivered to all receivers together and
// per receiver, from the end of the warm-up to the last round, the processor share each
// role used over that time, and the datagrams the kernel dropped for full receive buffers
// during the run (counted for the whole machine).
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <enet/enet.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "net/half_float.h"
#include "net/net_host.h"
#include "net/net_module.h"

using namespace tandrel;

namespace {

constexpr int32_t OBJECTS = 1000;
constexpr int32_t FANOUT_RECEIVERS = 8;
constexpr int32_t ACK_SLOT = 31;
// Added to the counts in int slots so that they always take the 4-byte int form and every
// packet of a kind keeps its size.
constexpr int32_t COUNT_BASE = 1000000;
constexpr uint32_t LOOPBACK = 0x7F000001;
constexpr size_t MAX_PEERS = 32;      // as the layer's hosts
constexpr size_t DATA_BYTES = 15;     // header 2, int 5, two halves 3 + 3, byte 2
constexpr size_t ACK_BYTES = 7;       // header 2, int 5
constexpr uint8_t ACK_ID_HIGH = 0x0F; // raw acks use ids 0xFF0 + receiver, far above the objects'
constexpr int TIMEOUT_SECONDS = 300;

volatile std::sig_atomic_t stopRequested = 0;
int reportFd = -1;
int receiveBuffer = 0; // bytes asked of every host's socket; 0 leaves ENet's 256 KiB

struct Settings {
    bool fanout = false;
    bool layer = false;
    int32_t rounds = 0; // warm-up included
    int32_t warmup = 0;
    int32_t depth = 0;
    int32_t receivers = 0;
};

int64_t nanos(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "net_sync_bench: %s\n", what.c_str());
    if (reportFd >= 0) { // tells the parent not to wait for this process any longer
        const std::string line = "failed\n";
        (void)!write(reportFd, line.data(), line.size());
    }
    std::exit(1);
}

// The measured stretch of one process: clock and processor time at its ends.
struct Window {
    int64_t wall0 = 0, wall1 = 0, cpu0 = 0, cpu1 = 0;
    void open() {
        wall0 = nanos(CLOCK_MONOTONIC);
        cpu0 = nanos(CLOCK_PROCESS_CPUTIME_ID);
    }
    void close() {
        wall1 = nanos(CLOCK_MONOTONIC);
        cpu1 = nanos(CLOCK_PROCESS_CPUTIME_ID);
    }
};

void report(const char* role, const Window& w) {
    char line[200];
    const int n = std::snprintf(line, sizeof line, "%s %lld %lld %lld %lld\n", role,
                                static_cast<long long>(w.wall0), static_cast<long long>(w.wall1),
                                static_cast<long long>(w.cpu0), static_cast<long long>(w.cpu1));
    (void)!write(reportFd, line, static_cast<size_t>(n));
}

// What the sender puts in an object's 4 slots in a round: a sprite on a 40-column grid
// drifting a little, with an animation frame.
struct Update {
    int32_t tick;
    float x, y;
    int32_t frame;
};

Update updateOf(int32_t object, int32_t round) {
    return {COUNT_BASE + round,
            16.0f + static_cast<float>(object % 40) * 24.0f + (round % 64) * 0.5f,
            16.0f + static_cast<float>(object / 40) * 24.0f + (round % 32) * 0.25f,
            (object + round) % 200};
}

void putBigEndian(uint8_t* out, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out[k] = static_cast<uint8_t>(value >> (bytes - 1 - k) * 8);
}

uint32_t getBigEndian32(const uint8_t* in) {
    return uint32_t{in[0]} << 24 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 8 | in[3];
}

// The layer's bytes for a modify of slots 0 to 3 holding u.
void writeUpdate(uint8_t* out, int32_t id, const Update& u) {
    out[0] = static_cast<uint8_t>(NET_MESSAGE_MODIFY * 16 + (id >> 8 & 15));
    out[1] = static_cast<uint8_t>(id & 255);
    out[2] = SLOT_INT * 32 + 0;
    putBigEndian(out + 3, static_cast<uint32_t>(u.tick), 4);
    out[7] = SLOT_FLOAT * 32 + 1;
    putBigEndian(out + 8, floatToHalf(u.x), 2);
    out[10] = SLOT_FLOAT * 32 + 2;
    putBigEndian(out + 11, floatToHalf(u.y), 2);
    out[13] = SLOT_BYTE * 32 + 3;
    out[14] = static_cast<uint8_t>(u.frame);
}

void setUpdate(const Ref<TGNetObject>& object, const Update& u) {
    setSlotInt(object, 0, u.tick);
    setSlotFloat(object, 1, u.x);
    setSlotFloat(object, 2, u.y);
    setSlotInt(object, 3, u.frame);
}

void sendPort(int fd, int32_t port) {
    if (write(fd, &port, sizeof port) != sizeof port) fail("cannot pass the port on");
}

void waitForTraffic(ENetHost* host) {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(host->socket, &condition, 1);
}

void setReceiveBuffer(ENetHost* host) {
    if (receiveBuffer > 0) enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, receiveBuffer);
}

// The layer does not hand out its ENet host; any of its peers leads to it.
ENetHost* enetHostOf(const TNetHost& host) {
    for (const auto& peer : host.peers())
        if (peer->enetPeer()) return peer->enetPeer()->host;
    return nullptr;
}

void waitForTraffic(const TNetHost& host) {
    if (ENetHost* enetHost = enetHostOf(host))
        waitForTraffic(enetHost);
    else
        usleep(1000);
}

// Applies --receive-buffer to a layer's host once it has a peer to reach it through.
struct BufferSetting {
    bool done = false;
    void apply(const TNetHost& host) {
        if (done) return;
        ENetHost* enetHost = enetHostOf(host);
        if (!enetHost) return;
        setReceiveBuffer(enetHost);
        done = true;
    }
};

// Packets received so far: the window opens with the warm-up's last packet and closes with
// the last packet of all.
struct Progress {
    int64_t first = 0, last = 0, count = 0;
    Window window;
    bool add(int64_t fresh) { // true when the last packet has just come
        const int64_t before = count;
        count += fresh;
        if (before < first && count >= first) window.open();
        if (before < last && count >= last) {
            window.close();
            return true;
        }
        return false;
    }
};

Progress progressOf(const Settings& s) {
    Progress progress;
    progress.first = int64_t{s.warmup} * OBJECTS;
    progress.last = int64_t{s.rounds} * OBJECTS;
    return progress;
}

// ---- the layer ----

bool isAck(const TGNetObject& object) {
    return object.slot(ACK_SLOT).kind != SLOT_EMPTY;
}

int64_t countUpdates(const std::vector<Ref<TGNetObject>>& objects) {
    return std::count_if(objects.begin(), objects.end(), [](const auto& o) { return !isAck(*o); });
}

Ref<TNetHost> layerHost(int32_t port, int portFd) {
    auto host = openNetHost();
    if (port == 0) {
        if (!host->listen(0)) fail("cannot listen");
        sendPort(portFd, host->port());
    } else if (!host->connect(static_cast<int32_t>(LOOPBACK), port, 5000)) {
        fail("cannot connect");
    }
    return host;
}

int layerReceiver(const Settings& s, int32_t port, int portFd) {
    auto host = layerHost(port, portFd);
    auto ack = newNetObject(host);
    setSlotInt(ack, ACK_SLOT, COUNT_BASE);
    Progress progress = progressOf(s);
    int64_t acked = 0;
    BufferSetting buffer;
    while (!stopRequested) {
        buffer.apply(*host);
        syncNetHost(host);
        const int64_t fresh = countUpdates(host->created()) + countUpdates(host->modified());
        if (fresh == 0) {
            waitForTraffic(*host);
            continue;
        }
        if (progress.add(fresh)) report("receiver", progress.window);
        if (progress.count / OBJECTS != acked) {
            acked = progress.count / OBJECTS;
            setSlotInt(ack, ACK_SLOT, COUNT_BASE + static_cast<int32_t>(acked));
        }
    }
    return 0;
}

int layerSender(const Settings& s, int32_t port) {
    auto host = layerHost(port, -1);
    BufferSetting().apply(*host);
    std::vector<Ref<TGNetObject>> acks;
    while (acks.size() < static_cast<size_t>(s.receivers)) {
        if (stopRequested) return 0;
        syncNetHost(host);
        for (const auto& object : host->created())
            if (isAck(*object)) acks.push_back(object);
        if (host->created().empty()) waitForTraffic(*host);
    }
    std::vector<Ref<TGNetObject>> objects;
    for (int32_t i = 0; i < OBJECTS; ++i) objects.push_back(newNetObject(host));

    Window window;
    int32_t round = 0;
    while (!stopRequested) {
        int32_t slowest = INT_MAX;
        for (const auto& ack : acks)
            slowest = std::min(slowest, slotInt(ack, ACK_SLOT) - COUNT_BASE);
        const bool go = round < s.rounds && round - slowest < s.depth;
        if (go) {
            if (round == s.warmup) window.open();
            for (int32_t i = 0; i < OBJECTS; ++i) setUpdate(objects[i], updateOf(i, round));
            ++round;
        }
        syncNetHost(host);
        if (go && round == s.rounds) window.close(); // the last round is in ENet's hands
        if (!go && host->modified().empty()) waitForTraffic(*host);
    }
    report("sender", window);
    return 0;
}

int layerHub(const Settings& s, int portFd) {
    auto host = layerHost(0, portFd);
    Progress progress = progressOf(s);
    BufferSetting buffer;
    while (!stopRequested) {
        buffer.apply(*host);
        syncNetHost(host);
        const int64_t fresh = countUpdates(host->created()) + countUpdates(host->modified());
        if (fresh > 0) progress.add(fresh);
        if (host->created().empty() && host->modified().empty()) waitForTraffic(*host);
    }
    report("hub", progress.window);
    return 0;
}

// ---- raw ENet ----

class RawHost {
public:
    explicit RawHost(bool listen) {
        ENetAddress any{};
        any.host = ENET_HOST_ANY;
        host_ = enet_host_create(listen ? &any : nullptr, MAX_PEERS, 1, 0, 0);
        if (!host_) fail("cannot create an ENet host");
        host_->maximumPacketSize = NET_MAX_PACKET_BYTES;
        host_->maximumWaitingData = NET_MAX_PACKET_BYTES;
        setReceiveBuffer(host_);
    }
    ~RawHost() {
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    ENetPeer* connect(int32_t port) {
        ENetAddress address{};
        address.host = ENET_HOST_TO_NET_32(LOOPBACK);
        address.port = static_cast<enet_uint16>(port);
        ENetPeer* peer = enet_host_connect(host_, &address, 1, 0);
        ENetEvent event;
        if (!peer || enet_host_service(host_, &event, 5000) <= 0 ||
            event.type != ENET_EVENT_TYPE_CONNECT)
            fail("cannot connect");
        return peer;
    }
    // Hands every ready event to handle; returns how many were packets.
    template <class Handle>
    int64_t drain(Handle&& handle) {
        int64_t packets = 0;
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) ++packets;
            handle(event);
        }
        return packets;
    }
    void wait() { waitForTraffic(host_); }
    [[nodiscard]] int32_t port() const { return host_->address.port; }

private:
    ENetHost* host_ = nullptr;
};

bool isAck(const ENetPacket& packet) {
    return (packet.data[0] & 15) == ACK_ID_HIGH;
}

void sendAck(ENetPeer* peer, int32_t receiver, int64_t rounds) {
    ENetPacket* packet = enet_packet_create(nullptr, ACK_BYTES, ENET_PACKET_FLAG_RELIABLE);
    packet->data[0] = NET_MESSAGE_MODIFY * 16 + ACK_ID_HIGH;
    packet->data[1] = static_cast<uint8_t>(0xF0 + receiver);
    packet->data[2] = SLOT_INT * 32 + ACK_SLOT;
    putBigEndian(packet->data + 3, static_cast<uint32_t>(COUNT_BASE + rounds), 4);
    if (enet_peer_send(peer, 0, packet) < 0) fail("cannot send");
}

int rawReceiver(const Settings& s, int32_t receiver, int32_t port, int portFd) {
    RawHost host(port == 0);
    ENetPeer* peer = nullptr;
    if (port == 0)
        sendPort(portFd, host.port());
    else
        sendAck(peer = host.connect(port), receiver, 0);
    Progress progress = progressOf(s);
    int64_t acked = 0, helloAt = nanos(CLOCK_MONOTONIC);
    while (!stopRequested) {
        // The hub relays only to the peers it has: the sender may join after the first
        // ack went by, so it is repeated until the sender's packets come.
        if (peer && progress.count == 0 && nanos(CLOCK_MONOTONIC) - helloAt > 20000000) {
            sendAck(peer, receiver, 0);
            helloAt = nanos(CLOCK_MONOTONIC);
        }
        int64_t fresh = 0;
        host.drain([&](const ENetEvent& event) {
            if (event.type == ENET_EVENT_TYPE_CONNECT && !peer)
                sendAck(peer = event.peer, receiver, 0);
            if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
            if (!isAck(*event.packet)) ++fresh;
            enet_packet_destroy(event.packet);
        });
        if (fresh == 0) {
            host.wait();
            continue;
        }
        if (progress.add(fresh)) report("receiver", progress.window);
        if (progress.count / OBJECTS != acked) {
            acked = progress.count / OBJECTS;
            sendAck(peer, receiver, acked);
        }
    }
    return 0;
}

int rawSender(const Settings& s, int32_t port) {
    RawHost host(false);
    ENetPeer* peer = host.connect(port);
    std::vector<int64_t> acked(static_cast<size_t>(s.receivers), -1);
    int32_t known = 0;
    auto handle = [&](const ENetEvent& event) {
        if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
        const ENetPacket& packet = *event.packet;
        if (isAck(packet) && packet.dataLength == ACK_BYTES) {
            auto& count = acked.at(static_cast<size_t>(packet.data[1] - 0xF0));
            if (count < 0) ++known;
            count = getBigEndian32(packet.data + 3) - COUNT_BASE;
        }
        enet_packet_destroy(event.packet);
    };
    while (known < s.receivers) {
        if (stopRequested) return 0;
        if (host.drain(handle) == 0) host.wait();
    }

    Window window;
    int32_t round = 0;
    while (!stopRequested) {
        const int64_t slowest = *std::min_element(acked.begin(), acked.end());
        const bool go = round < s.rounds && round - slowest < s.depth;
        if (go) {
            if (round == s.warmup) window.open();
            for (int32_t i = 0; i < OBJECTS; ++i) {
                ENetPacket* packet =
                    enet_packet_create(nullptr, DATA_BYTES, ENET_PACKET_FLAG_RELIABLE);
                writeUpdate(packet->data, i + 1, updateOf(i, round));
                if (enet_peer_send(peer, 0, packet) < 0) fail("cannot send");
            }
            ++round;
        }
        const int64_t received = host.drain(handle);
        if (go && round == s.rounds) window.close();
        if (!go && received == 0) host.wait();
    }
    report("sender", window);
    return 0;
}

int rawHub(const Settings& s, int portFd) {
    RawHost host(true);
    sendPort(portFd, host.port());
    std::vector<ENetPeer*> peers;
    Progress progress = progressOf(s);
    while (!stopRequested) {
        int64_t fresh = 0;
        const int64_t received = host.drain([&](const ENetEvent& event) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) peers.push_back(event.peer);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) std::erase(peers, event.peer);
            if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
            // ENet counts references: one packet goes to every other peer without copies.
            for (ENetPeer* peer : peers)
                if (peer != event.peer) enet_peer_send(peer, 0, event.packet);
            if (!isAck(*event.packet)) ++fresh;
            if (event.packet->referenceCount == 0) enet_packet_destroy(event.packet);
        });
        if (fresh > 0) progress.add(fresh);
        if (received == 0) host.wait();
    }
    report("hub", progress.window);
    return 0;
}

// ---- the parent ----

struct Child {
    pid_t pid;
    const char* role;
};

struct Totals {
    std::vector<Window> receivers;
    Window sender, hub;
};

double share(const Window& w) {
    return w.wall1 > w.wall0
               ? static_cast<double>(w.cpu1 - w.cpu0) / static_cast<double>(w.wall1 - w.wall0)
               : 0.0;
}

void stopAll(const std::vector<Child>& children, int signal) {
    for (const auto& child : children) kill(child.pid, signal);
}

// Reads the children's reports; stops them all once every receiver has reported.
Totals collect(int fd, const std::vector<Child>& children, const Settings& s) {
    Totals totals;
    const int64_t deadline = nanos(CLOCK_MONOTONIC) + int64_t{TIMEOUT_SECONDS} * 1000000000;
    std::string pending;
    bool stopped = false;
    for (;;) {
        if (nanos(CLOCK_MONOTONIC) > deadline) {
            stopAll(children, SIGKILL);
            fail("no result within the time limit");
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break; // every child has gone
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            char role[32] = {};
            long long v[4] = {};
            if (std::sscanf(pending.c_str(), "%31s %lld %lld %lld %lld", role, &v[0], &v[1], &v[2],
                            &v[3]) < 1)
                continue;
            if (std::string(role) == "failed") {
                stopAll(children, SIGKILL);
                fail("a process failed");
            }
            const Window w{v[0], v[1], v[2], v[3]};
            if (std::string(role) == "receiver") totals.receivers.push_back(w);
            if (std::string(role) == "sender") totals.sender = w;
            if (std::string(role) == "hub") totals.hub = w;
        }
        if (!stopped && totals.receivers.size() == static_cast<size_t>(s.receivers)) {
            stopAll(children, SIGTERM);
            stopped = true;
        }
    }
    for (const auto& child : children) {
        int status = 0;
        waitpid(child.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail(std::string("the ") + child.role + " did not end cleanly");
    }
    return totals;
}

// UDP datagrams dropped for full receive buffers so far, machine-wide; -1 when unknown.
long long udpReceiveDrops() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values, line;
    while (std::getline(snmp, line)) {
        if (line.rfind("Udp:", 0) != 0) continue;
        if (names.empty())
            names = line;
        else
            values = line;
    }
    std::istringstream n(names), v(values);
    std::string name, value;
    while (n >> name && v >> value)
        if (name == "RcvbufErrors") return std::atoll(value.c_str());
    return -1;
}

void onStop(int) {
    stopRequested = 1;
}

Settings parse(int argc, char** argv) {
    const std::string usage = "usage: net_sync_bench pair|fanout layer|raw [--rounds N] "
                              "[--warmup N] [--depth N] [--receive-buffer BYTES]";
    if (argc < 3) fail(usage);
    Settings s;
    const std::string mode = argv[1], side = argv[2];
    if ((mode != "pair" && mode != "fanout") || (side != "layer" && side != "raw")) fail(usage);
    s.fanout = mode == "fanout";
    s.layer = side == "layer";
    s.receivers = s.fanout ? FANOUT_RECEIVERS : 1;
    // A few seconds of each on a machine of two cores.
    s.rounds = s.fanout ? 220 : 3300;
    s.warmup = -1;
    s.depth = 4;
    for (int k = 3; k + 1 < argc; k += 2) {
        const std::string option = argv[k];
        const int value = std::atoi(argv[k + 1]);
        if (option == "--rounds")
            s.rounds = value;
        else if (option == "--warmup")
            s.warmup = value;
        else if (option == "--depth")
            s.depth = value;
        else if (option == "--receive-buffer")
            receiveBuffer = value;
        else
            fail(usage);
    }
    if (argc % 2 == 0) fail(usage);
    if (s.warmup < 0) s.warmup = s.rounds / 10;
    if (s.warmup < 1 || s.rounds <= s.warmup || s.depth < 1 || receiveBuffer < 0) fail(usage);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const Settings s = parse(argc, argv);
    const long long dropsBefore = udpReceiveDrops();
    int reports[2], ports[2];
    if (pipe(reports) != 0 || pipe(ports) != 0) fail("cannot make pipes");
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<Child> children;
    auto spawn = [&](const char* role, auto run) {
        const pid_t pid = fork();
        if (pid < 0) {
            stopAll(children, SIGKILL);
            fail("cannot fork");
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the parent
            struct sigaction action = {};
            action.sa_handler = onStop;
            sigaction(SIGTERM, &action, nullptr);
            close(reports[0]);
            close(ports[0]);
            reportFd = reports[1];
            startNet();
            std::exit(run(ports[1]));
        }
        children.push_back({pid, role});
    };

    // The listening process first; the others connect to the port it reports.
    if (s.fanout)
        spawn("hub", [&](int fd) { return s.layer ? layerHub(s, fd) : rawHub(s, fd); });
    else
        spawn("receiver",
              [&](int fd) { return s.layer ? layerReceiver(s, 0, fd) : rawReceiver(s, 0, 0, fd); });
    int32_t port = 0;
    if (read(ports[0], &port, sizeof port) != sizeof port || port <= 0) {
        stopAll(children, SIGKILL);
        fail("no port from the listening process");
    }
    if (s.fanout)
        for (int32_t r = 0; r < s.receivers; ++r)
            spawn("receiver", [&, r](int fd) {
                return s.layer ? layerReceiver(s, port, fd) : rawReceiver(s, r, port, fd);
            });
    spawn("sender", [&](int) { return s.layer ? layerSender(s, port) : rawSender(s, port); });
    close(reports[1]);
    close(ports[1]);

    const Totals t = collect(reports[0], children, s);
    const long long dropsAfter = udpReceiveDrops();
    int64_t start = INT64_MAX, end = 0;
    double receiverShare = 0;
    for (const auto& w : t.receivers) {
        start = std::min(start, w.wall0);
        end = std::max(end, w.wall1);
        receiverShare += share(w) / static_cast<double>(t.receivers.size());
    }
    const double seconds = static_cast<double>(end - start) / 1e9;
    const double packets = double{OBJECTS} * (s.rounds - s.warmup) * s.receivers;
    std::printf("%s %s packets_per_second=%.0f per_receiver=%.0f seconds=%.3f rounds=%d "
                "cpu_sender=%.2f cpu_hub=%.2f cpu_receivers=%.2f udp_drops=%lld\n",
                s.fanout ? "fanout" : "pair", s.layer ? "layer" : "raw", packets / seconds,
                packets / seconds / s.receivers, seconds, s.rounds - s.warmup, share(t.sender),
                share(t.hub), receiverShare,
                dropsBefore < 0 || dropsAfter < 0 ? -1 : dropsAfter - dropsBefore);
    return 0;
}
