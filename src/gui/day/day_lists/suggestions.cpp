// Tasks the AI engine suggests toward today's goal, added at the end of
// the list with one undo, and the split of one task into smaller steps.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <unordered_set>

#include "ai/mission_engine.h"
#include "ai/model_setup.h"
#include "core/caught.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/prose.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/today_tasks.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window_api/page_host.h"
#include "gui/day/day_lists/ask_worker.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_lists/dialogs.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::day_lists {

namespace {

QString plural_suffix(long long n) { return n == 1 ? QString() : QStringLiteral("s"); }

// A task made from a suggestion or a step: pending, its estimate (30 when
// missing, held to 0..600) and its priority (medium unless one of the
// three).
Task task_from(const json& s, const std::string& title) {
    Task t;
    t.title = title;
    t.status = "pending";
    t.estimated_minutes = 30;
    if (const auto it = s.find("estimated_minutes"); it != s.end() && it->is_number())
        t.estimated_minutes = to_whole<long long>(it->get<double>(), 0, kEstimateMax, 30);
    const std::string p = to_lower_ascii(trim(get_str(s, "priority")));
    t.priority = (p == "high" || p == "low" || p == "medium") ? p : std::string("medium");
    return t;
}

int index_of(const std::vector<Task>& tasks, const std::string& id) {
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].id == id) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool DayLists::suggest_busy() const { return page_ && page_->suggest_busy(); }

void DayLists::set_suggest_busy(bool busy) {
    if (!page_) return;
    page_->set_suggest_busy(busy);
    QPushButton* button = page_->suggest_tasks_btn();
    if (!button) return;
    if (busy) {
        // Held at its width so the row does not jump.
        button->setMinimumWidth(button->width());
        button->setText(QString::fromUtf8(SUGGEST_TASKS_BUSY));
        button->setEnabled(false);
    } else {
        button->setText(QString::fromLatin1(SUGGEST_TASKS_LABEL));
        button->setEnabled(true);
        button->setMinimumWidth(0);
    }
}

bool DayLists::cloud_off(const QString& title) {
    std::string notice;
    try {
        const auto monitor = options_.monitor ? options_.monitor() : nullptr;
        if (monitor) notice = monitor->fully_local_notice(window_ ? window_->config() : nullptr);
    } catch (const std::exception&) {
        log_caught("day lists: fully local check");
        return false;
    }
    if (notice.empty()) return false;
    ui_.alert(window_, title, controls::plain_html(QString::fromStdString(notice)));
    return true;
}

void DayLists::new_tasks_write_myself() {
    try {
        if (window_) window_->switch_to_tab(QStringLiteral("Today"));
        if (page_ && page_->add_task_input()) page_->add_task_input()->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception&) {
        log_caught("day lists: add field focus");
    }
}

// ------------------------------------------------------------ suggestions

void DayLists::suggest_tasks_for_today(bool announce) {
    // 1. One request at a time, from either door.
    if (suggest_busy()) return;
    // 2. A store and a record for today.
    const auto record = today();
    if (!record) return;
    // 3. Nothing to suggest toward.
    const std::string goal = trim(record->main_goal);
    if (goal.empty()) {
        new_tasks_write_myself();
        return;
    }
    // 4, 5. An engine, and cloud calls allowed.
    const std::shared_ptr<ai::MissionEngine> eng = engine();
    if (!eng) {
        toast(QStringLiteral("warning"), QString::fromUtf8(SUGGEST_NO_AI));
        return;
    }
    if (cloud_off(QString::fromLatin1(SUGGEST_TASKS_LABEL))) {
        new_tasks_write_myself();
        return;
    }
    // A model to ask: without one, asking (and trying again) cannot help.
    bool serves = true;
    try {
        serves = eng->can_serve();
    } catch (...) {
        log_caught("suggest tasks: model check");
    }
    if (!ai::model_setup(serves, eng->config()).ready()) {
        toast(QStringLiteral("warning"), QString::fromUtf8(SUGGEST_NO_AI));
        return;
    }
    // 6. The request: what is on the list, finished tasks included.
    const json energy = record->energy_level;
    const std::string context = record->source_text;
    std::vector<std::string> existing;
    for (const Task& t : record->tasks) {
        const QString title = QString::fromStdString(t.title).simplified();
        if (!title.isEmpty()) existing.push_back(title.toStdString());
    }
    // 7-9.
    set_suggest_busy(true);
    if (announce) toast(QStringLiteral("info"), QString::fromUtf8(SUGGEST_COMING));
    log::infof("suggest tasks: asked (already on the list: %d)", static_cast<long long>(existing.size()));
    // 10. Off the GUI thread; busy is cleared before the answer is applied.
    const QPointer<DayLists> self(this);
    ask_off_thread(
        this, kSuggestTasksThread,
        [eng, goal, energy, context, existing] {
            return eng->propose_mission_split(goal, energy, context, existing);
        },
        [self](const json& answer) {
            if (!self) return;
            self->set_suggest_busy(false);
            self->apply_suggested_tasks(answer);
        });
}

void DayLists::apply_suggested_tasks(const json& suggestions) {
    const auto record = today();
    // 1. Every title on the list, finished ones too.
    std::unordered_set<std::string> keys;
    if (record)
        for (const Task& t : record->tasks) keys.insert(task_title_key(t.title));
    // 2. Each suggestion once, and none that repeats the list.
    std::vector<Task> fresh;
    long long came = 0;
    if (suggestions.is_array())
        for (const json& s : suggestions) {
            if (!s.is_object()) continue;
            ++came;
            const std::string title =
                cut_chars(QString::fromStdString(get_str(s, "title")).simplified().toStdString(), kSuggestionTitleCap);
            const std::string key = task_title_key(title);
            if (key.empty() || keys.count(key)) continue;
            keys.insert(key);
            fresh.push_back(task_from(s, title));
        }
    // 3.
    log::infof("suggest tasks: %d came back, %d added", came, static_cast<long long>(record ? fresh.size() : 0));
    // 4. Nothing new.
    if (fresh.empty() || !record || !page_) {
        toast(QStringLiteral("warning"), QString::fromLatin1(SUGGEST_TASKS_NOTHING));
        new_tasks_write_myself();
        return;
    }
    // 5. Added in one save; what they were made from is kept for redo.
    json made = json::array();
    for (const Task& t : fresh) made.push_back(task_to_dict(t));
    const std::vector<std::string> added = page_->ops().append_today_tasks(fresh);
    if (added.empty()) {
        toast(QStringLiteral("warning"), QString::fromLatin1(SUGGEST_TASKS_NOTHING));
        new_tasks_write_myself();
        return;
    }
    // 6, 7. One toast with Undo; the same undo on the window's stack.
    // Undo takes exactly these ids off, wherever they are now; redo makes
    // them again with new ids, leaving out titles typed meanwhile.
    auto ids = std::make_shared<std::vector<std::string>>(added);
    const QPointer<DayLists> self(this);
    auto undo = [self, ids] {
        if (self && self->page_) self->page_->ops().remove_today_tasks(*ids);
    };
    auto redo = [self, ids, made] {
        if (!self || !self->page_) return;
        std::vector<Task> again;
        for (const json& d : made) {
            Task t = Task::from_json(d);
            t.id = new_uuid4();
            t.status = "pending";
            again.push_back(std::move(t));
        }
        *ids = self->page_->ops().append_today_tasks(std::move(again), true);
    };
    const int n = static_cast<int>(added.size());
    surfaces::ToastOptions with_undo;
    with_undo.action_label = QStringLiteral("Undo");
    with_undo.action_callback = undo;
    toast(QStringLiteral("success"), suggested_tasks_added(n), with_undo);
    push_entry(QStringLiteral("added %1 suggested task").arg(n) + plural_suffix(n), undo, redo);
}

// ------------------------------------------------------------ splits

void DayLists::break_task_into_subtasks(int index, const std::string& id) {
    // 1.
    const auto record = today();
    if (!record) return;
    const int i = today::TaskOps::resolve(record->tasks, index, id);
    if (i < 0) return;
    const Task task = record->tasks[static_cast<std::size_t>(i)];
    // 2, 3.
    if (to_lower_ascii(trim(task.status)) == "completed") {
        toast(QStringLiteral("info"), QString::fromLatin1(SPLIT_ALREADY_DONE));
        return;
    }
    const std::string title = trim(task.title);
    if (title.empty()) return;
    // 4, 5.
    const std::shared_ptr<ai::MissionEngine> eng = engine();
    if (!eng) {
        toast(QStringLiteral("warning"), QString::fromLatin1(SPLIT_NO_AI));
        return;
    }
    if (cloud_off(QString::fromLatin1(SPLIT_TITLE))) return;
    // 6-8. The task is followed by its id, never its place.
    const json energy = record->energy_level;
    toast(QStringLiteral("info"), QString::fromUtf8(SPLIT_WORKING));
    const QPointer<DayLists> self(this);
    const std::string held = task.id;
    const QString shown = QString::fromStdString(task.title);
    ask_off_thread(
        this, kSplitTaskThread,
        [eng, title, energy] { return eng->propose_mission_split(title, energy, std::nullopt, std::nullopt); },
        [self, shown, held](const json& steps) {
            if (self) self->present_subtask_split(shown, steps, held);
        });
}

void DayLists::present_subtask_split(const QString& title, const json& steps, const std::string& id) {
    QStringList shown;
    if (steps.is_array())
        for (const json& s : steps)
            if (s.is_object()) shown.append(QString::fromStdString(get_str(s, "title")));
    if (shown.isEmpty()) {
        toast(QStringLiteral("warning"), QString::fromLatin1(SPLIT_NOTHING));
        return;
    }
    QPointer<SplitDialog> dialog = new SplitDialog(title, shown, window_);
    const int code = run_dialog(*dialog);
    delete dialog.data();
    if (code == QDialog::Accepted) apply_subtask_split(id, steps);
}

void DayLists::apply_subtask_split(const std::string& id, const json& steps) {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    const auto record = today();
    if (!store || !record || index_of(record->tasks, id) < 0) return;
    std::vector<Task> parts;
    if (steps.is_array())
        for (const json& s : steps) {
            if (!s.is_object()) continue;
            const std::string title = trim(get_str(s, "title"));
            if (title.empty()) continue;
            parts.push_back(task_from(s, cut_chars(title, kSuggestionTitleCap)));
        }
    if (parts.empty()) return;
    std::optional<Task> original;
    int place = -1;
    store->update(record->date, [&](DailyMission& day) {
        const int j = index_of(day.tasks, id);
        if (j < 0) return;
        original = day.tasks[static_cast<std::size_t>(j)];
        place = j;
        day.tasks.erase(day.tasks.begin() + j);
        day.tasks.insert(day.tasks.begin() + j, parts.begin(), parts.end());
    });
    if (!original) return;
    refresh_today();
    std::vector<std::string> step_ids;
    for (const Task& t : parts) step_ids.push_back(t.id);
    // Undo and redo touch only these tasks, by id: whatever else changed
    // on the list since stays as it is.
    const QPointer<DayLists> self(this);
    const std::string date = record->date;
    auto undo = [self, store, date, original = *original, step_ids, place] {
        if (!self) return;
        store->update(date, [&](DailyMission& day) {
            if (index_of(day.tasks, original.id) >= 0) return;
            int at = -1;
            for (const std::string& sid : step_ids)
                if (const int k = index_of(day.tasks, sid); k >= 0 && (at < 0 || k < at)) at = k;
            std::erase_if(day.tasks, [&](const Task& t) {
                return std::find(step_ids.begin(), step_ids.end(), t.id) != step_ids.end();
            });
            if (at < 0) at = place;
            at = std::clamp(at, 0, static_cast<int>(day.tasks.size()));
            day.tasks.insert(day.tasks.begin() + at, original);
        });
        self->refresh_today();
    };
    auto redo = [self, store, date, original_id = original->id, parts] {
        if (!self) return;
        store->update(date, [&](DailyMission& day) {
            const int j = index_of(day.tasks, original_id);
            if (j < 0) return;
            day.tasks.erase(day.tasks.begin() + j);
            std::vector<Task> back;
            for (const Task& t : parts)
                if (index_of(day.tasks, t.id) < 0) back.push_back(t);
            day.tasks.insert(day.tasks.begin() + j, back.begin(), back.end());
        });
        self->refresh_today();
    };
    if (window_)
        window_->push_undo(QString::fromLatin1(SPLIT_LABEL), undo, redo,
                           QStringLiteral("Broke it into %1 steps \u00b7 Ctrl+Z to undo").arg(parts.size()));
}

}  // namespace orvane::gui::day_lists
