// The task log window's hooks on the main window, and the one way a task
// of an earlier day reaches today: a new copy at the end of today's list.
#include <QPointer>
#include <algorithm>
#include <exception>
#include <unordered_set>

#include "core/caught.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "data/task_log.h"
#include "data/today_tasks.h"
#include "gui/window_api/page_host.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/task_log_dialog/task_log_dialog.h"

namespace orvane::gui::day_lists {

namespace {

bool finished_day(const DailyMission& day) {
    const std::string s = to_lower_ascii(trim(day.status));
    return s == "completed" || s == "done";
}

}  // namespace

std::set<QString> DayLists::today_open_titles() const {
    std::set<QString> out;
    const auto record = today();
    if (!record) return out;
    for (const Task& t : record->tasks)
        if (is_open(t)) out.insert(QString::fromStdString(t.title).trimmed().toLower());
    return out;
}

std::vector<Task> DayLists::add_copies_to_today(const std::vector<json>& entries) {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    if (!store || entries.empty()) return {};
    std::set<QString> titles = today_open_titles();
    std::vector<Task> made;
    std::vector<std::string> from;
    for (const json& e : entries) {
        const QString title = QString::fromStdString(get_str(e, "title")).simplified();
        if (title.isEmpty()) continue;
        const QString key = title.toLower();
        if (titles.count(key)) continue;
        Task t;
        t.title = cut_chars(title.toStdString(), kCopyTitleCap);
        t.status = "pending";
        made.push_back(std::move(t));
        from.push_back(get_str(e, "id"));
        titles.insert(key);
    }
    if (made.empty()) return {};
    if (!store->has_mission_for_today()) store->open_day_without_a_mission();
    const auto stored = store->update(today_str(), [&](DailyMission& day) {
        for (const Task& t : made) day.tasks.push_back(t);
        if (finished_day(day)) day.status = "active";
    });
    if (!stored) return {};
    // The day goes on again.
    clear_done_for_day(window_->config());
    if (TaskLog* log = task_log())
        for (std::size_t i = 0; i < made.size(); ++i)
            if (!from[i].empty()) log->mark_brought_forward(from[i], made[i].id);
    log::infof("task mode: brought %d earlier task(s) onto today", static_cast<long long>(made.size()));
    // As stored: the store settled the task in hand.
    std::vector<Task> out;
    for (const Task& m : made) {
        const auto it = std::find_if(stored->tasks.begin(), stored->tasks.end(), [&](const Task& t) { return t.id == m.id; });
        out.push_back(it != stored->tasks.end() ? *it : m);
    }
    return out;
}

bool DayLists::task_log_add_to_today(const json& entry) {
    const std::vector<Task> made = add_copies_to_today({entry});
    after_bring(made);
    refresh_today();
    if (!made.empty()) toast(QStringLiteral("success"), QString::fromLatin1(ADDED_TO_TODAY));
    return !made.empty();
}

void DayLists::after_task_log_cleared() {
    try {
        refresh_unfinished_panel();
    } catch (const std::exception&) {
        log_caught("task log: earlier days panel");
    }
    try {
        if (options_.refresh_calendar) options_.refresh_calendar();
    } catch (const std::exception&) {
        log_caught("task log: calendar");
    }
    log::infof("task log cleared or restored from its window");
}

void DayLists::open_task_log() {
    if (!window_) return;
    const QPointer<DayLists> self(this);
    task_log_dialog::TaskLogOptions o;
    o.add_to_today = [self](const json& entry) { return self && self->task_log_add_to_today(entry); };
    o.today_titles = [self] { return self ? self->today_open_titles() : std::set<QString>{}; };
    o.on_changed = [self] {
        if (self) self->after_task_log_cleared();
    };
    o.config = window_->config();
    QPointer<task_log_dialog::TaskLogDialog> dialog = new task_log_dialog::TaskLogDialog(window_->ui(), task_log(), o, window_);
    run_dialog(*dialog);
    delete dialog.data();
}

}  // namespace orvane::gui::day_lists
