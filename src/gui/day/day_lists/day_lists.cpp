#include "gui/day/day_lists/day_lists.h"

#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <exception>

#include "ai/ai_engine.h"
#include "ai/mission_engine.h"
#include "core/caught.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "data/task_log.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window_api/page_host.h"
#include "gui/window_api/undo.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/theme/icons.h"
#include "gui/theme/tokens.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"
#include "gui/day/unfinished_panel/unfinished_panel.h"

namespace orvane::gui::day_lists {

using unfinished_panel::UnfinishedPanel;

namespace {

// A step after a change that is already made: its failure is logged by
// kind and the change stays.
template <class F>
void after_change(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
        log_caught(what);
    }
}

QString plural_s(long long n) { return n == 1 ? QString() : QStringLiteral("s"); }

}  // namespace

QString suggested_tasks_added(int count) {
    if (count == 1) return QStringLiteral("I added 1 task. Change or remove it if it does not fit.");
    return QStringLiteral("I added %1 tasks. Change or remove any that do not fit.").arg(count);
}

QString tasks_count(long long n) { return QStringLiteral("%1 task").arg(n) + plural_s(n); }

DayLists::DayLists(dashboard::PageHost& window, today::TodayPage& today, DayListsOptions options)
    : QObject(&window.widget()), window_(&window), ui_(window.ui()), page_(&today), options_(std::move(options)) {
    setObjectName(QStringLiteral("dayLists"));
    QPointer<DayLists> self(this);
    unfinished_panel::PanelCallbacks cb;
    cb.on_add = [self](const json& e) {
        if (self) self->unfinished_add(e);
    };
    cb.on_let_go = [self](const json& e) {
        if (self) self->unfinished_let_go(e);
    };
    cb.on_add_all = [self] {
        if (self) self->unfinished_add_all();
    };
    cb.on_toggle = [self](bool open) {
        if (self) self->toggle_unfinished_panel(open);
    };
    cb.on_let_go_old = [self] {
        if (self) self->unfinished_let_go_old();
    };
    // The Today page's panel sits under the amber button, which carries
    // the count and the toggle.
    cb.collapsible = false;
    cb.summary_when_closed = false;
    auto* panel = new UnfinishedPanel(std::move(cb));
    panel->setObjectName(QStringLiteral("unfinishedPanel"));
    panel->hide();
    today.set_unfinished_panel(panel);
    today_panel_ = panel;
    if (QPushButton* button = today.unfinished_btn())
        connect(button, &QPushButton::clicked, this, [this] {
            toggle_unfinished_panel(!(today_panel_ && today_panel_->is_open()));
        });
}

DayLists::~DayLists() = default;

TaskLog* DayLists::task_log() const {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    return store ? dynamic_cast<TaskLog*>(store->task_log()) : nullptr;
}

std::optional<DailyMission> DayLists::today() const {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    return store ? store->today_mission() : std::nullopt;
}

void DayLists::refresh_today() {
    after_change("day lists: repaint", [&] {
        if (page_) page_->refresh_today();
    });
}

void DayLists::toast(const QString& kind, const QString& text, const surfaces::ToastOptions& options) {
    after_change("day lists: toast", [&] {
        QWidget* parent = window_ ? static_cast<QWidget*>(window_) : static_cast<QWidget*>(page_.data());
        if (parent) ui_.toast_with(parent, kind, text, options);
    });
}

int DayLists::run_dialog(QDialog& dialog) { return window_ ? ui_.run_dialog(dialog) : QDialog::Rejected; }

std::shared_ptr<ai::MissionEngine> DayLists::engine() { return options_.engine ? options_.engine() : nullptr; }

void DayLists::after_bring(const std::vector<Task>& tasks) {
    if (tasks.empty() || !window_) return;
    after_change("day lists: after bring", [&] {
        if (day_page::DayPages* pages = day_page::day_pages_of(*window_)) pages->after_bring(tasks);
    });
}

void DayLists::push_entry(const QString& label, std::function<void()> undo, std::function<void()> redo) {
    if (!window_ || !window_->undo_manager()) return;
    window_->undo_manager()->push(label, std::move(undo), std::move(redo));
}

// ------------------------------------------------ earlier days' panel

unfinished_panel::UnfinishedPanel* DayLists::today_panel() const { return today_panel_.data(); }
unfinished_panel::UnfinishedPanel* DayLists::start_panel() const { return start_panel_.data(); }

bool DayLists::unfinished_open_now(const std::vector<Task>& tasks) const {
    if (override_ && override_->first == today_str()) return override_->second;
    return tasks.empty();
}

void DayLists::refresh_unfinished_panel(const std::optional<std::vector<Task>>& given) {
    if (!today_panel_) return;
    std::vector<Task> tasks;
    if (given) {
        tasks = *given;
    } else if (const auto record = today()) {
        tasks = record->tasks;
    }
    TaskLog* log = task_log();
    std::vector<json> entries;
    int old = 0;
    if (log) {
        try {
            const std::string day = today_str();
            // The Today page repaints at every change of the day's counters;
            // the log is read again only when it changed or the day did.
            if (!earlier_ || earlier_->log != log || earlier_->changes != log->changes() || earlier_->day != day) {
                EarlierRead read;
                read.log = log;
                read.changes = log->changes();
                read.day = day;
                read.entries = log->unfinished_earlier(day);
                // More than a week old: on the 18th, the 10th and earlier.
                const QDate d = QDate::fromString(QString::fromStdString(day), Qt::ISODate);
                const std::string cutoff = d.addDays(-kOlderThanDays).toString(Qt::ISODate).toStdString();
                for (const json& e : read.entries)
                    if (get_str(e, "date") < cutoff) ++read.old;
                earlier_ = std::move(read);
            }
            entries = earlier_->entries;
            old = earlier_->old;
        } catch (const std::exception&) {
            log_caught("earlier days: read");
            earlier_.reset();
            entries.clear();
            old = 0;
        }
    }
    const bool open = unfinished_open_now(tasks);
    const int n = static_cast<int>(entries.size());
    today_panel_->setVisible(log && n > 0 && open);
    today_panel_->set_items(entries, open, old);
    if (page_) {
        if (QPushButton* button = page_->unfinished_btn()) {
            button->setVisible(log && n > 0);
            // Words and icon only when they change: this runs at every
            // repaint of the page.
            if (n > 0 && button_drawn_ != std::make_pair(n, open)) {
                button_drawn_ = std::make_pair(n, open);
                button->setText(QString::fromLatin1(REVIEW_BUTTON).arg(n));
                button->setToolTip(QString::fromLatin1(REVIEW_TIP));
                const QString amber = QString::fromLatin1(theme::BRAND_AMBER);
                button->setIcon(open ? theme::icons::icon_chevron_down(amber) : theme::icons::icon_chevron_right(amber));
                page_->place_unfinished_btn();
            }
        }
    }
    if (start_panel_) {
        start_panel_->setVisible(log != nullptr);
        start_panel_->set_items(std::move(entries), true, old);
    }
}

void DayLists::toggle_unfinished_panel(bool open) {
    override_ = std::make_pair(today_str(), open);
    refresh_unfinished_panel();
}

void DayLists::unfinished_add(const json& entry) {
    const std::vector<Task> made = add_copies_to_today({entry});
    after_bring(made);
    refresh_today();
    if (made.empty())
        toast(QStringLiteral("info"), QString::fromLatin1(ALREADY_ON_TODAY));
    else
        toast(QStringLiteral("success"), QString::fromLatin1(ADDED_TO_END));
}

void DayLists::unfinished_let_go(const json& entry) {
    const std::string id = get_str(entry, "id");
    TaskLog* log = task_log();
    if (id.empty() || !log) return;
    log->let_go(id);
    after_change("earlier days: refresh", [&] { refresh_unfinished_panel(); });
    toast(QStringLiteral("info"), QString::fromLatin1(LET_GO_DONE));
}

void DayLists::unfinished_let_go_old() {
    TaskLog* log = task_log();
    if (!log) return;
    std::vector<json> older;
    try {
        older = log->waiting_older_than(kOlderThanDays, today_str());
    } catch (const std::exception&) {
        log_caught("earlier days: older");
        return;
    }
    if (older.empty()) return;
    const long long n = static_cast<long long>(older.size());
    const QString question = QStringLiteral("Let go of the %1 unfinished task").arg(n) + plural_s(n) +
                             QStringLiteral(" from more than a week ago? They come off this list and stay in the task "
                                            "log as not done.");
    if (!ui_.confirm(window_, QString::fromLatin1(LET_GO_OLD_TITLE), question, QStringLiteral("Yes"),
                     QStringLiteral("No")))
        return;
    std::vector<std::string> ids;
    for (const json& e : older) ids.push_back(get_str(e, "id"));
    const std::vector<std::string> gone = log->let_go_many(ids, "older than a week");
    after_change("earlier days: refresh", [&] { refresh_unfinished_panel(); });
    log::infof("task mode: let go of %d task(s) older than a week", static_cast<long long>(gone.size()));
    const long long m = static_cast<long long>(gone.size());
    offer_undo_let_go(gone, QStringLiteral("Let go of %1 older task").arg(m) + plural_s(m));
}

void DayLists::offer_undo_let_go(const std::vector<std::string>& ids, const QString& message) {
    if (ids.empty()) return;
    const QPointer<DayLists> self(this);
    auto put_back = [self, ids] {
        if (!self) return;
        if (TaskLog* log = self->task_log()) log->undo_let_go(ids);
        after_change("earlier days: refresh", [&] { self->refresh_unfinished_panel(); });
    };
    surfaces::ToastOptions with_undo;
    with_undo.action_label = QStringLiteral("Undo");
    with_undo.action_callback = put_back;
    toast(QStringLiteral("info"), message, with_undo);
    push_entry(message.toLower(), put_back, {});
}

void DayLists::unfinished_add_all() {
    TaskLog* log = task_log();
    if (!log) return;
    std::vector<json> entries;
    try {
        entries = log->unfinished_earlier(today_str());
    } catch (const std::exception&) {
        log_caught("earlier days: read");
        return;
    }
    if (entries.empty()) return;
    const long long n = static_cast<long long>(entries.size());
    if (n > kAddAllAsksAbove) {
        const QString question = QStringLiteral("Put all %1 unfinished tasks from earlier days on today's list? They go "
                                                "at the end, in the order shown, and the originals stay on their own "
                                                "days.")
                                     .arg(n);
        if (!ui_.confirm(window_, QString::fromLatin1(ADD_ALL_TITLE), question, QStringLiteral("Yes"),
                         QStringLiteral("No")))
            return;
    }
    const std::vector<Task> made = add_copies_to_today(entries);
    after_bring(made);
    refresh_today();
    const long long m = static_cast<long long>(made.size());
    toast(QStringLiteral("success"),
          QStringLiteral("Added %1 task").arg(m) + plural_s(m) + QStringLiteral(" to the end of today's list"));
}

QWidget* DayLists::make_start_panel() {
    const QPointer<DayLists> self(this);
    unfinished_panel::PanelCallbacks cb;
    cb.on_add = [self](const json& e) {
        if (self) self->unfinished_add(e);
    };
    cb.on_let_go = [self](const json& e) {
        if (self) self->unfinished_let_go(e);
    };
    cb.on_add_all = [self] {
        if (self) self->unfinished_add_all();
    };
    cb.on_let_go_old = [self] {
        if (self) self->unfinished_let_go_old();
    };
    cb.collapsible = false;
    cb.summary_when_closed = true;
    auto* panel = new UnfinishedPanel(std::move(cb));
    start_panel_ = panel;
    return panel;
}

// ------------------------------------------------ install

DayLists* install_day_lists(dashboard::PageHost& window, today::TodayPage& today, DayListsOptions options) {
    auto* lists = new DayLists(window, today, std::move(options));
    const QPointer<DayLists> dl(lists);
    today::TodayActions& a = today.actions();
    a.refresh_unfinished_panel = [dl](today::TodayPage&, const std::vector<Task>& tasks) {
        if (dl) dl->refresh_unfinished_panel(tasks);
    };
    a.suggest_tasks = [dl](today::TodayPage&) {
        // The button shows by itself that a request is out.
        if (dl) dl->suggest_tasks_for_today(false);
    };
    a.break_task_into_subtasks = [dl](today::TodayPage&, int index, const std::string& id) {
        if (dl) dl->break_task_into_subtasks(index, id);
    };
    a.open_task_log = [dl](today::TodayPage&) {
        if (dl) dl->open_task_log();
    };
    a.open_delete_all_tasks_dialog = [dl](today::TodayPage&) {
        if (dl) dl->open_delete_all_tasks_dialog();
    };
    today.controls_follow_actions();
    if (day_page::DayPages* pages = day_page::day_pages_of(window))
        pages->set_panel_hooks(
            [dl]() -> QWidget* { return dl ? dl->make_start_panel() : nullptr; },
            [dl] {
                if (dl) dl->refresh_unfinished_panel();
            });
    lists->refresh_unfinished_panel();
    return lists;
}

DayLists* day_lists_of(dashboard::PageHost& window) {
    return window.widget().findChild<DayLists*>(QStringLiteral("dayLists"), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::day_lists
