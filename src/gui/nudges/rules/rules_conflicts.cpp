// Rules that fight each other, as the Block & limit page shows them: the
// banner at the top, a mark on every row that takes part, the note under a
// list for its selected row and the jumps to the other side.  Display and
// navigation only: nothing here changes a rule.
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/caught.h"
#include "core/config_manager.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/theme/palettes.h"
#include "core/rule_words.h"

namespace orvane::gui::rules {

namespace {

namespace ps = orvane::gui::theme::palettes;
using rule_conflicts::Conflict;
using rule_conflicts::Rule;

constexpr char kMarkPrefix[] = "!  ";

const char* colour_of(const std::string& severity) {
    return severity == rule_conflicts::CONFLICT ? rule_words::CONFLICT_RED : rule_words::CONFLICT_AMBER;
}

QPushButton* secondary_pointing(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("secondary", true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

std::vector<Conflict> RulesPage::all_conflicts() const {
    if (!w_.config() || !read_conflicts) return {};
    try {
        return read_conflicts(*w_.config());
    } catch (...) {
        log_caught("rules page: read conflicts");
        return {};
    }
}

std::optional<Conflict> RulesPage::row_conflict(const std::string& place, const std::string& entry,
                                                const std::vector<Conflict>& conflicts) {
    if (place.empty()) return std::nullopt;
    for (const Conflict& c : conflicts)
        if (c.other_than(place, entry)) return c;
    return std::nullopt;
}

ConflictIndex index_conflicts(const std::string& place, const std::vector<Conflict>& conflicts) {
    ConflictIndex out;
    if (place.empty()) return out;
    // emplace keeps the first: the finder's order decides, a real conflict
    // before a warning.
    for (const Conflict& c : conflicts) {
        if (c.a.where == place) out.emplace(c.a.name, &c);
        if (c.b.where == place) out.emplace(c.b.name, &c);
    }
    return out;
}

void RulesPage::mark_conflict_row(QListWidgetItem* item, const std::string& entry, const ConflictIndex& index) {
    const auto it = index.find(rule_conflicts::normalise_name(entry));
    if (!item || it == index.end()) return;
    const Conflict* c = it->second;
    item->setText(QLatin1String(kMarkPrefix) + item->text());
    // Tooltips read markup; a rule can hold any text, so the message is
    // escaped inside a rich-text wrapper and always shows as written.
    item->setToolTip(QStringLiteral("<qt>") + QString::fromStdString(c->message).toHtmlEscaped() +
                     QStringLiteral("</qt>"));
    item->setForeground(QBrush(QColor(QLatin1String(colour_of(c->severity)))));
}

QWidget* RulesPage::make_conflict_banner() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("conflictBanner"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    conflict_line = plain_label(QString(), row);
    conflict_line->setObjectName(QStringLiteral("conflictLine"));
    conflict_line->setWordWrap(true);
    h->addWidget(conflict_line, 1);
    show_me_button = secondary_pointing(QStringLiteral("Show me"), row);
    show_me_button->setObjectName(QStringLiteral("conflictShowMe"));
    connect(show_me_button, &QPushButton::clicked, this, [this] { jump_to_first_conflict(); });
    h->addWidget(show_me_button, 0, Qt::AlignVCenter);
    row->hide();
    conflict_banner = row;
    return row;
}

void RulesPage::refresh_conflict_banner(const std::vector<Conflict>* conflicts) {
    if (!conflict_banner) return;
    std::vector<Conflict> read;
    if (!conflicts) {
        read = all_conflicts();
        conflicts = &read;
    }
    const std::string line = rule_conflicts::summary(*conflicts);
    if (line.empty()) {
        conflict_banner->hide();
        conflict_line->clear();
        return;
    }
    const bool fights = std::any_of(conflicts->begin(), conflicts->end(),
                                    [](const Conflict& c) { return c.severity == rule_conflicts::CONFLICT; });
    conflict_line->setText(QString::fromStdString(line));
    ps::set_stylesheet(conflict_line, QStringLiteral("color: %1; font-size: 12px;")
                                          .arg(QLatin1String(fights ? rule_words::CONFLICT_RED
                                                                    : rule_words::CONFLICT_AMBER)));
    conflict_banner->show();
}

QWidget* RulesPage::make_conflict_note(QListWidget* list, const std::string& config_path) {
    auto* holder = new QWidget;
    holder->setObjectName(QString::fromStdString("conflictNote_" + config_path));
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* message = plain_label(QString(), holder);
    message->setWordWrap(true);
    col->addWidget(message);
    auto* button = secondary_pointing(QString(), holder);
    col->addWidget(button, 0, Qt::AlignLeft);
    holder->hide();
    notes_[config_path] = {holder, message, button};
    connect(button, &QPushButton::clicked, this, [this, config_path] {
        if (auto it = note_targets_.find(config_path); it != note_targets_.end()) {
            const Rule target = it->second;  // the jump refreshes the notes
            jump_to_rule(target);
        }
    });
    connect(list, &QListWidget::itemSelectionChanged, this, [this, config_path] { refresh_conflict_note(config_path); });
    return holder;
}

void RulesPage::refresh_conflict_note(const std::string& config_path) {
    auto it = notes_.find(config_path);
    if (it == notes_.end()) return;
    const ConflictNote& note = it->second;
    note_targets_.erase(config_path);
    QListWidget* list = list_for(config_path);
    const auto selected = list ? list->selectedItems() : QList<QListWidgetItem*>{};
    if (selected.isEmpty()) {
        note.holder->hide();
        return;
    }
    const std::string entry = rule_value(selected.front());
    const std::vector<Conflict> conflicts = all_conflicts();
    const auto c = row_conflict(config_path, entry, conflicts);
    const auto far = c ? c->other_than(config_path, entry) : std::nullopt;
    if (!far) {
        note.holder->hide();
        return;
    }
    ps::set_stylesheet(note.message,
                       QStringLiteral("color: %1; font-size: 11px;").arg(QLatin1String(colour_of(c->severity))));
    note.message->setText(QString::fromStdString(c->message));
    note.button->setText(QStringLiteral("Go to ") + QString::fromStdString(far->place()));
    note_targets_[config_path] = *far;
    note.holder->show();
}

bool RulesPage::jump_to_rule(const Rule& rule) {
    try {
        const bool schedule = rule.where == "schedules";
        w_.show_page(schedule);
        if (schedule) return select_schedule_row ? select_schedule_row(rule) : false;
        QListWidget* list = list_for(rule.where);
        if (!list) return false;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (!(item->flags() & Qt::ItemIsSelectable)) continue;
            if (rule_conflicts::normalise_name(rule_value(item)) != rule.name) continue;
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
            ensureWidgetVisible(list);
            list->setFocus(Qt::OtherFocusReason);
            refresh_conflict_note(rule.where);
            return true;
        }
    } catch (...) {
        log_caught("rules page: jump to a rule");
    }
    return false;
}

bool RulesPage::jump_to_first_conflict() {
    const std::vector<Conflict> conflicts = all_conflicts();
    if (conflicts.empty()) return false;
    return jump_to_rule(conflicts.front().a);
}

void RulesPage::refresh_conflict_marks() {
    if (lists_.empty()) return;
    const std::vector<Conflict> conflicts = all_conflicts();
    for (const auto& [path, list] : lists_) {
        try {
            populate_list(list, path, &conflicts);
        } catch (...) {
            log_caught("rules page: fill a list");
        }
    }
    refresh_conflict_banner(&conflicts);
    try {
        w_.poll_setting_notes();
    } catch (...) {
        log_caught("rules page: setting notes");
    }
}

}  // namespace orvane::gui::rules
