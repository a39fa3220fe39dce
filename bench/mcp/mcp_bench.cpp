// tools/call get_status over loopback HTTP against its floor: a minimal
// cpp-httplib echo server.  Both get a new connection per call, as the
// agent-access server serves one request per connection; the calls go in
// turns (one to each) so load on the machine falls on both alike.  The
// server runs on the fake credential store over a temporary configuration
// and a real MissionStore with a mission; a second round registers 20
// clients, since the token check visits every enabled client.
//
// Prints the median and the 99th percentile of each and their ratios
// (targets: below 1.5 and 2).  Exit 1 when a target is missed.
//   orvane_mcp_bench [CALLS]
#include <httplib.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "agent/client_registry.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/status_record.h"
#include "agent/raw_http.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "fakes/private_home.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;

namespace {

const std::string kCall = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status","arguments":{}}})";

double call_ms(int port, const std::string& request, int want_status) {
    const auto t0 = std::chrono::steady_clock::now();
    const test::RawReply r = test::raw_exchange(port, request);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (r.status != want_status) {
        std::fprintf(stderr, "unexpected status %d\n", r.status);
        std::exit(2);
    }
    return ms;
}

struct Stats {
    double median = 0, p99 = 0;
};
Stats stats_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.99))]};
}

// The server's own share: the whole decision of one request in process,
// without the socket.
double serve_us(const agent::OrvaneMCP& server, const std::string& token) {
    agent::HttpRequest req;
    req.method = "POST";
    req.target = "/mcp";
    req.headers = {{"Host", "127.0.0.1"}, {"Authorization", "Bearer " + token},
                   {"Content-Length", std::to_string(kCall.size())}};
    req.read_body = [](std::size_t) { return std::optional<std::string>(kCall); };
    std::vector<double> v;
    for (int i = 0; i < 2000; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const agent::HttpReply r = server.serve(req);
        v.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (r.status != 200) std::exit(2);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool round(const char* label, int calls, int mcp_port, const std::string& token, int echo_port) {
    const std::string host = "Host: 127.0.0.1";
    const std::string subject = test::raw_request("POST", "/mcp", {host, "Authorization: Bearer " + token,
                                                                   "Content-Type: application/json"}, kCall);
    const std::string floor = test::raw_request("POST", "/echo", {host, "Content-Type: application/json"}, kCall);
    for (int i = 0; i < 500; ++i) {  // warm-up
        call_ms(mcp_port, subject, 200);
        call_ms(echo_port, floor, 200);
    }
    std::vector<double> ours, base;
    for (int i = 0; i < calls; ++i) {
        // Which goes first alternates, so neither always follows the other.
        if (i % 2 == 0) {
            ours.push_back(call_ms(mcp_port, subject, 200));
            base.push_back(call_ms(echo_port, floor, 200));
        } else {
            base.push_back(call_ms(echo_port, floor, 200));
            ours.push_back(call_ms(mcp_port, subject, 200));
        }
    }
    const Stats o = stats_of(ours), b = stats_of(base);
    const double rm = o.median / b.median, rp = o.p99 / b.p99;
    std::printf("%-24s get_status median %.3f ms p99 %.3f ms | echo median %.3f ms p99 %.3f ms | ratio median %.2f "
                "(< 1.5) p99 %.2f (< 2)\n",
                label, o.median, o.p99, b.median, b.p99, rm, rp);
    return rm < 1.5 && rp < 2;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("mcp-bench");
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), json::object());
    MissionStore missions(dir.file("data/missions.json"));
    DailyMission day;
    day.main_goal = "Ship the quarterly draft";
    Task t;
    t.title = "Outline";
    day.tasks = {t};
    missions.set_mission(day);
    auto registry = std::make_shared<agent::LocalClientRegistry>(config);
    const std::string token = registry->register_client("Bench agent", "agent", {}, {"*"}).second;
    agent::PlainProviderInputs in;
    in.config = &config;
    in.missions = &missions;
    agent::OrvaneMCP server(std::string(), agent::plain_providers(in), registry,
                            std::make_shared<agent::PairingDesk>(config, registry));
    const int mcp_port = server.start(0);

    httplib::Server echo;
    echo.set_keep_alive_max_count(1);
    echo.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "application/json");
    });
    const int echo_port = echo.bind_to_any_port("127.0.0.1");
    std::thread echo_thread([&] { echo.listen_after_bind(); });
    while (!echo.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::printf("in process, one request decided and answered: median %.1f us\n", serve_us(server, token));
    bool ok = round("1 client", calls, mcp_port, token, echo_port);
    for (int i = 0; i < 20; ++i) registry->register_client("Extra agent " + std::to_string(i), "agent", {}, {"read"});
    std::printf("in process, with 21 clients: median %.1f us\n", serve_us(server, token));
    ok = round("21 clients", calls, mcp_port, token, echo_port) && ok;

    echo.stop();
    echo_thread.join();
    server.stop();
    return ok ? 0 : 1;
}
