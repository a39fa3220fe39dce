#include "gui/day/today/activity_feed.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/today_note_settings.h"
#include "data/mission_store.h"
#include "gui/toolkit/controls/card_shadow.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::today {

namespace ps = theme::palettes;

QString feed_label(const ActivityEvent& event) {
    QString app = QString::fromStdString(event.app_name);
    if (app.isEmpty()) app = QStringLiteral("unknown");
    // The classifier's own words for "nothing matched" are bookkeeping, not
    // a sentence for the person.
    if (event.notes == "no matching rule" || event.notes == "no mission and no productive/distracting signal")
        return app + QStringLiteral(" is not on any of your lists");
    if (!event.notes.empty()) return QString::fromStdString(event.notes);
    QString kind = QString::fromStdString(event.classification);
    kind.replace(QLatin1Char('_'), QLatin1Char(' '));
    return app + QStringLiteral(" - ") + kind;
}

std::vector<FeedRow> feed_rows(const std::vector<ActivityEvent>& events) {
    std::vector<FeedRow> rows;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const QString label = feed_label(*it);
        // Walking newest first, the run's first row already has the newest time.
        if (!rows.empty() && rows.back().label == label) {
            ++rows.back().count;
            continue;
        }
        rows.push_back({local_from_epoch(it->timestamp).toString(QStringLiteral("HH:mm")), label, 1});
    }
    return rows;
}

FeedItemText feed_item_text(const FeedRow& row) {
    FeedItemText out;
    const QList<uint> points = row.label.toUcs4();
    QString shown = row.label;
    if (points.size() > kFeedLabelMax) {
        shown = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), kFeedLabelKept);
        while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
        shown += QStringLiteral("\u2026");
        out.tooltip = row.label;
    }
    out.text = QStringLiteral("  %1    %2").arg(row.time, shown);
    if (row.count > 1) out.text += QStringLiteral("    \u00d7%1").arg(row.count);
    return out;
}

// ------------------------------------------------------------- the feed

ActivityFeed::ActivityFeed(MissionStore* missions, QWidget* parent)
    : QGroupBox(QStringLiteral("Activity"), parent), missions_(missions) {
    setObjectName(QStringLiteral("activityCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("activityList"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    // Every row is one line of plain text in the list's font (the empty
    // state is a row alone), so the first row's size is every row's: each
    // look's new words re-lay the list out, and without this every row was
    // measured again, its text shaped, at every look at the app in front.
    list_->setUniformItemSizes(true);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->installEventFilter(this);
    col->addWidget(list_);
    controls::add_card_shadow(this);
}

controls::EmptyState* ActivityFeed::empty_state() const { return empty_item_ ? empty_widget_.data() : nullptr; }

void ActivityFeed::refresh() {
    if (!missions_) return;
    std::vector<ActivityEvent> events;
    try {
        events = missions_->today_events(kFeedEvents);
    } catch (const std::exception&) {
        log_caught("activity feed read");
        return;
    }
    std::vector<FeedItemText> texts;
    for (const FeedRow& row : feed_rows(events)) texts.push_back(feed_item_text(row));
    // A new event mostly moves the newest row's time and count: the rows
    // take their new words where they stand.  Emptied and filled again, the
    // list laid out the whole page under it (every wrapped label measured
    // and drawn again) at each look at the app in front.
    if (!texts.empty() && !empty_item_ && list_->count() == static_cast<int>(texts.size())) {
        for (int i = 0; i < list_->count(); ++i) {
            QListWidgetItem* item = list_->item(i);
            const FeedItemText& t = texts[static_cast<std::size_t>(i)];
            if (item->text() != t.text) item->setText(t.text);
            const QString tip = t.tooltip.isEmpty() ? QString() : surfaces::plain_tip(t.tooltip);
            if (item->toolTip() != tip) item->setToolTip(tip);
        }
        return;
    }
    empty_item_ = nullptr;
    empty_widget_ = nullptr;
    list_->clear();
    for (const FeedItemText& t : texts) {
        auto* item = new QListWidgetItem(t.text, list_);
        // A label is the person's own words: its tooltip shows them as written.
        if (!t.tooltip.isEmpty()) item->setToolTip(surfaces::plain_tip(t.tooltip));
    }
    if (list_->count() == 0) {
        empty_item_ = new QListWidgetItem(list_);
        empty_item_->setFlags(Qt::NoItemFlags);
        auto* empty = new controls::EmptyState({.title = QString::fromLatin1(FEED_EMPTY_TITLE),
                                                .body = QString::fromLatin1(FEED_EMPTY_BODY),
                                                .icon = theme::icons::icon_eye(QString::fromLatin1(theme::TEXT_MUTED)),
                                                .compact = true},
                                               list_);
        list_->setItemWidget(empty_item_, empty);
        empty_widget_ = empty;
        refit_empty();
        return;
    }
    controls::fit_rows_height(list_, 8, 2);
}

void ActivityFeed::refit_empty() {
    if (!empty_item_ || !list_) return;
    if (!empty_widget_) {
        // The row's widget went with the list's last clear.
        empty_item_ = nullptr;
        return;
    }
    ++refits_;
    const QSize want(controls::item_hint_width(list_, empty_widget_), controls::item_hint_height(list_, empty_widget_));
    if (empty_item_->sizeHint() != want) empty_item_->setSizeHint(want);
    controls::fit_rows_height(list_, 8, 1);
}

bool ActivityFeed::eventFilter(QObject* watched, QEvent* event) {
    // The first measurement is taken before the stylesheet's item padding
    // reaches the row and comes out short: measure again once the list has
    // its size and style, folded into one re-measure per event-loop pass.
    if (watched == list_ && empty_item_ && !refit_pending_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::FontChange: {
            refit_pending_ = true;
            QPointer<ActivityFeed> self(this);
            QTimer::singleShot(0, this, [self] {
                if (!self) return;
                self->refit_pending_ = false;
                self->refit_empty();
            });
            break;
        }
        default: break;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

// ------------------------------------------------------- the feedback note

bool feedback_note_hidden(const ConfigManager* config) {
    if (!config) return false;
    try {
        return settings::today_feedback_note_hidden.get(*config);
    } catch (const std::exception&) {
        return false;
    }
}

void store_feedback_note_hidden(ConfigManager* config, bool hidden) {
    if (!config) return;
    try {
        settings::today_feedback_note_hidden.set(*config, hidden);
    } catch (const std::exception&) {
        log_caught("feedback note flag");
    }
}

FeedbackNote::FeedbackNote(ConfigManager* config, std::function<void()> send_feedback, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("feedbackNoteCard"));
    ps::set_stylesheet(this, QStringLiteral("QFrame#feedbackNoteCard { background: #171A21; border-radius: 12px; "
                                            "border-left: 3px solid #3A4150; }"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(8);
    auto* text = new QLabel(QString::fromLatin1(FEEDBACK_NOTE), this);
    text->setObjectName(QStringLiteral("feedbackNoteText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    ps::set_stylesheet(text, QStringLiteral("color: #A7ADB8; font-size: 12px; background: transparent;"));
    col->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    send_ = new QPushButton(QStringLiteral("Send feedback"), this);
    send_->setObjectName(QStringLiteral("feedbackNoteSend"));
    send_->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(send_, theme::stylesheets::secondary_button(QStringLiteral("feedbackNoteSend")));
    connect(send_, &QPushButton::clicked, this, [send_feedback = std::move(send_feedback)] {
        if (!send_feedback) return;
        try {
            send_feedback();
        } catch (const std::exception&) {
            log_caught("feedback note send");
        }
    });
    row->addWidget(send_);
    hide_ = new QPushButton(QStringLiteral("Hide this"), this);
    hide_->setObjectName(QStringLiteral("feedbackNoteHide"));
    hide_->setFlat(true);
    hide_->setCursor(Qt::PointingHandCursor);
    hide_->setToolTip(QString::fromLatin1(FEEDBACK_HIDE_TIP));
    ps::set_stylesheet(hide_, QStringLiteral("QPushButton#feedbackNoteHide { color: #6E7480; font-size: 12px; "
                                             "background: transparent; border: none; padding: 4px 6px; }"
                                             "QPushButton#feedbackNoteHide:hover { color: #A7ADB8; }"));
    row->addWidget(hide_);
    row->addStretch(1);
    col->addLayout(row);
    setVisible(!feedback_note_hidden(config));
}

}  // namespace orvane::gui::today
