// HTTP/1.1 as the agent-access server reads and writes it: one request per
// connection, its head parsed strictly, its body framed by one plain
// Content-Length, the answer always closing the connection.  Plain code over
// bytes, so every decision can be driven without a socket.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane::agent {

class OrvaneMCP;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A request as the server reads it.
struct HttpRequest {
    std::string method;
    std::string target;  // as sent, query included
    HeaderList headers;
    // Reads exactly n bytes of the body; nothing when it could not.
    std::function<std::optional<std::string>(std::size_t n)> read_body;

    std::string header(std::string_view name) const;  // first, case-insensitive; empty when absent
    bool has_header(std::string_view name) const;
    std::size_t header_count(std::string_view name) const;
};

struct HttpReply {
    int status = 200;
    std::optional<json> body;  // sent as application/json, non-ASCII escaped
    HeaderList headers;        // CORS headers, in order
};

struct HeadParse {
    enum class State { Incomplete, Complete, Bad };
    State state = State::Incomplete;
    int status = 0;             // when Bad: 400, 431 (too large) or 505
    std::size_t head_size = 0;  // when Complete: the head's bytes, its empty line included
    HttpRequest request;        // when Complete: method, target and headers
};

// The head at the start of `bytes`: the request line, header lines "Name:
// value" (spaces and tabs around the value dropped; CRLF or a bare LF ends a
// line; empty lines before the request line skipped), then an empty line.
// Folded lines, spaces before the colon, control bytes and a head over
// MAX_HEAD_BYTES or MAX_HEADER_LINES are refused.
HeadParse parse_head(std::string_view bytes);

// The body bytes the server takes in after this head: the declared length
// when the framing is exactly one Content-Length of digits within MAX_BODY
// and no Transfer-Encoding; nothing otherwise (then no body is read).
std::optional<std::size_t> body_to_read(const HttpRequest& request);

// True when the framing is one Content-Length of digits that declares more
// than MAX_BODY (of any length, so no number overflows): the body is not
// read, and the endpoint answers 413 naming the bound.
bool body_over_bound(const HttpRequest& request);

// True when the request asks for "100 Continue" before it sends its body.
bool expects_continue(const HttpRequest& request);

// A Host header value (or an origin's authority) naming this computer's
// loopback: "localhost", "127.0.0.1" or "[::1]" in any case, each alone or
// with ":PORT" (1 to 5 digits, 1..65535).  Nothing else: no other 127.x
// address, no trailing dot, no userinfo, no empty or non-numeric port, no
// space or anything after the port.
bool loopback_authority(std::string_view authority);

// The bytes of an answer: status line, the reply's headers, Content-Type
// when there is a body, Content-Length always, "Connection: close".
std::string format_reply(const HttpReply& reply);

// Everything the server writes back to a connection that sent exactly
// `bytes` and then waited: the same parsing, framing and serve() as over a
// socket.  Empty when the bytes hold no whole head (the server would go on
// waiting until the head deadline and then close without an answer); 408
// when the declared body is not all there.
std::string answer_bytes(const OrvaneMCP& server, std::string_view bytes);

// The answer for one whole request (its body already read into
// request.read_body): serve() and the reply's bytes; a failure inside is a
// 500 whose type is logged.
std::string answer_request(const OrvaneMCP& server, const HttpRequest& request);

}  // namespace orvane::agent
