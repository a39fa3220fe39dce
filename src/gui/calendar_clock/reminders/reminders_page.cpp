#include "gui/calendar_clock/reminders/reminders_page.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/reminders.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/toolkit/surfaces/system_words.h"

namespace orvane::gui::reminders {

namespace {

constexpr char kExplainer[] =
    "Time-anchored prompts.  Set one here, or just mention something in chat or brain dump (\"remind me at 3pm to "
    "call Mom\") and Orvane offers to set it for you.";
constexpr char kEmptyBody[] =
    "Set one with the form above, or just say something like \"remind me at 3pm to call Mom\" in chat, and Orvane "
    "offers to schedule it.";
constexpr const char* kModeLabels[] = {"Notification at the top of the screen  (recommended)",
                                       "Nudge that dims the screen", "Corner toast", "In the Windows tray"};
// Far enough out for any date a person sets; past it the time is not shown.
constexpr double kLastShownEpoch = 253402300799.0;

QString page_style() {
    const QString teal = theme::BRAND_TEAL();
    return QStringLiteral(
               "QLabel#remindersHeading { color: #F5F7FA; font-size: 20px; font-weight: 700; }"
               "QLabel#remindersHint, QLabel#remindersUnavailable { color: #9aa3b2; font-size: 13px; }"
               "QLabel#remindersModeLabel, QLabel#remindersWhen { color: #c9d1dc; font-size: 13px; }"
               "QFrame#remindersNewBox { background: rgba(255, 255, 255, 0.02);"
               "  border: 1px solid rgba(255, 255, 255, 0.08); border-radius: 10px; }"
               "QLabel#remindersNewTitle { color: #9aa3b2; font-size: 11px; font-weight: 700;"
               "  letter-spacing: 1px; }"
               "QFrame#reminderCard { background: rgba(255, 255, 255, 0.03); border-radius: 8px;"
               "  border: 1px solid rgba(255, 255, 255, 0.08); }"
               "QFrame#reminderCard[status=\"pending\"] { border-color: rgba(24, 200, 200, 0.35); }"
               "QFrame#reminderCard[status=\"snoozed\"] { border-color: rgba(242, 194, 48, 0.30); }"
               "QFrame#reminderCard[status=\"fired\"] { border-color: rgba(255, 255, 255, 0.10); }"
               "QFrame#reminderCard[status=\"dismissed\"] { border-color: rgba(255, 255, 255, 0.06); }"
               "QLabel#reminderTime { color: %1; font-weight: 700; font-size: 13px; }"
               "QLabel#reminderStatus { color: #9aa3b2; font-size: 13px; }"
               "QLabel#reminderBody { color: #E6EAF0; font-size: 13px; }"
               "QPushButton#reminderFlat { background: transparent; border: none; color: #c9d1dc;"
               "  padding: 2px 6px; font-size: 12px; }"
               "QPushButton#reminderFlat:hover { color: #F5F7FA; }"
               "QPushButton#reminderDelete { background: transparent; border: none; color: #9aa3b2;"
               "  padding: 2px 6px; }"
               "QPushButton#reminderDelete:hover { color: #FF6B6B; }"
               "QScrollArea { background: transparent; border: none; }"
               "QScrollArea > QWidget > QWidget { background: transparent; }")
        .arg(teal);
}

using surfaces::plain_tip;

QLabel* label(const QString& text, const char* name, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    return l;
}

QPushButton* flat(const QString& text, const char* name, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    if (!tip.isEmpty()) b->setToolTip(plain_tip(tip));
    b->setAccessibleName(tip.isEmpty() ? text : tip);
    return b;
}

int status_rank(const std::string& s) {
    if (s == REMINDER_PENDING) return 0;
    if (s == REMINDER_SNOOZED) return 1;
    if (s == REMINDER_FIRED) return 2;
    if (s == REMINDER_DISMISSED) return 3;
    return 4;
}

double sort_key(const Reminder& r) {
    if (r.status == REMINDER_PENDING) return r.fire_at;
    if (r.status == REMINDER_SNOOZED) return r.snoozed_until;
    return -r.created_at;
}

// A card that opens its menu on a right-click anywhere on it.
class Card : public QFrame {
public:
    Card(std::function<void(const QPoint&)> menu, QWidget* parent) : QFrame(parent), menu_(std::move(menu)) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (menu_) menu_(e->globalPos());
        e->accept();
    }

private:
    std::function<void(const QPoint&)> menu_;
};

}  // namespace

QString reminder_time_text(double epoch) {
    if (!std::isfinite(epoch) || epoch < 0 || epoch > kLastShownEpoch) return QStringLiteral("?");
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(epoch * 1000.0)));
    if (!t.isValid()) return QStringLiteral("?");
    QString text = QLocale::c().toString(t, QStringLiteral("ddd MMM dd, hh:mm AP"));
    text.replace(QStringLiteral(" 0"), QStringLiteral(" "));
    return text;
}

double reminder_card_time(const Reminder& r) {
    if (r.status == REMINDER_PENDING) return r.fire_at;
    if (r.status == REMINDER_SNOOZED) return r.snoozed_until;
    return r.fired_at != 0 ? r.fired_at : r.fire_at;
}

std::vector<Reminder> order_reminders(std::vector<Reminder> all) {
    std::stable_sort(all.begin(), all.end(), [](const Reminder& a, const Reminder& b) {
        const int ra = status_rank(a.status), rb = status_rank(b.status);
        if (ra != rb) return ra < rb;
        return sort_key(a) < sort_key(b);
    });
    return all;
}

RemindersPage::RemindersPage(controls::UiPorts& ui, ConfigManager* config, ReminderStore* store,
                             RemindersWindow window, QWidget* parent)
    : QWidget(parent), config_(config), store_(store), ui_(ui), window_(std::move(window)) {
    setObjectName(QStringLiteral("remindersPage"));
    theme::palettes::set_stylesheet(this, page_style());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(14);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    col->addWidget(label(QStringLiteral("Reminders"), "remindersHeading", body));
    col->addWidget(label(QString::fromLatin1(kExplainer), "remindersHint", body, true));

    // How a reminder shows itself when it fires.
    auto* mode_row = new QHBoxLayout;
    mode_row->setSpacing(10);
    mode_row->addWidget(label(QStringLiteral("When one fires, show it as:"), "remindersModeLabel", body));
    mode_ = new QComboBox(body);
    mode_->setAccessibleName(QStringLiteral("When one fires, show it as"));
    for (int i = 0; i < 4; ++i)
        mode_->addItem(in_system_words(QString::fromLatin1(kModeLabels[i])), QString::fromLatin1(kFireModes[i]));
    std::string stored;
    try {
        if (config_) stored = settings::reminder_fire_mode.get(*config_);
    } catch (...) {
        log_caught("reminders page: read the fire mode");
    }
    mode_->setCurrentIndex(std::max(0, mode_->findData(QString::fromStdString(normalise_fire_mode(stored)))));
    connect(mode_, &QComboBox::currentIndexChanged, this, &RemindersPage::choose_mode);
    mode_row->addWidget(mode_);
    mode_row->addStretch(1);
    col->addLayout(mode_row);

    // The form.
    auto* box = new QFrame(body);
    box->setObjectName(QStringLiteral("remindersNewBox"));
    auto* box_col = new QVBoxLayout(box);
    box_col->setContentsMargins(14, 12, 14, 14);
    box_col->setSpacing(10);
    box_col->addWidget(label(QStringLiteral("NEW REMINDER"), "remindersNewTitle", box));
    text_ = new QLineEdit(box);
    text_->setPlaceholderText(QStringLiteral("What is the reminder about?"));
    text_->setAccessibleName(QStringLiteral("What the reminder is about"));
    box_col->addWidget(text_);
    auto* when_row = new QWidget(box);
    auto* flow = new controls::FlowLayout(when_row, 0, 8, 8);
    flow->addWidget(label(QStringLiteral("When:"), "remindersWhen", when_row));
    when_ = new QDateTimeEdit(when_row);
    when_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    when_->setCalendarPopup(true);
    when_->setDisplayFormat(QStringLiteral("ddd MMM d, h:mm AP"));
    when_->setAccessibleName(QStringLiteral("When"));
    connect(when_, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!proposing_) when_picked_ = true;
    });
    default_when();
    flow->addWidget(when_);
    set_ = new QPushButton(QStringLiteral("Set reminder"), when_row);
    set_->setObjectName(QStringLiteral("primaryBtn"));
    set_->setCursor(Qt::PointingHandCursor);
    flow->addWidget(set_);
    box_col->addWidget(when_row);
    col->addWidget(box);
    connect(set_, &QPushButton::clicked, this, &RemindersPage::add_reminder_manual);
    connect(text_, &QLineEdit::returnPressed, this, &RemindersPage::add_reminder_manual);

    auto* holder = new QWidget(body);
    list_ = new QVBoxLayout(holder);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    col->addWidget(holder);
    col->addStretch(1);

    if (store_) {
        // The sync thread may raise these: always queued, and a burst of
        // changes repaints once.
        connect(store_, &ReminderStore::reminder_added, this, [this] { schedule_refresh(); }, Qt::QueuedConnection);
        connect(store_, &ReminderStore::reminder_updated, this, [this] { schedule_refresh(); },
                Qt::QueuedConnection);
        connect(store_, &ReminderStore::reminder_removed, this, [this] { schedule_refresh(); },
                Qt::QueuedConnection);
    }
    refresh_reminders();
}

void RemindersPage::schedule_refresh() {
    if (refresh_queued_) return;
    refresh_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        refresh_queued_ = false;
        refresh_reminders();
    });
}

void RemindersPage::choose_mode(int index) {
    if (!config_) return;
    QString value = mode_->itemData(index).toString();
    if (value.isEmpty()) value = QStringLiteral("capsule");
    try {
        settings::reminder_fire_mode.set(*config_, value.toStdString());
    } catch (...) {
        log_caught("reminders page: store the fire mode");
    }
}

void RemindersPage::say(const QString& message, const QString& kind) { ui_.toast(window(), kind, message); }

std::vector<QFrame*> RemindersPage::cards() const {
    std::vector<QFrame*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* f = qobject_cast<QFrame*>(list_->itemAt(i)->widget()))
            if (f->objectName() == QLatin1String("reminderCard")) out.push_back(f);
    return out;
}

void RemindersPage::refresh_reminders() {
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    earlier_ = nullptr;
    empty_ = nullptr;
    unavailable_ = nullptr;
    QWidget* holder = list_->parentWidget();
    if (!store_) {
        unavailable_ = label(QString::fromLatin1(kRemindersUnavailable), "remindersUnavailable", holder, true);
        list_->addWidget(unavailable_);
        return;
    }
    std::vector<Reminder> all;
    try {
        all = order_reminders(store_->all());
    } catch (...) {
        log_caught("reminders page: read the store");
    }
    if (all.empty()) {
        controls::EmptyStateOptions o;
        o.icon = theme::icons::icon_bell(theme::BRAND_TEAL(), 28);
        o.title = QStringLiteral("No reminders yet");
        o.body = QString::fromLatin1(kEmptyBody);
        empty_ = new controls::EmptyState(o, holder);
        list_->addWidget(empty_);
        return;
    }
    const std::size_t shown = std::min(all.size(), static_cast<std::size_t>(std::max(0, wanted_)));
    for (std::size_t i = 0; i < shown; ++i) list_->addWidget(make_card(all[i]));
    if (shown < all.size()) {
        earlier_ = new QPushButton(QStringLiteral("Show earlier reminders"), holder);
        earlier_->setObjectName(QStringLiteral("secondaryBtn"));
        earlier_->setCursor(Qt::PointingHandCursor);
        earlier_->setToolTip(QStringLiteral("Load another batch of older reminders onto this page."));
        connect(earlier_, &QPushButton::clicked, this, &RemindersPage::show_earlier_reminders);
        list_->addWidget(earlier_, 0, Qt::AlignLeft);
    }
}

QFrame* RemindersPage::make_card(const Reminder& r) {
    const std::string id = r.id;
    QPointer<RemindersPage> self(this);
    const Reminder copy = r;
    auto* card = new Card(
        [self, copy](const QPoint& at) {
            if (!self) return;
            QMenu* menu = self->card_menu(copy, self);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        },
        list_->parentWidget());
    card->setObjectName(QStringLiteral("reminderCard"));
    card->setProperty("status", QString::fromStdString(r.status));
    const QString content = QString::fromStdString(r.content);
    card->setToolTip(plain_tip(content));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 8, 8, 10);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(4);
    auto* when = new controls::ElidedLabel(reminder_time_text(reminder_card_time(r)), card);
    when->setObjectName(QStringLiteral("reminderTime"));
    auto* status = new controls::ElidedLabel(QStringLiteral("  \u00b7  ") + QString::fromStdString(r.status), card);
    status->setObjectName(QStringLiteral("reminderStatus"));
    head->addWidget(when);
    head->addWidget(status, 1);
    if (r.waiting()) {
        QPushButton* snooze = flat(QStringLiteral("Snooze 10 min"), "reminderFlat", {}, card);
        connect(snooze, &QPushButton::clicked, this, [this, id] { snooze_reminder(id, 10); });
        QPushButton* dismiss = flat(QStringLiteral("Dismiss"), "reminderFlat", {}, card);
        connect(dismiss, &QPushButton::clicked, this, [this, id] { dismiss_reminder(id); });
        head->addWidget(snooze);
        head->addWidget(dismiss);
    }
    QPushButton* del = flat(QStringLiteral("\u2715"), "reminderDelete", QStringLiteral("Delete this reminder"), card);
    connect(del, &QPushButton::clicked, this, [this, id] { delete_reminder(id); });
    head->addWidget(del);
    col->addLayout(head);
    QLabel* text = label(content.isEmpty() ? QStringLiteral("(no content)") : content, "reminderBody", card, true);
    col->addWidget(text);
    return card;
}

QMenu* RemindersPage::card_menu(const Reminder& r, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const std::string id = r.id;
    if (r.waiting()) {
        connect(menu->addAction(QStringLiteral("Snooze 10 min")), &QAction::triggered, this,
                [this, id] { snooze_reminder(id, 10); });
        connect(menu->addAction(QStringLiteral("Snooze 1 hour")), &QAction::triggered, this,
                [this, id] { snooze_reminder(id, 60); });
        connect(menu->addAction(QStringLiteral("Dismiss")), &QAction::triggered, this,
                [this, id] { dismiss_reminder(id); });
        menu->addSeparator();
    }
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this, [this, id] { delete_reminder(id); });
    return menu;
}

void RemindersPage::add_reminder_manual() {
    if (!store_) return;
    const QString content = text_->text().trimmed();
    if (content.isEmpty()) return;
    try {
        NewReminder n;
        n.content = content.toStdString();
        n.fire_at = static_cast<double>(when_->dateTime().toSecsSinceEpoch());
        n.source = "manual";
        store_->add(n);
    } catch (...) {
        log_caught("reminders page: set a reminder");
        say(QString::fromLatin1(kReminderSetFailed), QStringLiteral("error"));
        return;
    }
    text_->clear();
    default_when();
    say(QString::fromLatin1(kReminderSet), QStringLiteral("success"));
}

void RemindersPage::default_when() {
    proposing_ = true;
    when_->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(orvane::now()) + 3600));
    proposing_ = false;
    when_picked_ = false;
}

void RemindersPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (when_ && !when_picked_) default_when();
}

void RemindersPage::snooze_reminder(const std::string& id, int minutes) {
    if (!store_) return;
    try {
        store_->snooze(id, minutes);
    } catch (...) {
        log_caught("reminders page: snooze");
    }
}

void RemindersPage::dismiss_reminder(const std::string& id) {
    if (!store_) return;
    try {
        store_->dismiss(id);
    } catch (...) {
        log_caught("reminders page: dismiss");
    }
}

void RemindersPage::delete_reminder(const std::string& id) {
    if (!store_) return;
    std::optional<Reminder> copy;
    try {
        for (const Reminder& r : store_->all())
            if (r.id == id) copy = r;
        store_->remove(id);
    } catch (...) {
        log_caught("reminders page: delete");
        return;
    }
    if (!copy || !window_.push_undo) return;
    ReminderStore* store = store_;
    const Reminder kept = *copy;
    window_.push_undo(
        QStringLiteral("deleted a reminder"), [store, kept] { store->restore(std::vector<Reminder>{kept}); },
        [store, id] { store->remove(id); }, QString::fromUtf8(kReminderDeleted));
}

void RemindersPage::show_earlier_reminders() {
    wanted_ += kRemindersPage;
    refresh_reminders();
}

}  // namespace orvane::gui::reminders
