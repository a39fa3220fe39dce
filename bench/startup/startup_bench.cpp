// Start-up against its floor, on one private X display with openbox:
//   cold start to the main window's first paint (a fresh home each time;
//   the program logs "Main window first paint %.0f ms after start"), against
//   an empty QMainWindow's first paint (both measured from main()), with an
//   empty data folder and with 60 days of missions at the store's caps;
//   --selftest wall time (spawn to exit), against the floor program's wall
//   time (spawn to exit after its first paint).
// Prints the medians and the ratios.  Usage: orvane_startup_bench ORVANE FLOOR [runs]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/x11_session.h"
#include "mission_document.h"
#include "private_home_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Home {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/orvane-startup-XXXXXX")};
    std::string path() const { return dir.path().toStdString(); }
    std::vector<std::string> env() const {
        ::mkdir((path() + "/run").c_str(), 0700);
        std::vector<std::string> e = {"HOME=" + path(), "XDG_DATA_HOME=" + path() + "/share",
                                      "XDG_CONFIG_HOME=" + path() + "/config", "XDG_CACHE_HOME=" + path() + "/cache",
                                      "XDG_RUNTIME_DIR=" + path() + "/run", "ORVANE_NO_SYSTEM_CHANGES=1",
                                      "ZUVEVE_SENTRY_DSN=", "QT_QPA_PLATFORM=xcb", "PATH=/usr/bin:/bin"};
        if (const char* d = std::getenv("DISPLAY")) e.push_back(std::string("DISPLAY=") + d);
        return e;
    }
    // The splash stays off: the start-up is measured, not the card's entrance.
    void splash_off() const {
        QDir().mkpath(QString::fromStdString(path() + "/share/Vardenne"));
        QFile f(QString::fromStdString(path() + "/share/Vardenne/config.json"));
        if (f.open(QIODevice::WriteOnly)) f.write("{\"settings\": {\"show_launch_splash\": false}}\n");
    }
    // Setup finished: the start goes straight to the day, not the wizard.
    void onboarded() const {
        QDir().mkpath(QString::fromStdString(path() + "/share/Vardenne/data"));
        QFile f(QString::fromStdString(path() + "/share/Vardenne/data/profile.json"));
        if (f.open(QIODevice::WriteOnly)) f.write("{\"profile\": {\"onboarding_completed\": true}, \"memory\": []}\n");
    }
    // Sixty days of missions at the store's caps, as a long-used folder has.
    void sixty_days(const std::string& document) const {
        QDir().mkpath(QString::fromStdString(path() + "/share/Vardenne/data"));
        QFile f(QString::fromStdString(path() + "/share/Vardenne/data/missions.json"));
        if (f.open(QIODevice::WriteOnly)) f.write(document.data(), static_cast<qint64>(document.size()));
    }
    std::string log() const {
        QFile f(QString::fromStdString(path() + "/share/Vardenne/logs/app.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
};

// Starts argv with env, standard output into a pipe; answers pid and fd.
std::pair<pid_t, int> spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {-1, -1};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 2);
        std::vector<std::string> a = argv, e = env;
        std::vector<char*> ap, ep;
        for (auto& s : a) ap.push_back(s.data());
        ap.push_back(nullptr);
        for (auto& s : e) ep.push_back(s.data());
        ep.push_back(nullptr);
        ::execve(ap[0], ap.data(), ep.data());
        ::_exit(127);
    }
    ::close(out[1]);
    return {pid, out[0]};
}

std::string read_all(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The floor: (first paint from main, wall time spawn to exit).
std::optional<std::pair<double, double>> floor_run(const std::string& floor) {
    Home home;
    const auto t0 = Clock::now();
    auto [pid, fd] = spawn({floor}, home.env());
    const std::string out = read_all(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("first paint (\\d+) ms"))) return std::nullopt;
    return std::make_pair(std::stod(m[1]), wall);
}

// Orvane's cold start to its first paint (from its log), then ended.
std::optional<double> cold_start(const std::string& orvane, const std::string& missions = {}) {
    Home home;
    home.splash_off();
    home.onboarded();
    if (!missions.empty()) home.sixty_days(missions);
    auto [pid, fd] = spawn({orvane}, home.env());
    ::close(fd);
    const std::regex line("Main window first paint (\\d+) ms after start");
    std::optional<double> ms;
    const auto deadline = Clock::now() + 60s;
    while (!ms && Clock::now() < deadline) {
        std::smatch m;
        const std::string log = home.log();
        if (std::regex_search(log, m, line)) ms = std::stod(m[1]);
        else std::this_thread::sleep_for(20ms);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ms;
}

std::optional<double> selftest_wall(const std::string& orvane) {
    Home home;
    home.splash_off();
    home.onboarded();
    const auto t0 = Clock::now();
    auto [pid, fd] = spawn({orvane, "--selftest"}, home.env());
    const std::string out = read_all(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out != "SELFTEST OK\n") return std::nullopt;
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ORVANE FLOOR [runs]\n", argv[0]);
        return 2;
    }
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    const std::string orvane = argv[1], floor = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    orvane::test::XSession x;
    const std::string why = x.start();
    if (!why.empty()) {
        std::printf("start-up benchmark skipped: %s\n", why.c_str());
        return 0;
    }
    const std::string missions = orvane::bench::make_full_document().dump();
    std::vector<double> floor_paint, floor_wall, cold, cold_full, self;
    for (int i = 0; i < runs; ++i) {
        if (auto f = floor_run(floor)) {
            floor_paint.push_back(f->first);
            floor_wall.push_back(f->second);
        }
        if (auto c = cold_start(orvane)) cold.push_back(*c);
        if (auto c = cold_start(orvane, missions)) cold_full.push_back(*c);
        if (auto s = selftest_wall(orvane)) self.push_back(*s);
    }
    const double fp = median(floor_paint), fw = median(floor_wall), c = median(cold), s = median(self);
    const double cf = median(cold_full);
    std::printf("\n%-40s %12s %12s %8s\n", "start-up (median of runs, ms)", "orvane", "floor", "ratio");
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "cold start to first paint", c, fp, fp > 0 ? c / fp : 0.0);
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "  with 60 days of missions", cf, fp, fp > 0 ? cf / fp : 0.0);
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "--selftest wall time", s, fw, fw > 0 ? s / fw : 0.0);
    std::printf("(runs: %d; %zu/%zu/%zu/%zu usable; target: ratio at most 3x, first paint under 1000 ms)\n", runs,
                cold.size(), cold_full.size(), self.size(), floor_paint.size());
    return 0;
}
