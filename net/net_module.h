// The networking module's start function.
#pragma once

namespace tandrel {

// Starts the networking module: the stream and system modules first, then ENet (shut down
// again at process exit) and the "tcp" and "http" stream schemes. Safe to call again.
void startNet();

} // namespace tandrel
