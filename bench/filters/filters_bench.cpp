// What the application-wide filters of the shells add to every event:
// 100,000 mixed events sent to a widget through the application, with the
// frameless chrome guard, the two dialog filters and the keyboard focus
// ring installed, against none.  Offscreen.  Target: under 0.2 µs added per
// event (each filter looks at the event's type before anything else).
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/theme/dialog_filters.h"
#include "gui/theme/frameless_chrome.h"
#include "gui/theme/kbd_focus.h"
#include "private_home_dir.h"

namespace theme = orvane::gui::theme;

namespace {

constexpr int kEvents = 100000;
constexpr int kRounds = 15;

// The mix: what reaches a window most (pointer moves, hover, timers, key
// presses and releases of letters, enter and leave, the program's own
// events), none of which does real work in the target.
std::vector<std::unique_ptr<QEvent>> make_mix() {
    std::vector<std::unique_ptr<QEvent>> mix;
    const QPointF p(10, 10);
    mix.push_back(std::make_unique<QMouseEvent>(QEvent::MouseMove, p, p, p, Qt::NoButton, Qt::NoButton,
                                                Qt::NoModifier));
    mix.push_back(std::make_unique<QEvent>(QEvent::HoverMove));
    mix.push_back(std::make_unique<QTimerEvent>(0));
    mix.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    mix.push_back(std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    mix.push_back(std::make_unique<QEvent>(QEvent::Enter));
    mix.push_back(std::make_unique<QEvent>(QEvent::Leave));
    mix.push_back(std::make_unique<QEvent>(QEvent::User));
    return mix;
}

double run_once(QWidget* target, const std::vector<std::unique_ptr<QEvent>>& mix) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEvents; ++i) QCoreApplication::sendEvent(target, mix[i % mix.size()].get());
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / kEvents;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QWidget target;
    target.resize(200, 100);
    const auto mix = make_mix();

    QObject* chrome = theme::frameless_chrome::install();
    QObject* entrance = theme::install_dialog_entrance_filter();
    QObject* interaction = theme::install_dialog_interaction_filter();
    QObject* ring = theme::KeyboardFocusRing::install();
    const std::vector<QObject*> filters{chrome, entrance, interaction, ring};
    const auto set_filters = [&](bool on) {
        for (QObject* f : filters) {
            app.removeEventFilter(f);
            if (on) app.installEventFilter(f);
        }
    };

    run_once(&target, mix);  // warm up
    std::vector<double> none, with;
    for (int r = 0; r < kRounds; ++r) {
        set_filters(false);
        none.push_back(run_once(&target, mix));
        set_filters(true);
        with.push_back(run_once(&target, mix));
    }
    const double base = median(none);
    const double filtered = median(with);
    const double added = filtered - base;
    std::printf("shell filters: %d events x %d rounds, median ns/event: none %.1f, with the four filters %.1f\n",
                kEvents, kRounds, base, filtered);
    std::printf("shell filters: added %.1f ns per event (target < 200 ns): %s\n", added,
                added < 200.0 ? "met" : "MISSED");
    return added < 200.0 ? 0 : 1;
}
