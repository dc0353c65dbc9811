#include "net/RefusedSocket.h"

#include <unistd.h>

namespace celdara {

// An orderly close, not a reset: a client whose connection is reset while it is still
// checking its connect (Qt's own does so) may take it for a failed attempt and try again at
// once, where an end of stream is an answer.
void RefuseAcceptedSocket(std::intptr_t handle) {
    close(static_cast<int>(handle));
}

} // namespace celdara
