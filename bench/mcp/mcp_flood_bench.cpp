// The agent-access server's answer time for a client that sends its request
// as it connects, with no other connection held, then while another
// program holds 200 idle connections and opens a new one whenever the
// server closes one, and then while it holds 500 that each send a whole
// head and withhold the body.  Calls go one at a time, each on a new
// connection, as the server serves one request per connection.
//
// Prints the median and the 99th percentile of each.  Target: every call
// answered, the p99 under either flood below 100 ms (the tests' functional
// bound is every call answered).  Exit 1 when the target is missed.
//   orvane_mcp_flood_bench [CALLS]

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "agent/mcp_server.h"
#include "agent/raw_http.h"
#include "core/log.h"
#include "private_home_dir.h"

using namespace orvane;

namespace {

constexpr int kHeld = 200;
constexpr int kWithheld = 500;
const std::string kCall = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status","arguments":{}}})";

struct Stats {
    double median = 0, p99 = 0;
    int unanswered = 0;
};

Stats run_calls(int port, int calls) {
    const std::string request = test::raw_request(
        "POST", "/mcp", {"Host: 127.0.0.1", "Authorization: Bearer flood-bench-token"}, kCall);
    std::vector<double> v;
    Stats s;
    for (int i = 0; i < calls; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const test::RawReply r = test::raw_exchange(port, request);
        v.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (r.status != 200) ++s.unanswered;
    }
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.99))];
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 400;
    agent::Providers providers;
    providers.get_status = [] { return json{{"app_version", "bench"}, {"away_mode", false}}; };
    agent::OrvaneMCP server("flood-bench-token", providers);
    const int port = server.start(0);

    run_calls(port, 50);  // warm-up
    const Stats quiet = run_calls(port, calls);
    Stats flooded, withheld;
    long reopened = 0, rewithheld = 0;
    {
        test::IdleFlood flood(port, kHeld);
        flooded = run_calls(port, calls);
        reopened = flood.reopened;
    }
    {
        const std::string head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer flood-bench-token\r\n"
                                 "Content-Length: 4000\r\n\r\n";
        test::IdleFlood flood(port, kWithheld, std::chrono::seconds(30), head);
        withheld = run_calls(port, calls);
        rewithheld = flood.reopened;
    }
    server.stop();
    std::printf("%d calls, no other connection:        median %.3f ms p99 %.3f ms, unanswered %d\n", calls,
                quiet.median, quiet.p99, quiet.unanswered);
    std::printf("%d calls, %d idle connections held: median %.3f ms p99 %.3f ms, unanswered %d (%ld reopened)\n",
                calls, kHeld, flooded.median, flooded.p99, flooded.unanswered, reopened);
    std::printf("%d calls, %d withholding their bodies: median %.3f ms p99 %.3f ms, unanswered %d (%ld reopened)\n",
                calls, kWithheld, withheld.median, withheld.p99, withheld.unanswered, rewithheld);
    const bool ok = quiet.unanswered == 0 && flooded.unanswered == 0 && withheld.unanswered == 0 && flooded.p99 < 100 &&
                    withheld.p99 < 100;
    std::printf("target: all answered, p99 under either flood < 100 ms: %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
