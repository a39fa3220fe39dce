// Start-up against its floor, on one private X display with openbox, each
// case in turns with the others so a busy moment falls on all alike:
//   the main window mapped (viewable on screen, seen from the X server's
//   side) after exec, against an empty QMainWindow's map after its exec:
//   the default start (the launch splash on, as a start by hand has it),
//   the splash off, and the splash off with 60 days of missions at the
//   store's caps;
//   cold start to the main window's first paint (the program logs "Main
//   window first paint %.0f ms after start", from main()), against the
//   empty window's first paint from its main(), splash off, with an empty
//   data folder and with the 60 days;
//   --selftest wall time (spawn to exit), against the floor program's wall
//   time (spawn to exit after its first paint).
// Prints the medians and the ratios.  Usage: orvane_startup_bench ORVANE FLOOR [runs]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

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

// Last: Xlib's macros (Status, None, Bool) would rename parts of Qt.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
    // The splash off: the start-up without the card's entrance.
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

// Watches the display's managed windows (the window manager's client
// list) for one of a process, with a title, and says when it is viewable.
class MapWatch {
public:
    MapWatch() : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_) return;
        client_list_ = XInternAtom(dpy_, "_NET_CLIENT_LIST", False);
        pid_atom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
        name_atom_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        XSelectInput(dpy_, DefaultRootWindow(dpy_), PropertyChangeMask);
        XSync(dpy_, False);
    }
    ~MapWatch() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool valid() const { return dpy_ != nullptr; }

    // Waits (at most `limit`) until a window of `pid` titled `title` is
    // viewable; answers when, or nullopt.
    std::optional<Clock::time_point> wait_for_map(pid_t pid, const std::string& title, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        std::vector<Window> watched;
        while (Clock::now() < deadline) {
            // Every managed window of the process with the title: viewable
            // now, or watched for its map.
            for (Window w : clients())
                if (window_pid(w) == pid && window_title(w) == title) {
                    if (std::find(watched.begin(), watched.end(), w) == watched.end()) {
                        XSelectInput(dpy_, w, StructureNotifyMask);
                        watched.push_back(w);
                    }
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable) return Clock::now();
                }
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            if (XPending(dpy_) == 0) ::poll(&p, 1, 5);
            while (XPending(dpy_) > 0) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == MapNotify &&
                    std::find(watched.begin(), watched.end(), ev.xmap.window) != watched.end()) {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(dpy_, ev.xmap.window, &a) && a.map_state == IsViewable)
                        return Clock::now();
                }
            }
        }
        return std::nullopt;
    }

private:
    std::vector<Window> clients() {
        std::vector<Window> out;
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), client_list_, 0, 4096, False, XA_WINDOW, &type, &format,
                               &n, &after, &data) == Success &&
            data) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            out.assign(ids, ids + n);
        }
        if (data) XFree(data);
        return out;
    }
    pid_t window_pid(Window w) {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(dpy_, w, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
                Success &&
            data && n == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }
    std::string window_title(Window w) {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(dpy_, w, name_atom_, 0, 1024, False, utf8_, &type, &format, &n, &after, &data) ==
                Success &&
            data)
            title.assign(reinterpret_cast<const char*>(data), n);
        if (data) XFree(data);
        return title;
    }

    Display* dpy_;
    Atom client_list_ = None, pid_atom_ = None, name_atom_ = None, utf8_ = None;
};

// The floor's map after its exec (it ends itself after its first paint).
std::optional<double> floor_map(const std::string& floor, MapWatch& x) {
    Home home;
    const auto t0 = Clock::now();
    auto [pid, fd] = spawn({floor}, home.env());
    const auto mapped = x.wait_for_map(pid, "floor", 30s);
    read_all(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!mapped) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*mapped - t0).count();
}

enum class Splash { On, Off };

// Orvane's main window mapped after exec (onboarded, the day begun or not),
// then ended.
std::optional<double> orvane_map(const std::string& orvane, MapWatch& x, Splash splash,
                                 const std::string& missions = {}) {
    Home home;
    if (splash == Splash::Off) home.splash_off();
    home.onboarded();
    if (!missions.empty()) home.sixty_days(missions);
    const auto t0 = Clock::now();
    auto [pid, fd] = spawn({orvane}, home.env());
    ::close(fd);
    const auto mapped = x.wait_for_map(pid, "Orvane", 60s);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!mapped) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*mapped - t0).count();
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
    MapWatch display;
    if (!display.valid()) {
        std::printf("start-up benchmark skipped: the display cannot be watched\n");
        return 0;
    }
    std::vector<double> floor_paint, floor_wall, floor_mapped, cold, cold_full, self, mapped, mapped_off,
        mapped_off_full;
    for (int i = 0; i < runs; ++i) {
        if (auto m = floor_map(floor, display)) floor_mapped.push_back(*m);
        if (auto m = orvane_map(orvane, display, Splash::On)) mapped.push_back(*m);
        if (auto m = orvane_map(orvane, display, Splash::Off)) mapped_off.push_back(*m);
        if (auto m = orvane_map(orvane, display, Splash::Off, missions)) mapped_off_full.push_back(*m);
        if (auto f = floor_run(floor)) {
            floor_paint.push_back(f->first);
            floor_wall.push_back(f->second);
        }
        if (auto c = cold_start(orvane)) cold.push_back(*c);
        if (auto c = cold_start(orvane, missions)) cold_full.push_back(*c);
        if (auto s = selftest_wall(orvane)) self.push_back(*s);
    }
    const double fp = median(floor_paint), fw = median(floor_wall), c = median(cold), s = median(self);
    const double cf = median(cold_full), fm = median(floor_mapped), m = median(mapped), mo = median(mapped_off);
    const double mof = median(mapped_off_full);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\n%-40s %12s %12s %8s\n", "start-up (median of runs, ms)", "orvane", "floor", "ratio");
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "main window mapped after exec (default)", m, fm, ratio(m, fm));
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "  with the splash off", mo, fm, ratio(mo, fm));
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "  splash off, 60 days of missions", mof, fm, ratio(mof, fm));
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "cold start to first paint (splash off)", c, fp, ratio(c, fp));
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "  with 60 days of missions", cf, fp, ratio(cf, fp));
    std::printf("%-40s %12.0f %12.0f %7.2fx\n", "--selftest wall time", s, fw, ratio(s, fw));
    std::printf("(runs: %d; %zu/%zu/%zu mapped, %zu/%zu/%zu/%zu usable; targets: the default start mapped within "
                "600 ms and at most 15x the floor: %s; first paint ratio at most 3x)\n",
                runs, mapped.size(), mapped_off.size(), mapped_off_full.size(), cold.size(), cold_full.size(),
                self.size(), floor_paint.size(), m > 0 && m <= 600 && ratio(m, fm) <= 15 ? "met" : "missed");
    return 0;
}
