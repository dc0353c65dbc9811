// Turning away a connection the listening socket has just accepted.
#pragma once

#include <cstdint>

namespace celdara {

// Closes the connection of the accepted descriptor `handle`: the client learns at once that
// it is refused, and no socket object is made for it, so that a client that comes back again
// and again costs the event loop little more than the system's accept.
void RefuseAcceptedSocket(std::intptr_t handle);

} // namespace celdara
