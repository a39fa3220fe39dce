// One agent call through the bridge against its floor: tools/call
// get_status as a line into an OrvaneMCP child and its answer line out,
// beside the same call made straight over HTTP to the server, and a minimal
// cpp-httplib echo server (a new connection per call) as the floor.  The
// three are called in turns, so a loaded machine weighs on each alike.
//   orvane_mcp_bridge_bench HOST_PROGRAM ORVANE_MCP [CALLS]
// HOST_PROGRAM is the agent-access server's test host: it prints
// {"port":N,"claude":"…",…} on one line and serves until its input closes.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "private_home_dir.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A child with pipes on its standard input and output.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string buffer;

    Child(const std::string& program, const std::vector<std::string>& env) {
        int a[2], b[2];
        if (::pipe2(a, O_CLOEXEC) != 0 || ::pipe2(b, O_CLOEXEC) != 0) return;
        std::vector<std::string> envv = env;
        for (const char* keep : {"PATH", "HOME", "TMPDIR", "LANG"})
            if (const char* v = std::getenv(keep)) envv.push_back(std::string(keep) + "=" + v);
        std::vector<char*> e;
        for (auto& s : envv) e.push_back(s.data());
        e.push_back(nullptr);
        std::string prog = program;
        char* argv[] = {prog.data(), nullptr};
        pid = ::fork();
        if (pid == 0) {
            ::dup2(a[0], 0);
            ::dup2(b[1], 1);
            const int null_err = ::open("/dev/null", O_WRONLY);
            ::dup2(null_err, 2);
            ::execve(argv[0], argv, e.data());
            ::_exit(127);
        }
        ::close(a[0]);
        ::close(b[1]);
        in = a[1];
        out = b[0];
    }
    ~Child() {
        if (in >= 0) ::close(in);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        if (out >= 0) ::close(out);
    }
    bool write_line(const std::string& line) {
        std::string text = line + "\n";
        for (size_t done = 0; done < text.size();) {
            const auto n = ::write(in, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    bool read_line(std::string& line) {
        for (;;) {
            if (auto at = buffer.find('\n'); at != std::string::npos) {
                line = buffer.substr(0, at);
                buffer.erase(0, at + 1);
                return true;
            }
            char chunk[65536];
            const auto n = ::read(out, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
        }
    }
};

struct Series {
    const char* name;
    std::vector<double> us;
    double quantile(double q) {
        std::sort(us.begin(), us.end());
        return us[std::min(us.size() - 1, static_cast<size_t>(q * static_cast<double>(us.size())))];
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HOST_PROGRAM ORVANE_MCP [CALLS]\n", argv[0]);
        return 2;
    }
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    ::signal(SIGPIPE, SIG_IGN);
    const int calls = argc > 3 ? std::atoi(argv[3]) : 2000;
    const int warm = 50;

    Child host(argv[1], {});
    std::string first;
    if (!host.read_line(first)) {
        std::fprintf(stderr, "the host did not start\n");
        return 1;
    }
    const json info = json::parse(first);
    const int port = info.at("port");
    const std::string key = info.at("claude");

    httplib::Server echo;
    echo.Post("/mcp", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "application/json");
    });
    const int echo_port = echo.bind_to_any_port("127.0.0.1");
    std::thread echo_thread([&] { echo.listen_after_bind(); });
    while (!echo.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    Child bridge(argv[2], {"ORVANE_MCP_TOKEN=" + key, "ORVANE_MCP_PORT=" + std::to_string(port)});

    const std::string body =
        json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", "get_status"}, {"arguments", json::object()}}}}
            .dump();
    const httplib::Headers auth = {{"Authorization", "Bearer " + key}};

    auto echo_call = [&] {
        httplib::Client client("127.0.0.1", echo_port);  // a new connection per call
        auto res = client.Post("/mcp", body, "application/json");
        return res && res->status == 200 && res->body == body;
    };
    auto http_call = [&] {
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post("/mcp", auth, body, "application/json");
        return res && res->status == 200 && res->body.find("\"result\"") != std::string::npos;
    };
    auto bridge_call = [&] {
        std::string line;
        return bridge.write_line(body) && bridge.read_line(line) && line.find("\"result\"") != std::string::npos &&
               line.find("\"isError\":false") != std::string::npos;
    };

    Series series[] = {{"echo floor (cpp-httplib)", {}}, {"straight over HTTP", {}}, {"through OrvaneMCP", {}}};
    const std::function<bool()> runs[] = {echo_call, http_call, bridge_call};
    for (int i = 0; i < warm + calls; ++i) {
        for (int s = 0; s < 3; ++s) {
            const auto start = Clock::now();
            if (!runs[s]()) {
                std::fprintf(stderr, "%s: call %d failed\n", series[s].name, i);
                echo.stop();
                echo_thread.join();
                return 1;
            }
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            if (i >= warm) series[s].us.push_back(us);
        }
    }
    echo.stop();
    echo_thread.join();

    std::printf("tools/call get_status, %d calls each (microseconds)\n", calls);
    std::printf("  %-26s %10s %10s\n", "", "median", "p99");
    double med[3], p99[3];
    for (int s = 0; s < 3; ++s) {
        med[s] = series[s].quantile(0.5);
        p99[s] = series[s].quantile(0.99);
        std::printf("  %-26s %10.1f %10.1f\n", series[s].name, med[s], p99[s]);
    }
    const double rm = med[2] / med[0], rp = p99[2] / p99[0];
    std::printf("  OrvaneMCP / echo floor:    median %.2f (target < 3, %s), p99 %.2f (target < 4, %s)\n", rm,
                rm < 3 ? "met" : "MISSED", rp, rp < 4 ? "met" : "MISSED");
    std::printf("  OrvaneMCP / straight HTTP: median %.2f, p99 %.2f\n", med[2] / med[1], p99[2] / p99[1]);
    return 0;
}
