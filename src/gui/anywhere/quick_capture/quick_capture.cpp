#include "gui/anywhere/quick_capture/quick_capture.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "ai/one_shot_worker.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/dictation_history.h"
#include "dictation/microphones.h"
#include "dictation/polish_worker.h"
#include "dictation/speech_worker.h"
#include "gui/toolkit/controls/bubble_popup.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::quick {

namespace tk = orvane::gui::theme;
using orvane::dictation::SpeechOptions;
using orvane::dictation::SpeechWorker;
using tk::palettes::set_stylesheet;

namespace {

QString without_marker(const QString& message) {
    QString text = message;
    text.remove(QString::fromLatin1(orvane::dictation::kSoftMissMarker));
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("Didn't catch that") : text;
}

}  // namespace

QuickCapturePopup::QuickCapturePopup(BrainDumpStore* store, ConfigManager* config,
                                     std::shared_ptr<ai::CaptureEngine> engine, dictation::MicServices mic,
                                     QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint),
      store_(store), config_(config), engine_(std::move(engine)), mic_(std::move(mic)) {
    if (!mic_.make_worker) throw std::invalid_argument("quick capture needs its worker factory");
    setObjectName(QStringLiteral("quick_capture"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(kCaptureWidth);
    if (config_) {
        try {
            auto_mode_ = QString::fromStdString(settings::quick_capture_mode.get(*config_)).toLower() ==
                         QLatin1String("auto");
            polish_ = settings::quick_capture_polish.get(*config_);
        } catch (...) {
        }
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("quickCaptureCard"));
    set_stylesheet(card_, QStringLiteral("QFrame#quickCaptureCard { background: #2C334A; border: 1px solid #18C8C8;"
                                         " border-radius: 14px; }"));
    outer->addWidget(card_);
    auto* col = new QVBoxLayout(card_);
    col->setContentsMargins(22, 18, 22, 16);
    col->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 30, 0);
    auto* kicker = new QLabel(QStringLiteral("QUICK THOUGHT"), card_);
    set_stylesheet(kicker, QStringLiteral("QLabel { color: #18C8C8; font-size: 12px; font-weight: 800;"
                                          " letter-spacing: 2px; background: transparent; }"));
    auto* esc = new QLabel(QStringLiteral("Esc to cancel"), card_);
    set_stylesheet(esc, QStringLiteral("QLabel { color: %1; font-size: 11px; background: transparent; }")
                            .arg(QLatin1String(tk::TEXT_FAINT)));
    header->addWidget(kicker);
    header->addStretch(1);
    header->addWidget(esc);
    col->addLayout(header);

    status_ = new QLabel(QString::fromUtf8(kListening), card_);
    status_->setTextFormat(Qt::PlainText);
    status_->setObjectName(QStringLiteral("quick_capture_status"));
    status_->setWordWrap(true);
    set_stylesheet(status_, QStringLiteral("QLabel { color: %1; font-size: 12px; background: transparent; }")
                                .arg(QLatin1String(tk::TEXT_SECONDARY)));
    col->addWidget(status_);

    level_ = new QProgressBar(card_);
    level_->setRange(0, 100);
    level_->setValue(0);
    level_->setTextVisible(false);
    level_->setFixedHeight(6);
    set_stylesheet(level_, QStringLiteral("QProgressBar { background: rgba(255,255,255,0.08); border: none;"
                                          " border-radius: 3px; }"
                                          "QProgressBar::chunk { background: #18C8C8; border-radius: 3px; }"));
    col->addWidget(level_);

    box_ = new QPlainTextEdit(card_);
    box_->setObjectName(QStringLiteral("quick_capture_text"));
    box_->setFixedHeight(92);
    box_->setPlaceholderText(QStringLiteral("\u2026or type it here"));
    box_->setFocusPolicy(Qt::NoFocus);
    box_->setTabChangesFocus(true);
    set_stylesheet(box_, QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 10px; padding: 8px 10px; font-size: 14px; }")
                             .arg(QLatin1String(tk::BG_INPUT), QLatin1String(tk::TEXT_PRIMARY),
                                  QLatin1String(tk::BORDER_STRONG)));
    box_->installEventFilter(this);
    col->addWidget(box_);

    auto* footer = new QHBoxLayout();
    footer->setSpacing(8);
    hint_ = new QLabel(auto_mode_ ? QStringLiteral("Auto-saves when you stop speaking")
                                  : QStringLiteral("Enter to save \u00b7 Shift+Enter for a new line"),
                       card_);
    hint_->setWordWrap(true);
    set_stylesheet(hint_, QStringLiteral("QLabel { color: %1; font-size: 11px; background: transparent; }")
                              .arg(QLatin1String(tk::TEXT_FAINT)));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), card_);
    cancel_->setCursor(Qt::PointingHandCursor);
    set_stylesheet(cancel_, QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                           " border-radius: 8px; padding: 6px 12px; font-size: 12px; }"
                                           "QPushButton:hover { background: rgba(255,255,255,0.06); }")
                                .arg(QLatin1String(tk::TEXT_SECONDARY), QLatin1String(tk::BORDER_STRONG)));
    save_ = new QPushButton(QStringLiteral("Save to Brain Dump"), card_);
    save_->setCursor(Qt::PointingHandCursor);
    set_stylesheet(save_, QStringLiteral("QPushButton { color: #0F1115; background: #18C8C8; border: none;"
                                         " border-radius: 8px; padding: 6px 14px; font-size: 12px; font-weight: 700; }"
                                         "QPushButton:hover { background: #2ED8D8; }"));
    save_->setVisible(!auto_mode_);
    footer->addWidget(hint_, 1);
    footer->addWidget(cancel_);
    footer->addWidget(save_);
    col->addLayout(footer);

    controls::add_corner_close(this, controls::CornerCloseOptions{card_, {}, 10, 24});
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    connect(save_, &QPushButton::clicked, this, &QuickCapturePopup::request_save);
}

QuickCapturePopup::~QuickCapturePopup() = default;

void QuickCapturePopup::show_capture() {
    adjustSize();
    try {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const int x = area.left() + area.width() / 2 - width() / 2;
            const int y = area.top() + static_cast<int>(area.height() * 0.28);
            move(x, y);
        }
    } catch (...) {
    }
    show();
    raise();
    activateWindow();
    try {
        controls::strip_window_chrome(static_cast<std::uint64_t>(winId()));
    } catch (...) {
    }
    controls::pop_in(this, 10, 120);
    start_listening();
    QTimer::singleShot(kArmMs, this, [this] { arm(); });
}

void QuickCapturePopup::start_listening() {
    try {
        SpeechOptions options;
        options.device_index = orvane::dictation::resolve_input_device(config_);
        options.config = config_;
        options.services = mic_.speech;
        std::shared_ptr<SpeechWorker> worker = mic_.make_worker(std::move(options));
        if (!worker) throw std::runtime_error("no worker");
        const SpeechWorker* raw = worker.get();
        connect(worker.get(), &SpeechWorker::level_update, this, [this, raw](double level) {
            if (worker_.get() == raw) on_level(level);
        });
        connect(worker.get(), &SpeechWorker::partial_text, this, [this, raw](const QString& text) {
            if (worker_.get() == raw) on_partial(text);
        });
        connect(worker.get(), &SpeechWorker::text_ready, this, [this, raw](const QString& text) {
            if (worker_.get() == raw) on_final(text);
        });
        connect(worker.get(), &SpeechWorker::error_occurred, this, [this, raw](const QString& message) {
            if (worker_.get() == raw) on_error(message);
        });
        connect(worker.get(), &QThread::finished, this, [this, raw] {
            if (worker_.get() == raw) listening_ = false;
        });
        worker_ = worker;
        listening_ = true;
        worker->start();
    } catch (const std::exception& e) {
        log::infof("Voice input: %s (%s)", "quick capture start", typeid(e).name());
        worker_.reset();
        listening_ = false;
        set_status(QString::fromUtf8(kTypeInstead));
    }
}

void QuickCapturePopup::arm() {
    if (closed_) return;
    box_->clear();
    box_->setFocusPolicy(Qt::StrongFocus);
    box_->setFocus(Qt::OtherFocusReason);
}

void QuickCapturePopup::set_status(const QString& text) {
    status_->setText(text);
    // A longer line (a microphone error wraps to three) makes the card
    // taller rather than squeezing the field over the buttons; the card
    // keeps its top where it is.
    if (isVisible()) QTimer::singleShot(0, this, [this] { adjustSize(); });
}

void QuickCapturePopup::replace_text(const QString& text) {
    box_->setPlainText(text);
    box_->moveCursor(QTextCursor::End);
}

void QuickCapturePopup::on_level(double level) {
    if (closed_) return;
    const double v = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    level_->setValue(static_cast<int>(v * 100));
}

void QuickCapturePopup::on_partial(const QString& text) {
    if (closed_ || text.isEmpty() || final_) return;
    replace_text(text);
}

void QuickCapturePopup::on_final(const QString& text) {
    if (closed_) return;
    listening_ = false;
    mic_.speech.keep(text.toStdString());
    if (!text.isEmpty() && !final_) replace_text(text);
    finalize(text);
}

void QuickCapturePopup::on_error(const QString& message) {
    if (closed_) return;
    listening_ = false;
    const QString shown = without_marker(message);
    if (message.trimmed().startsWith(QLatin1String("NO_SPEECH")) && !final_) box_->clear();
    set_status(shown + QStringLiteral("  \u00b7  or type it instead"));
    log::infof("Voice input: %s (%s)", "quick capture", "error_occurred");
}

void QuickCapturePopup::finalize(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!polished_ && !trimmed.isEmpty() && polish_ && engine_) {
        polished_ = true;
        cleaning_ = true;
        set_status(QString::fromUtf8(kCleaning));
        auto* worker = new orvane::dictation::PolishWorker(trimmed.toStdString(), "cleanup", "", config_, engine_);
        connect(worker, &ai::OneShotWorker::done, this, [this, trimmed](const QString& result) {
            if (closed_) return;
            cleaning_ = false;
            settle(result.trimmed().isEmpty() ? trimmed : result);
        });
        ai::live_workers().start(worker);
        return;
    }
    settle(trimmed);
}

void QuickCapturePopup::settle(const QString& result) {
    if (!result.trimmed().isEmpty()) replace_text(result.trimmed());
    final_ = true;
    if (auto_mode_ || save_pending_) {
        save();
        return;
    }
    set_status(QString::fromUtf8(kReady));
}

void QuickCapturePopup::request_save() {
    if (closed_ || saving_) return;
    if (final_) {
        save();
        return;
    }
    save_pending_ = true;
    set_status(QString::fromUtf8(kSaving));
    // A clean-up under way files its answer when it comes.
    if (cleaning_) return;
    if (listening_ && worker_) {
        worker_->stop_recording();
        return;
    }
    finalize(box_->toPlainText());
}

void QuickCapturePopup::save() {
    if (closed_ || saving_) return;
    const QString text = box_->toPlainText().trimmed();
    if (text.isEmpty()) {
        close();
        return;
    }
    saving_ = true;
    std::string id;
    try {
        if (!store_) throw std::runtime_error("no brain dump store");
        id = store_->add(text.toStdString(), "note").id;
    } catch (const std::exception& e) {
        log::infof("quick capture: the brain dump store failed (%s)", typeid(e).name());
        id.clear();
    }
    if (id.empty()) {
        // The words stay in the box; Enter tries again.
        saving_ = false;
        set_status(QString::fromUtf8(kStoreFailed));
        return;
    }
    set_status(QString::fromUtf8(kSavedTick));
    emit saved(text, QString::fromStdString(id));
    QTimer::singleShot(kCloseAfterSaveMs, this, [this] { close(); });
}

bool QuickCapturePopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                box_->textCursor().insertText(QStringLiteral("\n"));
            else
                request_save();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickCapturePopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    // Keys that reach the window itself (the box is not armed yet) are dropped.
    event->accept();
}

void QuickCapturePopup::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        try {
            if (listening_ && worker_) worker_->stop_recording();
        } catch (...) {
        }
        emit closed();
    }
    event->accept();
    QWidget::closeEvent(event);
}

}  // namespace orvane::gui::quick
