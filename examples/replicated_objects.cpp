// Two programs keep one object each in step over the network. Start one that listens and
// one that connects, in two terminals:
//
//   replicated_objects listen 9000
//   replicated_objects connect 127.0.0.1 9000
//
// Each side changes the slots of its own object every second and prints what it sees of
// the other side's object. Add --seconds N to stop after N seconds.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/net_host.h"
#include "net/net_module.h"
#include "system/system_driver.h"

using namespace tandrel;

namespace {

// Slots of the shared object.
constexpr int32_t SLOT_COUNT = 0; // int: counts up every second
constexpr int32_t SLOT_WAVE = 1;  // float: travels as a 16-bit half
constexpr int32_t SLOT_NAME = 2;  // text: who owns the object

void print(const char* what, const Ref<TGNetObject>& object) {
    std::printf("%s object %d: count %d, wave %.3f, name \"%s\"\n", what, object->id(),
                slotInt(object, SLOT_COUNT), slotFloat(object, SLOT_WAVE),
                narrowText(slotText(object, SLOT_NAME)).c_str());
    std::fflush(stdout);
}

int usage() {
    std::fprintf(stderr, "usage: replicated_objects listen PORT [--seconds N]\n"
                         "       replicated_objects connect HOST PORT [--seconds N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    const bool listening = mode == "listen";
    if (!listening && (mode != "connect" || argc < 4)) return usage();
    const int port = std::atoi(argv[listening ? 2 : 3]);
    int seconds = -1; // run until stopped
    for (int k = 1; k + 1 < argc; ++k)
        if (std::string(argv[k]) == "--seconds") seconds = std::atoi(argv[k + 1]);

    startNet();
    auto host = openNetHost();
    if (listening) {
        if (!listenNetHost(host, port)) {
            std::fprintf(stderr, "cannot listen on port %d\n", port);
            return 1;
        }
        std::printf("listening on port %d\n", port);
    } else {
        if (!connectNetHost(host, widenText(argv[2]), port, 5000)) {
            std::fprintf(stderr, "no answer from %s port %d\n", argv[2], port);
            return 1;
        }
        std::printf("connected to %s port %d\n", argv[2], port);
    }
    std::fflush(stdout);

    auto mine = newNetObject(host);
    setSlotText(mine, SLOT_NAME, listening ? u"listener" : u"connector");
    setSlotInt(mine, SLOT_COUNT, 0);
    setSlotFloat(mine, SLOT_WAVE, 0);

    const int32_t start = currentMillis();
    int32_t count = 0;
    while (seconds < 0 || currentMillis() - start < seconds * 1000) {
        const int32_t elapsed = (currentMillis() - start) / 1000;
        if (elapsed > count) { // a new second: change every slot that carries data
            count = elapsed;
            setSlotInt(mine, SLOT_COUNT, count);
            setSlotFloat(mine, SLOT_WAVE, std::sin(static_cast<float>(count)));
        }
        syncNetHost(host);
        for (const auto& object : netObjectsOfKind(host, 1)) print("new", object);
        for (const auto& object : netObjectsOfKind(host, 2)) print("changed", object);
        for (const auto& object : netObjectsOfKind(host, 3)) print("closed", object);
        delayMillis(16);
    }
    closeNetObject(mine);
    syncNetHost(host); // tells the other side before leaving
    closeNetHost(host);
    return 0;
}
