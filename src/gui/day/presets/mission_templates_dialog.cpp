#include "gui/day/presets/mission_templates_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "core/caught.h"
#include "core/log.h"
#include "core/text.h"
#include "data/preset_stores.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/day/presets/preset_list.h"
#include "gui/day/presets/text_helpers.h"

namespace orvane::gui::presets {

MissionTemplatesDialog::MissionTemplatesDialog(MissionTemplateStore* store, std::optional<DailyMission> current,
                                               QWidget* parent)
    : QDialog(parent), store_(store), current_(std::move(current)) {
    setMinimumSize(560, 420);
    QVBoxLayout* col = build_preset_frame(*this, QString::fromLatin1(TEMPLATES_TITLE),
                                          QString::fromLatin1(TEMPLATES_INTRO));
    // Only a mission with a goal is worth keeping.
    if (store_ && current_ && !qs(current_->main_goal).trimmed().isEmpty()) {
        auto* goal = new controls::ElidedLabel(QStringLiteral("\u201c") + qs(current_->main_goal) + QStringLiteral("\u201d"));
        goal->setObjectName(QStringLiteral("presetSaveGoal"));
        col->addWidget(build_save_box(this, QStringLiteral("Save today's mission as a template"), goal, &name_, &save_,
                                      QString::fromLatin1(TEMPLATE_NAME_PLACEHOLDER), QStringLiteral("Save template")));
        connect(name_, &QLineEdit::returnPressed, this, &MissionTemplatesDialog::save_template);
        connect(save_, &QPushButton::clicked, this, &MissionTemplatesDialog::save_template);
    }
    list_ = build_preset_list(
        *this, col, QStringLiteral("Your templates"), QStringLiteral("Delete this template"), &selected_,
        [this](const std::string& id) {
            if (store_) store_->remove(id);
        },
        "deleting a mission template", [this] { refresh_list(); });
    refresh_list();
}

void MissionTemplatesDialog::refresh_list() {
    std::vector<PresetCard> cards;
    if (store_) {
        std::vector<MissionTemplate> all;
        try {
            all = store_->all();
        } catch (...) {
            log_caught("reading the mission templates");
        }
        for (const MissionTemplate& t : all)
            cards.push_back({qs(t.id), t.name.empty() ? QStringLiteral("(no name)") : qs(t.name), t.use_count,
                             cut_with_ellipsis(qs(t.main_goal), kTemplateGoalChars)});
    }
    list_->fill(cards, QString::fromLatin1(TEMPLATES_EMPTY));
}

void MissionTemplatesDialog::save_template() {
    if (!store_ || !current_ || !name_) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        name_->setFocus();
        name_->setPlaceholderText(QString::fromLatin1(TEMPLATE_NAME_MISSING));
        return;
    }
    std::vector<json> tasks;
    for (const Task& t : current_->tasks)
        tasks.push_back(json{{"title", t.title}, {"estimated_minutes", t.estimated_minutes}});
    try {
        store_->add(name.toStdString(), current_->main_goal, current_->why, tasks,
                    or_default(current_->coaching_preferences, "gentle"), or_default(current_->strictness, "medium"),
                    current_->suggested_focus_minutes > 0 ? current_->suggested_focus_minutes : 45);
    } catch (...) {
        log_caught("saving a mission template");
        return;
    }
    name_->clear();
    refresh_list();
}

}  // namespace orvane::gui::presets
