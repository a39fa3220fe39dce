// The real program, started as separate processes: one copy per user (the
// second stands down and the first comes forward), ten pairs started at
// once, the self-test beside a live copy and on its own, and the bridge
// switch.  The X cases run on a private Xvfb with openbox and skip without.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/private_home.h"
#include "fakes/x11_session.h"
#include "orvane_version.h"

namespace {

using namespace std::chrono_literals;

std::string program() {
    const char* p = std::getenv("ORVANE_PROGRAM");
    return p ? p : "";
}

// A home of its own: data, configuration and a private runtime folder.
struct Home {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/orvane-instance-XXXXXX")};
    std::string path() const { return dir.path().toStdString(); }
    std::string runtime() const { return path() + "/run"; }
    std::string log_file() const { return path() + "/share/Vardenne/logs/app.log"; }

    // Setup finished (unless asked otherwise), so each start goes straight
    // to the day.
    explicit Home(bool setup_done = true) {
        ::mkdir(runtime().c_str(), 0700);
        if (!setup_done) return;
        QDir().mkpath(QString::fromStdString(path() + "/share/Vardenne/data"));
        QFile f(QString::fromStdString(path() + "/share/Vardenne/data/profile.json"));
        if (f.open(QIODevice::WriteOnly)) f.write("{\"profile\": {\"onboarding_completed\": true}, \"memory\": []}\n");
    }

    std::vector<std::string> env(const std::string& platform) const {
        std::vector<std::string> e = {"HOME=" + path(),
                                      "XDG_DATA_HOME=" + path() + "/share",
                                      "XDG_CONFIG_HOME=" + path() + "/config",
                                      "XDG_CACHE_HOME=" + path() + "/cache",
                                      "XDG_RUNTIME_DIR=" + runtime(),
                                      "ORVANE_NO_SYSTEM_CHANGES=1",
                                      "ZUVEVE_SENTRY_DSN=",
                                      "QT_QPA_PLATFORM=" + platform,
                                      "PATH=/usr/bin:/bin",
                                      "LC_ALL=C.UTF-8"};
        if (const char* d = std::getenv("DISPLAY")) e.push_back(std::string("DISPLAY=") + d);
        // A sanitizer run's options (its suppressions) hold for the program too.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) e.push_back(std::string(name) + "=" + v);
        return e;
    }

    std::string log() const {
        QFile f(QString::fromStdString(log_file()));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }
    int count(const std::string& part) const {
        const std::string text = log();
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    bool wait_for(const std::string& part, int times = 1, std::chrono::seconds limit = 60s) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (count(part) >= times) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

// One run of the program with its standard output and error captured.
class Launch {
public:
    Launch(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            const int null_in = ::open("/dev/null", O_RDONLY);
            ::dup2(null_in, 0);
            std::vector<std::string> argv = {program()};
            argv.insert(argv.end(), args.begin(), args.end());
            std::vector<char*> a, e;
            for (auto& s : argv) a.push_back(s.data());
            a.push_back(nullptr);
            auto env_copy = env;
            for (auto& s : env_copy) e.push_back(s.data());
            e.push_back(nullptr);
            ::execve(a[0], a.data(), e.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Launch() {
        if (pid_ > 0 && !code_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // The exit code once it ended within the limit.
    std::optional<int> wait(std::chrono::milliseconds limit) {
        if (code_) return code_;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            drain();
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                drain();
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return code_;
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
    }
    bool running() { return !wait(0ms).has_value(); }
    // A polite end: SIGTERM, then the exit code.
    std::optional<int> stop() {
        if (pid_ > 0 && !code_) ::kill(pid_, SIGTERM);
        return wait(20s);
    }
    const std::string& out() const { return out_text_; }
    const std::string& err() const { return err_text_; }

private:
    void drain() {
        for (auto [fd, text] : {std::pair{out_, &out_text_}, std::pair{err_, &err_text_}}) {
            if (fd < 0) continue;
            pollfd p{fd, POLLIN, 0};
            while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
                char buf[4096];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                text->append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::optional<int> code_;
    std::string out_text_, err_text_;
};

constexpr char kUp[] = "Boot: UI ready in";
constexpr char kAsked[] = "Single instance: another launch asked for the window";
constexpr char kStoodDown[] = "Exit: already running, so I raised that window and stood down";

std::optional<std::string> xdotool(const std::vector<std::string>& args) {
    const std::string tool = orvane::test::find_program("xdotool");
    if (tool.empty()) return std::nullopt;
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return orvane::test::x_tool(argv);
}

}  // namespace

TEST(Instance, SecondCopyStandsDownAndTheFirstComesForward) {
    orvane::test::XSession x;
    const std::string why = x.start();
    if (!why.empty()) GTEST_SKIP() << why;
    Home home;
    Launch first({}, home.env("xcb"));
    ASSERT_TRUE(home.wait_for(kUp)) << home.log();

    // The window goes to the background, so coming forward can be seen.
    std::optional<std::string> win = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Orvane$"});
    if (win) {
        win = win->substr(0, win->find('\n'));
        xdotool({"windowminimize", "--sync", *win});
    }

    Launch second({}, home.env("xcb"));
    EXPECT_EQ(second.wait(30s), 0);
    EXPECT_EQ(home.count(kStoodDown), 1);
    // The second copy's probe and its "raise" each count as an ask, and the
    // probe's may be read after the raise's: both must be in before the
    // self-test below is held to asking nothing.
    EXPECT_TRUE(home.wait_for(kAsked, 2));
    EXPECT_TRUE(first.running());
    EXPECT_EQ(home.count(kUp), 1);  // the second never came up
    if (win) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::optional<std::string> active;
        while (std::chrono::steady_clock::now() < deadline) {
            active = xdotool({"getactivewindow"});
            if (active && active->substr(0, active->find('\n')) == *win) break;
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(active);
        EXPECT_EQ(active->substr(0, active->find('\n')), *win);
    }

    // A self-test beside the live copy asks nothing of it.
    const int asked = home.count(kAsked);
    Launch selftest({"--selftest"}, home.env("xcb"));
    EXPECT_EQ(selftest.wait(60s), 0);
    EXPECT_EQ(selftest.out(), "SELFTEST OK\n");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(home.count(kAsked), asked);
    EXPECT_TRUE(first.running());
    EXPECT_EQ(first.stop(), 0);
}

// A second start while the first-run wizard is up brings the wizard
// forward, not the main window behind it.
TEST(Instance, ASecondStartDuringTheSetupRaisesTheWizard) {
    orvane::test::XSession x;
    const std::string why = x.start();
    if (!why.empty()) GTEST_SKIP() << why;
    if (orvane::test::find_program("xdotool").empty()) GTEST_SKIP() << "xdotool not installed";
    Home home(false);
    // No splash and the maker's note seen: the wizard is the first window.
    QDir().mkpath(QString::fromStdString(home.path() + "/share/Vardenne"));
    QFile config(QString::fromStdString(home.path() + "/share/Vardenne/config.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("{\"settings\": {\"show_launch_splash\": false}, \"state\": {\"feedback_welcome_shown\": true}}\n");
    config.close();
    Launch first({}, home.env("xcb"));
    std::optional<std::string> wizard =
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^Welcome to Orvane$"});
    ASSERT_TRUE(wizard) << home.log();
    wizard = wizard->substr(0, wizard->find('\n'));
    xdotool({"windowminimize", "--sync", *wizard});

    Launch second({}, home.env("xcb"));
    EXPECT_EQ(second.wait(30s), 0);
    EXPECT_TRUE(home.wait_for(kAsked));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::optional<std::string> active;
    while (std::chrono::steady_clock::now() < deadline) {
        active = xdotool({"getactivewindow"});
        if (active && active->substr(0, active->find('\n')) == *wizard) break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(active);
    EXPECT_EQ(active->substr(0, active->find('\n')), *wizard);
    // The main window stays behind the setup, unshown (given the time a
    // window takes to map).
    std::this_thread::sleep_for(1500ms);
    const std::optional<std::string> main_window = xdotool({"search", "--onlyvisible", "--name", "^Orvane$"});
    EXPECT_TRUE(!main_window || main_window->empty()) << *main_window;
    EXPECT_EQ(first.stop(), 0);
}

TEST(Instance, TenPairsStartedAtOnceGiveOnePrimaryEach) {
    constexpr int kPairs = 10;
    std::vector<std::unique_ptr<Home>> homes;
    std::vector<std::unique_ptr<Launch>> runs;
    for (int i = 0; i < kPairs; ++i) homes.push_back(std::make_unique<Home>());
    for (int i = 0; i < kPairs; ++i) {
        runs.push_back(std::make_unique<Launch>(std::vector<std::string>{}, homes[i]->env("offscreen")));
        runs.push_back(std::make_unique<Launch>(std::vector<std::string>{}, homes[i]->env("offscreen")));
    }
    for (int i = 0; i < kPairs; ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        Launch& a = *runs[2 * i];
        Launch& b = *runs[2 * i + 1];
        // Exactly one of the two stands down (exit 0) and the other comes up.
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (a.running() && b.running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        const bool a_left = !a.running();
        const bool b_left = !b.running();
        ASSERT_NE(a_left, b_left) << homes[i]->log();
        Launch& left = a_left ? a : b;
        Launch& stays = a_left ? b : a;
        EXPECT_EQ(left.wait(0ms), 0);
        EXPECT_TRUE(homes[i]->wait_for(kUp, 1, 120s)) << homes[i]->log();
        EXPECT_EQ(homes[i]->count(kStoodDown), 1);
        EXPECT_TRUE(stays.running());
    }
    for (auto& r : runs) r->stop();
}

TEST(Instance, SelfTestAloneBootsInOrderAndLeavesNothingRunning) {
    Home home;
    Launch run({"--selftest"}, home.env("offscreen"));
    ASSERT_EQ(run.wait(90s), 0) << run.err();
    EXPECT_EQ(run.out(), "SELFTEST OK\n");
    // No lock, no socket: nothing in the runtime folder.
    EXPECT_TRUE(QDir(QString::fromStdString(home.runtime())).isEmpty());
    const std::string log = home.log();
    const std::vector<std::string> order = {"Orvane starting (admin=", "Fonts: family=", "Palette: accent applied",
                                            kUp, "selftest: startup construction OK"};
    std::size_t at = 0;
    for (const auto& line : order) {
        const auto found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found + line.size();
    }
    EXPECT_EQ(log.find("Exit:"), std::string::npos);  // no exit recorded, no quit handler ran
}

TEST(Instance, BridgeSwitchHandsOverAndExitsWithItsCode) {
    Home home(false);
    // No display and no platform plugin: the bridge needs neither.  Standard
    // input is empty, so it stops at once with the bridge's own code.
    std::vector<std::string> env;
    for (const auto& e : home.env("offscreen"))
        if (e.rfind("DISPLAY=", 0) != 0 && e.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(e);
    env.push_back("ORVANE_MCP_TOKEN=marker-key-7Q");
    Launch run({"--port", "9000", "--mcp-bridge"}, env);
    ASSERT_EQ(run.wait(30s), 0);
    EXPECT_EQ(run.err(),
              "orvane bridge: started, talking to http://127.0.0.1:9000/mcp\n"
              "orvane bridge: stdin closed, stopping\n");
    EXPECT_EQ(run.out(), "");
    // Nothing of the program ran: no log, no data or configuration folder.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(home.log_file())));
    EXPECT_FALSE(QDir(QString::fromStdString(home.path() + "/share")).exists());
    EXPECT_FALSE(QDir(QString::fromStdString(home.path() + "/config")).exists());

    Launch version({"--mcp-bridge", "--version"}, env);
    ASSERT_EQ(version.wait(30s), 0);
    EXPECT_EQ(version.out(), std::string(ORVANE_VERSION) + "\n");
}

int main(int argc, char** argv) {
    // The X server's window manager and everything else this program starts
    // write into a home of the run's own (each start of the program gets
    // its own besides).
    orvane::test::PrivateHome home("instance");
    if (!home.valid()) {
        std::printf("instance tests: no private home could be made\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
