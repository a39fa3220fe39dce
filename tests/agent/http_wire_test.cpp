// The server's HTTP over bytes in memory: the head parser on well-formed,
// odd and hostile heads, body framing, the reply's bytes, a whole exchange
// through answer_bytes, and the refusal log's once-a-minute rule.
#include <gtest/gtest.h>

#include "agent/http_front.h"
#include "agent/http_wire.h"
#include "agent/mcp_server.h"
#include "agent/server_limits.h"
#include "core/log_capture.h"

namespace orvane::test {
namespace {

using agent::HeadParse;
using State = HeadParse::State;

TEST(HttpWire, HeadsAreParsedStrictly) {
    const std::string long_value(agent::MAX_HEAD_BYTES, 'a');
    std::string many_lines = "GET / HTTP/1.1\r\n";
    for (std::size_t i = 0; i <= agent::MAX_HEADER_LINES; ++i) many_lines += "X: 1\r\n";
    many_lines += "\r\n";
    struct Case {
        std::string what;
        std::string bytes;
        State state;
        int status;  // when Bad
    };
    const std::vector<Case> cases{
        {"plain", "POST /mcp HTTP/1.1\r\nHost: localhost\r\n\r\n", State::Complete, 0},
        {"bare line feeds", "POST /mcp HTTP/1.1\nHost: localhost\n\n", State::Complete, 0},
        {"empty lines first", "\r\n\r\nGET / HTTP/1.0\r\n\r\n", State::Complete, 0},
        {"no header", "GET / HTTP/1.1\r\n\r\n", State::Complete, 0},
        {"not all there", "POST /mcp HTTP/1.1\r\nHost: loc", State::Incomplete, 0},
        {"one line end short", "POST /mcp HTTP/1.1\r\nHost: localhost\r\n\r", State::Incomplete, 0},
        {"nothing", "", State::Incomplete, 0},
        {"two spaces", "POST  /mcp HTTP/1.1\r\n\r\n", State::Bad, 400},
        {"no version", "POST /mcp\r\n\r\n", State::Bad, 400},
        {"a space in the target", "POST /m cp HTTP/1.1\r\n\r\n", State::Bad, 400},
        {"a control byte in the target", std::string("POST /m\x01 HTTP/1.1\r\n\r\n"), State::Bad, 400},
        {"a method with a slash", "PO/ST /mcp HTTP/1.1\r\n\r\n", State::Bad, 400},
        {"HTTP/2.0", "POST /mcp HTTP/2.0\r\n\r\n", State::Bad, 505},
        {"not HTTP", "POST /mcp FTP/1.1\r\n\r\n", State::Bad, 400},
        {"a folded line", "POST /mcp HTTP/1.1\r\nHost: localhost\r\n evil.com\r\n\r\n", State::Bad, 400},
        {"a space before the colon", "POST /mcp HTTP/1.1\r\nHost : localhost\r\n\r\n", State::Bad, 400},
        {"no colon", "POST /mcp HTTP/1.1\r\nHost localhost\r\n\r\n", State::Bad, 400},
        {"an empty name", "POST /mcp HTTP/1.1\r\n: x\r\n\r\n", State::Bad, 400},
        {"a lone CR in a value", "POST /mcp HTTP/1.1\r\nHost: local\rhost\r\n\r\n", State::Bad, 400},
        {"a NUL in a value", std::string("POST /mcp HTTP/1.1\r\nHost: local\0host\r\n\r\n", 40), State::Bad, 400},
        {"a head too long, whole", "GET / HTTP/1.1\r\nX: " + long_value + "\r\n\r\n", State::Bad, 431},
        {"a head too long, unfinished", "GET / HTTP/1.1\r\nX: " + long_value, State::Bad, 431},
        {"too many lines", many_lines, State::Bad, 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HeadParse p = agent::parse_head(c.bytes);
        EXPECT_EQ(p.state, c.state);
        if (c.state == State::Bad) {
            EXPECT_EQ(p.status, c.status);
        }
    }
    const std::string bytes = "POST /mcp?x=1 HTTP/1.1\r\nHost:\t localhost:8377 \r\nX-A: \r\nx-a: two\r\n\r\n{}";
    const HeadParse p = agent::parse_head(bytes);
    ASSERT_EQ(p.state, State::Complete);
    EXPECT_EQ(p.head_size, bytes.size() - 2);
    EXPECT_EQ(p.request.method, "POST");
    EXPECT_EQ(p.request.target, "/mcp?x=1");
    EXPECT_EQ(p.request.header("HOST"), "localhost:8377");
    EXPECT_EQ(p.request.header_count("X-A"), 2u);
    EXPECT_EQ(p.request.header("x-a"), "");
}

TEST(HttpWire, OnlyOnePlainLengthFramesABody) {
    const auto framing = [](const std::vector<std::string>& lines) {
        agent::HttpRequest r;
        for (const std::string& l : lines) r.headers.emplace_back(l.substr(0, l.find(':')), l.substr(l.find(':') + 2));
        return agent::body_to_read(r);
    };
    EXPECT_EQ(framing({}), 0u);
    EXPECT_EQ(framing({"Content-Length: 12"}), 12u);
    EXPECT_EQ(framing({"content-length: 1048576"}), agent::MAX_BODY);
    EXPECT_EQ(framing({"Content-Length: 1048577"}), std::nullopt);
    EXPECT_EQ(framing({"Content-Length: 99999999999"}), std::nullopt);
    EXPECT_EQ(framing({"Content-Length: +5"}), std::nullopt);
    EXPECT_EQ(framing({"Content-Length: 5, 5"}), std::nullopt);
    EXPECT_EQ(framing({"Content-Length: 5", "Content-Length: 5"}), std::nullopt);
    EXPECT_EQ(framing({"Content-Length: 5", "Transfer-Encoding: chunked"}), std::nullopt);
}

TEST(HttpWire, AWholeExchangeInMemory) {
    agent::OrvaneMCP server("wire-token-1");
    const std::string ping = R"({"jsonrpc":"2.0","id":9,"method":"ping"})";
    const std::string head = "POST /mcp?x=1 HTTP/1.1\r\nHost: 127.0.0.1:9\r\nAuthorization: Bearer wire-token-1\r\n"
                             "Content-Length: " + std::to_string(ping.size()) + "\r\n\r\n";
    const std::string body = R"({"jsonrpc":"2.0","id":9,"result":{}})";
    EXPECT_EQ(agent::answer_bytes(server, head + ping + "trailing bytes are not read"),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    EXPECT_EQ(agent::answer_bytes(server, head + ping.substr(0, 10)),
              "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(agent::answer_bytes(server, head.substr(0, 30)), "");
    EXPECT_EQ(agent::answer_bytes(server, "GET / HTTP/3.0\r\n\r\n"),
              "HTTP/1.1 505 HTTP Version Not Supported\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(agent::answer_bytes(server, "HEAD /mcp HTTP/1.1\r\nHost: localhost\r\n\r\n"),
              "HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST(HttpWire, ARefusalIsLoggedOncePerCauseAndMinute) {
    LogCapture logs;
    agent::RefusalLog refusals;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) refusals.note("bad host", t0 + std::chrono::seconds(i));
    refusals.note("missing/invalid token", t0);
    EXPECT_EQ(logs.infos("MCP server refused: bad host"), 1);
    EXPECT_EQ(logs.infos("MCP server refused: missing/invalid token"), 1);
    refusals.note("bad host", t0 + std::chrono::seconds(59));
    EXPECT_EQ(logs.infos("MCP server refused: bad host"), 1);
    refusals.note("bad host", t0 + std::chrono::seconds(61));
    EXPECT_EQ(logs.infos("MCP server refused: bad host (6 times since the last note)"), 1);
    refusals.note("bad host", t0 + std::chrono::seconds(62));
    EXPECT_EQ(logs.infos("MCP server refused: bad host"), 2);
}

}  // namespace
}  // namespace orvane::test
