#include "gui/preferences/notifications/notifications_popover.h"
#include "gui/preferences/notifications/panel_widgets.h"

#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/caught.h"
#include "core/notify_client.h"
#include "core/survey_client.h"
#include "gui/toolkit/surfaces/panel.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::notifications {

namespace tk = theme;

namespace {

constexpr int DOT = 7;
constexpr int DOT_GAP = 8;

QString popover_qss() {
    const QString teal = tk::BRAND_TEAL();
    QString q;
    q += QStringLiteral(
             "QPushButton#notifMarkAll { background: transparent; border: none; color: %1; font-size: 11px; "
             "padding: 2px 4px; }\n"
             "QPushButton#notifMarkAll:hover { color: %2; }\n")
             .arg(L(tk::TEXT_MUTED), tk::TEXT_BRAND_SOFT());
    q +=
        QStringLiteral("QLabel#notifHeading { color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.4px; }\n")
            .arg(L(tk::TEXT_MUTED));
    q += QStringLiteral(
             "QLabel#notifSurveyNote, QLabel#notifMeta, QLabel#notifSurveyMeta { color: %1; "
             "font-size: 11px; }\n")
             .arg(L(tk::TEXT_FAINT));
    q +=
        QStringLiteral("QLabel#notifTitle, QLabel#notifSurveyTitle { color: %1; font-size: 13px; font-weight: 500; }\n")
            .arg(L(tk::TEXT_PRIMARY));
    q += QStringLiteral("QLabel#notifBody { color: %1; font-size: 12px; }\n").arg(L(tk::TEXT_SECONDARY));
    q += QStringLiteral("QLabel#notifEmpty { color: %1; font-size: 12px; }\n").arg(L(tk::TEXT_MUTED));
    q += QStringLiteral("QFrame#notifDot { background: %1; border: none; border-radius: 3px; }\n").arg(teal);
    q += QStringLiteral("QFrame#notifRule { background: %1; border: none; }\n").arg(L(tk::PANEL_DIVIDER));
    q += QStringLiteral(
             "QPushButton#notifAction, QPushButton#notifTakeIt { background: rgba(24, 200, 200, 0.12); color: %1; "
             "border: 1px solid %2; border-radius: %3px; font-size: 11px; font-weight: 600; padding: 4px 10px; }\n"
             "QPushButton#notifAction:hover, QPushButton#notifTakeIt:hover { background: rgba(24, 200, 200, 0.22); "
             "color: %4; }\n")
             .arg(tk::TEXT_BRAND(), tk::BORDER_BRAND(), QString::number(tk::PANEL_ROW_RADIUS), tk::TEXT_BRAND_SOFT());
    q += QStringLiteral("QScrollArea#notifList, QWidget#notifListBody { background: transparent; border: none; }\n");
    return q;
}

bool stamp_ms(const json& v, long long* out) {
    if (v.is_number_integer()) {
        *out = v.get<long long>();
        return true;
    }
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
        *out = static_cast<long long>(u);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return false;
        *out = static_cast<long long>(d);
        return true;
    }
    return false;
}

}  // namespace

QString kind_word(const std::string& kind) {
    return kind == notify::BROADCAST ? QStringLiteral("Announcement") : QStringLiteral("Message");
}

QString when_word(const json& created_at) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    try {
        long long ms = 0;
        if (!stamp_ms(created_at, &ms) || ms <= 0) return {};
        const QDate day = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
        if (!day.isValid()) return {};
        return QStringLiteral("%1 %2").arg(L(kMonths[day.month() - 1])).arg(day.day());
    } catch (...) {
        return {};
    }
}

QString meta_line(const json& note) {
    const std::string kind = notify::note_kind(note);
    const QString when = note.is_object() && note.contains("created_at") ? when_word(note["created_at"]) : QString();
    const QString word = kind_word(kind);
    return when.isEmpty() ? word : when + QStringLiteral(" \u00b7 ") + word;
}

int list_height(int needed, int reserve) {
    return std::max(LIST_MIN_HEIGHT, std::min(needed + 2, POPOVER_MAX_HEIGHT - reserve));
}

NotificationsPopover::NotificationsPopover(json notes, NoteFn on_action, std::function<void()> on_mark_all_read,
                                           std::function<void()> on_closed, QWidget* parent, json surveys,
                                           NoteFn on_survey)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      notes_(notes.is_array() ? std::move(notes) : json::array()),
      surveys_(surveys.is_array() ? std::move(surveys) : json::array()),
      on_action_(std::move(on_action)),
      on_mark_all_read_(std::move(on_mark_all_read)),
      on_closed_(std::move(on_closed)),
      on_survey_(std::move(on_survey)) {
    surfaces::PanelShellOptions o;
    o.card_width = POPOVER_WIDTH;
    o.pad = CARD_PAD;
    const surfaces::PanelShell shell = surfaces::panel_shell(this, o);
    setObjectName(QStringLiteral("notificationsPopover"));
    card_ = shell.card;
    QVBoxLayout* layout = shell.layout;
    layout->setContentsMargins(CARD_PAD, 12, CARD_PAD, 12);
    layout->setSpacing(8);
    tk::palettes::set_stylesheet(card_, card_->styleSheet() + popover_qss());

    const surfaces::TitleRow title = surfaces::title_row(L(POPOVER_TITLE), card_, [this] { close(); });
    close_ = title.close;
    bool unread = false;
    for (const json& n : notes_) unread = unread || (n.is_object() && !get_bool(n, "read"));
    if (unread) {
        mark_all_ = panel_button(L(MARK_ALL_READ), "notifMarkAll", card_);
        connect(mark_all_, &QPushButton::clicked, this, [this] { mark_all_read(); });
        title.row->insertWidget(title.row->indexOf(close_), mark_all_, 0, Qt::AlignVCenter);
    }
    layout->addLayout(title.row);
    build_surveys(layout);
    build_messages(layout);
}

void NotificationsPopover::build_surveys(QVBoxLayout* layout) {
    json shown = json::array();
    for (const json& s : surveys_)
        if (s.is_object() && !survey::length_word(s).empty()) shown.push_back(s);
    if (shown.empty()) return;
    surveys_box_ = new QWidget(card_);
    surveys_box_->setObjectName(QStringLiteral("notifSurveys"));
    auto* col = new QVBoxLayout(surveys_box_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(panel_label(L(SURVEYS_HEADING), "notifHeading", surveys_box_, false));
    col->addWidget(panel_label(L(SURVEYS_NOTE), "notifSurveyNote", surveys_box_, true));
    for (const json& s : shown) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* words = new QVBoxLayout;
        words->setContentsMargins(0, 0, 0, 0);
        words->setSpacing(3);
        const std::string title = get_str(s, "title");
        words->addWidget(panel_label(title.empty() ? L(SURVEY_UNTITLED) : QString::fromStdString(title),
                                     "notifSurveyTitle", surveys_box_, true));
        const bool answered = get_bool(s, "answered");
        words->addWidget(panel_label(answered ? L(SURVEY_ANSWERED) : QString::fromStdString(survey::length_word(s)),
                                     "notifSurveyMeta", surveys_box_, false));
        row->addLayout(words, 1);
        QPushButton* take = nullptr;
        if (!answered) {
            take = panel_button(L(TAKE_IT), "notifTakeIt", surveys_box_);
            row->addWidget(take, 0, Qt::AlignTop);
            connect(take, &QPushButton::clicked, this, [this, s] {
                const NoteFn open = on_survey_;
                const json chosen = s;
                close();
                if (open) open(chosen);
            });
        }
        survey_buttons_.push_back(take);
        col->addLayout(row);
    }
    layout->addWidget(surveys_box_);
    layout->addWidget(surfaces::divider(card_));
}

QWidget* NotificationsPopover::make_row(const json& note, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("notifRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 12, 0, 12);
    line->setSpacing(DOT_GAP);

    // The dot's column is kept on every row, so titles line up read or not.
    auto* dot_holder = new QWidget(row);
    dot_holder->setFixedWidth(DOT);
    auto* dot_col = new QVBoxLayout(dot_holder);
    dot_col->setContentsMargins(0, 6, 0, 0);
    dot_col->setSpacing(0);
    QFrame* dot = nullptr;
    if (!get_bool(note, "read")) {
        dot = new QFrame(dot_holder);
        dot->setObjectName(QStringLiteral("notifDot"));
        dot->setFixedSize(DOT, DOT);
        QSizePolicy keep = dot->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        dot->setSizePolicy(keep);
        dot_col->addWidget(dot);
    }
    dot_col->addStretch(1);
    line->addWidget(dot_holder);
    dots_.push_back(dot);

    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    col->addWidget(panel_label(QString::fromStdString(get_str(note, "title", "Orvane")), "notifTitle", row, true));
    col->addWidget(panel_label(meta_line(note), "notifMeta", row, false));
    const std::string body = get_str(note, "body");
    if (!body.empty()) {
        QLabel* b = panel_label(QString::fromStdString(body), "notifBody", row, true);
        b->setTextInteractionFlags(Qt::TextSelectableByMouse);
        col->addWidget(b);
    }
    QPushButton* act = nullptr;
    const auto [url, action_label] = notify::action_from(note);
    if (!url.empty()) {
        act = panel_button(QString::fromStdString(action_label), "notifAction", row);
        act->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        col->addSpacing(6 - 3);
        col->addWidget(act, 0, Qt::AlignLeft);
        connect(act, &QPushButton::clicked, this, [this, note] {
            // Copies: closing may be the popover's end.
            const NoteFn run = on_action_;
            const json chosen = note;
            close();
            if (run) run(chosen);
        });
    }
    actions_.push_back(act);
    line->addLayout(col, 1);
    return row;
}

void NotificationsPopover::build_messages(QVBoxLayout* layout) {
    if (notes_.empty()) {
        empty_ = panel_label(L(EMPTY_TEXT), "notifEmpty", card_, true);
        layout->addWidget(empty_);
        return;
    }
    list_ = new QScrollArea(card_);
    list_->setObjectName(QStringLiteral("notifList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setWidgetResizable(true);
    list_body_ = new QWidget(list_);
    list_body_->setObjectName(QStringLiteral("notifListBody"));
    auto* rows = new QVBoxLayout(list_body_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    bool first = true;
    for (const json& note : notes_) {
        if (!note.is_object()) continue;
        if (!first) {
            auto* rule = new QFrame(list_body_);
            rule->setObjectName(QStringLiteral("notifRule"));
            rule->setFixedHeight(1);
            rows->addWidget(rule);
        }
        first = false;
        rows->addWidget(make_row(note, list_body_));
    }
    rows->addStretch(1);
    list_->setWidget(list_body_);
    layout->addWidget(list_);
    fit_list();
}

int NotificationsPopover::list_reserve() const {
    if (!surveys_box_) return LIST_RESERVE;
    int section = SURVEY_RESERVE_UNMEASURED;
    try {
        QLayout* l = surveys_box_->layout();
        const int h = l && l->hasHeightForWidth() ? l->heightForWidth(POPOVER_WIDTH - 2 * CARD_PAD)
                                                  : surveys_box_->sizeHint().height();
        section = h > 0 ? h + 14 : SURVEY_RESERVE_UNMEASURED;
    } catch (...) {
        section = SURVEY_RESERVE_UNMEASURED;
    }
    return LIST_RESERVE + section;
}

void NotificationsPopover::fit_list() {
    if (!list_ || !list_body_) return;
    QLayout* l = list_body_->layout();
    list_body_->ensurePolished();
    const int needed = l && l->hasHeightForWidth() ? l->heightForWidth(CONTENT_WIDTH) : list_body_->sizeHint().height();
    list_->setFixedHeight(list_height(needed, list_reserve()));
}

void NotificationsPopover::mark_all_read() {
    for (QWidget* dot : dots_)
        if (dot) dot->hide();
    if (mark_all_) mark_all_->hide();
    if (on_mark_all_read_) {
        try {
            on_mark_all_read_();
        } catch (...) {
            log_caught("marking the messages read");
        }
    }
}

void NotificationsPopover::popup_under(QWidget* anchor) {
    if (!sealed_) {
        surfaces::seal_card_style(card_);
        sealed_ = true;
    }
    fit_list();
    adjustSize();
    if (anchor) {
        surfaces::place_under(this, anchor);
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        move(screen ? screen->availableVirtualGeometry().topLeft() : QPoint(0, 0));
    }
    show();
    raise();
}

void NotificationsPopover::showEvent(QShowEvent* event) {
    if (!sealed_) {
        surfaces::seal_card_style(card_);
        sealed_ = true;
    }
    QWidget::showEvent(event);
}

void NotificationsPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    tell_closed();
}

void NotificationsPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NotificationsPopover::tell_closed() {
    if (told_) return;
    told_ = true;
    if (!on_closed_) return;
    try {
        on_closed_();
    } catch (...) {
        log_caught("closing the messages");
    }
}

}  // namespace orvane::gui::notifications
