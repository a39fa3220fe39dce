#include "gui/calendar_clock/alarm_card/alarm_card.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/caught.h"
#include "core/clock_settings.h"
#include "core/log.h"
#include "core/text.h"
#include "data/clock_engine.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/theme/palettes.h"
#include "oslayer/window_activation.h"

namespace orvane::gui::alarm_card {
namespace {

constexpr const char* kAccent = "#18C8C8";
constexpr int kTopGap = 60;
constexpr int kStackGap = 12;

QList<QPointer<AlarmCard>>& cards() {
    static QList<QPointer<AlarmCard>> list;
    return list;
}

long long whole_or(const json& rec, const char* key, long long fallback) {
    const auto it = rec.find(key);
    if (it == rec.end()) return fallback;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) return static_cast<long long>(it->get<double>());
    return fallback;
}

QString card_style() {
    return QStringLiteral(
               "#alarmCard { background: #151a24; border: 1px solid %1; border-radius: 16px; }"
               "#alarmTime { color: #F5F7FA; font-size: 34px; font-weight: 800; }"
               "#alarmLabel { color: %1; font-size: 14px; font-weight: 600; }"
               "#alarmHint { color: #7c8595; font-size: 11px; }"
               "QPushButton { border-radius: 10px; padding: 8px 16px; font-size: 13px; font-weight: 600; }"
               "#alarmSnooze { background: %1; color: #06262a; border: 2px solid %1; }"
               "#alarmDismiss { background: rgba(255,255,255,0.06); color: #c9d1dc;"
               "  border: 1px solid rgba(255,255,255,0.22); }"
               "QPushButton:focus { border: 2px solid #eef3f7; }")
        .arg(QString::fromLatin1(kAccent));
}

}  // namespace

QString snooze_label(int minutes) { return QStringLiteral("Snooze %1 min").arg(std::max(1, minutes)); }

QString time_text(int hh, int mm) {
    const int h = ((hh % 24) + 24) % 24;
    const int m = ((mm % 60) + 60) % 60;
    const int dial = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(dial)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

AlarmCard::AlarmCard(controls::UiPorts& ui, const json& alarm, int snooze_minutes, ConfigManager* config,
                     QWidget* parent)
    : QWidget(parent,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint),
      ui_(ui),
      alarm_(alarm.is_object() ? alarm : json::object()),
      snooze_minutes_(std::max(1, snooze_minutes)),
      config_(config) {
    const auto id = alarm_.find("id");
    if (id != alarm_.end() && id->is_string()) id_ = QString::fromStdString(id->get<std::string>());
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("An alarm is going off"));
    setFixedWidth(400);
    theme::palettes::set_stylesheet(this, card_style());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("alarmCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(card_);
    auto* col = new QVBoxLayout(card_);
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(12);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    const QString n = QString::number(snooze_minutes_);
    const bool one = snooze_minutes_ == 1;
    snooze_ = new QPushButton(snooze_label(snooze_minutes_), card_);
    snooze_->setObjectName(QStringLiteral("alarmSnooze"));
    snooze_->setToolTip(QStringLiteral("Ring again in %1 %2.  (S)").arg(n, one ? "minute" : "minutes"));
    snooze_->setAccessibleName(QStringLiteral("Snooze for %1 %2").arg(n, one ? "minute" : "minutes"));
    snooze_->setDefault(true);
    snooze_->setFocusPolicy(Qt::StrongFocus);
    dismiss_ = new QPushButton(QStringLiteral("Dismiss"), card_);
    dismiss_->setObjectName(QStringLiteral("alarmDismiss"));
    dismiss_->setToolTip(QStringLiteral("Done with it.  (D, or Escape)"));
    dismiss_->setAccessibleName(QStringLiteral("Dismiss this alarm"));
    dismiss_->setFocusPolicy(Qt::StrongFocus);
    buttons->addWidget(snooze_);
    buttons->addWidget(dismiss_);
    buttons->addStretch(1);
    col->addLayout(buttons);
    setTabOrder(snooze_, dismiss_);
    connect(snooze_, &QPushButton::clicked, this, &AlarmCard::snooze);
    connect(dismiss_, &QPushButton::clicked, this, &AlarmCard::dismiss);

    auto* time = new QLabel(time_text(static_cast<int>(whole_or(alarm_, "hh", 0)),
                                      static_cast<int>(whole_or(alarm_, "mm", 0))),
                            card_);
    time->setObjectName(QStringLiteral("alarmTime"));
    col->addWidget(time);

    std::string label = alarm_.contains("label") && alarm_["label"].is_string()
                            ? trim(alarm_["label"].get<std::string>())
                            : std::string();
    if (label.empty()) label = "Alarm";
    auto* what = new QLabel(QString::fromStdString(label), card_);
    what->setObjectName(QStringLiteral("alarmLabel"));
    what->setTextFormat(Qt::PlainText);
    what->setWordWrap(true);
    col->addWidget(what);

    auto* hint = new QLabel(QStringLiteral("S to snooze, D to dismiss."), card_);
    hint->setObjectName(QStringLiteral("alarmHint"));
    col->addWidget(hint);

    timer_.setInterval(RING_EVERY_MS);
    connect(&timer_, &QTimer::timeout, this, &AlarmCard::ring);
}

AlarmCard::~AlarmCard() {
    timer_.stop();
    cards().removeAll(QPointer<AlarmCard>(this));
}

std::string AlarmCard::tone() const {
    const auto it = alarm_.find("tone");
    if (it == alarm_.end() || !it->is_string() || it->get<std::string>().empty()) return DEFAULT_ALARM_TONE;
    return it->get<std::string>();
}

void AlarmCard::ring() {
    const std::string name = tone_sound(tone());
    if (name.empty()) {
        timer_.stop();
        return;
    }
    ++plays_;
    if (plays_ * (RING_EVERY_MS / 1000.0) > RING_FOR_S) {
        timer_.stop();
        return;
    }
    try {
        bool allowed = true;
        if (config_) allowed = settings::alarm_sounds_enabled.get(*config_);
        if (allowed) ui_.play_sound(name, config_);
    } catch (...) {
        log_caught("alarm card: play the tone");
    }
}

void AlarmCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (rang_at_show_ || answered_) return;
    rang_at_show_ = true;
    timer_.start();
    ring();
    snooze_->setFocus(Qt::OtherFocusReason);
}

void AlarmCard::closeEvent(QCloseEvent* e) {
    timer_.stop();
    cards().removeAll(QPointer<AlarmCard>(this));
    QWidget::closeEvent(e);
}

void AlarmCard::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_D:
            dismiss();
            return;
        case Qt::Key_S:
            snooze();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focusWidget() == snooze_) {
                snooze();
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(e);
}

void AlarmCard::snooze() { answer(true); }
void AlarmCard::dismiss() { answer(false); }

void AlarmCard::answer(bool snoozing) {
    if (answered_) return;
    answered_ = true;
    timer_.stop();
    if (snoozing) emit snoozed(id_);
    else emit dismissed(id_);
    close();
}

AlarmCard* show_alarm(controls::UiPorts& ui, const json& alarm, int snooze_minutes, ConfigManager* config,
                      std::function<void(const QString&)> on_snooze, std::function<void(const QString&)> on_dismiss) {
    AlarmCard* card = nullptr;
    try {
        card = new AlarmCard(ui, alarm, snooze_minutes, config);
    } catch (...) {
        log_caught("alarm card: build");
        return nullptr;
    }
    if (on_snooze) QObject::connect(card, &AlarmCard::snoozed, card, std::move(on_snooze));
    if (on_dismiss) QObject::connect(card, &AlarmCard::dismissed, card, std::move(on_dismiss));
    QList<QPointer<AlarmCard>>& list = cards();
    list.removeAll(QPointer<AlarmCard>());
    list.append(card);
    try {
        const QWidget* anchor = list.front().data();
        const QRect area = surfaces::screen_geometry(anchor ? anchor : card);
        card->adjustSize();
        const int others = static_cast<int>(list.size()) - 1;
        const int x = area.center().x() - card->width() / 2;
        const int y = area.top() + kTopGap + others * (card->height() + kStackGap);
        card->move(x, y);
    } catch (...) {
        log_caught("alarm card: place");
    }
    card->show();
    try {
        card->raise();
        card->activateWindow();
        os::activate_window(static_cast<std::uint64_t>(card->winId()));
    } catch (...) {
        log_caught("alarm card: activate");
    }
    return card;
}

QList<QPointer<AlarmCard>> live_cards() {
    QList<QPointer<AlarmCard>>& list = cards();
    list.removeAll(QPointer<AlarmCard>());
    return list;
}

int close_all() {
    const QList<QPointer<AlarmCard>> list = live_cards();
    cards().clear();
    for (const QPointer<AlarmCard>& c : list)
        if (c) c->close();
    return static_cast<int>(list.size());
}

}  // namespace orvane::gui::alarm_card
