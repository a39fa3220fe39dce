// The developer buttons of task mode: sample tasks on today and on days
// gone by, moving the task in hand, what a drift nudge is told, the task
// log and a scratch copy of it, the earlier days' panel, the day page in
// its forms, a pretended new day, sample minutes and nudges, the Today
// ring's preview and a dry run of the companion's clear by phrase.
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>

#include "ai/ai_engine.h"
#include "ai/situation.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/store_files.h"
#include "core/task_log_settings.h"
#include "data/day_records.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "data/task_log.h"
#include "data/task_match.h"
#include "data/today_tasks.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_page/day_page.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/developer/dev_tools/day_samples.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/sample_guard.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "monitor/mission_nudge.h"

namespace orvane::gui::dev_tools {

namespace {

QString what_failed(const std::exception& e) { return QString::fromUtf8(e.what()); }

std::string lowered_trim(const std::string& s) { return q(s).trimmed().toLower().toStdString(); }

// The ISO date `days` before today (the store's today).
std::string days_before_today(int days) {
    const QDate today = QDate::fromString(q(today_str()), Qt::ISODate);
    const QDate d = (today.isValid() ? today : QDate::currentDate()).addDays(-days);
    return d.toString(Qt::ISODate).toStdString();
}

void show_today(DevTools& dev) {
    try {
        dev.window().refresh_today();
    } catch (...) {
        log_caught("dev task mode: Today repaint");
    }
    try {
        dev.window().switch_to_tab(QStringLiteral("Today"));
    } catch (...) {
        log_caught("dev task mode: Today tab");
    }
}

TaskLog* task_log_of(DevTools& dev) {
    MissionStore* store = dev.window().stores().mission_store;
    return store ? dynamic_cast<TaskLog*>(store->task_log()) : nullptr;
}

day_lists::DayLists& lists_of(DevTools& dev) {
    auto* lists = day_lists::day_lists_of(dev.window());
    if (!lists) throw std::runtime_error("the Today page's lists are not built in this window");
    return *lists;
}

day_page::DayPages& pages_of(DevTools& dev) {
    auto* pages = day_page::day_pages_of(dev.window());
    if (!pages) throw std::runtime_error("the day page is not built in this window");
    return *pages;
}

Task sample_task(const SampleTask& s, const std::string& date) {
    Task t;
    t.title = s.title.toStdString();
    t.status = s.done ? "completed" : "pending";
    t.mission_date = date;
    return t;
}

// ------------------------------------------------------------- task log

void open_task_log(DevTools& dev) {
    try {
        lists_of(dev).open_task_log();
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Task log"), QStringLiteral("Could not open it: ") + what_failed(e), true);
    }
}

void flip_removed(DevTools& dev) {
    try {
        if (ConfigManager* config = dev.config())
            settings::task_log_show_removed.set(*config, !settings::task_log_show_removed.get(*config));
        lists_of(dev).open_task_log();
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Task log"), QStringLiteral("Could not open it: ") + what_failed(e), true);
    }
}

// --------------------------------------------------------- the sample day

void sample_day(DevTools& dev) {
    MissionStore* store = dev.window().stores().mission_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Sample day"), QStringLiteral("No mission store."), true);
        return;
    }
    SampleQuestion ask;
    ask.title = QStringLiteral("Task mode: fill a sample day");
    ask.writes << QStringLiteral(
        "Five sample tasks at the end of today's list, one of them already done (\"Reply to the three support "
        "emails\", \"Write the CSV export writer\" and three more). Any already on the list are skipped.");
    ask.writes << QStringLiteral("The task log records them like any task you write.");
    ask.undo = QStringLiteral("Take them off Today one by one afterwards; the task log keeps them as removed.");
    if (!dev_confirm_samples(dev, ask)) return;

    // Appends the samples not on the day yet; reopens a finished day only
    // when something was added.
    int added = 0;
    const auto add_samples = [&added](DailyMission& day) {
        std::set<std::string> held;
        for (const Task& t : day.tasks) held.insert(lowered_trim(t.title));
        for (const SampleTask& s : dev_task_mode_samples()) {
            const std::string key = lowered_trim(s.title.toStdString());
            if (held.count(key)) continue;
            day.tasks.push_back(sample_task(s, day.date));
            held.insert(key);
            ++added;
        }
        const std::string status = lowered_trim(day.status);
        if (added > 0 && (status == "completed" || status == "done")) day.status = "active";
    };

    std::optional<DailyMission> stored;
    if (const auto today = store->today_mission()) {
        DailyMission probe = *today;
        add_samples(probe);
        if (added > 0) {
            added = 0;
            stored = store->update(today->date, add_samples);
        } else {
            stored = today;
        }
    } else {
        // A goal-free day with the samples on it, in one write.
        DailyMission day;
        day.date = today_str();
        day.status = "active";
        day.no_goal_day = true;
        add_samples(day);
        stored = store->set_mission(day);
    }
    show_today(dev);

    const long long total = stored ? static_cast<long long>(stored->tasks.size()) : 0;
    QString message =
        added == 1 ? QStringLiteral("Added 1 sample task to today (%1 on the list now).").arg(total)
                   : QStringLiteral("Added %1 sample tasks to today (%2 on the list now).").arg(added).arg(total);
    std::string in_hand;
    if (const auto now = store->today_mission()) in_hand = in_hand_title(now->tasks);
    message += QStringLiteral("\n\nTask in hand: ") + (in_hand.empty() ? QStringLiteral("(nothing open)") : q(in_hand));
    dev.dev_result(QStringLiteral("Sample day"), message);
}

void advance_now(DevTools& dev) {
    const QString title = QStringLiteral("Move Now");
    const QString none =
        QStringLiteral("There is no next task to move to. Add a couple (\"Task mode: fill a sample day\") first.");
    MissionStore* store = dev.window().stores().mission_store;
    const std::optional<DailyMission> day = store ? store->today_mission() : std::nullopt;
    const std::vector<Task> next = day ? up_next(day->tasks) : std::vector<Task>{};
    if (next.empty()) {
        dev.dev_result(title, none);
        return;
    }
    const std::string before = in_hand_title(day->tasks);
    const std::string id = next.front().id;
    int index = -1;
    for (std::size_t i = 0; i < day->tasks.size(); ++i)
        if (day->tasks[i].id == id) index = static_cast<int>(i);
    if (auto* page = today::today_page_of(dev.window())) {
        page->ops().start_task_by_index(index, id);
    } else {
        store->update(day->date, [&id](DailyMission& d) { d.tasks = start_task(d.tasks, id); });
    }
    std::string after;
    if (const auto now = store->today_mission()) after = in_hand_title(now->tasks);
    dev.dev_result(title, QStringLiteral("Was in hand: %1\nNow in hand: %2\n\nThe old one is up next, and nothing was "
                                         "marked done.")
                              .arg(q(before), q(after)));
}

void prompt_preview(DevTools& dev) {
    const QString title = QStringLiteral("What the nudge is told");
    MissionStore* store = dev.window().stores().mission_store;
    const std::optional<DailyMission> day = store ? store->today_mission() : std::nullopt;
    if (!day) {
        dev.dev_result(title, QStringLiteral("Nothing is on today's list yet, so a nudge is told there is no mission "
                                             "and no task in hand."));
        return;
    }
    const std::string goal = mission_goal_of(*day);
    const bool no_goal = is_no_goal_day(*day);
    json tasks = json::array();
    for (const Task& t : day->tasks) tasks.push_back(task_to_dict(t));
    const std::string in_hand =
        mission_nudge::task_in_hand_of(day->status, [&day] { return in_hand_title(day->tasks); });
    const json context{{"app", "example.exe"},   {"window_title", ""}, {"main_goal", goal},
                       {"no_goal_day", no_goal}, {"tasks", tasks},     {"task_in_hand", in_hand}};
    QStringList lines;
    lines << QStringLiteral("DRIFT NUDGE PROMPT, the mission and task part:");
    try {
        // The window's engine, or a fresh one on the configuration; no
        // model is called either way.
        std::shared_ptr<ai::AIEngine> engine = std::dynamic_pointer_cast<ai::AIEngine>(dev.window().get_ai());
        if (!engine) {
            if (!dev.config()) throw std::runtime_error("no configuration");
            engine = std::make_shared<ai::AIEngine>(*dev.config());
        }
        const QString prompt = q(engine->build_prompt(context, "warn", json::object()));
        const int start = prompt.indexOf(QStringLiteral("Today's mission"));
        if (start < 0) {
            lines << QStringLiteral("(no mission block)");
        } else {
            const int end = prompt.indexOf(QStringLiteral("THIS NUDGE IS ABOUT"), start);
            lines << prompt.mid(start, end < 0 ? -1 : end - start).trimmed();
        }
    } catch (const std::exception& e) {
        lines << QStringLiteral("(could not build the prompt: %1)").arg(what_failed(e));
    }
    lines << QString() << QStringLiteral("LOCAL NUDGE LINES (no model):");
    for (const char* tone : {"gentle", "direct", "firm", "very_strict"})
        lines << QStringLiteral("  [%1] ").arg(QString::fromLatin1(tone)) +
                     q(mission_nudge::build_mission_nudge(goal, "distracted", tone, false, no_goal, in_hand));
    try {
        ai::SituationStores stores;
        stores.missions = store;
        stores.config = dev.config();
        const json snap = ai::build_snapshot(stores);
        json mission_only = json::object();
        if (snap.is_object() && snap.contains("mission")) mission_only["mission"] = snap["mission"];
        if (snap.is_object() && snap.contains("now")) mission_only["now"] = snap["now"];
        lines << QString() << QStringLiteral("COMPANION SITUATION LINES:");
        lines << q(ai::render_prompt_block(mission_only));
    } catch (...) {
        log_caught("dev task mode: situation lines");
    }
    dev.dev_result(title, lines.join(QLatin1Char('\n')));
}

// --------------------------------------------------- scratch task log

void scratch_clear(DevTools& dev) {
    const QString title = QStringLiteral("Task log scratch copy");
    long long before_tasks = 0, before_days = 0, left = 0;
    int samples = 0;
    try {
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvane-tasklog-scratch-XXXXXX"));
        if (!folder.isValid()) throw std::runtime_error("no temporary folder");
        const std::string path = folder.filePath(q(std::string(TASK_LOG_FILE))).toStdString();
        const std::string today = today_str();

        // Every real entry, each its own copy, once per id.
        json entries = json::array();
        std::set<std::string> ids;
        if (TaskLog* real = task_log_of(dev))
            for (const json& e : real->entries()) {
                const std::string id = e.value("id", std::string());
                if (id.empty() || !ids.insert(id).second) continue;
                entries.push_back(e);
            }
        const bool has_earlier = std::any_of(entries.begin(), entries.end(), [&today](const json& e) {
            const std::string date = e.value("date", std::string());
            return !date.empty() && date < today;
        });
        if (!has_earlier) {
            struct Sample {
                const char* title;
                int days_back;
                const char* state;
            };
            static const Sample kSamples[] = {{"Sample: reply to the support thread", 1, "done"},
                                              {"Sample: draft the release note", 1, "open"},
                                              {"Sample: tidy the brain dump", 3, "open"}};
            for (const Sample& s : kSamples) {
                const std::string id = "scratch-" + std::to_string(++samples);
                entries.push_back(json{{"id", id},
                                       {"title", s.title},
                                       {"date", days_before_today(s.days_back)},
                                       {"created_at", nullptr},
                                       {"state", s.state},
                                       {"done_at", nullptr},
                                       {"removed_at", nullptr},
                                       {"updated_at", 0.0},
                                       {"backfilled", false},
                                       {"recurring", false}});
            }
        }
        write_text_atomic(path, json{{"version", 1}, {"backfilled_at", 0.0}, {"entries", entries}}.dump());

        TaskLog copy(path);
        const json before = copy.before(today);
        before_tasks = before.value("tasks", 0LL);
        before_days = before.value("days", 0LL);
        {
            task_log_dialog::TaskLogOptions options;
            options.config = dev.config();
            task_log_dialog::TaskLogDialog dialog(dev.window().ui(), &copy, options, &dev.window());
            dialog.setWindowTitle(QStringLiteral("Task log (scratch copy)"));
            dialog.setObjectName(QStringLiteral("devScratchTaskLog"));
            dev.window().ui().run_dialog(dialog);
        }
        left = static_cast<long long>(copy.size());
        copy.flush();
    } catch (...) {
        log_caught("dev scratch task log");
        dev.dev_result(title, QStringLiteral("Could not open it: ") + q(caught_kind()), true);
        return;
    }
    QString message =
        QStringLiteral("The copy had %1 task(s) from before today over %2 day(s)").arg(before_tasks).arg(before_days);
    if (samples > 0) message += QStringLiteral(", %1 of them samples").arg(samples);
    message += QStringLiteral(
                   ", and %1 task(s) in it when the window closed. The copy is deleted and your real log was not "
                   "touched.")
                   .arg(left);
    dev.dev_result(title, message);
}

// ------------------------------------------------------ earlier days

void unfinished_sample_days(DevTools& dev) {
    const QString title = QStringLiteral("Earlier days");
    MissionStore* store = dev.window().stores().mission_store;
    if (!store) {
        dev.dev_result(title, QStringLiteral("No mission store."), true);
        return;
    }
    SampleQuestion ask;
    ask.title = QStringLiteral("Unfinished: fill three earlier days");
    ask.writes << QStringLiteral(
        "Five sample tasks written onto three days gone by (yesterday, three days ago and ten days ago), four of "
        "them unfinished, into those days' own records beside anything written then. A title the task log already "
        "holds is skipped.");
    ask.writes << QStringLiteral("The task log records them, and Review tasks from earlier days offers them.");
    ask.undo = QStringLiteral(
        "Let them go from Review tasks from earlier days; the task log keeps them until you clear earlier days.");
    if (!dev_confirm_samples(dev, ask)) return;

    // Titles the log holds for any day are skipped, so a press on a later
    // day does not write the samples again onto that day's new dates.
    std::set<std::string> logged;
    if (TaskLog* log = task_log_of(dev))
        for (const json& e : log->entries()) logged.insert(title_key(e.value("title", std::string())));

    int added = 0;
    for (const auto& [days_back, samples] : dev_unfinished_samples()) {
        const std::string date = days_before_today(days_back);
        const auto fill = [&, &samples = samples](DailyMission& day) {
            std::set<std::string> held;
            for (const Task& t : day.tasks) held.insert(lowered_trim(t.title));
            for (const SampleTask& s : samples) {
                const std::string title = s.title.toStdString();
                if (held.count(lowered_trim(title)) || logged.count(title_key(title))) continue;
                day.tasks.push_back(sample_task(s, date));
                held.insert(lowered_trim(title));
                ++added;
            }
        };
        if (store->mission_for(date)) {
            store->update(date, fill);
            continue;
        }
        DailyMission day;
        day.date = date;
        day.main_goal.clear();
        day.no_goal_day = true;
        day.status = "active";
        const int before = added;
        fill(day);
        // No empty record for a day that gets nothing.
        if (added > before) store->set_mission(day);
    }
    show_today(dev);
    long long waiting = 0;
    if (TaskLog* log = task_log_of(dev)) waiting = static_cast<long long>(log->unfinished_earlier(today_str()).size());
    QString message = added == 1 ? QStringLiteral("Added 1 task to three past days.")
                                 : QStringLiteral("Added %1 tasks to three past days.").arg(added);
    message += QStringLiteral(" The From earlier days panel now offers %1.").arg(waiting);
    dev.dev_result(title, message);
}

void let_go_old(DevTools& dev) {
    TaskLog* log = task_log_of(dev);
    if (!log || log->waiting_older_than(7).empty()) {
        dev.dev_result(QStringLiteral("Earlier days"),
                       QStringLiteral("Nothing waiting is more than a week old. \"Unfinished: fill three earlier "
                                      "days\" adds one that is."));
        return;
    }
    try {
        lists_of(dev).unfinished_let_go_old();
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Earlier days"), QStringLiteral("Could not run it: ") + what_failed(e), true);
    }
}

void open_panel(DevTools& dev) {
    try {
        lists_of(dev).toggle_unfinished_panel(true);
        dev.window().switch_to_tab(QStringLiteral("Today"));
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Earlier days"), QStringLiteral("Could not open it: ") + what_failed(e), true);
    }
}

void unfinished_report(DevTools& dev) {
    TaskLog* log = task_log_of(dev);
    if (!log) {
        dev.dev_result(QStringLiteral("Earlier days"), QStringLiteral("No task log in this window."));
        return;
    }
    const std::vector<json> waiting = log->unfinished_earlier(today_str());
    QStringList lines;
    lines << QStringLiteral("Waiting: %1").arg(waiting.size());
    std::string last_day;
    bool first = true;
    for (const json& e : waiting) {
        const std::string day = e.value("date", std::string());
        if (first || day != last_day) lines << QStringLiteral("  ") + task_log_dialog::day_heading(q(day));
        first = false;
        last_day = day;
        lines << QStringLiteral("    ") + q(e.value("title", std::string()));
    }
    long long let_go = 0, brought = 0;
    for (const json& e : log->entries()) {
        if (e.contains("let_go_at") && !e["let_go_at"].is_null()) ++let_go;
        if (e.contains("brought_forward_to") && !e["brought_forward_to"].is_null()) ++brought;
    }
    lines << QString() << QStringLiteral("Let go so far: %1").arg(let_go)
          << QStringLiteral("Brought forward so far: %1").arg(brought);
    dev.dev_result(QStringLiteral("Earlier days"), lines.join(QLatin1Char('\n')));
}

// ------------------------------------------------------ the day page

void open_day_page(DevTools& dev, const QString& mode, bool takeover, bool next_mission) {
    try {
        day_page::OpenRequest request;
        request.mode = mode;
        request.takeover = takeover;
        request.next_mission = next_mission;
        if (!pages_of(dev).open_day_page(request)) throw std::runtime_error("the page did not open");
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Day page"), QStringLiteral("Could not open it: ") + what_failed(e), true);
    }
}

void pretend_new_day(DevTools& dev) {
    const std::string mode = startup_appearance::saved_mode(dev.config());
    try {
        day_watch::DayWatch* watch = pages_of(dev).watch();
        if (!watch) throw std::runtime_error("the day watch is not running");
        watch->pretend_new_day();
        watch->came_back();
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("New day"), QStringLiteral("Could not run it: ") + what_failed(e), true);
        return;
    }
    if (mode == "hello")
        dev.dev_toast(
            QStringLiteral("Hello setting: the capsule is at the top of the screen. Start your day opens "
                           "from its button when this window is closed to the tray."));
    else if (mode != "window")
        dev.dev_toast(
            QStringLiteral("Tray setting: nothing shows. Close this window to the tray and open it again, "
                           "and Start your day opens with it."));
}

void morning_page_list(DevTools& dev) {
    try {
        day_page::OpenRequest request;
        request.mode = QStringLiteral("new");
        request.takeover = true;
        day_page::DayPage* page = pages_of(dev).open_day_page(request);
        if (!page || !page->form()) throw std::runtime_error("the page did not open");
        daily_mission::MissionForm* form = page->form();
        if (form->intent_input()) form->intent_input()->clear();
        form->write_tasks_myself();
        if (QLineEdit* field = form->new_distraction_input()) field->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Morning page"), QStringLiteral("Could not open it: ") + what_failed(e), true);
    }
}

// ------------------------------------------------------ stats and the ring

struct SampleMinutes {
    const char* kind;
    double minutes;
    const char* site;  // empty: no source
};

// The stat sample's focused and distracted minutes, 87.25 and 28.5 in all.
constexpr SampleMinutes kSampleMinutes[] = {
    {"focused", 42.0, "code.exe"},
    {"focused", 18.5, "docs.google.com"},
    {"focused", 11.0, "github.com"},
    {"focused", 7.25, "WindowsTerminal.exe"},
    {"focused", 4.0, "stackoverflow.com"},
    {"focused", 3.0, "notion.so"},
    {"focused", 1.5, "figma.com"},
    {"distracted", 14.0, "youtube.com"},
    {"distracted", 9.5, "reddit.com"},
    {"distracted", 3.0, "Discord.exe"},
    {"distracted", 2.0, ""},
};

struct SampleNudge {
    int minutes_ago;
    const char* kind;
    const char* site;
    const char* why;
    const char* said;
};

void fill_stat_sample(DevTools& dev) {
    MissionStore* store = dev.window().stores().mission_store;
    if (!store) {
        dev.dev_toast(QStringLiteral("No mission store."), true);
        return;
    }
    SampleQuestion ask;
    ask.title = QStringLiteral("Stat cards: fill a sample day");
    ask.synced = false;
    ask.writes << QStringLiteral(
        "About 87 sample focused minutes and 28 distracted ones, on named sites and apps, ADDED to today's real "
        "Focused and Distraction time.");
    ask.writes << QStringLiteral("Five sample nudges added to today's Nudges sent, each with sample words.");
    ask.undo = QStringLiteral(
        "There is no undo: today's numbers stay higher until tomorrow, and the breakdown is kept a week. Every "
        "sample source begins with \"dev-sample\", so the breakdown shows which are samples.");
    if (!dev_confirm_samples(dev, ask)) return;

    for (const SampleMinutes& m : kSampleMinutes) store->add_minutes(m.kind, m.minutes, sample_source(m.site));

    const SampleNudge nudges[] = {
        {95, "warn", "youtube.com", "a video, not the export",
         "This is a video, and \"Write the CSV export writer\" is the task in hand. Back to it?"},
        {70, "warn", "reddit.com", "distraction rule matched: reddit.com",
         "reddit.com is on today's watch list. Back to \"Write the CSV export writer\"?"},
        {48, "block warning", "reddit.com", "a hard block, with a countdown before it closes", ""},
        {30, "block", "reddit.com", "distraction rule matched: reddit.com",
         "reddit.com is on your blocked list while you \"Ship the CSV export\". Back to \"Hook the export to the "
         "Settings button\"."},
        {6, "warn", "Discord.exe", "chat open beside the editor",
         "A few things are open at once. Are you still on \"Hook the export to the Settings button\"?"},
    };
    const double now = orvane::now();
    for (const SampleNudge& n : nudges)
        store->record_nudge(n.said, sample_source(n.site), n.why, n.kind, now - n.minutes_ago * 60.0);
    try {
        store->save();
    } catch (...) {
        log_caught("dev stat sample: save");
    }
    show_today(dev);
    dev.dev_toast(
        QStringLiteral("Added 87.25 focused and 28.5 distracted sample minutes and five sample nudges to today."));
}

void preview_today_ring(DevTools& dev) {
    auto* page = today::today_page_of(dev.window());
    QPointer<today::MissionHeroCard> hero = page ? page->mission_hero() : nullptr;
    if (!hero) {
        dev.dev_toast(QStringLiteral("There is no Today ring in this window to preview."));
        return;
    }
    dev.window().switch_to_tab(QStringLiteral("Today"));
    controls::UiPorts& ui = dev.window().ui();
    const int steps = static_cast<int>(DEV_RING_STEPS.size());
    for (int i = 0; i < steps; ++i) {
        const auto [focused, distracted] = DEV_RING_STEPS[static_cast<std::size_t>(i)];
        ui.single_shot(i * DEV_RING_STEP_MS, hero.data(), [hero, f = focused, d = distracted] {
            if (hero) hero->preview_ring(f, d);
        });
    }
    ui.single_shot(steps * DEV_RING_STEP_MS, hero.data(), [hero] {
        if (hero) hero->end_ring_preview();
    });
    dev.dev_toast(QStringLiteral("Previewing the Today ring: %1 sample splits.").arg(steps));
}

// ------------------------------------------------------ clear by phrase

void clear_phrase_preview(DevTools& dev, const json& arg) {
    QString phrase;
    if (arg.is_string()) {
        phrase = q(arg.get<std::string>());
    } else {
        controls::ModalOptions options;
        options.input_default = QString();
        controls::ZuveveModal ask(&dev.window(), QStringLiteral("Clear by phrase: preview"),
                                  QStringLiteral("Which phrase? (nothing is changed)"), options);
        ask.setObjectName(QStringLiteral("devClearPhrase"));
        if (dev.window().ui().run_dialog(ask) != QDialog::Accepted) return;
        phrase = ask.input_value();
    }
    dev.dev_result(QStringLiteral("Clear by phrase"), clear_phrase_preview_text(dev, phrase));
}

}  // namespace

std::string sample_source(const std::string& site) {
    const std::string tag(SAMPLE_SOURCE);
    return site.empty() ? tag : tag + ": " + site;
}

QString clear_phrase_preview_text(DevTools& dev, const QString& phrase) {
    const std::string p = phrase.toStdString();
    MissionStore* store = dev.window().stores().mission_store;
    QStringList lines;
    lines << QStringLiteral("Phrase: ") + phrase;
    QStringList words;
    for (const std::string& w : phrase_words(p)) words << q(w);
    lines << QStringLiteral("Words it matches on: ") +
                 (words.isEmpty() ? QStringLiteral("(none)") : words.join(QStringLiteral(", ")));
    if (is_vague(p))
        lines << QString() << QStringLiteral("Too vague: the companion would clear nothing and ask what they meant.");
    Covered c;
    try {
        c = covered(p, store);
    } catch (...) {
        log_caught("dev clear by phrase");
    }
    const auto waiting = static_cast<long long>(c.waiting.is_array() ? c.waiting.size() : 0);
    const auto today = static_cast<long long>(c.today.size());
    lines << QString() << QStringLiteral("let_go_tasks would let go of %1 waiting from earlier days:").arg(waiting);
    if (c.waiting.is_array())
        for (const json& e : c.waiting)
            lines << QStringLiteral("  %1  (%2)")
                         .arg(q(e.value("title", std::string())),
                              task_log_dialog::day_heading(q(e.value("date", std::string()))));
    lines << QString() << QStringLiteral("remove_tasks would remove %1 from today's list:").arg(today);
    for (const Task& t : c.today) lines << QStringLiteral("  ") + q(t.title);
    if (waiting > ASK_ABOVE || today > ASK_ABOVE)
        lines << QString() << QStringLiteral("More than 10: the companion lists them and asks before clearing.");
    lines << QString() << QStringLiteral("Nothing was changed.");
    return lines.join(QLatin1Char('\n'));
}

void register_task_mode_samples(HandlerRegistry& r) {
    r.add("_dev_open_task_log", [](DevTools& dev, const json&) { open_task_log(dev); });
    r.add("_dev_task_mode_sample_day", [](DevTools& dev, const json&) { sample_day(dev); });
    r.add("_dev_task_mode_advance_now", [](DevTools& dev, const json&) { advance_now(dev); });
    r.add("_dev_task_mode_prompt_preview", [](DevTools& dev, const json&) { prompt_preview(dev); });
    r.add("_dev_task_log_flip_removed", [](DevTools& dev, const json&) { flip_removed(dev); });
    r.add("_dev_task_log_scratch_clear", [](DevTools& dev, const json&) { scratch_clear(dev); });
    r.add("_dev_unfinished_sample_days", [](DevTools& dev, const json&) { unfinished_sample_days(dev); });
    r.add("_dev_unfinished_let_go_old", [](DevTools& dev, const json&) { let_go_old(dev); });
    r.add("_dev_unfinished_open_panel", [](DevTools& dev, const json&) { open_panel(dev); });
    r.add("_dev_unfinished_report", [](DevTools& dev, const json&) { unfinished_report(dev); });
    r.add("_dev_open_day_page_new",
          [](DevTools& dev, const json&) { open_day_page(dev, QStringLiteral("new"), true, false); });
    r.add("_dev_pretend_new_day", [](DevTools& dev, const json&) { pretend_new_day(dev); });
    r.add("_dev_open_day_page_edit",
          [](DevTools& dev, const json&) { open_day_page(dev, QStringLiteral("edit"), false, false); });
    r.add("_dev_open_day_page_next",
          [](DevTools& dev, const json&) { open_day_page(dev, QStringLiteral("new"), false, true); });
    r.add("_dev_morning_page_list", [](DevTools& dev, const json&) { morning_page_list(dev); });
    r.add("_dev_fill_stat_sample", [](DevTools& dev, const json&) { fill_stat_sample(dev); });
    r.add("_dev_preview_today_ring", [](DevTools& dev, const json&) { preview_today_ring(dev); });
    r.add("_dev_clear_phrase_preview", [](DevTools& dev, const json& arg) { clear_phrase_preview(dev, arg); });
}

}  // namespace orvane::gui::dev_tools
