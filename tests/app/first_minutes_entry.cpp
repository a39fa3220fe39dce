// The whole program as it ships, with a driver that meets its first minutes
// as a new person would and watches what comes up on screen.  ORVANE_FIRST_
// MINUTES names the walk:
//
//   confirm    a first run: the maker's note answered while the program is
//              late, the setup read for 46 s (the question about usage
//              counts falls due meanwhile), "Just take me in", then Start your
//              day written by hand and Confirm & Start;
//   tour       the same setup ended with "Show me around": the tour first;
//   returning  a set-up profile coming from an older version with the day to
//              start: Start your day, then What's new left open past the time
//              of the finish-setup capsule and the tips.
//
// Through every walk: never two of the start's windows (the maker's note,
// the setup wizard, Start your day, the tour, What's new, the usage
// question, a capsule, a start-up tip) on screen at once, none over the
// wizard or Start your day, and the floating companion's first showing
// after every ask that was due with it, with nothing else up.  No text of
// the setup wizard names Windows on this desktop.  Each ask is
// answered or closed as a person would.  Every state's screen goes to
// ORVANE_SCREENSHOT_DIR.  The driver prints "first minutes e2e: PASSED" or
// its failures, then quits the program.
//
// Without ORVANE_FIRST_MINUTES set it is the program as it ships.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "boot.h"
#include "fakes/entry_shell.h"
#include "fakes/screenshots.h"
#include "start_screen.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/preferences/feedback/feedback_welcome.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/anywhere/anywhere_flows/features_tip.h"
#include "gui/window/onboarding/wizard.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/window/tour/tour.h"
#include "gui/window/whats_new/changelog_dialog.h"

namespace {

using namespace orvane;

enum class Walk { Confirm, Tour, Returning };

struct Run {
    Walk walk = Walk::Confirm;
    std::vector<std::string> failures;
    std::set<std::string> said;
    int step = 0;
    QElapsedTimer since;  // in the step
    QElapsedTimer run;
    std::vector<std::string> order;  // each ask as it first came up
    std::string up_before;           // what was on screen at the last look
    bool companion_seen = false;
    bool usage_answered = false;
    bool note_answered = false;
    std::map<std::string, qint64> first_up;
};
Run* run_ = nullptr;

void say(const std::string& s) {
    std::printf("first minutes e2e: %s\n", s.c_str());
    std::fflush(stdout);
}
void fail(const std::string& s) {
    // A fault that lasts is told once.
    if (!run_->said.insert(s).second) return;
    run_->failures.push_back(s);
    say("FAILED: " + s);
}

using test::start_screen::companion;
using test::start_screen::day_form;
using test::start_screen::shown;
using test::start_screen::usage_box;
using test::start_screen::whats_new;

// The main window, shown or not.
gui::dashboard::Dashboard* window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<gui::dashboard::Dashboard*>(w)) return d;
    return nullptr;
}
gui::onboarding::OnboardingWizardV2* wizard() { return shown<gui::onboarding::OnboardingWizardV2>(); }
gui::feedback::welcome::FeedbackWelcomeDialog* note() { return shown<gui::feedback::welcome::FeedbackWelcomeDialog>(); }
gui::surfaces::DesktopCapsule* capsule() {
    for (gui::surfaces::DesktopCapsule* c : gui::surfaces::capsule_stack())
        if (c && c->isVisible() && !c->closing()) return c;
    return nullptr;
}
gui::tour::TourChipController* tour() {
    gui::dashboard::Dashboard* w = window();
    gui::tour::TourChipController* t = w ? gui::tour::tour_of(*w) : nullptr;
    return t && t->running() ? t : nullptr;
}
gui::surfaces::Toast* tip() {
    gui::dashboard::Dashboard* w = window();
    if (!w || !w->isVisible()) return nullptr;
    for (auto* t : w->findChildren<gui::surfaces::Toast*>()) {
        if (!t->isVisible() || t->dismissed()) continue;
        const QString text = t->message_label() ? t->message_label()->text() : QString();
        if (text == QString::fromLatin1(gui::anywhere_flows::kPowersTip) ||
            text == QString::fromLatin1(gui::features_directory::ONCE_TIP))
            return t;
    }
    return nullptr;
}

// The start's windows on screen now, by name.
std::vector<std::string> up() {
    std::vector<std::string> out;
    if (note()) out.push_back("the maker's note");
    if (wizard()) out.push_back("the setup wizard");
    if (day_form()) out.push_back("Start your day");
    if (tour()) out.push_back("the tour");
    if (whats_new()) out.push_back("What's new");
    if (usage_box()) out.push_back("the usage question");
    if (capsule()) out.push_back("a capsule");
    if (tip()) out.push_back("a start-up tip");
    return out;
}
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : " and ") + n;
    return s;
}

const char* walk_name() {
    switch (run_->walk) {
    case Walk::Tour:
        return "tour";
    case Walk::Returning:
        return "returning";
    case Walk::Confirm:
        break;
    }
    return "confirm";
}

// The first text of the window (labels, buttons, tooltips, its pages
// not shown yet too) that names Windows, "this PC" or a "Win" key, which
// this desktop is not; empty when none does.
std::string windows_words_in(QWidget* window) {
    static const QRegularExpression words(QStringLiteral("Windows|this PC|\\bWin\\b"));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QStringList texts{w->toolTip()};
        if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        for (const QString& t : texts)
            if (words.match(t).hasMatch()) return t.left(160).toStdString();
    }
    return {};
}

void shot(const std::string& name) {
    test::start_screen::shot(QString::fromStdString(std::string("first-minutes-") + walk_name() + "-" + name));
}

void next_step() {
    ++run_->step;
    run_->since.restart();
}

void finish() {
    say(run_->failures.empty() ? "PASSED" : "FAILED (" + std::to_string(run_->failures.size()) + ")");
    QTimer::singleShot(200, qApp, [] { QCoreApplication::quit(); });
}

// Seen at every look: one of the start's windows at a time, and the
// companion's first showing alone.
void watch() {
    const std::vector<std::string> now = up();
    if (now.size() > 1) fail(joined(now) + " on screen at once");
    for (const std::string& n : now)
        if (!run_->first_up.count(n)) {
            run_->first_up[n] = run_->run.elapsed();
            run_->order.push_back(n);
            say("up: " + n);
        }
    if (companion() && !run_->companion_seen) {
        run_->companion_seen = true;
        run_->order.push_back("the companion");
        say("up: the companion");
        if (!now.empty()) fail("the companion came up over " + joined(now));
        if (!run_->up_before.empty()) fail("the companion came up in the same instant as " + run_->up_before);
    }
    if (companion() && (wizard() || day_form())) fail("the companion over the setup or Start your day");
    run_->up_before = joined(now);
}

// A person answers what is up: a capsule is closed, the usage question gets
// No, a tip is left to go by itself.  Answers whether something was up.
bool answer_what_is_up(qint64 after_ms) {
    if (gui::surfaces::DesktopCapsule* c = capsule()) {
        if (run_->since.elapsed() < after_ms) return true;
        shot("capsule-alone");
        c->dismiss();
        run_->since.restart();
        return true;
    }
    if (gui::controls::MessageDialog* box = usage_box()) {
        if (run_->since.elapsed() < after_ms) return true;
        shot("usage-question-alone");
        for (QPushButton* b : box->buttons())
            if (b->text() == "No") b->click();
        run_->usage_answered = true;
        run_->since.restart();
        return true;
    }
    if (tip()) {
        if (run_->since.elapsed() > after_ms && !run_->first_up.count("tip shot")) {
            run_->first_up["tip shot"] = 0;
            shot("tip-alone");
        }
        return true;
    }
    if (gui::whats_new::ChangelogDialog* d = whats_new()) {
        if (run_->since.elapsed() < after_ms) return true;
        d->got_it()->click();
        run_->since.restart();
        return true;
    }
    return false;
}

// Start your day written by hand: the day's intent, "I'll write them
// myself", one task, Confirm & Start.
bool confirm_the_day(gui::daily_mission::MissionForm* form) {
    if (!form || !form->intent_input() || !form->write_myself_button()) return false;
    form->intent_input()->setPlainText(QStringLiteral("Write the quarterly report"));
    form->write_myself_button()->click();
    if (form->new_task_input()) {
        form->new_task_input()->setText(QStringLiteral("Outline the report"));
        form->add_task_from_field();
    }
    QPushButton* confirm = form->primary_button();
    if (!confirm || !confirm->isVisible() || !confirm->isEnabled()) return false;
    say("Start your day: " + confirm->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString());
    confirm->click();
    return true;
}

// The walks' steps.  Each answers false to be looked at again in 100 ms.
void tick() {
    watch();
    const qint64 in_step = run_->since.elapsed();
    const Walk walk = run_->walk;
    switch (run_->step) {
    case 0:  // A fresh install: the maker's note, then the wizard; a set-up
             // profile: Start your day.
        if (walk == Walk::Returning) {
            if (day_form()) {
                shot("1-day-alone");
                next_step();
            } else if (in_step > 30000) {
                fail("Start your day did not show");
                return finish();
            }
            break;
        }
        if (auto* n = note(); n && !run_->note_answered && run_->first_up.count("the maker's note") &&
                               run_->run.elapsed() - run_->first_up["the maker's note"] > 2500) {
            // Read for a while (the companion falls due behind it), then
            // answered while the program is late, as on a loaded machine:
            // the loop is kept busy past the queue's next look, so the look
            // and the click are due together and the look runs right
            // after the click, before anything the click posted.
            run_->note_answered = true;
            QPointer<gui::feedback::welcome::FeedbackWelcomeDialog> answer(n);
            QTimer::singleShot(0, qApp, [] { QThread::msleep(gui::startup_appearance::kStartAskPollMs + 200); });
            QTimer::singleShot(1, qApp, [answer] {
                if (answer) answer->ok_button()->click();
            });
            run_->since.restart();
        } else if (wizard()) {
            shot("setup-wizard-alone");
            if (const std::string t = windows_words_in(wizard()); !t.empty())
                fail("the setup wizard names Windows on this desktop: " + t);
            next_step();
        } else if (in_step > 40000) {
            fail("the setup wizard did not show");
            return finish();
        }
        break;
    case 1:
        if (walk == Walk::Returning) {
            // Past the tips' time and What's new's: nothing over the day.
            if (in_step > 11000) {
                shot("2-day-still-alone");
                if (day_form() && day_form()->skip_button()) day_form()->skip_button()->click();
                else fail("no way to skip the mission");
                next_step();
            }
            break;
        }
        // The setup read for 46 s: the usage question falls due behind it.
        if (in_step > 46000) {
            shot("setup-wizard-still-alone");
            if (gui::onboarding::OnboardingWizardV2* w = wizard()) w->finish(walk == Walk::Tour);
            else fail("the setup wizard went away by itself");
            next_step();
        }
        break;
    case 2:
        if (walk == Walk::Returning) {
            if (whats_new()) {
                QTimer::singleShot(600, qApp, [] { shot("3-whats-new-alone"); });
                next_step();
            } else if (in_step > 15000) {
                fail("What's new did not come after Start your day");
                return finish();
            }
            break;
        }
        if (walk == Walk::Tour) {
            if (tour()) {
                say("the tour: " + tour()->progress_label()->text().toStdString());
                next_step();
            } else if (in_step > 10000) {
                fail("the tour did not start after \"Show me around\"");
                return finish();
            }
            break;
        }
        if (day_form()) {
            if (in_step > 2000) {
                shot("day-after-setup-alone");
                if (!confirm_the_day(day_form())) {
                    fail("Start your day could not be confirmed");
                    return finish();
                }
                next_step();
            }
        } else if (in_step > 15000) {
            fail("Start your day did not come after the setup");
            return finish();
        }
        break;
    case 3:
        if (walk == Walk::Returning) {
            // Left open past the finish-setup capsule's 20 s.
            if (in_step > 21000) {
                if (auto* d = whats_new()) d->got_it()->click();
                next_step();
            }
            break;
        }
        if (walk == Walk::Tour) {
            if (in_step > 5000) {
                shot("tour-alone");
                if (gui::tour::TourChipController* t = tour()) t->stop_tour();
                next_step();
            }
            break;
        }
        next_step();
        break;
    case 4:  // Then each ask alone, answered in turn, the companion last.
        if (run_->companion_seen) {
            QTimer::singleShot(800, qApp, [] { shot("companion-after-the-asks"); });
            next_step();
            break;
        }
        if (answer_what_is_up(1500)) break;
        if (in_step > 40000) {
            fail("the companion did not come after the asks");
            return finish();
        }
        break;
    case 5: {
        // The walk's own order: the usage question, due during the setup,
        // came and was answered before the companion.
        if (in_step < 1500) break;
        if (walk != Walk::Returning && !run_->usage_answered)
            fail("the usage question that fell due during the setup never came before the companion");
        std::string order;
        for (const std::string& n : run_->order) order += (order.empty() ? "" : ", ") + n;
        say("order: " + order);
        return finish();
    }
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
    if (const char* walk = std::getenv("ORVANE_FIRST_MINUTES"); walk && *walk) {
        run = std::make_unique<Run>();
        run_ = run.get();
        const std::string w = walk;
        run->walk = w == "tour" ? Walk::Tour : w == "returning" ? Walk::Returning : Walk::Confirm;
        test::shots::open_folder();
        qAddPreRoutine(arm_driver);
    }
    app::BootOptions options;
    options.shell = test::entry_shell();
    return app::program_main(argc, argv, options);
}
