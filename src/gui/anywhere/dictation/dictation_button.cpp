#include "gui/anywhere/dictation/dictation_button.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <stdexcept>

#include "core/log.h"
#include "core/worker_threads.h"
#include "dictation/microphones.h"
#include "dictation/speech_worker.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::dictation {

using orvane::dictation::SpeechOptions;
using orvane::dictation::SpeechWorker;

void maybe_show_dictation_beta_notice(QWidget*, const ConfigManager*) {}

std::shared_ptr<SpeechWorker> program_speech_worker(SpeechOptions options) {
    return thread_handle(new SpeechWorker(std::move(options)));
}

MicServices program_mic(orvane::dictation::SpeechServices speech) {
    return MicServices{program_speech_worker, std::move(speech)};
}

QString dictation_error_text(const QString& message) {
    QString text = message.trimmed();
    if (text.startsWith(QLatin1String(orvane::dictation::kSoftMissMarker), Qt::CaseInsensitive))
        text = text.section(QLatin1Char(':'), 1).trimmed();
    if (text.isEmpty()) text = QString::fromUtf8(BUTTON_MISSED_TEXT);
    return text;
}

namespace {
QString look_qss(DictationButton::Look look) {
    switch (look) {
        case DictationButton::Look::Recording:
            return QStringLiteral("QToolButton { background: rgba(255,107,107,0.18); border: 1px solid #FF6B6B;"
                                  " border-radius: 8px; font-size: 14px; }");
        case DictationButton::Look::Transcribing:
            return QStringLiteral("QToolButton { background: rgba(242,194,48,0.16); border: 1px solid #F2C230;"
                                  " border-radius: 8px; font-size: 14px; }");
        case DictationButton::Look::Idle:
            break;
    }
    return QStringLiteral("QToolButton { background: transparent; border: 1px solid rgba(255,255,255,0.18);"
                          " border-radius: 8px; font-size: 14px; }\n"
                          "QToolButton:hover { border: 1px solid #18C8C8; }");
}
}  // namespace

DictationButton::DictationButton(controls::UiPorts& ui, QWidget* target, ConfigManager* config, MicServices mic,
                                 QWidget* parent)
    : QToolButton(parent), ui_(ui), target_(target), config_(config), mic_(std::move(mic)) {
    if (!mic_.make_worker) throw std::invalid_argument("a dictation button needs its worker factory");
    setFixedSize(32, 32);
    setAccessibleName(QStringLiteral("Dictate"));
    setCursor(Qt::PointingHandCursor);
    QIcon icon;
    try {
        icon = theme::icons::icon_mic(QString::fromLatin1(theme::TEXT_MUTED), 16);
    } catch (...) {
    }
    if (icon.isNull()) {
        setText(QStringLiteral("Mic"));
    } else {
        setIcon(icon);
        setIconSize(QSize(16, 16));
    }
    connect(this, &QToolButton::clicked, this, [this] { on_click(); });
    set_look(Look::Idle);
}

// The handle lets a running worker finish on its own and deletes it then.
DictationButton::~DictationButton() {
    if (worker_) worker_->cancel();
}

void DictationButton::on_click() {
    maybe_show_dictation_beta_notice(window(), config_);
    if (worker_) {
        stop();
        return;
    }
    start();
}

void DictationButton::start() {
    try {
        const QString current = field_text();
        if (current.trimmed().isEmpty()) {
            baseline_.clear();
        } else {
            QString kept = current;
            while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
            baseline_ = kept + QLatin1Char(' ');
        }
        SpeechOptions options;
        options.device_index = orvane::dictation::resolve_input_device(config_);
        options.config = config_;
        options.emit_partials = false;
        options.services = mic_.speech;
        std::shared_ptr<SpeechWorker> worker = mic_.make_worker(std::move(options));
        if (!worker) throw std::runtime_error("no worker");
        const SpeechWorker* raw = worker.get();
        const QPointer<DictationButton> self = this;
        connect(worker.get(), &SpeechWorker::text_ready, this, [this, raw](const QString& text) {
            if (worker_.get() == raw) on_text(text);
        });
        connect(worker.get(), &SpeechWorker::error_occurred, this, [this, raw](const QString& message) {
            if (worker_.get() == raw) on_error(message);
        });
        connect(worker.get(), &QThread::finished, this, [this, raw] { on_finished(raw); });
        worker_ = worker;
        // It reads the configuration while it records: the way out counts it.
        if (worker->objectName().isEmpty()) worker->setObjectName(QStringLiteral("dictation-record"));
        workers::watch(worker.get());
        worker->start();
        set_look(Look::Recording);
    } catch (const std::exception& e) {
        log::infof("dictation button: could not start (%s)", e.what());
        worker_.reset();
        set_look(Look::Idle);
    }
}

void DictationButton::stop() {
    try {
        worker_->stop_recording();
        set_look(Look::Transcribing);
    } catch (...) {
        set_look(Look::Idle);
    }
}

void DictationButton::on_text(const QString& text) {
    mic_.speech.keep(text.toStdString());
    if (target_) {
        set_field_text(baseline_ + text);
        target_->setFocus();
    }
    set_look(Look::Idle);
}

void DictationButton::on_error(const QString& message) {
    const QString text = dictation_error_text(message);
    try {
        ui_.toast(window(), QStringLiteral("info"), text);
    } catch (...) {
    }
    set_look(Look::Idle);
}

void DictationButton::on_finished(const SpeechWorker* worker) {
    if (worker_.get() != worker) return;
    worker_.reset();
    set_look(Look::Idle);
}

void DictationButton::set_look(Look look) {
    look_ = look;
    theme::palettes::set_stylesheet(this, look_qss(look));
    switch (look) {
        case Look::Idle: setToolTip(QString::fromUtf8(BUTTON_IDLE_TIP)); break;
        case Look::Recording: setToolTip(QString::fromUtf8(BUTTON_RECORDING_TIP)); break;
        case Look::Transcribing: setToolTip(QString::fromUtf8(BUTTON_TRANSCRIBING_TIP)); break;
    }
}

QString DictationButton::field_text() const {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target_.data())) return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(target_.data())) return rich->toPlainText();
    if (auto* line = qobject_cast<QLineEdit*>(target_.data())) return line->text();
    return {};
}

void DictationButton::set_field_text(const QString& text) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target_.data())) {
        plain->setPlainText(text);
        plain->moveCursor(QTextCursor::End);
    } else if (auto* rich = qobject_cast<QTextEdit*>(target_.data())) {
        rich->setPlainText(text);
        rich->moveCursor(QTextCursor::End);
    } else if (auto* line = qobject_cast<QLineEdit*>(target_.data())) {
        line->setText(text);
    }
}

}  // namespace orvane::gui::dictation
