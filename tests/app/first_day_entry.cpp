// The road of a first day through the whole program, driven in process.
// The program starts exactly as it ships (program_main) with the real AI
// engine aimed at a loopback Messages stand-in; once the main window is up,
// a driver works the window with QTest the way a person would.
//
// FIRST_DAY_RUN picks the run:
//   morning  Start your day holds the whole window; the day is typed,
//            "Suggest tasks for me" asks the model once, Confirm & Start;
//            Today shows the goal, the first task in hand and three rows;
//            "✓ Done" moves to the second; quit.  Writes what it saw to
//            FIRST_DAY_NOTES.
//   again    A new process on the same folder: no morning page; the same
//            goal, ids, count and task in hand as the notes say.
//   nokey    The morning without a key: the rule-built mission, and the
//            stand-in gets nothing.
// Exit code 0 when every check held; the failures are printed.
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "data/mission_store.h"
#include "fakes/fake_messages_server.h"
#include "fakes/screenshots.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_page.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/sounds/sounds.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"

namespace {

using namespace orvane;
namespace dp = orvane::gui::day_page;

constexpr char kGoal[] = "Ship the quarterly report";
constexpr char kTestKey[] = "sk-first-day-test-key";

std::string run_name() {
    const char* r = std::getenv("FIRST_DAY_RUN");
    return r ? r : "";
}

std::vector<std::string>& failures() {
    static std::vector<std::string> f;
    return f;
}

void check(bool ok, const std::string& what) {
    if (!ok) failures().push_back(what);
}

test::FakeMessagesServer& server() {
    static test::FakeMessagesServer s;
    return s;
}

gui::dashboard::Dashboard* main_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<gui::dashboard::Dashboard*>(w)) return d;
    return nullptr;
}

bool wait(const std::function<bool()>& cond, int ms = 15000) { return QTest::qWaitFor(cond, ms); }

void finish() {
    for (const auto& f : failures()) std::printf("FAILED: %s\n", f.c_str());
    std::fflush(stdout);
    QCoreApplication::quit();
}

json today_notes(gui::today::TodayPage* today, MissionStore* store) {
    json notes = json::object();
    const auto day = store ? store->today_mission() : std::nullopt;
    notes["goal"] = day ? day->main_goal : "";
    notes["id"] = day ? day->id : "";
    json ids = json::array();
    if (day)
        for (const Task& t : day->tasks) ids.push_back(t.id);
    notes["task_ids"] = ids;
    notes["title"] = today->tasks_box()->title().toStdString();
    notes["in_hand"] = today->view().headline.toStdString();
    notes["kicker"] = today->view().kicker.toStdString();
    notes["shown_goal"] = today->mission_hero()->mission_text()->text().toStdString();
    notes["rows"] = today->view().total;
    return notes;
}

// Types the day, asks for the mission and confirms it.
void start_the_day(gui::dashboard::Dashboard* w, dp::DayPages* pages, const QString& text) {
    dp::DayPage* page = pages->day_page();
    gui::daily_mission::MissionForm* form = page->form();
    form->intent_input()->setFocus();
    QTest::keyClicks(form->intent_input(), text);
    check(form->primary_button()->text() == QStringLiteral("Suggest tasks for me"),
          "the intent step offers Suggest tasks for me");
    QTest::mouseClick(form->primary_button(), Qt::LeftButton);
    check(wait([&] { return form->current_step() == 1 && !form->parse_running(); }), "the review step came");
    QTest::qWait(200);
    check(form->primary_button()->isEnabled(), "Confirm & Start is enabled");
    QTest::mouseClick(form->primary_button(), Qt::LeftButton);
    check(wait([&] { return !pages->day_page(); }), "the morning page closed on Confirm & Start");
    check(!w->tabs()->isHidden(), "the sidebar is back");
}

void drive_morning(gui::dashboard::Dashboard* w, dp::DayPages* pages) {
    auto* today = gui::today::today_page_of(*w);
    MissionStore* store = w->stores().mission_store;
    check(wait([&] { return pages->day_page_is_takeover(); }), "Start your day takes the whole window");
    if (!pages->day_page_is_takeover()) return finish();
    // The wheel filters are on the application, and the Today page plays the
    // program's own sounds (off by default: nothing is written).
    check(qApp->property("_orvane_wheel_guard").value<QObject*>() != nullptr, "the wheel guard is installed");
    check(qApp->property("_orvane_smooth_scroll").value<QObject*>() != nullptr, "smooth scrolling is installed");
    check(static_cast<bool>(today->window().tasks.play_mission_complete), "the Today page has its sound");
    if (today->window().tasks.play_mission_complete) today->window().tasks.play_mission_complete();
    check(!std::filesystem::exists(gui::theme::sounds::sound_folder()), "sounds off: no sound file written");
    check(w->tabs()->isHidden(), "the sidebar is hidden");
    check(!w->app_header() || w->app_header()->isHidden(), "the header is hidden");
    test::shots::open_folder();
    QTest::qWait(600);
    test::shots::save_widget(w, QStringLiteral("e2e-morning"));

    start_the_day(w, pages, QStringLiteral("Finish the quarterly report and send it to Sam."));
    check(server().count() == 1, "one request went to the model, not " + std::to_string(server().count()));
    if (server().count() >= 1) check(server().requests()[0].key() == kTestKey, "the request carried the test key");

    json notes = today_notes(today, store);
    check(notes["shown_goal"] == kGoal, "Today shows the goal: " + notes["shown_goal"].dump());
    check(notes["kicker"] == "CURRENT TASK", "the first task is the current task: " + notes["kicker"].dump());
    check(notes["in_hand"] == "Pull the sales numbers", "the first task is in hand: " + notes["in_hand"].dump());
    check(notes["rows"] == 3 && today->tasks_list_widget()->count() == 3, "three rows");

    QTest::mouseClick(today->now_done_btn(), Qt::LeftButton);
    check(wait([&] { return today->view().headline == QStringLiteral("Draft the summary"); }),
          "Done made the second task current");
    check(wait([&] { return today->tasks_box()->title() == QStringLiteral("Tasks  \u00b7  1 / 3 done"); }),
          "the count reads 1 / 3: " + today->tasks_box()->title().toStdString());
    notes = today_notes(today, store);
    if (const char* path = std::getenv("FIRST_DAY_NOTES")) std::ofstream(path) << notes.dump(2);
    finish();
}

void drive_again(gui::dashboard::Dashboard* w, dp::DayPages* pages) {
    auto* today = gui::today::today_page_of(*w);
    QTest::qWait(1500);
    check(!pages->day_page(), "no morning page on the second run");
    check(!w->tabs()->isHidden(), "the sidebar shows");
    json before;
    if (const char* path = std::getenv("FIRST_DAY_NOTES")) {
        std::ifstream in(path);
        before = parse_or_discarded(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    const json now = today_notes(today, w->stores().mission_store);
    for (const char* key : {"goal", "id", "task_ids", "title", "in_hand", "shown_goal"})
        check(now.value(key, json()) == before.value(key, json()) && !before.value(key, json()).is_null(),
              std::string("the second run shows the same ") + key + ": " + now.value(key, json()).dump() + " vs " +
                  before.value(key, json()).dump());
    check(server().count() == 0, "nothing went to the model on the second run");
    finish();
}

void drive_nokey(gui::dashboard::Dashboard* w, dp::DayPages* pages) {
    auto* today = gui::today::today_page_of(*w);
    check(wait([&] { return pages->day_page_is_takeover(); }), "Start your day takes the whole window (no key)");
    if (!pages->day_page_is_takeover()) return finish();
    start_the_day(w, pages, QStringLiteral("Write the intro. Email Sam about the invoice. Water the plants."));
    const json notes = today_notes(today, w->stores().mission_store);
    check(notes["goal"] == "Write the intro.", "the rule-built goal: " + notes["goal"].dump());
    check(notes["rows"] == 3, "the rule-built mission has three tasks");
    check(server().count() == 0, "the stand-in got nothing without a key");
    finish();
}

// Waits for the main window on screen (the start-up is done then), then drives.
void arm_driver() {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        gui::dashboard::Dashboard* w = main_window();
        if (!w || !w->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(300, [] {
            gui::dashboard::Dashboard* w = main_window();
            dp::DayPages* pages = w ? dp::day_pages_of(*w) : nullptr;
            if (!pages) {
                check(false, "the program has no day pages");
                return finish();
            }
            const std::string run = run_name();
            if (run == "morning") drive_morning(w, pages);
            else if (run == "again") drive_again(w, pages);
            else if (run == "nokey") drive_nokey(w, pages);
            else {
                check(false, "unknown run " + run);
                finish();
            }
        });
    });
    poll->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(arm_driver)

int main(int argc, char** argv) {
    const std::string run = run_name();
    test::FakeMessagesServer::Reply reply;
    reply.body = test::FakeMessagesServer::message(
        json{{"main_goal", kGoal},
             {"why", "So the team can plan next quarter with real numbers."},
             {"tasks", json::array({json{{"title", "Pull the sales numbers"}, {"priority", "high"}},
                                    json{{"title", "Draft the summary"}},
                                    json{{"title", "Send it to Sam"}}})}}
            .dump());
    server().push(reply);
    server().accept_keys({kTestKey});
    app::BootOptions options;
    options.shell = test::entry_shell();
    options.engine_factory = [url = server().base_url(), with_key = run != "nokey"](ConfigManager& c) {
        c.set({"auth_mode"}, "byok");
        if (with_key) c.set_api_key(kTestKey);
        else c.set_api_key("");
        ai::EngineOptions o;
        o.vendor_base_url = url;
        o.hosted_token = [] { return std::string(); };
        return std::shared_ptr<AIEngine>(std::make_shared<ai::AIEngine>(c, std::move(o)));
    };
    const int rc = app::program_main(argc, argv, options);
    if (rc != 0) std::printf("FAILED: the program ended with %d\n", rc);
    const bool ok = rc == 0 && failures().empty();
    std::printf("%s\n", ok ? "FIRST DAY OK" : "FIRST DAY FAILED");
    return ok ? 0 : 1;
}
