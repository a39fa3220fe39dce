#include "gui/day/looking_back/weekly_review_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "core/text.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/day/looking_back/looking_back_text.h"
#include "gui/day/streak_chip/streak_chip.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::looking_back {

namespace tk = theme;

namespace {

constexpr char kOrange[] = "#FF9F43";
constexpr char kLightBlue[] = "#7FC8FF";

QString review_qss() {
    return QStringLiteral(
               "QDialog#weeklyReview { background: %1; }"
               "QLabel#reviewHeading { color: %2; font-size: 20px; font-weight: 700; }"
               "QLabel#reviewRange { color: %3; font-size: 13px; }"
               "QLabel#reviewEmpty { color: %4; font-style: italic; }"
               "QLabel#reviewCaption { color: %3; font-size: 11px; font-weight: 700; letter-spacing: 1px; }"
               "QFrame#reviewTile, QFrame#reviewDay { background: rgba(255,255,255,0.04); border: 1px solid "
               "rgba(255,255,255,0.08); border-radius: 10px; }"
               "QLabel#reviewTileCaption { color: %3; font-size: 12px; background: transparent; }"
               "QLabel#reviewDate { color: %2; font-weight: 700; background: transparent; }"
               "QLabel#reviewFocus { color: %4; font-size: 12px; background: transparent; }"
               "QLabel#reviewGoal { color: %5; background: transparent; }"
               "QScrollArea#reviewScroll, QWidget#reviewInner { background: transparent; }")
        .arg(QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::TEXT_PRIMARY),
             QString::fromLatin1(tk::TEXT_MUTED), QString::fromLatin1(tk::TEXT_FAINT),
             QString::fromLatin1(tk::TEXT_SECONDARY));
}

QString review_date(const std::string& iso, const QDate& today) {
    const QDate d = QDate::fromString(QString::fromStdString(iso), Qt::ISODate);
    if (d.isValid() && d == today) return QStringLiteral("Today");
    return day_label(iso);
}

QFrame* tile(const QString& value, const QString& caption, const QString& accent, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("reviewTile"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    QLabel* v = plain(value, "reviewTileValue", box);
    theme::palettes::set_stylesheet(
        v, QStringLiteral("QLabel { color: %1; font-size: 22px; font-weight: 800; background: transparent; }")
               .arg(accent));
    QLabel* c = plain(caption, "reviewTileCaption", box);
    c->setWordWrap(true);
    col->addWidget(v);
    col->addWidget(c);
    return box;
}

}  // namespace

WeekFigures week_figures(const std::vector<HistoryEntry>& entries, int streak) {
    WeekFigures f;
    long long counted = 0, completed = 0, minutes = 0;
    long long best = 0;
    std::string best_date;
    // Newest first: a later equal day never replaces the newer one.
    for (const HistoryEntry& e : entries) {
        const long long m = round_minutes(e.stats.focused_minutes);
        minutes += m;
        if (m > best) {
            best = m;
            best_date = e.date;
        }
        if (is_no_goal_day(e.mission)) continue;
        ++counted;
        if (mission_is_complete(e.mission)) ++completed;
    }
    f.missions = QStringLiteral("%1/%2").arg(completed).arg(counted);
    const long long rate = counted ? static_cast<long long>(std::nearbyint(completed * 100.0 / counted)) : 0;
    f.rate = QStringLiteral("%1%").arg(rate);
    f.focused = duration_text(minutes);
    if (streak >= 1) {
        f.streak = true;
        f.last = QString::number(streak);
    } else {
        f.last = best > 0 ? review_date(best_date, local_now().date()) : QStringLiteral("\u2014");
    }
    return f;
}

WeeklyReviewDialog::WeeklyReviewDialog(const MissionStore* missions, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("weeklyReview"));
    setWindowTitle(QStringLiteral("Weekly review"));
    setModal(true);
    setMinimumSize(560, 460);
    theme::palettes::set_stylesheet(this, review_qss());
    const QDate today = local_now().date();
    std::vector<HistoryEntry> entries;
    int streak = 0;
    if (missions) {
        try {
            entries = missions->history(7, true);
        } catch (const std::exception&) {
            log_caught("weekly review: history");
            entries.clear();
        }
        try {
            streak = streak_chip::compute_streak(*missions);
        } catch (const std::exception&) {
            streak = 0;
        }
    }
    // Never a day after today.
    std::erase_if(entries, [&](const HistoryEntry& e) {
        const QDate d = QDate::fromString(QString::fromStdString(e.date), Qt::ISODate);
        return d.isValid() && d > today;
    });
    empty_ = entries.empty();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(10);
    col->addWidget(plain(QStringLiteral("Your week"), "reviewHeading", this));
    col->addWidget(plain(month_day(today.addDays(-6)) + QStringLiteral(" to ") + month_day(today), "reviewRange", this));
    if (empty_) {
        QLabel* note = plain(QStringLiteral("No missions in the last 7 days yet.  Set a daily mission from the Today "
                                            "tab and your week will start filling in here: what you aimed for, and "
                                            "how it went."),
                             "reviewEmpty", this);
        note->setWordWrap(true);
        col->addWidget(note);
        col->addStretch(1);
    } else {
        figures_ = week_figures(entries, streak);
        auto* tiles = new QHBoxLayout();
        tiles->addWidget(tile(figures_.missions, QStringLiteral("missions completed"),
                              QString::fromLatin1(tk::SEMANTIC_SUCCESS), this));
        tiles->addWidget(tile(figures_.rate, QStringLiteral("completion rate"), tk::BRAND_TEAL(), this));
        tiles->addWidget(tile(figures_.focused, QStringLiteral("focused this week"),
                              QString::fromLatin1(tk::BRAND_AMBER), this));
        tiles->addWidget(figures_.streak ? tile(figures_.last, QStringLiteral("day streak"),
                                                QString::fromLatin1(kOrange), this)
                                         : tile(figures_.last, QStringLiteral("best focus day"),
                                                QString::fromLatin1(kLightBlue), this));
        col->addLayout(tiles);
        col->addWidget(plain(QStringLiteral("Day by day"), "reviewCaption", this));
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("reviewScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* inner = new QWidget();
        inner->setObjectName(QStringLiteral("reviewInner"));
        auto* list = new QVBoxLayout(inner);
        list->setContentsMargins(0, 0, 6, 0);
        list->setSpacing(6);
        for (const HistoryEntry& e : entries) {
            CardText t;
            QString color;
            if (mission_is_complete(e.mission)) {
                t.status = QStringLiteral("Completed");
                color = QString::fromLatin1(tk::SEMANTIC_SUCCESS);
            } else if (to_lower_ascii(e.mission.status) == "abandoned") {
                t.status = QStringLiteral("Let go");
                color = QString::fromLatin1(kLetGoGrey);
            } else {
                t.status = QStringLiteral("Unfinished");
                color = QString::fromLatin1(tk::BRAND_AMBER);
            }
            t.date = review_date(e.date, today);
            const long long m = round_minutes(e.stats.focused_minutes);
            if (m > 0) t.focus = duration_text(m) + QStringLiteral(" focused");
            t.goal = goal_line(e.mission.main_goal, is_no_goal_day(e.mission));
            auto* card = new QFrame(inner);
            card->setObjectName(QStringLiteral("reviewDay"));
            auto* cc = new QVBoxLayout(card);
            cc->setContentsMargins(12, 9, 12, 9);
            auto* top = new QHBoxLayout();
            top->addWidget(plain(t.date, "reviewDate", card));
            QLabel* st = plain(t.status, "reviewStatus", card);
            theme::palettes::set_stylesheet(
                st, QStringLiteral("QLabel { color: %1; font-weight: 600; background: transparent; }").arg(color));
            top->addWidget(st);
            top->addStretch(1);
            if (!t.focus.isEmpty()) top->addWidget(plain(t.focus, "reviewFocus", card));
            cc->addLayout(top);
            QLabel* goal = plain(t.goal, "reviewGoal", card);
            goal->setWordWrap(true);
            cc->addWidget(goal);
            list->addWidget(card);
            cards_.push_back(t);
        }
        list->addStretch(1);
        scroll->setWidget(inner);
        col->addWidget(scroll, 1);
    }
    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(close);
    col->addLayout(footer);
    if (!empty_) controls::open_within_a_laptop(this, 600, 640);
}

}  // namespace orvane::gui::looking_back
