// The bridge on Linux and other POSIX systems: no console events to take,
// standard streams are file descriptors 0 and 1.
#include <fcntl.h>
#include <signal.h>

#include "platform.h"

namespace orvane::mcp_bridge {

bool exit_when_asked() { return false; }

bool standard_streams_ready() {
    // A peer that went away must not kill the bridge with SIGPIPE while it
    // writes an answer; the write fails and serving goes on to the end of
    // standard input.
    ::signal(SIGPIPE, SIG_IGN);
    return ::fcntl(0, F_GETFD) != -1 && ::fcntl(1, F_GETFD) != -1;
}

}  // namespace orvane::mcp_bridge
