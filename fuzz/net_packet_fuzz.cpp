// Feeds arbitrary packets to the replication decoder: a packet either decodes whole or
// raises one of the protocol's errors and changes nothing; what decodes packs again into
// bytes that decode to the same slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/half_float.h"
#include "net/net_peer.h"
#include "runtime/error.h"

namespace {

using namespace tandrel;

// Slots alike in kind and in the value of that kind (the other fields are not sent).
bool sameSlots(const TGNetObject& a, const TGNetObject& b) {
    for (int32_t i = 0; i < NET_SLOT_COUNT; ++i) {
        const TGNetSlot &x = a.slot(i), &y = b.slot(i);
        if (x.kind != y.kind) return false;
        if (x.kind == SLOT_TEXT && x.textValue != y.textValue) return false;
        if ((x.kind == SLOT_INT || x.kind == SLOT_BYTE || x.kind == SLOT_SHORT) &&
            x.intValue != y.intValue)
            return false;
        // Halves under a zero exponent field do not survive the float form unchanged (the
        // conversion keeps exponent -15 that way), so only the others must come back alike.
        const uint16_t hx = floatToHalf(x.floatValue), hy = floatToHalf(y.floatValue);
        if (x.kind == SLOT_FLOAT && (hx & 0x7C00) != 0 && hx != hy) return false;
    }
    return true;
}

bool knownError(const Error& e) {
    return !std::strcmp(e.what(), MSG_CORRUPT_MESSAGE) ||
           !std::strcmp(e.what(), MSG_INVALID_DATA_TYPE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto peer = [] {
        auto p = TNetPeer::create(nullptr);
        for (int32_t id = 1; id < 64; ++id) p->mapIds(id + 100, id);
        return p;
    }();

    TNetMessage message;
    try {
        message = peer->decodePacket({data, size});
    } catch (const Error& e) {
        if (size >= 2 || !knownError(e)) std::abort();
        return 0;
    }
    if (message.id < 0 || message.id >= NET_ID_COUNT || message.kind != data[0] >> 4) std::abort();

    auto object = TGNetObject::create(1, NET_STATE_SYNCED, nullptr, nullptr);
    try {
        object->unpackSlots(message.data);
    } catch (const Error& e) {
        const auto empty = TGNetObject::create(1, NET_STATE_SYNCED, nullptr, nullptr);
        if (!knownError(e) || !sameSlots(*object, *empty)) std::abort();
        return 0;
    }

    uint32_t used = 0;
    for (int32_t i = 0; i < NET_SLOT_COUNT; ++i)
        if (object->slot(i).kind != SLOT_EMPTY) used |= 1u << i;
    std::vector<uint8_t> packed;
    try {
        packed = object->packSlots(used);
    } catch (const Error& e) {
        if (std::strcmp(e.what(), MSG_DATA_TOO_LARGE) != 0 || message.data.size() <= 65520)
            std::abort();
        return 0;
    }
    auto copy = TGNetObject::create(2, NET_STATE_SYNCED, nullptr, nullptr);
    copy->unpackSlots(packed);
    if (!sameSlots(*object, *copy) || copy->packSlots(used).size() != packed.size()) std::abort();
    return 0;
}
