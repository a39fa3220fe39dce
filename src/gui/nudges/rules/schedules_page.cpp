#include "gui/nudges/rules/schedules_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "gui/toolkit/controls/cell_sizing.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::rules {

namespace {

constexpr int kRowHeight = 42;
constexpr int kButtonsColumn = 4;

std::string new_schedule_id() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

std::string id_of(const json& record) {
    if (!record.is_object()) return {};
    const json id = record.value("id", json());
    return id.is_string() ? id.get<std::string>() : std::string();
}

std::string text_or(const json& record, const char* key, const std::string& fallback) {
    const json v = record.is_object() ? record.value(key, json()) : json();
    if (v.is_string() && !v.get<std::string>().empty()) return v.get<std::string>();
    return fallback;
}

// The buttons of a row fill their cell: the item padding of the stylesheet
// is for text, and a cell widget placed inside it would be cut off.
class WholeCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }
};

QTableWidgetItem* cell(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

std::string schedule_days_text(const json& days) {
    static const std::pair<const char*, const char*> kShort[] = {
        {"monday", "M"}, {"tuesday", "T"}, {"wednesday", "W"}, {"thursday", "Th"},
        {"friday", "F"}, {"saturday", "Sa"}, {"sunday", "Su"},
    };
    std::string out;
    if (days.is_array())
        for (const json& d : days) {
            if (!d.is_string() || d.get<std::string>().empty()) continue;
            const std::string word = d.get<std::string>();
            const auto it = std::find_if(std::begin(kShort), std::end(kShort),
                                         [&](const auto& p) { return word == p.first; });
            out += it != std::end(kShort) ? std::string(it->second)
                                           : QString::fromStdString(word).left(1).toUpper().toStdString();
        }
    return out.empty() ? std::string(" - ") : out;
}

SchedulesPage::SchedulesPage(RulesWindow& window, std::function<void()> refresh_marks, QWidget* parent)
    : QScrollArea(parent), w_(window), refresh_marks_(std::move(refresh_marks)) {
    setObjectName(QStringLiteral("schedulesPageScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    theme::palettes::set_stylesheet(
        this, QStringLiteral("QScrollArea#schedulesPageScroll { background: transparent; border: none; }"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("schedulesPage"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->addWidget(muted_label(QStringLiteral("Schedule rules that activate on specific days and times."), content), 1);
    new_button = new QPushButton(QStringLiteral("+ New Schedule"), content);
    new_button->setObjectName(QStringLiteral("newSchedule"));
    connect(new_button, &QPushButton::clicked, this, [this] { add_schedule(); });
    top->addWidget(new_button);
    col->addLayout(top);

    table = new QTableWidget(0, 5, content);
    table->setObjectName(QStringLiteral("schedulesTable"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Days"), QStringLiteral("Time"), QStringLiteral("Status"), QString()});
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c) table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->setShowGrid(false);
    table->setItemDelegateForColumn(kButtonsColumn, new WholeCellDelegate(table));
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    controls::keep_fitted(table, {.floor = 0, .min_rows = 1, .pad = 0});
    col->addWidget(table);

    empty_state = new controls::EmptyState(
        {.title = QStringLiteral("No schedules yet"),
         .body = QStringLiteral("Set a recurring focus window like 'deep work, 9-11am, no distractions' with + New "
                                "Schedule above."),
         .icon = theme::icons::icon_schedule(QLatin1String(theme::TEXT_MUTED)),
         .compact = true},
        content);
    col->addWidget(empty_state);
    col->addStretch(1);
    setWidget(content);

    refresh_schedules();
}

json SchedulesPage::read_schedules() {
    if (!w_.config()) return json::array();
    json all = settings::schedules.get(*w_.config());
    if (!all.is_array()) return json::array();
    // A schedule from a hand-edited or imported file may lack an id; Edit
    // and Delete find a schedule by it, so it gets one, saved once.
    bool given = false;
    for (json& s : all)
        if (s.is_object() && id_of(s).empty()) {
            s["id"] = new_schedule_id();
            given = true;
        }
    if (given) {
        try {
            w_.config()->update([&](json& tree) {
                json stored = settings::schedules.read(tree);
                if (!stored.is_array() || stored.size() != all.size()) return;
                for (std::size_t i = 0; i < stored.size(); ++i)
                    if (stored[i].is_object() && id_of(stored[i]).empty()) stored[i]["id"] = all[i]["id"];
                settings::schedules.put(tree, stored);
            });
        } catch (...) {
            log_caught("schedules: give ids");
        }
    }
    return all;
}

void SchedulesPage::refresh_schedules() {
    const json all = read_schedules();
    table->setRowCount(0);
    for (const json& s : all) {
        if (!s.is_object()) continue;
        const int row = table->rowCount();
        table->insertRow(row);
        table->setRowHeight(row, kRowHeight);
        table->setItem(row, 0, cell(text_or(s, "name", "Unnamed")));
        table->setItem(row, 1, cell(schedule_days_text(s.value("days", json()))));
        table->setItem(row, 2, cell(text_or(s, "start_time", "?") + " - " + text_or(s, "end_time", "?")));
        const json enabled = s.value("enabled", json(true));
        table->setItem(row, 3, cell(enabled.is_boolean() && !enabled.get<bool>() ? "Disabled" : "Enabled"));

        const std::string id = id_of(s);
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(4, 2, 4, 2);
        h->setSpacing(6);
        auto* edit = new QPushButton(QStringLiteral("Edit"), holder);
        edit->setProperty("secondary", true);
        auto* del = new QPushButton(QStringLiteral("Delete"), holder);
        del->setProperty("danger", true);
        controls::fit_button(edit);
        controls::fit_button(del);
        connect(edit, &QPushButton::clicked, this, [this, id] { edit_schedule(id); });
        connect(del, &QPushButton::clicked, this, [this, id] { delete_schedule(id); });
        h->addWidget(edit);
        h->addWidget(del);
        table->setCellWidget(row, kButtonsColumn, holder);
    }
    controls::fit_action_columns(table, {kButtonsColumn});
    const bool any = table->rowCount() > 0;
    table->setVisible(any);
    empty_state->setVisible(!any);
}

void SchedulesPage::saved_changed() {
    refresh_schedules();
    if (!refresh_marks_) return;
    try {
        refresh_marks_();
    } catch (...) {
        log_caught("schedules: conflict marks");
    }
}

void SchedulesPage::add_schedule() {
    ScheduleDialog dialog(json(), w_.window());
    if (w_.run_dialog(dialog) != QDialog::Accepted || !w_.config()) return;
    json record = dialog.get_schedule();
    record["id"] = new_schedule_id();
    w_.config()->update([&](json& tree) {
        json all = settings::schedules.read(tree);
        if (!all.is_array()) all = json::array();
        all.push_back(record);
        settings::schedules.put(tree, all);
    });
    saved_changed();
}

void SchedulesPage::edit_schedule(const std::string& id) {
    if (id.empty() || !w_.config()) return;
    json current;
    for (const json& s : read_schedules())
        if (id_of(s) == id) {
            current = s;
            break;
        }
    if (current.is_null()) return;
    ScheduleDialog dialog(current, w_.window());
    if (w_.run_dialog(dialog) != QDialog::Accepted) return;
    const json fields = dialog.get_schedule();
    // The dialog's fields go over the stored record, so anything the dialog
    // does not know (written by a newer version or another writer) is kept.
    w_.config()->update([&](json& tree) {
        json all = settings::schedules.read(tree);
        if (!all.is_array()) return;
        for (json& s : all) {
            if (id_of(s) != id) continue;
            for (auto it = fields.begin(); it != fields.end(); ++it) s[it.key()] = it.value();
            s["id"] = id;
        }
        settings::schedules.put(tree, all);
    });
    saved_changed();
}

void SchedulesPage::delete_schedule(const std::string& id) {
    json copy;
    for (const json& s : read_schedules())
        if (id_of(s) == id) {
            copy = s;
            break;
        }
    delete_schedule_silent(id);
    if (copy.is_null()) return;
    const QPointer<SchedulesPage> self(this);
    w_.push_undo(
        QStringLiteral("deleted a schedule"),
        [self, copy] {
            if (self) self->restore_schedule(copy);
        },
        [self, id] {
            if (self) self->delete_schedule_silent(id);
        },
        QStringLiteral("Schedule deleted \u00b7 Ctrl+Z to undo"));
}

void SchedulesPage::delete_schedule_silent(const std::string& id) {
    if (id.empty() || !w_.config()) return;
    w_.config()->update([&](json& tree) {
        json all = settings::schedules.read(tree);
        if (!all.is_array()) return;
        json kept = json::array();
        for (const json& s : all)
            if (id_of(s) != id) kept.push_back(s);
        settings::schedules.put(tree, kept);
    });
    saved_changed();
}

void SchedulesPage::restore_schedule(const json& record) {
    const std::string id = id_of(record);
    if (id.empty() || !w_.config()) return;
    bool added = false;
    w_.config()->update([&](json& tree) {
        json all = settings::schedules.read(tree);
        if (!all.is_array()) all = json::array();
        for (const json& s : all)
            if (id_of(s) == id) return;  // already back: never twice
        all.push_back(record);
        settings::schedules.put(tree, all);
        added = true;
    });
    if (added) saved_changed();
}

bool SchedulesPage::select_schedule_row(const rule_conflicts::Rule& rule) {
    const QString detail = QString::fromStdString(rule.detail);
    const int cut = detail.lastIndexOf(QStringLiteral(" ("));
    const QString name = (cut >= 0 ? detail.left(cut) : detail).trimmed();
    if (name.isEmpty()) return false;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, 0);
        if (!item || item->text().trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
        table->selectRow(row);
        table->scrollToItem(item);
        ensureWidgetVisible(table);
        table->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

}  // namespace orvane::gui::rules
