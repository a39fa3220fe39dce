// A read tool's answer over loopback HTTP beside its floor: tools/call
// get_status (an answer of about 1.7 KB) against a bare cpp-httplib server
// answering the same bytes.  Both get a new connection per call, as the
// agent-access server serves one request per connection, and the calls go
// in turns (one to each) so load on the machine falls on both alike.
//
// Each server runs in a process of its own, forked before any thread, so
// the processor time each spends per call is read from its own threads
// (the kernel's run time of every thread, /proc/PID/task/*/schedstat).  The
// agent-access server runs as the program runs it: over a configuration on
// disk, the fake credential store, a real MissionStore holding a day of
// tasks, and its GUI hop onto a Qt event loop on the process's main thread.
// A second round registers 20 more clients, since the token check visits
// every enabled client.
//
// Prints, per round, the median and the 99th percentile of each, the
// processor time per call of each, their ratios, and the load of the
// machine during the round (targets: median and processor time below 1.5,
// p99 below 2).  Exit 1 when a target is missed.
//   orvane_mcp_bench [CALLS]
#include <dirent.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agent/client_registry.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/raw_http.h"
#include "agent/status_record.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "fakes/private_home.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"
#include "private_home_dir.h"

using namespace orvane;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kCall = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status","arguments":{}}})";

// ------------------------------------------------------------------ children

// A forked child with a pipe each way; it says one line when it is up.
struct Child {
    pid_t pid = -1;
    int to = -1, from = -1;
    std::string buffer;

    template <class Body>
    explicit Child(Body body) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            ::_exit(body(down[0], up[1]));
        }
        ::close(down[0]);
        ::close(up[1]);
        to = down[1];
        from = up[0];
    }
    ~Child() {
        if (to >= 0) ::close(to);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        if (from >= 0) ::close(from);
    }
    void say(const std::string& line) const { write_line(to, line); }
    std::string hear() {
        std::string line;
        read_line(from, buffer, line);
        return line;
    }
    static void write_line(int fd, const std::string& line) {
        const std::string text = line + "\n";
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    static bool read_line(int fd, std::string& buffer, std::string& line) {
        for (;;) {
            if (const auto at = buffer.find('\n'); at != std::string::npos) {
                line = buffer.substr(0, at);
                buffer.erase(0, at + 1);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
};

// The processor time every thread of a process has run, in nanoseconds.
double cpu_ns(pid_t pid) {
    double total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        double ran = 0;
        if (in >> ran) total += ran;
    }
    ::closedir(d);
    return total;
}

// The machine over a stretch of time: cores busy and the load average.
struct Load {
    double busy = 0, total = 0;
    static Load now() {
        std::ifstream in("/proc/stat");
        std::string cpu;
        in >> cpu;
        Load l;
        double v = 0;
        for (int i = 0; i < 8 && in >> v; ++i) {
            l.total += v;
            if (i != 3 && i != 4) l.busy += v;  // idle and iowait
        }
        return l;
    }
};
std::string load_text(const Load& a, const Load& b) {
    const double cores = static_cast<double>(std::thread::hardware_concurrency());
    const double share = b.total > a.total ? (b.busy - a.busy) / (b.total - a.total) : 0;
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    char out[96];
    std::snprintf(out, sizeof out, "machine %.1f of %.0f cores busy, load average %.1f", share * cores, cores, one);
    return out;
}

// The agent-access server as the program runs it, in its own process.
int run_server(int in, int out) {
    test::PrivateHome home("mcp-bench");
    int argc = 1;
    char name[] = "orvane_mcp_bench_server";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), json::object());
    MissionStore missions(dir.file("data/missions.json"));
    DailyMission day;
    day.main_goal = "Ship the quarterly draft to the review group";
    day.why = "It is due on Friday and the group meets on Monday";
    for (const char* title :
         {"Outline the draft and its three parts", "Write the opening section on the year's numbers",
          "Gather the charts from the finance folder", "Write the section on the new accounts",
          "Ask Dana for the regional figures", "Check every figure against the ledger",
          "Write the closing section and the summary", "Read the whole draft aloud once",
          "Fix what the reading turned up", "Send the draft to the review group"}) {
        Task t;
        t.title = title;
        day.tasks.push_back(t);
    }
    missions.set_mission(day);
    auto registry = std::make_shared<agent::LocalClientRegistry>(config);
    const std::string token = registry->register_client("Bench agent", "agent", {}, {"*"}).second;
    agent::PlainProviderInputs inputs;
    inputs.config = &config;
    inputs.missions = &missions;
    // The program's hop: the call is posted to the main thread's event loop.
    const agent::RunOnGui run_on_gui = agent::hop_through([](std::function<void()> fn) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    });
    agent::OrvaneMCP server(std::string(), agent::plain_providers(inputs, run_on_gui), registry,
                            std::make_shared<agent::PairingDesk>(config, registry));
    const int port = server.start(0);
    Child::write_line(out, std::to_string(port) + " " + token);
    // Commands come on a thread of their own while the main thread runs the
    // event loop the hop posts to.
    std::thread commands([&] {
        std::string buffer, line;
        while (Child::read_line(in, buffer, line)) {
            if (line.rfind("extra ", 0) == 0) {
                for (int i = 0, n = std::atoi(line.c_str() + 6); i < n; ++i)
                    registry->register_client("Extra agent " + std::to_string(i), "agent", {}, {"read"});
                Child::write_line(out, "ok");
            }
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    app.exec();
    commands.join();
    server.stop();
    return 0;
}

// The floor: cpp-httplib answering the same bytes, in its own process.
int run_floor(int in, int out, const std::string& body) {
    httplib::Server floor;
    floor.set_keep_alive_max_count(1);
    floor.Post("/mcp", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json");
    });
    const int port = floor.bind_to_any_port("127.0.0.1");
    std::thread serve([&] { floor.listen_after_bind(); });
    while (!floor.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Child::write_line(out, std::to_string(port));
    std::string buffer, line;
    while (Child::read_line(in, buffer, line)) {
    }
    floor.stop();
    serve.join();
    return 0;
}

// ------------------------------------------------------------------ calls

double call_ms(int port, const std::string& request, std::string* body = nullptr) {
    const auto t0 = Clock::now();
    const test::RawReply r = test::raw_exchange(port, request);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (r.status != 200) {
        std::fprintf(stderr, "unexpected status %d\n", r.status);
        std::exit(2);
    }
    if (body) *body = r.body;
    return ms;
}

struct Stats {
    double median = 0, p99 = 0;
};
Stats stats_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.99))]};
}

bool round(const char* label, int calls, const Child& ours_child, int ours, const Child& floor_child, int floor,
           const std::string& token) {
    const std::string host = "Host: 127.0.0.1";
    const std::string subject = test::raw_request("POST", "/mcp", {host, "Authorization: Bearer " + token,
                                                                   "Content-Type: application/json"}, kCall);
    const std::string bare = test::raw_request("POST", "/mcp", {host, "Content-Type: application/json"}, kCall);
    for (int i = 0; i < 500; ++i) {  // warm-up
        call_ms(ours, subject);
        call_ms(floor, bare);
    }
    std::vector<double> o, b;
    const Load l0 = Load::now();
    const double o0 = cpu_ns(ours_child.pid), b0 = cpu_ns(floor_child.pid);
    for (int i = 0; i < calls; ++i) {
        // Which goes first alternates, so neither always follows the other.
        if (i % 2 == 0) {
            o.push_back(call_ms(ours, subject));
            b.push_back(call_ms(floor, bare));
        } else {
            b.push_back(call_ms(floor, bare));
            o.push_back(call_ms(ours, subject));
        }
    }
    const double o_cpu = (cpu_ns(ours_child.pid) - o0) / calls / 1e6, b_cpu = (cpu_ns(floor_child.pid) - b0) / calls / 1e6;
    const Load l1 = Load::now();
    const Stats os = stats_of(o), bs = stats_of(b);
    const double rm = os.median / bs.median, rp = os.p99 / bs.p99, rc = o_cpu / b_cpu;
    std::printf("%s (%s)\n", label, load_text(l0, l1).c_str());
    std::printf("  get_status   median %.3f ms  p99 %.3f ms  cpu %.3f ms/call\n", os.median, os.p99, o_cpu);
    std::printf("  cpp-httplib  median %.3f ms  p99 %.3f ms  cpu %.3f ms/call\n", bs.median, bs.p99, b_cpu);
    std::printf("  ratio        median %.2f (< 1.5)  p99 %.2f (< 2)  cpu %.2f (< 1.5)\n", rm, rp, rc);
    return rm < 1.5 && rp < 2 && rc < 1.5;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
    ::signal(SIGPIPE, SIG_IGN);
    Child ours_child([](int in, int out) { return run_server(in, out); });
    std::istringstream up(ours_child.hear());
    int ours = 0;
    std::string token;
    up >> ours >> token;
    if (ours <= 0) return 2;
    std::string body;
    call_ms(ours, test::raw_request("POST", "/mcp", {"Host: 127.0.0.1", "Authorization: Bearer " + token}, kCall),
            &body);
    Child floor_child([&body](int in, int out) { return run_floor(in, out, body); });
    const int floor = std::atoi(floor_child.hear().c_str());
    if (floor <= 0) return 2;
    std::printf("get_status answers %zu bytes; both servers answer them\n", body.size());

    bool ok = round("1 client", calls, ours_child, ours, floor_child, floor, token);
    ours_child.say("extra 20");
    ours_child.hear();
    ok = round("21 clients", calls, ours_child, ours, floor_child, floor, token) && ok;
    return ok ? 0 : 1;
}
