#include "gui/companion_chat/companion/adaptive_review.h"

#include <QColor>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "ai/ai_state.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::companion {

namespace tk = theme;

namespace {

QString review_qss() {
    return QStringLiteral(
               "QLabel#reviewHeader { color: %1; font-size: 15px; font-weight: 600; }"
               "QLabel#reviewSummary { color: %2; font-style: italic; border-left: 3px solid %3; "
               "padding: 2px 0 2px 10px; }"
               "QFrame#reviewCard { background: %4; border: 1px solid %5; border-radius: 10px; }"
               "QLabel#reviewChange { color: %1; background: transparent; }"
               "QLabel#reviewRationale { color: %6; background: transparent; }"
               "QScrollArea#reviewScroll, QWidget#reviewInner { background: transparent; }")
        .arg(QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_MUTED), tk::BRAND_TEAL(),
             QString::fromLatin1(tk::BG_CARD), QString::fromLatin1(tk::BORDER_SUBTLE),
             QString::fromLatin1(tk::TEXT_SECONDARY));
}

QString value_text(const json& v) { return QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump()); }

QPushButton* review_button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

QString confidence_color(const json& confidence) {
    const std::string c = confidence.is_string() ? to_lower_ascii(trim(confidence.get<std::string>())) : std::string();
    if (c == "high") return QStringLiteral("#3ddc97");
    if (c == "medium") return QStringLiteral("#F2C230");
    return QStringLiteral("#9aa3b2");
}

json without_review_fields(const json& proposal) {
    json out = proposal;
    if (out.is_object()) {
        out.erase("rationale");
        out.erase("confidence");
    }
    return out;
}

QString proposal_fields(const json& proposal) {
    QStringList parts;
    if (proposal.is_object())
        for (auto it = proposal.begin(); it != proposal.end(); ++it) {
            if (it.key() == "action" || it.key() == "rationale" || it.key() == "confidence") continue;
            parts << QString::fromStdString(it.key()) + QLatin1Char('=') + value_text(it.value());
        }
    return parts.join(QStringLiteral(", "));
}

void open_adaptive_review(controls::UiPorts& ui, const ReviewServices& services) {
    auto* review = new AdaptiveReviewDialog(ui, services, services.parent);
    review->setAttribute(Qt::WA_DeleteOnClose);
    ui.run_dialog(*review);
}

AdaptiveReviewDialog::AdaptiveReviewDialog(controls::UiPorts& ui, ReviewServices services, QWidget* parent)
    : QDialog(parent), ui_(ui), services_(std::move(services)) {
    wiring::note("ReviewServices", services_);
    setObjectName(QStringLiteral("adaptiveReview"));
    setWindowTitle(QString::fromLatin1(kReviewTitle));
    setModal(true);
    setMinimumSize(620, 420);
    tk::palettes::set_stylesheet(this, review_qss());

    if (services_.config) {
        try {
            pending_ = settings::pending_adaptations.get(*services_.config);
        } catch (const std::exception&) {
            log_caught("adaptive review: read");
        }
    }
    if (!pending_.is_object()) pending_ = json::object();
    const json proposals = pending_.value("proposals", json::array());
    remaining_ = proposals.is_array() ? proposals : json::array();
    const json summary = pending_.value("summary", json());
    const QString summary_text = summary.is_string() ? QString::fromStdString(trim(summary.get<std::string>())) : QString();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 16);
    col->setSpacing(10);
    auto* header = new QLabel(QString::fromLatin1(kReviewHeader), this);
    header->setObjectName(QStringLiteral("reviewHeader"));
    header->setTextFormat(Qt::PlainText);
    header->setWordWrap(true);
    col->addWidget(header);
    if (!summary_text.isEmpty()) {
        auto* s = new QLabel(summary_text, this);
        s->setObjectName(QStringLiteral("reviewSummary"));
        s->setTextFormat(Qt::PlainText);
        s->setWordWrap(true);
        col->addWidget(s);
    }

    close_ = review_button(QStringLiteral("Close"), "reviewClose", this);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    if (remaining_.empty()) {
        controls::EmptyStateOptions o;
        o.title = QString::fromLatin1(kReviewEmptyTitle);
        o.body = QString::fromLatin1(kReviewEmptyBody);
        o.icon = tk::icons::icon_settings(QString::fromLatin1(tk::TEXT_MUTED));
        col->addStretch(1);
        col->addWidget(new controls::EmptyState(o, this));
        col->addStretch(1);
        auto* footer = new QHBoxLayout();
        footer->addStretch(1);
        footer->addWidget(close_);
        col->addLayout(footer);
        return;
    }

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reviewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("reviewInner"));
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 6, 0);
    list->setSpacing(8);
    for (const json& p : remaining_) {
        QFrame* card = build_card(p);
        card->setParent(inner);
        list->addWidget(card);
        cards_.push_back(card);
    }
    list->addStretch(1);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout();
    apply_all_ = review_button(QStringLiteral("Apply all"), "reviewApplyAll", this);
    dismiss_all_ = review_button(QStringLiteral("Dismiss all"), "reviewDismissAll", this);
    connect(apply_all_, &QPushButton::clicked, this, &AdaptiveReviewDialog::apply_all);
    dismiss_all_->setProperty("secondary", true);
    connect(dismiss_all_, &QPushButton::clicked, this, &AdaptiveReviewDialog::dismiss_all);
    footer->addWidget(apply_all_);
    footer->addWidget(dismiss_all_);
    footer->addStretch(1);
    footer->addWidget(close_);
    col->addLayout(footer);
}

QFrame* AdaptiveReviewDialog::build_card(const json& proposal) {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("reviewCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);

    const std::string action = proposal.is_object() ? get_str(proposal, "action") : std::string();
    const QString fields = proposal_fields(proposal);
    auto* change = new QLabel(card);
    change->setObjectName(QStringLiteral("reviewChange"));
    change->setTextFormat(Qt::RichText);
    change->setWordWrap(true);
    // Built from escaped pieces only: the words are the engine's, shown as
    // they are.
    change->setText(QStringLiteral("<b>%1</b>%2").arg(
        QString::fromStdString(action.empty() ? "?" : action).toHtmlEscaped(),
        fields.isEmpty() ? QString() : QStringLiteral(" ") + fields.toHtmlEscaped()));
    col->addWidget(change);

    const json rationale = proposal.is_object() ? proposal.value("rationale", json()) : json();
    auto* why = new QLabel(rationale.is_string() ? QString::fromStdString(rationale.get<std::string>()) : QString(), card);
    why->setObjectName(QStringLiteral("reviewRationale"));
    why->setTextFormat(Qt::PlainText);
    why->setWordWrap(true);
    why->setVisible(!why->text().isEmpty());
    col->addWidget(why);

    auto* row = new QHBoxLayout();
    const json confidence = proposal.is_object() ? proposal.value("confidence", json()) : json();
    const QString word = confidence.is_string() && !trim(confidence.get<std::string>()).empty()
                             ? QString::fromStdString(trim(confidence.get<std::string>())).toUpper()
                             : QStringLiteral("LOW");
    const QColor color(confidence_color(confidence));
    auto* badge = new QLabel(word, card);
    badge->setObjectName(QStringLiteral("reviewBadge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setProperty("badgeColor", color.name());
    tk::palettes::set_stylesheet(
        badge, QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 0.16); border-radius: 8px; "
                              "padding: 2px 8px; font-size: 11px; font-weight: 700; }")
                   .arg(color.name())
                   .arg(color.red())
                   .arg(color.green())
                   .arg(color.blue()));
    row->addWidget(badge);
    row->addStretch(1);
    auto* apply = review_button(QStringLiteral("Apply"), "reviewApply", card);
    auto* dismiss = review_button(QStringLiteral("Dismiss"), "reviewDismiss", card);
    dismiss->setProperty("secondary", true);
    connect(apply, &QPushButton::clicked, this, [this, proposal] { apply_one(proposal); });
    connect(dismiss, &QPushButton::clicked, this, [this, proposal] { dismiss_one(proposal); });
    row->addWidget(apply);
    row->addWidget(dismiss);
    col->addLayout(row);
    return card;
}

bool AdaptiveReviewDialog::take(const json& proposal) {
    for (auto it = remaining_.begin(); it != remaining_.end(); ++it)
        if (*it == proposal) {
            remaining_.erase(it);
            return true;
        }
    return false;
}

void AdaptiveReviewDialog::apply_one(const json& proposal) {
    try {
        if (services_.apply) services_.apply(json::array({without_review_fields(proposal)}));
    } catch (const std::exception& e) {
        log_caught("adaptive review: apply");
        warn(QString::fromLatin1(kApplyOneFailed) + QString::fromUtf8(e.what()));
        return;
    }
    take(proposal);
    save_and_reopen();
}

void AdaptiveReviewDialog::dismiss_one(const json& proposal) {
    take(proposal);
    save_and_reopen();
}

void AdaptiveReviewDialog::apply_all() {
    json changes = json::array();
    for (const json& p : remaining_) changes.push_back(without_review_fields(p));
    if (!changes.empty()) {
        try {
            if (services_.apply) services_.apply(changes);
        } catch (const std::exception&) {
            log_caught("adaptive review: apply all");
            warn(QString::fromLatin1(kApplyAllFailed));
            return;
        }
    }
    remaining_ = json::array();
    save();
    accept();
}

void AdaptiveReviewDialog::dismiss_all() {
    remaining_ = json::array();
    save();
    accept();
}

void AdaptiveReviewDialog::save() {
    if (!services_.config) return;
    json out = json::object();
    if (pending_.contains("generated_at")) out["generated_at"] = pending_["generated_at"];
    if (pending_.contains("summary")) out["summary"] = pending_["summary"];
    out["proposals"] = remaining_;
    try {
        settings::pending_adaptations.set(*services_.config, out);
    } catch (const std::exception&) {
        log_caught("adaptive review: save");
    }
}

void AdaptiveReviewDialog::save_and_reopen() {
    save();
    const bool again = !remaining_.empty();
    const ReviewServices services = services_;
    QObject* context = services.parent ? static_cast<QObject*>(services.parent) : QCoreApplication::instance();
    controls::UiPorts& ui = ui_;
    accept();
    if (again) ui.single_shot(kReviewReopenMs, context, [&ui, services] { open_adaptive_review(ui, services); });
}

void AdaptiveReviewDialog::warn(const QString& text) {
    try {
        ui_.alert(this, QString::fromLatin1(kApplyFailedTitle), controls::plain_html(text));
    } catch (const std::exception&) {
        log_caught("adaptive review: warning");
    }
}

}  // namespace orvane::gui::companion
