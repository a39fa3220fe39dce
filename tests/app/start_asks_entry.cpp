// The whole program as it ships, with a driver that watches what a second
// start puts on screen and answers it as a person would: Start your day
// first with nothing over it, then What's new alone, then (after the
// start-up tips) the floating companion, then, 45 s in, the question about
// usage counts as a box that holds nothing up.  It also checks the main
// window lies wholly on its screen.  Every step's screen goes to
// ORVANE_SCREENSHOT_DIR.  The driver prints "start asks e2e: PASSED" or its
// failures, then quits the program.
//
// Without ORVANE_START_ASKS_E2E set it is the program as it ships (the
// first-config self-test runs that way).
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "fakes/screenshots.h"
#include "start_screen.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/whats_new/changelog_dialog.h"

namespace {

using namespace orvane;

struct Run {
    std::vector<std::string> failures;
    int step = 0;
    QElapsedTimer since;  // in the step
    QElapsedTimer run;
};
Run* run_ = nullptr;

void say(const std::string& s) {
    std::printf("start asks e2e: %s\n", s.c_str());
    std::fflush(stdout);
}
void fail(const std::string& s) {
    run_->failures.push_back(s);
    say("FAILED: " + s);
}

using test::start_screen::companion;
using test::start_screen::day_form;
using test::start_screen::usage_box;
using test::start_screen::whats_new;
using test::start_screen::window;

void shot(const char* name) { test::start_screen::shot(QString::fromLatin1(name)); }

void next_step() {
    ++run_->step;
    run_->since.restart();
}

void finish() {
    say(run_->failures.empty() ? "PASSED" : "FAILED (" + std::to_string(run_->failures.size()) + ")");
    QTimer::singleShot(200, qApp, [] { QCoreApplication::quit(); });
}

// Never two of the start's windows over each other, and never a modal box.
void check_invariants() {
    const int up = (whats_new() ? 1 : 0) + (usage_box() ? 1 : 0) + (day_form() ? 1 : 0);
    if (up > 1) fail("two of Start your day, What's new and the usage question on screen at once");
    if (whats_new() && companion()) fail("What's new and the companion on screen at once");
    if (day_form() && companion()) fail("the companion over Start your day");
    if (QWidget* modal = QApplication::activeModalWidget())
        fail("a modal window is up: " + modal->windowTitle().toStdString());
}

void tick() {
    check_invariants();
    const qint64 in_step = run_->since.elapsed();
    switch (run_->step) {
    case 0:  // Start your day fills the window; what is due waits.
        if (day_form() && window()) {
            const QRect frame = window()->frameGeometry();
            const QRect area = window()->screen()->availableGeometry();
            if (!area.contains(frame))
                fail("the main window runs off its screen");
            next_step();
        } else if (in_step > 30000) {
            fail("Start your day did not show");
            return finish();
        }
        break;
    case 1:  // What's new is due at 1.2 s; 4 s in it still waits.
        if (in_step > 4000) {
            if (whats_new() || companion()) fail("an ask came up over Start your day");
            shot("start-asks-1-day-alone");
            if (QAbstractButton* skip = day_form() ? day_form()->skip_button() : nullptr) skip->click();
            else fail("no way to skip the mission");
            next_step();
        }
        break;
    case 2:  // The day page gone, What's new comes, alone.
        if (whats_new()) {
            QTimer::singleShot(600, qApp, [] { shot("start-asks-2-whats-new-alone"); });
            next_step();
        } else if (in_step > 15000) {
            fail("What's new did not come after Start your day");
            return finish();
        }
        break;
    case 3:
        if (in_step > 1500) {
            if (companion()) fail("the companion came beside What's new");
            if (auto* d = whats_new()) d->got_it()->click();
            next_step();
        }
        break;
    case 4:  // Then the companion, after the start-up tips that waited with it.
        if (companion()) {
            QTimer::singleShot(600, qApp, [] { shot("start-asks-3-companion"); });
            next_step();
        } else if (in_step > 35000) {
            fail("the companion did not come after What's new");
            return finish();
        }
        break;
    case 5:  // 45 s in: the usage question, holding nothing up.
        if (gui::controls::MessageDialog* box = usage_box()) {
            if (box->windowModality() != Qt::NonModal) fail("the usage question is modal");
            QTimer::singleShot(600, qApp, [] { shot("start-asks-4-usage-question"); });
            next_step();
        } else if (run_->run.elapsed() > 70000) {
            fail("the usage question did not come");
            return finish();
        }
        break;
    case 6:
        if (in_step > 1500) {
            if (gui::controls::MessageDialog* box = usage_box()) {
                for (QPushButton* b : box->buttons())
                    if (b->text() == "No") b->click();
            }
            next_step();
        }
        break;
    case 7:
        if (!usage_box()) return finish();
        if (in_step > 5000) {
            fail("No did not close the usage question");
            return finish();
        }
        break;
    default:
        return;
    }
    QTimer::singleShot(100, qApp, tick);
}

void arm_driver() {
    run_->run.start();
    run_->since.start();
    QTimer::singleShot(300, qApp, tick);
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<Run> run;
    if (const char* on = std::getenv("ORVANE_START_ASKS_E2E"); on && *on) {
        run = std::make_unique<Run>();
        run_ = run.get();
        test::shots::open_folder();
        qAddPreRoutine(arm_driver);
    }
    app::BootOptions options;
    options.shell = test::entry_shell();
    return app::program_main(argc, argv, options);
}
