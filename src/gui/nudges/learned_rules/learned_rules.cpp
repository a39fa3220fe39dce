#include "gui/nudges/learned_rules/learned_rules.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <typeinfo>

#include "ai/profile_store.h"
#include "core/app_names.h"
#include "core/caught.h"
#include "core/json.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::learned_rules {

namespace {

namespace t = theme;
using theme::palettes::set_stylesheet;

QString lower_trimmed(const QString& s) { return s.trimmed().toLower(); }

QLabel* plain_label(const QString& text, QWidget* parent = nullptr) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

}  // namespace

QString display_form(const QString& pattern) {
    QString p = pattern;
    if (!p.isEmpty()) p[0] = p[0].toUpper();
    return p;
}

QString learned_message(const QString& scope, const QString& pattern) {
    const QString s = lower_trimmed(scope);
    const QString p = pattern.trimmed();
    if (p.isEmpty()) return {};
    if (s == QLatin1String("today")) return QString::fromUtf8(LEARNED_TODAY).arg(display_form(p));
    if (s == QLatin1String("permanent")) return QString::fromUtf8(LEARNED_PERMANENT).arg(display_form(p));
    return {};
}

LearnedRules::LearnedRules(controls::UiPorts& ui, Services services) : ui_(ui), s_(std::move(services)) {
    wiring::note("learned_rules::Services", s_);
}

void LearnedRules::say(const QString& text, const surfaces::SayOptions& options) {
    try {
        ui_.say(s_.parent, text, options);
    } catch (...) {
        log_caught("learned rules: say");
    }
}

void LearnedRules::refresh_today() {
    if (!s_.refresh_today) return;
    try {
        s_.refresh_today();
    } catch (...) {
        log_caught("learned rules: refresh today");
    }
}

void LearnedRules::on_rule_learned(const QString& scope, const QString& pattern, const QString& /*rationale*/) {
    const QString message = learned_message(scope, pattern);
    if (message.isEmpty()) return;
    const QString s = lower_trimmed(scope);
    const QString p = pattern.trimmed();
    surfaces::SayOptions o;
    o.kind = QStringLiteral("success");
    o.position = QStringLiteral("top");
    o.action_label = QString::fromLatin1(UNDO_LABEL);
    o.action_callback = [this, s, p] { undo(s, p); };
    say(message, o);
    refresh_today();
}

bool LearnedRules::undo(const QString& scope, const QString& pattern) {
    const QString s = lower_trimmed(scope);
    const QString p = pattern.trimmed();
    try {
        bool removed = false;
        if (s == QLatin1String("today")) {
            if (!s_.missions) return false;
            removed = s_.missions->remove_today_allowlist(p.toStdString());
        } else if (s == QLatin1String("permanent")) {
            if (!s_.profiles) return false;
            // Only the most recent entry with this pattern, and only by its id.
            const std::string want = p.toLower().toStdString();
            std::string id;
            bool found = false;
            for (const json& e : s_.profiles->permanent_allowlist()) {
                if (QString::fromStdString(get_str(e, "pattern")).trimmed().toLower().toStdString() != want) continue;
                found = true;
                id = get_str(e, "id");
            }
            if (found && !id.empty()) removed = s_.profiles->remove_permanent_allowlist(id);
        } else {
            return false;
        }
        refresh_today();
        surfaces::SayOptions o;
        o.position = QStringLiteral("top");
        const char* text = s == QLatin1String("today") ? UNDONE_TODAY : UNDONE_PERMANENT;
        say(QString::fromUtf8(text).arg(display_form(p)), o);
        return removed;
    } catch (const std::exception& e) {
        log::infof(UNDO_FAILED_LOG, std::string(typeid(e).name()));
        return false;
    }
}

QWidget* make_rule_row(const QString& name, const QString& rationale, const std::function<void()>& on_remove,
                       QWidget* parent) {
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("ruleRow"));
    set_stylesheet(row, QStringLiteral("QFrame#ruleRow { background: %1; border: 1px solid %2; border-radius: %3px; }")
                            .arg(QString::fromLatin1(t::BG_CARD), QString::fromLatin1(t::BORDER_DEFAULT))
                            .arg(t::RADIUS_SM));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(t::SPACE_3, t::SPACE_3, t::SPACE_3, t::SPACE_3);
    h->setSpacing(t::SPACE_3);
    auto* col = new QVBoxLayout();
    col->setSpacing(2);
    auto* title = plain_label(name, row);
    title->setObjectName(QStringLiteral("ruleName"));
    set_stylesheet(title, QStringLiteral("color: %1; font-size: %2px; font-weight: 600; background: transparent;")
                              .arg(QString::fromLatin1(t::TEXT_PRIMARY))
                              .arg(t::TYPE_BODY.size));
    col->addWidget(title);
    if (!rationale.trimmed().isEmpty()) {
        auto* why = plain_label(rationale.trimmed(), row);
        why->setObjectName(QStringLiteral("ruleRationale"));
        why->setWordWrap(true);
        set_stylesheet(why, QStringLiteral("color: %1; font-size: %2px; font-style: italic; background: transparent;")
                                .arg(QString::fromLatin1(t::TEXT_MUTED))
                                .arg(t::TYPE_SMALL.size));
        col->addWidget(why);
    }
    h->addLayout(col, 1);
    auto* remove = new QPushButton(QString::fromLatin1(REMOVE_LABEL), row);
    remove->setObjectName(QStringLiteral("ruleRemove"));
    remove->setCursor(Qt::PointingHandCursor);
    set_stylesheet(remove, QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                          "border-radius: %3px; padding: 4px 12px; font-size: 12px; }"
                                          "QPushButton:hover { color: %4; border-color: %5; }")
                               .arg(QString::fromLatin1(t::TEXT_MUTED), QString::fromLatin1(t::BORDER_DEFAULT))
                               .arg(t::RADIUS_SM)
                               .arg(QString::fromLatin1(t::TEXT_PRIMARY), t::BORDER_BRAND()));
    QObject::connect(remove, &QPushButton::clicked, row, [on_remove] {
        if (on_remove) on_remove();
    });
    h->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

void LearnedRules::set_custom_rules_container(QVBoxLayout* container) {
    container_ = container;
    container_owner_ = container ? container->parentWidget() : nullptr;
}

void LearnedRules::refresh_custom_rules_list() {
    if (!container_ || !container_owner_) return;
    while (QLayoutItem* item = container_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    std::vector<json> entries;
    if (s_.profiles) {
        try {
            entries = s_.profiles->permanent_allowlist();
        } catch (...) {
            log_caught("learned rules: read permanent allowlist");
            entries.clear();
        }
    }
    if (entries.empty()) {
        auto* empty = plain_label(QString::fromUtf8(NO_CUSTOM_RULES));
        empty->setObjectName(QStringLiteral("customRulesEmpty"));
        empty->setWordWrap(true);
        set_stylesheet(empty, QStringLiteral("QLabel { color: %1; font-size: %2px; font-style: italic; background: %3; "
                                             "border: 1px dashed %4; border-radius: %5px; padding: %6px; }")
                                  .arg(QString::fromLatin1(t::TEXT_MUTED))
                                  .arg(t::TYPE_SMALL.size)
                                  .arg(QString::fromLatin1(t::BG_CARD), QString::fromLatin1(t::BORDER_DEFAULT))
                                  .arg(t::RADIUS_SM)
                                  .arg(t::SPACE_3));
        container_->addWidget(empty);
        return;
    }
    for (const json& e : entries) {
        const QString pattern = QString::fromStdString(get_str(e, "pattern")).trimmed();
        const QString name = pattern.isEmpty() ? QStringLiteral("(empty)") : display_form(pattern);
        const std::string id = get_str(e, "id");
        const std::string raw = get_str(e, "pattern");
        ai::ProfileStore* profiles = s_.profiles;
        container_->addWidget(make_rule_row(name, QString::fromStdString(get_str(e, "rationale")), [profiles, id, raw] {
            try {
                // An entry written before ids existed goes by its pattern.
                if (profiles) profiles->remove_permanent_allowlist(id, id.empty() ? raw : std::string());
            } catch (...) {
                log_caught("learned rules: remove permanent entry");
            }
        }));
    }
}

QDialog* LearnedRules::show_learned_today_popup(bool modal) {
    if (!s_.missions) return nullptr;
    std::optional<DailyMission> day;
    try {
        day = s_.missions->today_mission();
    } catch (...) {
        log_caught("learned rules: read today");
        return nullptr;
    }
    if (!day || !day->user_today_allowlist.is_array() || day->user_today_allowlist.empty()) return nullptr;

    auto* dlg = new QDialog(s_.parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setObjectName(QStringLiteral("learnedTodayDialog"));
    dlg->setWindowTitle(QString::fromUtf8(POPUP_TITLE));
    dlg->setMinimumSize(440, 320);
    auto* v = new QVBoxLayout(dlg);
    v->setContentsMargins(t::SPACE_6, t::SPACE_5, t::SPACE_6, t::SPACE_5);
    v->setSpacing(t::SPACE_4);
    auto* kicker = plain_label(QString::fromLatin1(POPUP_KICKER), dlg);
    set_stylesheet(kicker, QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 1.5px;")
                               .arg(t::TEXT_BRAND()));
    v->addWidget(kicker);
    auto* line = plain_label(QString::fromUtf8(POPUP_LINE), dlg);
    line->setWordWrap(true);
    set_stylesheet(line, QStringLiteral("color: %1; font-size: %2px; line-height: 1.5;")
                             .arg(QString::fromLatin1(t::TEXT_SECONDARY))
                             .arg(t::TYPE_BODY.size));
    v->addWidget(line);
    auto* scroll = new QScrollArea(dlg);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    set_stylesheet(scroll, QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("learnedTodayRows"));
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(t::SPACE_3);
    MissionStore* missions = s_.missions;
    QPointer<QDialog> guard(dlg);
    for (const json& e : day->user_today_allowlist) {
        const std::string raw = get_str(e, "pattern");
        const std::string shown = app_names::name_or_site(raw);
        const QString name = QString::fromStdString(shown.empty() ? raw : shown);
        QWidget* row = make_rule_row(name, QString::fromStdString(get_str(e, "rationale")), {});
        auto* remove = row->findChild<QPushButton*>(QStringLiteral("ruleRemove"));
        QPointer<QWidget> row_guard(row);
        QObject::connect(remove, &QPushButton::clicked, dlg, [this, missions, raw, guard, row_guard] {
            try {
                missions->remove_today_allowlist(raw);
            } catch (...) {
                log_caught("learned rules: remove today entry");
            }
            if (row_guard) row_guard->deleteLater();
            refresh_today();
            bool left = false;
            try {
                const auto now = missions->today_mission();
                left = now && now->user_today_allowlist.is_array() && !now->user_today_allowlist.empty();
            } catch (...) {
                log_caught("learned rules: read today after removal");
            }
            if (!left && guard) guard->close();
        });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(inner);
    v->addWidget(scroll, 1);
    auto* done_row = new QHBoxLayout();
    done_row->addStretch(1);
    auto* done = new QPushButton(QString::fromLatin1(DONE_LABEL), dlg);
    done->setObjectName(QStringLiteral("learnedTodayDone"));
    done->setCursor(Qt::PointingHandCursor);
    done->setMinimumHeight(36);
    QObject::connect(done, &QPushButton::clicked, dlg, &QDialog::accept);
    done_row->addWidget(done);
    v->addLayout(done_row);
    if (modal) {
        ui_.run_dialog(*dlg);
        // Closing it deletes it; one answered without closing goes too.
        if (guard) guard->deleteLater();
        return nullptr;
    }
    dlg->show();
    return dlg;
}

}  // namespace orvane::gui::learned_rules
