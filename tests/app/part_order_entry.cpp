// The whole program over the OS layer's fake on a private home, quit once
// its event loop runs and no held thread is left: every part it made is let
// go, and the parts that go with the program go in the reverse of their
// making, so none outlives a part made before it, which it may use.  Prints
// "part order: PASSED" or what went wrong, with the order the parts took.
//
// Without ORVANE_PART_ORDER_E2E set it is the program as it ships.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/worker_threads.h"
#include "gui/preferences/sync/sync_worker.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;

struct Event {
    std::string what;  // "made", "let go" or "dropped"
    std::string part;
};
std::vector<Event>& trace() {
    static std::vector<Event> t;
    return t;
}

void say(const std::string& s) {
    std::printf("part order: %s\n", s.c_str());
    std::fflush(stdout);
}

// Quits once the loop has run a moment and no held thread is running, so
// the program ends by letting its members go rather than by the way out
// that leaves them to a thread still using them.
void arm() {
    auto* poll = new QTimer(QCoreApplication::instance());
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(poll, &QTimer::timeout, [poll, since] {
        const bool looping = QThread::currentThread()->loopLevel() >= 1;
        const bool idle = workers::wait(std::chrono::milliseconds(0)) == 0 && gui::sync::live_sync_workers() == 0;
        if (!looping || since->elapsed() < 1500 || (!idle && since->elapsed() < 60000)) return;
        poll->stop();
        delete since;
        QCoreApplication::quit();
    });
    poll->start(100);
}

std::string listed(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

bool check() {
    std::vector<std::string> made, dropped;
    std::map<std::string, int> held;
    for (const Event& e : trace()) {
        if (e.what == "made") {
            ++held[e.part];
            made.erase(std::remove(made.begin(), made.end(), e.part), made.end());
            made.push_back(e.part);
        } else {
            if (--held[e.part] < 0) {
                say("FAILED: " + e.part + " went without having been made");
                return false;
            }
            if (e.what == "dropped") dropped.push_back(e.part);
            else made.erase(std::remove(made.begin(), made.end(), e.part), made.end());
        }
    }
    for (const auto& [part, count] : held)
        if (count > 0) {
            say("FAILED: " + part + " was never let go");
            return false;
        }
    for (const char* part : {"application", "config", "missions", "window", "monitor"})
        if (std::find(dropped.begin(), dropped.end(), part) == dropped.end()) {
            say(std::string("FAILED: ") + part + " did not go with the program");
            return false;
        }
    std::vector<std::string> expected(made.rbegin(), made.rend());
    if (dropped != expected) {
        for (std::size_t i = 0; i < std::min(dropped.size(), expected.size()); ++i)
            if (dropped[i] != expected[i]) {
                say("FAILED: " + dropped[i] + " went where " + expected[i] + " should have gone");
                break;
            }
        say("made:    " + listed(made));
        say("dropped: " + listed(dropped));
        return false;
    }
    say("the " + std::to_string(dropped.size()) + " parts went in the reverse of their making: " + listed(dropped));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    app::BootOptions options;
    options.shell = test::entry_shell();
    const char* on = std::getenv("ORVANE_PART_ORDER_E2E");
    if (!on || !*on) return app::program_main(argc, argv, options);
    os::fake::FakePlatform fake;
    os::set_platform(&fake.platform);
    options.part_trace = [](const char* what, const char* part) { trace().push_back({what, part}); };
    qAddPreRoutine(arm);
    const int rc = app::program_main(argc, argv, options);
    const bool ok = check();
    say(ok ? "PASSED" : "FAILED");
    os::set_platform(nullptr);
    return ok ? rc : 1;
}
