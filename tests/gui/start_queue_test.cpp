// The start's asks one at a time, on timers the test runs by hand: in the
// order they fall due, each after the one on screen has gone, none while
// something holds them back (the setup, Start your day, a modal box) nor
// in the gap after a hold, a window that stays holding nothing back, and
// nothing dropped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

#include "gui/day/startup_appearance/start_queue.h"

namespace orvane::gui::startup_appearance {
namespace {

// Single-shot timers on a clock the test moves.
struct HandTimers {
    std::multimap<long long, std::function<void()>> due;
    long long now = 0;
    SingleShot single_shot() {
        return [this](int ms, std::function<void()> fn) { due.emplace(now + ms, std::move(fn)); };
    }
    void advance(long long ms) {
        const long long end = now + ms;
        while (!due.empty() && due.begin()->first <= end) {
            auto it = due.begin();
            now = it->first;
            auto fn = std::move(it->second);
            due.erase(it);
            fn();
        }
        now = end;
    }
};

struct QueueRig {
    QWidget window;
    HandTimers timers;
    bool held = false;
    std::vector<QString> shown;
    std::map<QString, QPointer<QWidget>> windows;
    StartQueue* queue = nullptr;

    QueueRig() {
        queue = &start_queue(&window);
        queue->set_single_shot(timers.single_shot());
        queue->set_hold([this] { return held; });
    }
    ~QueueRig() {
        for (auto& [name, w] : windows) delete w.data();
    }
    // An ask that shows a window of its own.
    StartQueue::Show ask(const QString& name) {
        return [this, name]() -> QWidget* {
            shown.push_back(name);
            auto* w = new QWidget;
            w->setWindowTitle(name);
            w->show();
            windows[name] = w;
            return w;
        };
    }
    int on_screen() const {
        int n = 0;
        for (const auto& [name, w] : windows) n += w && w->isVisible();
        return n;
    }
};

// Qt's warnings while a test runs (a refused connection is only a warning).
QStringList g_warnings;
void note_warning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_warnings << text;
}

TEST(StartQueue, AsksComeOneAtATimeInTheOrderTheyFallDue) {
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(note_warning);
    QueueRig r;
    r.queue->arm("What's new", 1200, r.ask("What's new"));
    r.queue->arm("usage ask", 45000, r.ask("usage ask"));
    r.queue->arm("screen awareness", 30000, r.ask("screen awareness"));
    r.timers.advance(1200);
    EXPECT_EQ(r.shown, std::vector<QString>{"What's new"});
    // Left open for a minute: the others are due and wait, none over it.
    r.timers.advance(60000);
    EXPECT_EQ(r.shown, std::vector<QString>{"What's new"});
    EXPECT_EQ(r.queue->waiting(), (QStringList{"screen awareness", "usage ask"}));
    EXPECT_EQ(r.on_screen(), 1);
    // Closed: the next one after the gap, in the order they fell due.
    r.windows["What's new"]->close();
    r.timers.advance(0);
    r.timers.advance(kStartAskGapMs - 1);
    EXPECT_EQ(r.shown.size(), 1u);
    r.timers.advance(1);
    EXPECT_EQ(r.shown, (std::vector<QString>{"What's new", "screen awareness"}));
    // A window deleted rather than closed counts as gone too.
    delete r.windows["screen awareness"].data();
    r.timers.advance(kStartAskGapMs);
    EXPECT_EQ(r.shown.back(), "usage ask");
    EXPECT_EQ(r.on_screen(), 1);
    EXPECT_TRUE(r.queue->waiting().isEmpty());
    qInstallMessageHandler(previous);
    // Every watch on a shown ask was taken: the deletion watch too.
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QStringLiteral("; ")).toStdString();
}

TEST(StartQueue, NothingShowsWhileHeldAndNothingIsDropped) {
    QueueRig r;
    r.held = true;  // the setup wizard, or Start your day filling the window
    r.queue->arm("What's new", 1200, r.ask("What's new"));
    r.queue->arm("usage ask", 45000, r.ask("usage ask"));
    r.timers.advance(120000);
    EXPECT_TRUE(r.shown.empty());
    EXPECT_EQ(r.queue->waiting(), (QStringList{"What's new", "usage ask"}));
    r.held = false;
    // The next look, then the gap after the hold.
    r.timers.advance(kStartAskPollMs);
    EXPECT_TRUE(r.shown.empty());
    r.timers.advance(kStartAskGapMs);
    EXPECT_EQ(r.shown, std::vector<QString>{"What's new"});

    // A modal box up holds the queue as well.
    r.windows["What's new"]->close();
    r.timers.advance(0);
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QApplication::activeModalWidget() || !modal.isVisible());
    r.timers.advance(kStartAskGapMs + kStartAskPollMs);
    if (QApplication::activeModalWidget()) {
        EXPECT_EQ(r.shown.size(), 1u);
    }
    modal.close();
    r.timers.advance(kStartAskPollMs + kStartAskGapMs);
    EXPECT_EQ(r.shown.back(), "usage ask");
}

// The maker's note answered just as the queue's next look falls due (a
// late loop runs that look before the setup wizard the answer opens on the
// next turn): the companion due behind the note does not come up between
// them, but waits the gap, then the wizard, then the gap after it.
TEST(StartQueue, AHoldThatEndsWaitsTheGapSoWhatItOpensNextHoldsTheQueue) {
    QueueRig r;
    r.held = true;  // the maker's note
    r.queue->arm("companion", 1201, r.ask("companion"), false, StartQueue::Turn::Last);
    r.timers.advance(1201);  // due and held: the next look at 1701
    r.timers.advance(499);
    r.held = false;
    r.timers.single_shot()(1, [&r] { r.held = true; });  // the wizard, after that look
    r.timers.advance(1);
    EXPECT_TRUE(r.shown.empty());
    r.timers.advance(60000);  // the setup read for a minute
    EXPECT_TRUE(r.shown.empty());
    r.held = false;
    r.timers.advance(kStartAskGapMs - 1);
    EXPECT_TRUE(r.shown.empty());
    r.timers.advance(kStartAskPollMs + 1);
    EXPECT_EQ(r.shown, std::vector<QString>{"companion"});
}

TEST(StartQueue, AWindowThatStaysHoldsNoLaterAskBackAndAnEmptyAskIsPassed) {
    QueueRig r;
    // The companion: it waits for What's new, then stays up beside the rest.
    r.queue->arm("What's new", 1200, r.ask("What's new"));
    r.queue->arm("companion", 1201, r.ask("companion"), false);
    r.queue->arm("nothing to say", 2000, [] { return static_cast<QWidget*>(nullptr); });
    r.queue->arm("usage ask", 45000, r.ask("usage ask"));
    r.timers.advance(5000);
    EXPECT_EQ(r.shown, std::vector<QString>{"What's new"});
    r.windows["What's new"]->close();
    r.timers.advance(0);
    r.timers.advance(kStartAskGapMs);
    EXPECT_EQ(r.shown, (std::vector<QString>{"What's new", "companion"}));
    r.timers.advance(45000);
    EXPECT_EQ(r.shown, (std::vector<QString>{"What's new", "companion", "usage ask"}));
    EXPECT_TRUE(r.windows["companion"]->isVisible());
}


TEST(StartQueue, AfterALongHoldTheTourGoesFirstTheCompanionLastAndARepeatedCheckWaitsOnce) {
    QueueRig r;
    r.held = true;  // the setup, then Start your day
    r.queue->arm("What's new", 1200, [] { return static_cast<QWidget*>(nullptr); });  // a fresh install
    r.queue->arm("companion", 1201, r.ask("companion"), false, StartQueue::Turn::Last);
    r.queue->arm("finish setup offer", 20000, r.ask("finish setup offer"));
    r.queue->arm("usage ask", 45000, r.ask("usage ask"));
    r.timers.advance(50000);
    EXPECT_EQ(r.queue->waiting(), (QStringList{"What's new", "finish setup offer", "usage ask", "companion"}));
    // The once-a-day check falls due twice while held: it waits once.
    r.queue->arm("once-a-day asks", 0, r.ask("once-a-day asks"));
    r.queue->arm("once-a-day asks", 0, r.ask("once-a-day asks"));
    r.timers.advance(0);
    EXPECT_EQ(r.queue->waiting().count("once-a-day asks"), 1);
    EXPECT_EQ(r.queue->waiting().back(), "companion");

    // The setup ends with "Show me around": the tour, 700 ms on, before all
    // that waited, and nothing in the 700 ms before it.
    r.queue->arm("guided tour", 700, r.ask("guided tour"), true, StartQueue::Turn::First);
    r.held = false;
    r.timers.advance(699);
    EXPECT_TRUE(r.shown.empty());
    r.timers.advance(1);
    EXPECT_EQ(r.shown, std::vector<QString>{"guided tour"});
    r.timers.advance(60000);
    EXPECT_EQ(r.shown.size(), 1u);

    // Each of the rest after the one before has gone, the companion last.
    for (const char* next : {"finish setup offer", "usage ask", "once-a-day asks", "companion"}) {
        r.windows[r.shown.back()]->close();
        r.timers.advance(0);
        r.timers.advance(kStartAskGapMs - 1);
        EXPECT_EQ(r.on_screen(), 0) << next;
        r.timers.advance(1);
        EXPECT_EQ(r.shown.back(), next);
        EXPECT_EQ(r.on_screen(), 1);
    }
    // The companion stays and holds nothing back, past the gap.
    r.queue->arm("screen awareness", 0, r.ask("screen awareness"));
    r.timers.advance(kStartAskGapMs - 1);
    EXPECT_EQ(r.shown.back(), "companion");
    r.timers.advance(1);
    EXPECT_EQ(r.shown.back(), "screen awareness");
    EXPECT_TRUE(r.windows["companion"]->isVisible());
    r.queue->arm("administrator warning", 0, r.ask("administrator warning"));
    r.timers.advance(kStartAskGapMs * 3);
    EXPECT_EQ(r.shown.back(), "screen awareness");
}

}  // namespace
}  // namespace orvane::gui::startup_appearance
