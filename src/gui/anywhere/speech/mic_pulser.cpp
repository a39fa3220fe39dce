#include "gui/anywhere/speech/mic_pulser.h"

#include <QAbstractButton>
#include <QColor>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

#include "dictation/speech_worker.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::speech {

namespace {
const QColor kGlow(40, 170, 255);
}

QIcon icon_mic(const QString& color, bool fill) { return theme::icons::icon_mic(color, 20, fill); }

MicPulser::MicPulser(QAbstractButton* button, dictation::SpeechWorker* worker, std::optional<QIcon> restore_icon,
                     QString restore_stylesheet)
    : QObject(button),
      button_(button),
      worker_(worker),
      restore_icon_(std::move(restore_icon)),
      restore_stylesheet_(std::move(restore_stylesheet)) {
    if (!button) {
        stopped_ = true;
        return;
    }
    // One pulser per button: the one before lets go first.
    auto* previous = button->property(kActivePulserProperty).value<QObject*>();
    if (auto* other = qobject_cast<MicPulser*>(previous); other && other != this) other->stop();
    button->setProperty(kActivePulserProperty, QVariant::fromValue<QObject*>(this));

    button->setIcon(icon_mic(QString::fromLatin1(kRecordingMicColor), true));
    button->setIconSize(QSize(20, 20));
    auto* glow = new QGraphicsDropShadowEffect();
    glow->setOffset(0, 0);
    QColor c = kGlow;
    c.setAlpha(180);
    glow->setColor(c);
    glow->setBlurRadius(18);
    button->setGraphicsEffect(glow);  // the button owns it from here
    glow_ = glow;
    // The change shows even when the worker fails before the first tick.
    frame();

    timer_ = new QTimer(this);
    timer_->setInterval(kPulseFrameMs);
    connect(timer_, &QTimer::timeout, this, &MicPulser::frame);
    if (worker) {
        connect(worker, &dictation::SpeechWorker::level_update, this, &MicPulser::on_level);
        connect(worker, &dictation::SpeechWorker::text_ready, this, &MicPulser::stop);
        connect(worker, &dictation::SpeechWorker::error_occurred, this, &MicPulser::stop);
        connect(worker, &QThread::finished, this, &MicPulser::stop);
    }
    if (!stopped_) timer_->start();
}

void MicPulser::on_level(double level) {
    if (std::isnan(level)) return;
    level_ = 0.7 * level_ + 0.3 * std::clamp(level, 0.0, 1.0);
}

void MicPulser::frame() {
    if (stopped_) return;
    if (!button_ || !glow_ || button_->graphicsEffect() != glow_.data()) {
        stop();
        return;
    }
    phase_ = std::fmod(phase_ + 0.04, 1.0);
    const double breathe = std::abs(2.0 * phase_ - 1.0);
    const double intensity = std::max(breathe * 0.4, level_);
    glow_->setBlurRadius(16.0 + intensity * 55.0);
    QColor c = kGlow;
    c.setAlpha(static_cast<int>(150.0 + intensity * 105.0));
    glow_->setColor(c);
}

void MicPulser::stop() {
    if (stopped_) return;
    stopped_ = true;
    if (timer_) timer_->stop();
    if (button_) {
        if (glow_ && button_->graphicsEffect() == glow_.data()) button_->setGraphicsEffect(nullptr);
        if (button_->property(kActivePulserProperty).value<QObject*>() == this)
            button_->setProperty(kActivePulserProperty, QVariant());
        if (restore_icon_) button_->setIcon(*restore_icon_);
        if (!restore_stylesheet_.isEmpty()) theme::palettes::set_stylesheet(button_, restore_stylesheet_);
    }
    if (worker_) worker_->disconnect(this);
    deleteLater();
}

}  // namespace orvane::gui::speech
