// Goal drafts and goal-linked tasks through the whole program on a private
// X display, the driver inside it playing the person with xdotool.  The
// real AI engine is aimed at the loopback Messages stand-in, which answers
// the draft with a goal plan after a pause.  With setup answers in the
// profile: Calendar in the rail, then "Draft from what I told you" under the
// empty goal list; the busy line shows, then the drafted goals; "Put a step
// on a day" on the drafted goal puts a step on today; "Mark done" on that
// step on the Calendar completes its linked task, which Today then shows
// done.  The driver prints "goal draft e2e: PASSED" or its failures.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "ai/ai_engine.h"
#include "ai/goal_draft.h"
#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "e2e_driver.h"
#include "fakes/event_wait.h"
#include "fakes/fake_messages_server.h"
#include "fakes/screenshots.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/calendar_clock/calendar_view/goal_fields.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/toolkit/surfaces/toast.h"

namespace {

using namespace orvane;
using gui::calendar_view::CalendarPage;
using gui::dashboard::Dashboard;

constexpr char kDraftKey[] = "sk-goal-draft-test-key";
constexpr char kStep[] = "Write the landing page copy";
bool g_failed = false;

void draft_say(const std::string& s) {
    std::printf("goal draft e2e: %s\n", s.c_str());
    std::fflush(stdout);
}

bool draft_fail(const std::string& why) {
    g_failed = true;
    draft_say("FAILED: " + why);
    return false;
}

test::FakeMessagesServer& draft_server() {
    static test::FakeMessagesServer s;
    return s;
}

void draft_xdo(const QStringList& args) { test::run_tool_and_wait(QStringLiteral("xdotool"), args, 10000); }

bool draft_wait(const std::function<bool()>& ok, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (ok()) return true;
        orvane::test::run_events_once();
    }
    return ok();
}

void draft_click(QWidget* w) {
    const QPoint at = w->mapToGlobal(w->rect().center());
    draft_xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
               QStringLiteral("click"), QStringLiteral("1")});
    test::shots::settle(250);
}

Dashboard* draft_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dashboard*>(w)) return d;
    return nullptr;
}

QPushButton* draft_button(QWidget* in, const QString& text) {
    if (!in) return nullptr;
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

bool draft_shows(QWidget* in, const QString& text) {
    if (!in) return false;
    for (QLabel* l : in->findChildren<QLabel*>())
        if (l->text() == text && l->isVisible()) return true;
    return false;
}

// Scrolls the page with the wheel until the widget is in view, then clicks it.
bool draft_click_in_view(CalendarPage* page, const std::function<QWidget*()>& find) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        QPointer<QWidget> w = find();
        if (!w) return false;
        if (!test::e2e::wheel_into_view(page->scroll_area()->viewport(), w) || !w) continue;
        draft_click(w);
        return true;
    }
    return false;
}

// Clicks what `find` gives until `done` holds: a redraw may replace the
// widget between finding it and the click landing.
bool draft_click_until(CalendarPage* page, const std::function<QWidget*()>& find, const std::function<bool()>& done,
                       int ms = 2500) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        test::shots::settle(300);
        if (done()) return true;
        if (!draft_click_in_view(page, find)) continue;
        if (draft_wait(done, ms)) return true;
    }
    return done();
}

void draft_rail(Dashboard* w, const QString& label) {
    auto* nav = w->tabs()->tabBar();
    for (int i = 0; i < w->tabs()->count(); ++i)
        if (w->tabs()->tabText(i) == label) {
            const QPoint at = nav->mapToGlobal(nav->tabRect(i).center());
            draft_xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
            test::shots::settle(300);
        }
}

// The "Mark done" of the goal row that shows this title.
QPushButton* mark_done_of(CalendarPage* page, const QString& title) {
    for (QLabel* l : page->goals_panel()->findChildren<QLabel*>()) {
        if (l->text() != title || !l->isVisible()) continue;
        for (QWidget* up = l->parentWidget(); up && up != page->goals_panel(); up = up->parentWidget())
            if (QPushButton* b = draft_button(up, QStringLiteral("Mark done"))) return b;
    }
    return nullptr;
}

bool drive() {
    Dashboard* w = nullptr;
    if (!draft_wait([&] { return (w = draft_window()) && w->isVisible() && w->tabs(); }, 20000))
        return draft_fail("the main window did not come up");
    // A page is built the first time someone opens it.
    w->build_page(QStringLiteral("Calendar"));
    auto* page = w->findChild<CalendarPage*>();
    if (!page) return draft_fail("no Calendar page");
    test::e2e::put_companion_away(w);
    test::shots::settle(500);
    draft_rail(w, QStringLiteral("Calendar"));
    if (!draft_wait([&] { return page->isVisible(); }, 3000)) return draft_fail("the rail did not show the Calendar");

    const QString offer = QString::fromLatin1(ai::goal_draft::OFFER_BUTTON);
    if (!draft_wait([&] { return draft_button(page->goals_panel(), offer) != nullptr; }, 5000))
        return draft_fail("no draft offer under the empty goal list");
    const QString busy = QString::fromLatin1(ai::goal_draft::BUSY_LINE);
    if (!draft_click_until(page, [&] { return draft_button(page->goals_panel(), offer); },
                           [&] { return draft_shows(page->goals_panel(), busy); }))
        return draft_fail("the busy line did not show after Draft from what I told you");
    draft_say("the busy line shows");
    GoalStore* goals = w->stores().goal_store;
    if (!draft_wait([&] { return draft_shows(page->goals_panel(), QStringLiteral("Ship the runner app")); }, 15000))
        return draft_fail("the drafted goals did not show");
    if (draft_server().count() != 1) return draft_fail("the model was asked " + std::to_string(draft_server().count()) + " times");
    draft_say("the drafted goals show (" + std::to_string(goals->goals().size()) + " goals)");
    // The line that says so, with its Show me, sits over the goals panel's
    // corner: Show me is what a person presses.
    gui::surfaces::Toast* said = nullptr;
    if (!draft_wait([&] { return (said = gui::surfaces::current_toast(w)) != nullptr; }, 3000))
        return draft_fail("nothing said the goals were drafted");
    if (said->message_label()->text() != QString::fromLatin1(ai::goal_draft::TOAST_DONE))
        return draft_fail("the line reads " + said->message_label()->text().toStdString());
    QPointer<gui::surfaces::Toast> toast(said);
    draft_click(said->button());
    if (!draft_wait([&] { return !toast || toast->dismissed(); }, 3000)) return draft_fail("Show me stayed");
    test::shots::settle(600);

    if (!draft_click_until(page, [&] { return draft_button(page->goals_panel(), QStringLiteral("Put a step on a day")); },
                           [&] { return page->goal_form_text() && page->goal_form_text()->isVisible(); }))
        return draft_fail("the step form did not open");
    if (!draft_click_until(page, [&] { return static_cast<QWidget*>(page->goal_form_text()); },
                           [&] { return page->goal_form_text() && page->goal_form_text()->hasFocus(); }))
        return draft_fail("the step's words did not take the cursor");
    draft_xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QString::fromLatin1(kStep)});
    // The keys are queued; a loaded machine takes its time to read them.
    draft_wait([&] { return page->goal_form_text() && page->goal_form_text()->text() == QString::fromLatin1(kStep); },
               10000);
    if (!page->goal_form_text() || page->goal_form_text()->text() != QString::fromLatin1(kStep))
        return draft_fail("the step form reads " +
                          (page->goal_form_text() ? page->goal_form_text()->text().toStdString() : "(gone)"));
    // The day of the step: today.
    page->goal_form_date()->set_iso(QDate::currentDate().toString(Qt::ISODate));
    MissionStore* missions = w->stores().mission_store;
    std::string task_goal;
    const auto step_on_today = [&] {
        const auto today = missions->today_mission();
        if (!today) return false;
        for (const Task& t : today->tasks)
            if (t.title == kStep && !t.goal_id.empty()) task_goal = t.goal_id;
        return !task_goal.empty();
    };
    if (!draft_click_until(page, [&] { return draft_button(page->goals_panel(), QStringLiteral("Put it on the day")); },
                           step_on_today))
        return draft_fail("the step is not on today's list, linked");
    draft_say("the step is on today, linked to its goal");

    const auto task_status = [&] {
        const auto today = missions->today_mission();
        if (today)
            for (const Task& t : today->tasks)
                if (t.goal_id == task_goal) return t.status;
        return std::string();
    };
    if (!draft_click_until(page, [&] { return mark_done_of(page, QString::fromLatin1(kStep)); },
                           [&] { return task_status() == "completed"; }))
        return draft_fail("the linked task reads " + task_status() + " after Mark done");
    if (!goals->get(task_goal) || goals->get(task_goal)->status != GOAL_COMPLETED)
        return draft_fail("the step is not done");
    draft_rail(w, QStringLiteral("Today"));
    test::shots::settle(800);
    test::shots::open_folder();
    test::shots::save_window(w, QStringLiteral("e2e-today-linked-task"));
    draft_say("Today shows the linked task completed");
    return true;
}

void draft_run() {
    const bool ok = drive() && !g_failed;
    draft_say(ok ? "PASSED" : "FAILED");
    QCoreApplication::quit();
}

void draft_poll() {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    Dashboard* w = draft_window();
    if (QThread::currentThread()->loopLevel() >= 1 && w && w->isVisible()) {
        QTimer::singleShot(500, qApp, draft_run);
        return;
    }
    if (since.elapsed() > 120000) {
        draft_say("FAILED: the program did not come up");
        return;
    }
    QTimer::singleShot(200, qApp, draft_poll);
}

void draft_arm() { QTimer::singleShot(300, qApp, draft_poll); }

}  // namespace

int main(int argc, char** argv) {
    const json plan{{"title", "Ship the runner app"},
                    {"horizon", "quarter"},
                    {"children", json::array({json{{"title", "Test with ten runners"}, {"horizon", "month"}},
                                              json{{"title", "Send the beta to the store"}, {"horizon", "month"}}})}};
    test::FakeMessagesServer::Reply reply;
    reply.body = test::FakeMessagesServer::message(plan.dump());
    reply.delay_ms = 4000;  // long enough to see the busy line
    draft_server().push(reply);
    draft_server().accept_keys({kDraftKey});
    app::BootOptions options;
    options.shell = test::entry_shell();
    options.engine_factory = [url = draft_server().base_url()](ConfigManager& c) {
        c.set({"auth_mode"}, "byok");
        c.set_api_key(kDraftKey);
        ai::EngineOptions o;
        o.vendor_base_url = url;
        o.hosted_token = [] { return std::string(); };
        return std::shared_ptr<AIEngine>(std::make_shared<ai::AIEngine>(c, std::move(o)));
    };
    qAddPreRoutine(draft_arm);
    return app::program_main(argc, argv, options);
}
