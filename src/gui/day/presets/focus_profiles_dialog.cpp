#include "gui/day/presets/focus_profiles_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <vector>

#include "core/caught.h"
#include "data/preset_stores.h"
#include "gui/day/presets/preset_list.h"
#include "gui/day/presets/text_helpers.h"

namespace orvane::gui::presets {

namespace {

QString counted(std::size_t n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : many);
}

}  // namespace

QString profile_summary(const FocusProfile& p) {
    QStringList parts;
    const QString goal = qs(p.mission_goal).trimmed();
    if (!goal.isEmpty())
        parts << QStringLiteral("Mission: ") + QString::fromStdU32String(goal.toStdU32String().substr(0, kProfileGoalChars));
    const std::size_t apps = p.blocked_apps.size() + p.moderated_apps.size();
    const std::size_t sites = p.blocked_sites.size() + p.moderated_sites.size();
    const std::size_t categories = p.blocked_categories.size();
    QStringList counts;
    if (apps) counts << counted(apps, "app", "apps");
    if (sites) counts << counted(sites, "site", "sites");
    if (categories) counts << counted(categories, "category", "categories");
    if (!counts.isEmpty()) parts << QStringLiteral("Blocks: ") + counts.join(QStringLiteral(", "));
    return parts.isEmpty() ? QStringLiteral("No mission or blocks captured.") : parts.join(QStringLiteral("   "));
}

FocusProfilesDialog::FocusProfilesDialog(FocusProfileStore* store, std::function<json()> snapshot, QWidget* parent)
    : QDialog(parent), store_(store), snapshot_(std::move(snapshot)) {
    setMinimumSize(580, 460);
    QVBoxLayout* col = build_preset_frame(*this, QString::fromLatin1(PROFILES_TITLE),
                                          QString::fromLatin1(PROFILES_INTRO));
    col->addWidget(build_save_box(this, QStringLiteral("Save your current setup as a profile"), nullptr, &name_,
                                  &save_, QString::fromLatin1(PROFILE_NAME_PLACEHOLDER),
                                  QStringLiteral("Save profile")));
    connect(name_, &QLineEdit::returnPressed, this, &FocusProfilesDialog::save_profile);
    connect(save_, &QPushButton::clicked, this, &FocusProfilesDialog::save_profile);
    list_ = build_preset_list(
        *this, col, QStringLiteral("Your profiles"), QStringLiteral("Delete this profile"), &selected_,
        [this](const std::string& id) {
            if (store_) store_->remove(id);
        },
        "deleting a focus profile", [this] { refresh_list(); });
    refresh_list();
}

void FocusProfilesDialog::refresh_list() {
    std::vector<PresetCard> cards;
    if (store_) {
        std::vector<FocusProfile> all;
        try {
            all = store_->all();
        } catch (...) {
            log_caught("reading the focus profiles");
        }
        for (const FocusProfile& p : all)
            cards.push_back({qs(p.id), p.name.empty() ? QStringLiteral("(unnamed)") : qs(p.name), p.use_count,
                             profile_summary(p)});
    }
    list_->fill(cards, QString::fromLatin1(PROFILES_EMPTY));
}

void FocusProfilesDialog::save_profile() {
    if (!store_) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        name_->setFocus();
        name_->setPlaceholderText(QString::fromLatin1(PROFILE_NAME_MISSING));
        return;
    }
    json fields = json::object();
    try {
        if (snapshot_) fields = snapshot_();
        if (!fields.is_object()) fields = json::object();
    } catch (...) {
        log_caught("the focus profile snapshot");
        fields = json::object();
    }
    try {
        store_->add(name.toStdString(), fields);
    } catch (...) {
        // The name stays in the field, so the person can try again.
        log_caught("saving a focus profile");
        return;
    }
    name_->clear();
    refresh_list();
}

}  // namespace orvane::gui::presets
