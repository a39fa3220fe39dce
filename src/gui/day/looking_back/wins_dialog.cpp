#include "gui/day/looking_back/wins_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/wins_store.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/day/looking_back/looking_back_text.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::looking_back {

namespace tk = theme;

namespace {

QString window_qss() {
    return QStringLiteral(
               "QDialog#winsDialog { background: %1; }"
               "QLabel#winsHeading { color: %2; font-size: 20px; font-weight: 700; }"
               "QLabel#winsLead { color: %3; font-size: 13px; }"
               "QLabel#winsCaption { color: %4; font-size: 12px; }"
               "QLabel#winsSection { color: %3; font-size: 11px; font-weight: 700; letter-spacing: 1px; }"
               "QLineEdit#winsInput { min-height: 38px; padding: 0 10px; border-radius: 8px; "
               "background: %5; border: 1px solid rgba(255,255,255,0.12); color: %2; }"
               "QLineEdit#winsInput:focus { border: 1px solid %6; }"
               "QPushButton#winsAdd { background: %6; color: #0F1115; border: none; border-radius: 8px; "
               "padding: 0 18px; min-height: 38px; font-weight: 700; }"
               "QPushButton#winsChip { background: rgba(61,220,151,0.10); color: %7; border: 1px solid "
               "rgba(61,220,151,0.35); border-radius: 12px; padding: 3px 10px; }"
               "QLabel#winsDay { color: %4; font-size: 11px; font-weight: 700; letter-spacing: 1px; "
               "padding-top: 8px; }"
               "QFrame#winsRow { background: rgba(242,194,48,0.07); border: 1px solid rgba(242,194,48,0.20); "
               "border-radius: 10px; }"
               "QLabel#winsText { color: %2; background: transparent; }"
               "QPushButton#winsRemove { background: transparent; color: %3; border: none; font-size: 14px; }"
               "QPushButton#winsRemove:hover { color: %8; }"
               "QScrollArea#winsScroll, QWidget#winsInner { background: transparent; }")
        .arg(QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::TEXT_PRIMARY),
             QString::fromLatin1(tk::TEXT_MUTED), QString::fromLatin1(tk::TEXT_FAINT),
             QString::fromLatin1(tk::BG_INPUT), QString::fromLatin1(tk::BRAND_AMBER),
             QString::fromLatin1(tk::SEMANTIC_SUCCESS), QString::fromLatin1(tk::SEMANTIC_ERROR));
}

QString heading_for(const std::string& iso, const QDate& today) {
    const QDate d = QDate::fromString(QString::fromStdString(iso), Qt::ISODate);
    if (d.isValid() && d == today) return QStringLiteral("TODAY");
    if (d.isValid() && d == today.addDays(-1)) return QStringLiteral("YESTERDAY");
    return day_label(iso).toUpper();
}

}  // namespace

std::vector<QString> quick_pick_titles(const MissionStore* missions) {
    std::vector<QString> out;
    if (!missions) return out;
    try {
        const auto day = missions->today_mission();
        if (!day) return out;
        for (const Task& t : day->tasks) {
            if (to_lower_ascii(t.status) != "completed") continue;
            const std::string title = trim(t.title);
            if (!title.empty()) out.push_back(QString::fromStdString(title));
        }
    } catch (const std::exception&) {
        log_caught("wins: quick picks");
        out.clear();
    }
    return out;
}

WinsDialog::WinsDialog(WinsStore* wins, MissionStore* missions, QWidget* parent, bool focus_input)
    : QDialog(parent), wins_(wins), missions_(missions) {
    setObjectName(QStringLiteral("winsDialog"));
    setWindowTitle(QStringLiteral("Your wins"));
    setModal(true);
    setMinimumSize(540, 480);
    theme::palettes::set_stylesheet(this, window_qss());

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(10);
    col->addWidget(plain(QStringLiteral("Your wins"), "winsHeading", this));
    QLabel* lead = plain(QStringLiteral("One good thing from your days.  No streaks, no pressure."), "winsLead", this);
    lead->setWordWrap(true);
    col->addWidget(lead);

    auto* row = new QHBoxLayout();
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("winsInput"));
    input_->setPlaceholderText(QStringLiteral("What's one win from today?"));
    add_btn_ = new QPushButton(QStringLiteral("Add"), this);
    add_btn_->setObjectName(QStringLiteral("winsAdd"));
    add_btn_->setAutoDefault(false);
    add_btn_->setCursor(Qt::PointingHandCursor);
    row->addWidget(input_, 1);
    row->addWidget(add_btn_);
    col->addLayout(row);
    connect(add_btn_, &QPushButton::clicked, this, &WinsDialog::add_win);
    connect(input_, &QLineEdit::returnPressed, this, &WinsDialog::add_win);

    const std::vector<QString> picks = quick_pick_titles(missions_);
    if (!picks.empty()) {
        col->addWidget(plain(QStringLiteral("Finished today, tap to log as a win:"), "winsCaption", this));
        auto* chip_box = new QWidget(this);
        auto* flow = new controls::FlowLayout(chip_box, 0, 6, 6);
        for (std::size_t i = 0; i < picks.size() && i < static_cast<std::size_t>(kQuickPicksMax); ++i) {
            const QString title = picks[i];
            const QList<uint> pts = title.toUcs4();
            const QList<uint> head = pts.mid(0, kQuickPickChars);
            const QString shown =
                QString::fromUcs4(reinterpret_cast<const char32_t*>(head.constData()), head.size());
            auto* chip = new QPushButton(QStringLiteral("\u2713 ") + shown, chip_box);
            chip->setObjectName(QStringLiteral("winsChip"));
            chip->setCursor(Qt::PointingHandCursor);
            chip->setAutoDefault(false);
            connect(chip, &QPushButton::clicked, this, [this, title] {
                input_->setText(title);
                input_->setFocus();
            });
            flow->addWidget(chip);
            chips_.push_back(chip);
        }
        col->addWidget(chip_box);
    }

    col->addWidget(plain(QStringLiteral("Looking back"), "winsSection", this));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("winsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    col->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("winsClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(close);
    col->addLayout(footer);

    rebuild_timeline();
    if (focus_input) input_->setFocus();
}

void WinsDialog::add_win() {
    const QString text = input_->text().trimmed();
    if (text.isEmpty() || !wins_) return;
    std::optional<Win> added;
    try {
        added = wins_->add(text.toStdString(), "manual");
    } catch (const std::exception&) {
        log_caught("wins: add");
        return;
    }
    if (!added) return;
    input_->clear();
    rebuild_timeline();
}

void WinsDialog::remove_win(const QString& id) {
    if (wins_) {
        try {
            wins_->remove(id.toStdString());
        } catch (const std::exception&) {
            log_caught("wins: remove");
        }
    }
    rebuild_timeline();
}

void WinsDialog::rebuild_timeline() {
    std::vector<Win> wins;
    if (wins_) {
        try {
            wins = wins_->recent(kWinsShownDays);
        } catch (const std::exception&) {
            log_caught("wins: read");
            wins.clear();
        }
    }
    showing_empty_ = wins.empty();
    auto* inner = new QWidget();
    inner->setObjectName(QStringLiteral("winsInner"));
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 6, 0);
    list->setSpacing(6);
    if (wins.empty()) {
        controls::EmptyStateOptions o;
        o.title = QStringLiteral("No wins logged yet");
        o.body = QStringLiteral(
            "Finish something today, however small, and jot it down.  Future you will like seeing it here.");
        o.icon_text = QStringLiteral("\u2605");
        list->addWidget(new controls::EmptyState(o, inner));
    } else {
        const QDate today = local_now().date();
        std::string previous;
        bool first = true;
        for (const Win& w : wins) {
            if (first || w.date != previous) list->addWidget(plain(heading_for(w.date, today), "winsDay", inner));
            first = false;
            previous = w.date;
            auto* row = new QFrame(inner);
            row->setObjectName(QStringLiteral("winsRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 8, 8, 8);
            QLabel* text = plain(QString::fromStdString(w.text), "winsText", row);
            text->setWordWrap(true);
            line->addWidget(text, 1);
            auto* x = new QPushButton(QStringLiteral("\u00d7"), row);
            x->setObjectName(QStringLiteral("winsRemove"));
            x->setFixedSize(22, 22);
            x->setToolTip(QStringLiteral("Remove this win"));
            x->setCursor(Qt::PointingHandCursor);
            x->setAutoDefault(false);
            const QString id = QString::fromStdString(w.id);
            // The row holding the button goes with the rebuild: wait for the
            // press to finish first.
            connect(x, &QPushButton::clicked, this,
                    [this, id] { QTimer::singleShot(0, this, [this, id] { remove_win(id); }); });
            line->addWidget(x, 0, Qt::AlignTop);
            list->addWidget(row);
        }
    }
    list->addStretch(1);
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(inner);
}

std::vector<QLabel*> WinsDialog::day_labels() const {
    std::vector<QLabel*> out;
    if (QWidget* inner = scroll_->widget())
        for (QLabel* l : inner->findChildren<QLabel*>(QStringLiteral("winsDay"))) out.push_back(l);
    return out;
}

std::vector<QLabel*> WinsDialog::win_texts() const {
    std::vector<QLabel*> out;
    if (QWidget* inner = scroll_->widget())
        for (QLabel* l : inner->findChildren<QLabel*>(QStringLiteral("winsText"))) out.push_back(l);
    return out;
}

}  // namespace orvane::gui::looking_back
