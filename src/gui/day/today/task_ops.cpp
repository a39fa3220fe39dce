#include "gui/day/today/task_ops.h"

#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <typeinfo>

#include "core/caught.h"
#include "core/log.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "data/today_tasks.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/today/delays.h"
#include "gui/day/today/edit_task_dialog.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::today {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A step after a saved change whose failure must not undo the change.
template <class F>
void run_or_log(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
        log_caught(what);
    }
}

EditedFields fields_of(const Task& t) {
    return {.title = t.title,
            .estimated_minutes = t.estimated_minutes,
            .priority = t.priority,
            .description = t.description,
            .recurring = t.recurring};
}

void put_fields(Task& t, const EditedFields& f) {
    t.title = f.title;
    t.estimated_minutes = f.estimated_minutes;
    t.priority = f.priority;
    t.description = f.description;
    t.recurring = f.recurring;
}

int find_id(const std::vector<Task>& tasks, const std::string& id) {
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i].id == id) return static_cast<int>(i);
    return -1;
}

}  // namespace

QString cut_code_points(const QString& text, int n) {
    if (n <= 0) return {};
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count == n) return text.left(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++count;
    }
    return text;
}

QString clip_code_points(const QString& text, int n) {
    const QString head = cut_code_points(text, n);
    return head.size() < text.size() ? head + QStringLiteral("\u2026") : head;
}

TaskOps::TaskOps(TodayPage& page) : QObject(&page), page_(page) {}

std::optional<DailyMission> TaskOps::today() const {
    MissionStore* store = page_.window().missions;
    return store ? store->today_mission() : std::nullopt;
}

void TaskOps::repaint() {
    run_or_log("task repaint", [&] { page_.refresh_today(); });
}

void TaskOps::toast(const QString& kind, const QString& text) {
    run_or_log("task toast", [&] {
        QWidget* parent = page_.window().window ? page_.window().window.data() : static_cast<QWidget*>(&page_);
        page_.ui().toast(parent, kind, text);
    });
}

int TaskOps::resolve(const std::vector<Task>& tasks, int index, const std::string& id) {
    const int n = static_cast<int>(tasks.size());
    if (id.empty()) return index >= 0 && index < n ? index : -1;
    if (index >= 0 && index < n && tasks[static_cast<std::size_t>(index)].id == id) return index;
    return find_id(tasks, id);
}

// ------------------------------------------------------------------ adding

bool TaskOps::add_today_task(const QString& text) {
    const QString title = text.trimmed();
    MissionStore* store = page_.window().missions;
    if (title.isEmpty() || !store) return false;
    try {
        json change = json::object();
        change["title"] = title.toStdString();
        if (!mission_add_task(*store, page_.window().config, change)) return false;
    } catch (const std::exception& e) {
        // The kind only: the message could carry the title.
        log::warningf(QUICK_ADD_FAILED, std::string(typeid(e).name()));
        return false;
    }
    repaint();
    return true;
}

void TaskOps::quick_add_task() {
    QLineEdit* field = page_.add_task_input();
    if (!field) return;
    const QString text = field->text().trimmed();
    if (text.isEmpty()) return;
    if (add_today_task(text)) field->clear();
}

std::pair<bool, QString> TaskOps::add_from_anywhere(const QString& text) {
    const QString line = text.simplified();
    if (line.isEmpty()) return {false, QString()};
    if (add_today_task(line)) return {true, QString::fromLatin1(ADDED_PREFIX) + cut_code_points(line, kAnywhereEcho)};
    return {false, QString::fromLatin1(COULDNT_ADD_THAT)};
}

std::pair<int, QString> TaskOps::add_action_items(const QStringList& lines) {
    int added = 0;
    const int looked = std::min<int>(static_cast<int>(lines.size()), kActionItemLines);
    for (int i = 0; i < looked; ++i) {
        const QString line = cut_code_points(lines.at(i).simplified(), kActionItemCap);
        if (line.isEmpty()) continue;
        if (add_today_task(line)) ++added;
    }
    if (added == 0) return {0, QString::fromLatin1(COULDNT_ADD_THOSE)};
    if (added == 1) return {1, QString::fromUtf8(ADDED_ONE)};
    return {added, QString::fromUtf8(ADDED_MANY).arg(added)};
}

// --------------------------------------------------------------- one task

void TaskOps::start_task_by_index(int index, const std::string& id) {
    MissionStore* store = page_.window().missions;
    const auto record = today();
    if (!store || !record) return;
    const int i = resolve(record->tasks, index, id);
    if (i < 0 || !is_open(record->tasks[static_cast<std::size_t>(i)])) return;
    const Task chosen = record->tasks[static_cast<std::size_t>(i)];
    store->update(record->date, [&](DailyMission& day) { day.tasks = start_task(std::move(day.tasks), chosen.id); });
    repaint();
    toast(QStringLiteral("info"), QString::fromLatin1(IN_HAND_NOW) + clip_code_points(qs(chosen.title), kInHandEcho));
}

void TaskOps::complete_now_task() {
    const auto record = today();
    if (!record) return;
    const int now = now_index(record->tasks);
    if (now < 0) return;
    complete_task_by_index(now, record->tasks[static_cast<std::size_t>(now)].id);
}

void TaskOps::complete_task_by_index(int index, const std::string& id) {
    MissionStore* store = page_.window().missions;
    const auto record = today();
    if (!store || !record) return;
    const TaskServices& services = page_.window().tasks;
    if (services.track_usage)
        run_or_log("task usage event", [&] { services.track_usage(QString::fromLatin1(USAGE_TASK_COMPLETED)); });
    const int i = resolve(record->tasks, index, id);
    if (i < 0 || status_of(record->tasks[static_cast<std::size_t>(i)]) == "completed") return;
    const std::string task_id = record->tasks[static_cast<std::size_t>(i)].id;

    bool changed = false;
    bool all_done = false;
    std::string title;
    const auto stored = store->update(record->date, [&](DailyMission& day) {
        const int j = find_id(day.tasks, task_id);
        if (j < 0) return;
        Task& t = day.tasks[static_cast<std::size_t>(j)];
        if (status_of(t) == "completed") return;
        t.status = "completed";
        title = t.title;
        changed = true;
        all_done = !day.tasks.empty() &&
                   std::all_of(day.tasks.begin(), day.tasks.end(), [](const Task& x) { return x.status == "completed"; });
        const std::string day_status = to_lower_ascii(trim(day.status));
        if (all_done && day_status != "completed" && day_status != "done") day.status = "completed";
    });
    if (!changed) return;
    run_or_log("task completed count", [&] { store->increment({{"tasks_completed", 1}}); });
    repaint();

    QString message = QStringLiteral("\u2713 ") + clip_code_points(qs(title), kDoneEcho);
    if (!all_done && stored) {
        if (auto next = now_task(stored->tasks))
            message += QString::fromUtf8(NEXT_SEPARATOR) + clip_code_points(qs(next->title), kDoneEcho);
    }
    toast(QStringLiteral("success"), message);
    if (!all_done) return;
    run_or_log("task celebration", [&] {
        QWidget* over = page_.window().window ? page_.window().window.data() : static_cast<QWidget*>(&page_);
        celebrate_mission_complete(page_.delays(), over, page_.mission_hero());
    });
    if (services.play_mission_complete) run_or_log("task completion sound", [&] { services.play_mission_complete(); });
    run_or_log("task post-mission timer", [&] {
        auto offer = services.offer_post_mission_choice;
        if (!offer) return;
        page_.delays()->after(kPostMissionDelayMs, [offer, guard = QPointer<TaskOps>(this)] {
            if (!guard) return;
            run_or_log("post-mission choice", offer);
        });
    });
}

void TaskOps::remove_task_by_index(int index, const std::string& id) {
    MissionStore* store = page_.window().missions;
    const auto record = today();
    if (!store || !record) return;
    const int i = resolve(record->tasks, index, id);
    if (i < 0) return;
    const Task copy = record->tasks[static_cast<std::size_t>(i)];
    store->update(record->date, [&](DailyMission& day) { std::erase_if(day.tasks, [&](const Task& t) { return t.id == copy.id; }); });
    repaint();
    const TaskServices& services = page_.window().tasks;
    if (!services.push_undo) return;
    const QPointer<TaskOps> guard(this);
    run_or_log("task undo entry", [&] {
        services.push_undo(
            QString::fromLatin1(REMOVED_LABEL),
            [guard, copy, i] {
                if (guard) guard->restore_task(copy, i);
            },
            [guard, id = copy.id] {
                if (guard) guard->remove_task_by_id(id);
            },
            QString::fromUtf8(REMOVED_TOAST));
    });
}

void TaskOps::remove_task_by_id(const std::string& id) {
    MissionStore* store = page_.window().missions;
    if (id.empty() || !store) return;
    const auto record = today();
    if (!record) return;
    store->update(record->date, [&](DailyMission& day) { std::erase_if(day.tasks, [&](const Task& t) { return t.id == id; }); });
    repaint();
}

void TaskOps::restore_task(const Task& task, int index) {
    MissionStore* store = page_.window().missions;
    const auto record = today();
    if (!store || !record) return;
    if (find_id(record->tasks, task.id) >= 0) return;
    store->update(record->date, [&](DailyMission& day) {
        if (find_id(day.tasks, task.id) >= 0) return;
        const int at = std::clamp(index, 0, static_cast<int>(day.tasks.size()));
        day.tasks.insert(day.tasks.begin() + at, task);
    });
    repaint();
}

void TaskOps::edit_task_by_index(int index, const std::string& id) {
    const auto record = today();
    if (!page_.window().missions || !record) return;
    const int i = resolve(record->tasks, index, id);
    if (i < 0) return;
    const Task shown = record->tasks[static_cast<std::size_t>(i)];

    std::optional<TaskEdit> edit;
    {
        // The rows stay as they are while the dialog's own loop runs.
        const TodayPage::RowHold hold(page_);
        QWidget* parent = page_.window().window ? page_.window().window.data() : static_cast<QWidget*>(&page_);
        edit = run_edit_task_dialog(page_.ui(), parent, shown);
    }
    if (!edit) return;

    // Today's record as it is now: the task is found by its id.
    MissionStore* store = page_.window().missions;
    const auto now = today();
    if (!store || !now || find_id(now->tasks, shown.id) < 0) {
        toast(QStringLiteral("info"), QString::fromLatin1(TASK_GONE));
        return;
    }
    std::optional<EditedFields> before;
    std::optional<EditedFields> after;
    store->update(now->date, [&](DailyMission& day) {
        const int j = find_id(day.tasks, shown.id);
        if (j < 0) return;
        Task& t = day.tasks[static_cast<std::size_t>(j)];
        before = fields_of(t);
        t.title = edit->title.toStdString();
        t.estimated_minutes = std::clamp<long long>(t.estimated_minutes, 0, kEditEstimateMax);
        t.priority = edit->priority.isEmpty() ? std::string("medium") : edit->priority.toStdString();
        t.description = edit->description.toStdString();
        t.recurring = edit->recurring.toStdString();
        after = fields_of(t);
    });
    repaint();
    if (!before || !after) {
        toast(QStringLiteral("info"), QString::fromLatin1(TASK_GONE));
        return;
    }
    const TaskServices& services = page_.window().tasks;
    if (!services.push_undo) return;
    const QPointer<TaskOps> guard(this);
    run_or_log("task undo entry", [&] {
        services.push_undo(
            QString::fromLatin1(EDITED_LABEL),
            [guard, id = shown.id, f = *before] {
                if (guard) guard->restore_task_fields(id, f);
            },
            [guard, id = shown.id, f = *after] {
                if (guard) guard->restore_task_fields(id, f);
            },
            QString::fromUtf8(EDITED_TOAST));
    });
}

void TaskOps::restore_task_fields(const std::string& id, const EditedFields& fields) {
    MissionStore* store = page_.window().missions;
    const auto record = today();
    if (!store || !record || find_id(record->tasks, id) < 0) return;
    store->update(record->date, [&](DailyMission& day) {
        const int j = find_id(day.tasks, id);
        if (j >= 0) put_fields(day.tasks[static_cast<std::size_t>(j)], fields);
    });
    repaint();
}

void TaskOps::move_task(int index, int step, const std::string& id) {
    MissionStore* store = page_.window().missions;
    const auto record = today();
    if (!store || !record) return;
    const int n = static_cast<int>(record->tasks.size());
    const int i = resolve(record->tasks, index, id);
    const int j = i + step;
    if (i < 0 || j < 0 || j >= n || step == 0) return;
    const std::string a = record->tasks[static_cast<std::size_t>(i)].id;
    const std::string b = record->tasks[static_cast<std::size_t>(j)].id;
    store->update(record->date, [&](DailyMission& day) {
        const int x = find_id(day.tasks, a);
        const int y = find_id(day.tasks, b);
        if (x >= 0 && y >= 0) std::swap(day.tasks[static_cast<std::size_t>(x)], day.tasks[static_cast<std::size_t>(y)]);
    });
    repaint();
}

void TaskOps::reorder_task(int source, int destination, const std::string& id) {
    MissionStore* store = page_.window().missions;
    const auto record = today();
    if (!store || !record) return;
    const int n = static_cast<int>(record->tasks.size());
    const int src = resolve(record->tasks, source, id);
    const int dst = std::clamp(destination, 0, n);
    if (src < 0 || src >= n || dst == src || dst == src + 1) return;
    const std::string moving = record->tasks[static_cast<std::size_t>(src)].id;
    // The place it goes, counted in the list without it.
    const int to = dst > src ? dst - 1 : dst;
    store->update(record->date, [&](DailyMission& day) {
        const int from = find_id(day.tasks, moving);
        if (from < 0) return;
        Task t = std::move(day.tasks[static_cast<std::size_t>(from)]);
        day.tasks.erase(day.tasks.begin() + from);
        const int at = std::clamp(to, 0, static_cast<int>(day.tasks.size()));
        day.tasks.insert(day.tasks.begin() + at, std::move(t));
    });
    repaint();
}

// ------------------------------------------------------- several at once

std::vector<std::string> TaskOps::append_today_tasks(std::vector<Task> tasks, bool skip_titles) {
    MissionStore* store = page_.window().missions;
    if (!store) return {};
    auto ids = orvane::append_today_tasks(*store, page_.window().config, std::move(tasks), skip_titles);
    if (!ids.empty()) repaint();
    return ids;
}

int TaskOps::remove_today_tasks(const std::vector<std::string>& ids) {
    MissionStore* store = page_.window().missions;
    if (!store) return 0;
    const int removed = orvane::remove_today_tasks(*store, ids);
    if (removed > 0) repaint();
    return removed;
}

}  // namespace orvane::gui::today
