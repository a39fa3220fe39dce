#include "gui/anywhere/dictation/gesture_readout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config_manager.h"
#include "core/settings.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::dictation {

namespace {

double monotonic_now() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Never 0, which means "no press".
    return 1.0 + static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

QString seconds(double s) { return QString::asprintf("%.2f s", s); }

}  // namespace

QString describe(const std::string& decision, std::optional<double> held_s, double threshold_s) {
    const QString held = held_s ? seconds(*held_s) : QString();
    if (decision == "start")
        return QString::asprintf(
            "Pressed. Dictation started straight away, so no word is lost. Let go before %.2f s for a tap, later for "
            "a hold.",
            threshold_s);
    if (decision == "pressed")
        return QStringLiteral(
            "Pressed while dictation was already on. Letting go will stop it and type, however long you hold.");
    if (decision == "tap") return QStringLiteral("Tap, held %1. Dictation stays on. Tap again to stop.").arg(held);
    if (decision == "hold") return QStringLiteral("Hold, held %1. Letting go stopped it, and the words go in.").arg(held);
    if (decision == "stop") return QStringLiteral("Held %1. It was already on, so this press turned it off.").arg(held);
    if (decision == "cancel")
        return QStringLiteral(
            "Another key joined in, so that was somebody else's shortcut. The dictation it started was thrown away: "
            "nothing typed, nothing kept.");
    if (decision == "ignored") {
        if (!held_s) return QStringLiteral("Another key joined in. Dictation was already on, so it was left alone.");
        return QStringLiteral("Let go after %1, but dictation had already ended, so there was nothing to stop.")
            .arg(held);
    }
    return QString::fromStdString(decision);
}

QString decision_word(const std::string& decision) {
    if (decision == "tap") return QStringLiteral("TAP");
    if (decision == "hold") return QStringLiteral("HOLD");
    if (decision == "stop") return QStringLiteral("STOPPED");
    if (decision == "cancel") return QStringLiteral("SOMEBODY ELSE'S SHORTCUT");
    if (decision == "ignored") return QStringLiteral("NOTHING TO DO");
    return QString::fromStdString(decision).toUpper();
}

DictationGestureReadout::DictationGestureReadout(shortcuts::TapOrHold& gesture, const QString& key, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), gesture_(&gesture) {
    setObjectName(QStringLiteral("dictationReadout"));
    setWindowTitle(QStringLiteral("Dictation key: tap or hold"));
    setMinimumWidth(460);
    setAttribute(Qt::WA_StyledBackground, true);
    theme::palettes::set_stylesheet(
        this, QStringLiteral("QWidget#dictationReadout { background: %1; }\n"
                             "QLabel { color: %2; font-size: 13px; }\n"
                             "QLabel#readoutLive { color: %3; font-size: 16px; font-weight: 700; }\n"
                             "QLabel#readoutMuted { color: %4; }\n"
                             "QCheckBox { color: %2; font-size: 13px; }")
                  .arg(QLatin1String(theme::PANEL_BG), QLatin1String(theme::TEXT_SECONDARY),
                       QLatin1String(theme::TEXT_PRIMARY), QLatin1String(theme::TEXT_MUTED)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    const double t = gesture.threshold_s();
    auto* intro = new QLabel(QStringLiteral("Press %1 anywhere. Under %2 s is a tap, %2 s or longer is a hold.")
                                 .arg(key, QString::asprintf("%.2f", t)),
                             this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    column->addWidget(intro);
    live_ = new QLabel(QStringLiteral("Waiting for a press."), this);
    live_->setObjectName(QStringLiteral("readoutLive"));
    live_->setWordWrap(true);
    column->addWidget(live_);
    last_ = new QLabel(this);
    last_->setWordWrap(true);
    column->addWidget(last_);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("readoutMuted"));
    column->addWidget(state_);
    history_label_ = new QLabel(this);
    history_label_->setObjectName(QStringLiteral("readoutMuted"));
    history_label_->setWordWrap(true);
    column->addWidget(history_label_);
    watch_ = new QCheckBox(QStringLiteral("Watch only: do not start a real dictation while this is open"), this);
    watch_->setChecked(true);
    column->addWidget(watch_);
    column->addStretch(1);

    timer_ = new QTimer(this);
    timer_->setInterval(33);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    connect(watch_, &QCheckBox::toggled, this, [this](bool on) {
        if (gesture_) gesture_->set_paused(on);
        refresh_state();
    });

    gesture.set_paused(true);
    const QPointer<DictationGestureReadout> self = this;
    listener_ = gesture.add_listener([self](const std::string& decision, std::optional<double> held) {
        if (self) self->on_decision(decision, held);
    });
    refresh_state();
    resize(460, 10);
    fit_height();
}

void DictationGestureReadout::fit_height() {
    // Wrapped lines only know their height at the window's width.
    QLayout* column = layout();
    if (!column) return;
    column->activate();
    const int h = column->totalHeightForWidth(width());
    if (h <= 0) return;
    setMinimumHeight(h);
    if (height() < h) resize(width(), h);
}

DictationGestureReadout::~DictationGestureReadout() { let_go(); }

void DictationGestureReadout::closeEvent(QCloseEvent* event) {
    let_go();
    QWidget::closeEvent(event);
}

void DictationGestureReadout::let_go() {
    if (released_) return;
    released_ = true;
    timer_->stop();
    try {
        gesture_->remove_listener(listener_);
        gesture_->set_paused(false);
    } catch (...) {
    }
}

void DictationGestureReadout::on_decision(const std::string& decision, std::optional<double> held_s) {
    const double threshold = gesture_->threshold_s();
    if (decision == "start" || decision == "pressed") {
        press_at_ = monotonic_now();
        timer_->start();
        tick();
    } else {
        timer_->stop();
        press_at_ = 0.0;
        live_->setText(decision_word(decision));
    }
    const QString sentence = describe(decision, held_s, threshold);
    last_->setText(sentence);
    if (decision != "start" && decision != "pressed") {
        history_.prepend(sentence);
        while (history_.size() > READOUT_HISTORY) history_.removeLast();
        history_label_->setText(history_.join(QLatin1Char('\n')));
    }
    refresh_state();
    fit_height();
}

void DictationGestureReadout::tick() {
    if (press_at_ <= 0.0) return;
    const double held = monotonic_now() - press_at_;
    if (held < gesture_->threshold_s())
        live_->setText(QString::asprintf("Holding %.2f s: a tap if you let go now", held));
    else
        live_->setText(QString::asprintf("Holding %.2f s: a hold, letting go stops it and types", held));
}

void DictationGestureReadout::refresh_state() {
    const bool on = gesture_->is_on();
    state_->setText(QStringLiteral("Dictation is %1%2.")
                        .arg(on ? QStringLiteral("on") : QStringLiteral("off"),
                             gesture_->paused() ? QStringLiteral(" (pretend, watch only)") : QString()));
}

DictationGestureReadout* open_dictation_gesture_readout(shortcuts::TapOrHold* gesture, const ConfigManager* config,
                                                        QWidget* parent) {
    static QPointer<DictationGestureReadout> open;
    if (open) {
        open->close();
        delete open.data();
    }
    if (!gesture) return nullptr;
    std::string key;
    if (config) key = settings::dictation_hotkey.get(*config);
    auto* readout = new DictationGestureReadout(*gesture, shortcuts::pretty_for(key, config), parent);
    readout->setAttribute(Qt::WA_DeleteOnClose);
    open = readout;
    readout->show();
    readout->raise();
    return readout;
}

}  // namespace orvane::gui::dictation
