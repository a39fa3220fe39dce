// Listening sockets the way the program's servers need them.
#pragma once

#include <cstdint>

namespace orvane::os {

// Options for a listening socket before it is bound: the port may be bound
// again at once after a stop (connections the server closed linger), but
// never shared with another socket while this one holds it.
void exclusive_listen_options(std::intptr_t socket);

// Closes a socket the program holds on its own (one a transfer library
// connected and handed over).  Answers 0, or -1 when the system refused.
int close_socket(std::intptr_t socket);

}  // namespace orvane::os
