#include "gui/calendar_clock/plan_review/plan_review.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text.h"
#include "gui/calendar_clock/calendar_view/calendar_look.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/surfaces/system_words.h"

namespace orvane::gui::plan_review {

namespace cv = calendar_view;

namespace {

constexpr char kChevron[] = "#9AA3AF";
constexpr char kFooter[] =
    "Plans from connected apps cover missions, tasks, reminders, alarms, time blocks and steps toward your goals, "
    "never your settings or blocking. Settings, About and advanced, Agent access says which apps may plan.";

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string str(const json& r, const char* key) {
    if (!r.is_object()) return {};
    const auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> strings(const json& r, const char* key) {
    std::vector<std::string> out;
    if (!r.is_object()) return out;
    const auto it = r.find(key);
    if (it == r.end() || !it->is_array()) return out;
    for (const json& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// The card and the line carry their own rules on top of the Calendar's, so
// they read the same on the page and on their own.
QString review_qss() {
    return cv::calendar_qss() +
           QStringLiteral(
               "QFrame#planReview { background: #1F242F; border: 1px solid rgba(24, 200, 200, 0.45);"
               "  border-radius: 12px; }"
               "QFrame#planWaiting { background: #1F242F; border: 1px solid rgba(24, 200, 200, 0.35);"
               "  border-radius: 10px; }"
               "QFrame#planReview QLabel, QFrame#planWaiting QLabel { background: transparent; border: none; }"
               "QPushButton#planConfirm, QPushButton#planReviewButton { background: transparent; color: #18C8C8;"
               "  border: 1px solid rgba(24, 200, 200, 0.55); border-radius: 7px; padding: 5px 14px;"
               "  font-size: 12px; font-weight: 700; }"
               "QPushButton#planConfirm:hover, QPushButton#planReviewButton:hover {"
               "  background: rgba(24, 200, 200, 0.10); }"
               "QPushButton#planDecline, QPushButton#planUndo { background: transparent; color: #cfd6e0;"
               "  border: 1px solid #3a4150; border-radius: 7px; padding: 5px 12px; font-size: 12px;"
               "  font-weight: 600; }"
               "QPushButton#planDecline:hover, QPushButton#planUndo:hover { color: #18C8C8; border-color: #18C8C8; }"
               "QPushButton#planDone, QPushButton#planClose, QPushButton#planDetailsToggle { background: transparent;"
               "  color: #9aa3b2; border: none; padding: 3px 4px; font-size: 11px; font-weight: 600; }"
               "QPushButton#planDone:hover, QPushButton#planClose:hover, QPushButton#planDetailsToggle:hover {"
               "  color: #E8EAED; }");
}

QPushButton* button(const QString& text, const char* name, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    b->setDefault(false);
    if (!tip.isEmpty()) b->setToolTip(surfaces::plain_tip(tip));
    return b;
}

cv::Wrap* line(const QString& text, int px, const char* color, int weight, const char* name, QWidget* parent) {
    auto* w = new cv::Wrap(text, px, color, weight, parent);
    if (name) w->setObjectName(QString::fromLatin1(name));
    return w;
}

void spacing(QVBoxLayout* col, int px) { col->addSpacing(px); }

}  // namespace

QString who_of(const json& proposal) {
    const std::string who = trim(str(proposal, "client_name"));
    // The program's own name for an unnamed app (the planning service's
    // too), in this system's words.
    return who.empty() || who == UNNAMED_APP ? in_system_words(QString::fromUtf8(UNNAMED_APP)) : q(who);
}

QString span_of(const json& proposal) {
    const std::string span = trim(str(proposal, "span"));
    return q(span.empty() ? std::string(ANY_SPAN) : span);
}

QString headline(const json& proposal) {
    return QStringLiteral("%1 has a plan for %2").arg(who_of(proposal), span_of(proposal));
}

// ------------------------------------------------------------------ WaitingLine

WaitingLine::WaitingLine(const json& proposal, std::function<void(const std::string&)> on_review, QWidget* parent)
    : QFrame(parent), pid_(str(proposal, "id")) {
    setObjectName(QStringLiteral("planWaiting"));
    theme::palettes::set_stylesheet(this, review_qss());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 12, 10);
    row->setSpacing(12);
    auto* text = line(headline(proposal) + QStringLiteral(", waiting for your yes. Nothing changes until you confirm it."),
                      13, cv::TEXT, 600, "planWaitingText", this);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(text, 1);
    review_btn_ = button(QStringLiteral("Review"), "planReviewButton", {}, this);
    row->addWidget(review_btn_, 0, Qt::AlignVCenter);
    const std::string id = pid_;
    connect(review_btn_, &QPushButton::clicked, this, [on_review = std::move(on_review), id] {
        if (on_review) on_review(id);
    });
}

// ------------------------------------------------------------------ PlanReviewCard

PlanReviewCard::PlanReviewCard(const json& proposal, CardOptions options, QWidget* parent)
    : QFrame(parent), pid_(str(proposal, "id")), state_(options.state), o_(std::move(options)) {
    setObjectName(QStringLiteral("planReview"));
    theme::palettes::set_stylesheet(this, review_qss());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 18);
    col->setSpacing(6);

    const QString who = who_of(proposal);
    const QString span = span_of(proposal);
    const bool waiting = state_ == WAITING;
    const bool applied = state_ == APPLIED;
    const bool undone = state_ == UNDONE;
    const bool auto_in = proposal.is_object() && proposal.value("auto", false) == true;

    QString kick, head, under;
    const QString in_now = QStringLiteral(
        "It is on your days now. Undo takes all of it back, and leaves alone anything you have changed since.");
    if (waiting) {
        kick = QStringLiteral("A PLAN FROM ") + who.toUpper();
        head = headline(proposal);
        under = QStringLiteral(
            "Here is every change, day by day. Nothing on your days changes until you press Confirm, and you can "
            "undo all of it in one press afterwards.");
    } else if (applied && !auto_in) {
        kick = QStringLiteral("PLAN CONFIRMED");
        head = QStringLiteral("Your plan for %1 is in").arg(span);
        under = in_now;
    } else if (applied) {
        kick = QStringLiteral("CHANGED BY ") + who.toUpper();
        head = QStringLiteral("%1 changed your plan for %2").arg(who, span);
        under = in_now;
    } else if (undone) {
        kick = QStringLiteral("PLAN UNDONE");
        head = QStringLiteral("%1's plan for %2 was taken back off your days").arg(who, span);
        under = QStringLiteral("Your days are as they were before it.");
    } else {
        kick = QStringLiteral("NOT PUT IN");
        head = QStringLiteral("%1's plan for %2 could not be put in").arg(who, span);
        under = QStringLiteral("Nothing on your days changed.");
    }
    col->addWidget(cv::kicker(kick, this));
    col->addWidget(line(head, 17, cv::TEXT, 700, "planReviewTitle", this));
    col->addWidget(line(under, 12, cv::MUTED, 400, nullptr, this));

    for (const std::string& p : o_.problems) col->addWidget(line(q(p), 12, cv::AMBER, 400, nullptr, this));
    for (const std::string& n : o_.notes) col->addWidget(line(q(n), 12, cv::AMBER, 400, nullptr, this));

    const std::string note = trim(str(proposal, "note"));
    if (waiting && !note.empty()) {
        spacing(col, 4);
        col->addWidget(line(QStringLiteral("%1 says: %2").arg(who, q(note)), 12, cv::SOFT, 400, "planReviewNote", this));
    }

    details_ = new QWidget(this);
    details_->setObjectName(QStringLiteral("planReviewDetails"));
    auto* dcol = new QVBoxLayout(details_);
    dcol->setContentsMargins(0, 0, 0, 0);
    dcol->setSpacing(6);
    if (waiting || applied) {
        const json days = proposal.is_object() ? proposal.value("days", json::array()) : json::array();
        if (days.is_array())
            for (const json& d : days) {
                if (!d.is_object()) continue;
                ++day_count_;
                spacing(dcol, 8);
                dcol->addWidget(cv::small_caps(q(str(d, "heading")).toUpper(), cv::FAINT, details_));
                for (const std::string& item : strings(d, "items"))
                    dcol->addWidget(line(q(item), 12, cv::TEXT, 400, nullptr, details_));
                for (const std::string& n : strings(d, "notes"))
                    dcol->addWidget(line(q(n), 12, cv::AMBER, 400, "planReviewReplaces", details_));
            }
    }
    auto* footer = line(QString::fromLatin1(kFooter), 11, cv::FAINT, 400, nullptr, this);
    if (!waiting) {
        spacing(dcol, 6);
        dcol->addWidget(footer);
    }
    col->addWidget(details_);

    spacing(col, 10);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    const std::string id = pid_;
    if (waiting) {
        confirm_btn_ = button(QStringLiteral("Confirm"), "planConfirm",
                              QStringLiteral("Put every change above onto your days."), this);
        decline_btn_ = button(QStringLiteral("Not now"), "planDecline",
                              QStringLiteral("Leave your days as they are. The plan is set aside."), this);
        connect(confirm_btn_, &QPushButton::clicked, this, [this, id] {
            if (o_.on_confirm) o_.on_confirm(id);
        });
        connect(decline_btn_, &QPushButton::clicked, this, [this, id] {
            if (o_.on_decline) o_.on_decline(id);
        });
        bar->addWidget(confirm_btn_);
        bar->addWidget(decline_btn_);
    } else if (applied) {
        undo_btn_ = button(QStringLiteral("Undo"), "planUndo", QStringLiteral("Take the whole plan back off your days."), this);
        done_btn_ = button(QStringLiteral("Done"), "planDone", {}, this);
        connect(undo_btn_, &QPushButton::clicked, this, [this, id] {
            if (o_.on_undo) o_.on_undo(id);
        });
        connect(done_btn_, &QPushButton::clicked, this, [this] {
            if (o_.on_close) o_.on_close();
        });
        bar->addWidget(undo_btn_);
        bar->addWidget(done_btn_);
        if (day_count_ > 0) {
            details_btn_ = button(QString(), "planDetailsToggle", {}, this);
            connect(details_btn_, &QPushButton::clicked, this, [this] { set_details_open(!open_); });
            bar->addWidget(details_btn_);
        }
    } else {
        close_btn_ = button(QStringLiteral("Close"), "planClose", {}, this);
        connect(close_btn_, &QPushButton::clicked, this, [this] {
            if (o_.on_close) o_.on_close();
        });
        bar->addWidget(close_btn_);
    }
    bar->addStretch(1);
    col->addLayout(bar);
    if (waiting) col->addWidget(footer);

    // An applied plan starts folded; a card without the toggle always shows
    // its details.
    if (details_btn_) set_details_open(false);
}

void PlanReviewCard::set_details_open(bool open) {
    if (!details_btn_) open = true;
    open_ = open;
    details_->setVisible(open);
    if (!details_btn_) return;
    if (open) {
        details_btn_->setText(QStringLiteral("Hide what went in"));
        details_btn_->setIcon(theme::icons::icon_chevron_down(QString::fromLatin1(kChevron)));
    } else {
        const QString days = day_count_ == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(day_count_);
        details_btn_->setText(QStringLiteral("Show what went in (%1)").arg(days));
        details_btn_->setIcon(theme::icons::icon_chevron_right(QString::fromLatin1(kChevron)));
    }
}

}  // namespace orvane::gui::plan_review
