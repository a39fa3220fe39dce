// The whole program on a private X display with hostile words in every
// store: titles holding an image tag that names a picture of the run's own,
// a bold tag, an entity, "Q&A", "%1 %2 %5", ten thousand characters, right
// to left and emoji.  The driver inside it puts them in through the stores
// the start-up made (today's tasks with notes, the mission and why, tasks
// left open yesterday, notes, reminders, a goal, captures with topics,
// co-working sessions, timers, alarms, the companion's words), then opens
// every page and surface that shows them: Today with the header's timer
// pill, the task log, the earlier days' panel, History, Calendar, Clock and
// a popped-out timer, the Rera, Brain Dump's topic chips, Notes, the chat
// window's co-working banner, a reminder's confirmation, a ringing alarm and
// a toast.  On each it reads the widget tree: every text and tooltip shows
// the words exactly as written, no button or menu entry makes a mnemonic of
// them, and at the end nothing has read the picture.  It prints
// "outside text e2e: PASSED" or its failures, then quits the program.
//
// Without ORVANE_OUTSIDE_TEXT_E2E_ROOT set it is the program as it ships.
#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "data/brain_dump_store.h"
#include "data/clock_engine.h"
#include "data/cowork.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "fakes/outside_text.h"
#include "fakes/screenshots.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/notes/capture/capture_road.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/calendar_clock/clock_capsule/clock_capsule.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"
#include "gui/day/today/today_page.h"
#include "gui/day/unfinished_panel/unfinished_panel.h"
#include "e2e_driver.h"

namespace {

using namespace orvane;
using gui::dashboard::Dashboard;
using namespace orvane::test::e2e;
using test::outside::Probe;

std::string s(const QString& q) { return q.toStdString(); }

struct Run {
    Dashboard* w = nullptr;
    Probe* probe = nullptr;
    std::set<QString> markers;
};

Run& run() {
    static Run r;
    return r;
}

// Reads what `root` shows; `need` markers must be among what it shows, so a
// surface the words never reached does not pass by showing nothing.
bool look(const std::string& surface, QWidget* root, std::size_t need = 1, const char* shot = nullptr) {
    if (!root) return fail(surface + ": not found");
    // A toast or card can go while the run waits (another message replaces it).
    const QPointer<QWidget> kept(root);
    test::shots::settle(300);
    if (!kept) return fail(surface + ": it went before it could be read");
    if (shot) test::shots::save_widget(root, QString::fromLatin1(shot));
    run().probe->show_tooltips(root);
    std::set<QString> here;
    const auto faults = run().probe->faults_under(root, &here);
    for (const std::string& f : faults) fail(surface + ": " + f);
    run().markers.insert(here.begin(), here.end());
    say(surface + ": " + std::to_string(here.size()) + " of the hostile texts shown, " +
        std::to_string(faults.size()) + " fault(s)");
    if (here.size() < need) return fail(surface + ": the hostile texts did not reach it");
    return faults.empty();
}

QWidget* page(Dashboard* w, const QString& label) {
    auto* tabs = w->tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == label) {
            tabs->setCurrentIndex(i);
            wait_for([&] { return tabs->currentIndex() == i && tabs->widget(i)->isVisible(); }, 5000);
            test::shots::settle(400);
            return tabs->widget(i);
        }
    return nullptr;
}

template <class T>
T* shown_top() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(top); t && t->isVisible()) return t;
    return nullptr;
}

// Today and yesterday, written before the program starts as a person's
// data folder holds them: today a task per text, each with the next text
// as its note, and the mission and why; yesterday a task per text left
// open (named apart from today's, which the earlier days' panel leaves out).
void write_days(const std::string& root) {
    const auto texts = test::outside::hostile_texts(QString::fromStdString(root) + QStringLiteral("/probe"));
    const auto text = [&](const char* name) {
        for (const auto& h : texts)
            if (std::string(h.name) == name) return s(h.text);
        return std::string();
    };
    DailyMission today;
    today.date = s(QDate::currentDate().toString(Qt::ISODate));
    today.main_goal = text("bold tag");
    today.why = text("place markers");
    DailyMission yesterday;
    yesterday.date = s(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    yesterday.main_goal = text("entity");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Task t;
        t.title = s(texts[i].text);
        t.description = s(texts[(i + 1) % texts.size()].text);
        if (i == 0) t.recurring = "days:" + text("ampersand");
        t.mission_date = today.date;
        today.tasks.push_back(t);
        Task y;
        y.title = "Earlier: " + s(texts[i].text);
        y.mission_date = yesterday.date;
        yesterday.tasks.push_back(y);
    }
    json missions = json::object();
    missions[today.date] = today.to_json();
    missions[yesterday.date] = yesterday.to_json();
    QDir().mkpath(QString::fromStdString(root + "/data"));
    QFile f(QString::fromStdString(root + "/data/missions.json"));
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::fromStdString(json{{"missions", missions}}.dump()));
}

// Everything else through the stores the start-up made.
void seed(Dashboard* w, const Probe& probe) {
    const auto& texts = probe.texts();
    const auto& st = w->stores();
    const double now = orvane::now();
    for (const auto& h : texts) {
        st.notes_store->add(s(h.text), s(h.text));
        NewReminder r;
        r.content = s(h.text);
        r.fire_at = now + 3 * 3600;
        st.reminder_store->add(r);
        st.goal_store->add(s(h.text));
        BrainDumpItem item = st.brain_dump_store->add(s(h.text));
        st.brain_dump_store->update(item.id, json{{"topic", s(h.text)}});
        const CoworkSession c = st.cowork_store->start(s(h.text), 25);
        st.cowork_store->end(c.id, true);
    }
    for (const char* name : {"image tag", "ampersand", "place markers"}) {
        NewTimer t;
        t.label = s(probe.text(name).text);
        t.length_sec = 3600;
        st.timer_store->start(t);
        if (w->clock_engine()) w->clock_engine()->add_alarm(s(probe.text(name).text), 6, 30);
    }
    if (st.conversation) st.conversation->add("assistant", s(probe.text("entity").text));
}

bool check_today(Dashboard* w) {
    QWidget* today_page = page(w, QStringLiteral("Today"));
    if (auto* today = w->findChild<gui::today::TodayPage*>()) today->refresh_today_full();
    test::shots::settle(600);
    bool ok = look("Today and the header", w, 6, "outside-text-today");
    (void)today_page;
    return ok;
}

bool check_task_log(Dashboard* w) {
    auto* today = w->findChild<gui::today::TodayPage*>();
    if (!today) return fail("no Today page");
    bool ok = false, closed = false;
    QTimer::singleShot(1200, qApp, [&] {
        auto* log = shown_top<gui::task_log_dialog::TaskLogDialog>();
        ok = look("the task log", log, 4, "outside-text-task-log");
        if (log) log->close();
        closed = true;
    });
    today->task_log_btn()->click();
    wait_for([&] { return closed; }, 15000);
    return ok;
}

bool check_earlier_days(Dashboard* w) {
    auto* today = w->findChild<gui::today::TodayPage*>();
    auto* lists = gui::day_lists::day_lists_of(*w);
    if (!today || !lists) return fail("no earlier days' panel");
    QPushButton* review = today->unfinished_btn();
    if (review && review->isVisible()) review->click();
    wait_for([&] { return lists->today_panel() && lists->today_panel()->isVisible(); }, 5000);
    return look("the earlier days' panel", lists->today_panel(), 4);
}

bool check_history(Dashboard* w) {
    QPointer<QWidget> history = w->frame().make_history_tab(*w, true);
    if (!history) return fail("History was not made");
    history->resize(900, 700);
    history->show();
    const bool ok = look("History", history, 4);
    delete history.data();
    return ok;
}

bool check_clock(Dashboard* w) {
    QWidget* clock = page(w, QStringLiteral("Clock"));
    bool ok = look("Clock", clock, 2);
    QAbstractButton* pop = nullptr;
    if (clock)
        for (auto* b : clock->findChildren<QAbstractButton*>())
            if (b->accessibleName().startsWith(QStringLiteral("Pop out")) && b->isVisible()) pop = b;
    if (!pop) return fail("no Pop out on a timer row");
    pop->click();
    wait_for([] { return shown_top<gui::clock_capsule::ClockCapsule>() != nullptr; }, 5000);
    auto* capsule = shown_top<gui::clock_capsule::ClockCapsule>();
    ok = look("the popped-out timer", capsule) && ok;
    if (capsule) capsule->close();
    return ok;
}

bool check_helm(Dashboard* w) {
    auto* flows = w->findChild<gui::anywhere_flows::AnywhereFlows*>();
    if (!flows) return fail("no anywhere tools");
    flows->show_helm();
    wait_for([&] { return flows->helm() && flows->helm()->isVisible(); }, 5000);
    const bool ok = look("the Rera", flows->helm(), 3, "outside-text-rera");
    flows->close_helm_if_visible();
    return ok;
}

bool check_chat(Dashboard* w) {
    auto* chat = qobject_cast<gui::chat::ChatWidget*>(w->chat_widget());
    if (!chat) return fail("no chat window");
    std::optional<CoworkSession> session;
    try {
        session = w->stores().cowork_store->start(s(run().probe->text("ampersand").text), 25);
    } catch (...) {
        return fail("no co-working session");
    }
    chat->show();
    chat->set_cowork_session(session, QString());
    const bool ok = look("the chat window with its co-working banner", chat, 2);
    chat->clear_cowork_session();
    w->stores().cowork_store->end(session->id, false);
    chat->hide();
    return ok;
}

// What is on screen to say something: the window's current toast and the
// floating card.
struct Saying {
    QPointer<QWidget> toast;
    QPointer<QWidget> card;
};

Saying saying_now(Dashboard* w) { return {gui::surfaces::current_toast(w), gui::surfaces::current()}; }

// What the window said since `before`: a new toast, else a new floating
// card (the message goes to the card when the window is not in front).
// Another message may be up already (a one-time tip comes at its own time,
// and stays while the card shows): it is not taken for this one.
QWidget* said(Dashboard* w, const Saying& before) {
    QWidget* out = nullptr;
    wait_for(
        [&] {
            QWidget* toast = gui::surfaces::current_toast(w);
            QWidget* card = gui::surfaces::current();
            if (card && !card->isVisible()) card = nullptr;
            out = toast && toast != before.toast ? toast : card && card != before.card ? card : nullptr;
            return out != nullptr;
        },
        3000);
    return out;
}

bool check_reminder_offer(Dashboard* w) {
    const double now = orvane::now();
    const Saying before = saying_now(w);
    gui::capture::capture_road(*w).confirm_reminder(run().probe->text("place markers").text, now + 1800,
                                                    QStringLiteral("chat"), now + 3600, 20, 10);
    return look("a reminder's confirmation", said(w, before));
}

bool check_alarm(Dashboard* w) {
    if (!w->clock_engine()) return fail("no alarm clock");
    const json alarm = w->clock_engine()->alarms().empty() ? json() : w->clock_engine()->alarms().front();
    emit w->clock_engine()->alarm_fired(alarm);
    QWidget* card = nullptr;
    wait_for(
        [&] {
            card = shown_top<gui::alarm_card::AlarmCard>();
            if (!card) card = shown_top<gui::surfaces::DesktopCapsule>();
            return card != nullptr;
        },
        5000);
    const bool ok = look("a ringing alarm", card);
    if (card) card->close();
    return ok;
}

bool drive() {
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    if (QWidget* chat = w->chat_widget()) chat->hide();
    test::shots::open_folder();
    const QString folder = QString::fromStdString(driver().root) + QStringLiteral("/probe");
    QDir().mkpath(folder);
    Probe probe(folder);
    run().w = w;
    run().probe = &probe;
    try {
        seed(w, probe);
    } catch (const std::exception& e) {
        return fail(std::string("seeding the stores failed: ") + e.what());
    }
    say("the stores hold the hostile texts");

    bool ok = check_today(w);
    ok = check_task_log(w) && ok;
    ok = check_earlier_days(w) && ok;
    ok = check_history(w) && ok;
    ok = look("Calendar", page(w, QStringLiteral("Calendar")), 3, "outside-text-calendar") && ok;
    ok = check_clock(w) && ok;
    ok = look("Brain Dump with its topics", page(w, QStringLiteral("Brain Dump")), 4, "outside-text-brain-dump") && ok;
    QWidget* notes = page(w, QStringLiteral("Notes"));
    if (auto* panel = w->findChild<gui::notes_tab::NotesPanel*>()) panel->_refresh_list();
    ok = look("Notes", notes, 2) && ok;
    ok = check_helm(w) && ok;
    ok = check_chat(w) && ok;
    ok = check_reminder_offer(w) && ok;
    ok = check_alarm(w) && ok;
    page(w, QStringLiteral("Today"));
    const Saying before = saying_now(w);
    gui::surfaces::say(w, probe.text("emoji").text + QStringLiteral(" ") + probe.text("ampersand").text,
                       {.action_label = QStringLiteral("Undo"), .action_callback = [] {}});
    ok = look("a toast", said(w, before), 2) && ok;

    say("hostile texts seen: " + std::to_string(run().markers.size()) + " of " + std::to_string(probe.texts().size()));
    if (run().markers.size() < probe.texts().size()) ok = fail("some hostile texts reached no surface at all");
    const auto [untouched, trusted] = probe.untouched();
    if (!trusted) say("this file system keeps no access times: the picture check proves nothing here");
    else if (untouched) say("nothing read the picture a title named");
    if (!untouched) ok = fail("the picture named in a title was read");
    // Anything the run left open (a card, a dialog in its own loop) goes,
    // so the program can quit.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->isVisible()) {
            say(std::string("closing ") + top->metaObject()->className());
            top->close();
        }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* root = std::getenv("ORVANE_OUTSIDE_TEXT_E2E_ROOT"); root && *root) write_days(root);
    Driver d;
    d.name = "outside text";
    d.drive = drive;
    d.settle_ms = 300;
    return run_program(argc, argv, "ORVANE_OUTSIDE_TEXT_E2E_ROOT", std::move(d));
}
