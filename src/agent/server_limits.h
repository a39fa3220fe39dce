// Every bound of the agent-access server, in one place with its reason.
// The clients are local programs (the person's agents, the browser
// extension, the desktop bridge): a request of theirs is a few hundred bytes
// of head and a small JSON body, sent at once over loopback.  Anything that
// lingers, floods or sends more is another program trying to keep those
// clients out, and the bounds are set so it cannot.
#pragma once

#include <chrono>
#include <cstddef>

namespace orvane::agent {

// The largest body the server reads; a longer declared body is refused
// unread.  A tool call's arguments are a few KiB at most.
inline constexpr std::size_t MAX_BODY = 1048576;

// The request line and headers together.  Real heads are under 1 KiB; a
// larger one is refused (431) before it is parsed.
inline constexpr std::size_t MAX_HEAD_BYTES = 16384;
inline constexpr std::size_t MAX_HEADER_LINES = 100;

// From the accept to the end of the head.  A local client writes its head in
// one go right after it connects; a connection silent for this long is
// closed, so an idle one cannot hold a place for long even without a flood.
inline constexpr std::chrono::milliseconds HEAD_DEADLINE{3000};

// From the end of the head to the end of the declared body (up to 1 MiB over
// loopback takes milliseconds; this is the old read timeout).
inline constexpr std::chrono::milliseconds BODY_DEADLINE{5000};

// For the whole answer to be taken by the client.
inline constexpr std::chrono::milliseconds WRITE_DEADLINE{5000};

// Connections still sending their request, all read by one waiting thread.
// When one more would pass this, the oldest of them that has not sent a
// whole head is closed to make room (then the oldest still sending its
// body, but only for one whose head has been read too): a program holding
// many idle connections loses its own oldest ones, while a client that
// sends its request as it connects is read at once.
inline constexpr int MAX_READING_CONNECTIONS = 64;

// A connection accepted less than this long ago that has sent nothing yet
// is "fresh": over loopback its client's bytes are a moment behind the
// connect, so it is held beside the connections above and never closed for
// one of them (a flood whose heads are already in cannot push it out).
inline constexpr std::chrono::milliseconds FRESH_GRACE{500};
// Fresh connections held at once.  For one more, the oldest fresh one is
// closed, but only once it has been held this long: until then new
// connections wait in the system's queue (their bytes arrive there, so
// they are read as soon as they are taken).  A program opening connections
// as fast as it can thus cannot put out a client in the moment between its
// connect and its request.
inline constexpr int MAX_FRESH_CONNECTIONS = 128;
inline constexpr std::chrono::milliseconds FRESH_TIME{10};

// Whole requests waiting for a request thread; past this a request is
// answered 503 at once instead of waiting without end.
inline constexpr int MAX_QUEUED_REQUESTS = 64;

// Threads that answer whole requests.  They never wait on a client's bytes,
// only on the answer (a store call through the GUI hop) and on writing it.
inline constexpr int REQUEST_THREADS = 8;

// Connections taken per turn of the reading thread before it reads the
// ones it holds again, so a burst of new ones cannot push out a client whose
// request is already there.
inline constexpr int ACCEPT_BATCH = 16;

// Connections the system may hold before the server takes them.  Room for a
// flood of idle ones, so a client connecting in the middle of it is queued,
// not dropped (a dropped connect is retried only after a second).
inline constexpr int LISTEN_BACKLOG = 512;

// A refusal of one cause is logged once a minute at most, with the count.
inline constexpr std::chrono::seconds REFUSAL_LOG_PERIOD{60};

}  // namespace orvane::agent
