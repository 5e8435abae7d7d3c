/*
 * Starts networking once per process, after the stream and system modules it builds on.
 */
#include "net/net_module.h"

#include <enet/enet.h>

#include "net/net_schemes.h"
#include "runtime/exit_actions.h"
#include "stream/stream_factory.h"
#include "system/system_driver.h"

namespace tandrel {

void startNet() {
    static bool started = false;
    if (started) return;
    started = true;
    startStreams();
    startSystem();
    // ENet is shut down at exit only if it initialised.
    if (enet_initialize() == 0) addExitAction([] { enet_deinitialize(); });
    registerNetSchemes();
}

} // namespace tandrel
