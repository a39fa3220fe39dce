#include "gui/toolkit/surfaces/floating_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "core/caught.h"
#include "core/log.h"
#include "gui/toolkit/surfaces/circle_button.h"
#include "gui/toolkit/surfaces/float_bottom.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::surfaces {

namespace {

QPointer<DictationStopped>& on_screen() {
    static QPointer<DictationStopped> card;
    return card;
}

const QString kKept = QStringLiteral("kept");

}  // namespace

int floating_ms(const QString& message, bool has_action) {
    const int own = has_action ? duration_for(message, QStringLiteral("info"), true) : reading_ms(message);
    return std::max(FLOATING_MIN_MS, own);
}

DictationStopped::DictationStopped(const QString& message, DictationStoppedOptions options)
    : QWidget(options.parent), callback_(std::move(options.on_action)) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                   Qt::WindowDoesNotAcceptFocus);
    setObjectName(QStringLiteral("dsWin"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    theme::palettes::set_stylesheet(this, QStringLiteral("QWidget#dsWin { background: transparent; }"));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("dsCard"));
    theme::palettes::set_stylesheet(card, QStringLiteral("QFrame#dsCard { background: rgba(20,23,30,0.98); border: "
                                                         "1px solid rgba(255,255,255,0.14); border-radius: 14px; }"));
    outer->addWidget(card);

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 9, 9, 9);
    row->setSpacing(10);

    message_ = new QLabel(card);
    message_->setObjectName(QStringLiteral("dsMessage"));
    message_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(message_,
                                    QStringLiteral("color: #cfd6e0; font-size: 12px; background: transparent;"));
    message_->setText(message);
    wrap_to_width(message_, message, CARD_TEXT_WIDTH);
    row->addWidget(message_, 1);

    const bool history = options.show_history;
    const bool action = !history && !options.action_label.isEmpty() && callback_;
    if (history || action) {
        button_ = new QPushButton(history ? QStringLiteral("Open history") : options.action_label, card);
        button_->setObjectName(QStringLiteral("dsButton"));
        button_->setCursor(Qt::PointingHandCursor);
        button_->setFocusPolicy(Qt::NoFocus);
        theme::palettes::set_stylesheet(
            button_, QStringLiteral("QPushButton#dsButton { background: #FFFFFF; color: #0F1115; border: none; "
                                    "border-radius: 8px; padding: 5px 14px; font-size: 12px; font-weight: 700; "
                                    "min-width: 0px; }"
                                    "QPushButton#dsButton:hover { background: #E6EAF0; }"));
        if (history) {
            button_->setToolTip(QStringLiteral("Everything you have dictated, kept on this computer"));
            connect(button_, &QPushButton::clicked, this, &DictationStopped::on_history);
        } else {
            button_->ensurePolished();
            button_->setMinimumWidth(button_->sizeHint().width());
            connect(button_, &QPushButton::clicked, this, &DictationStopped::on_action);
        }
        row->addWidget(button_, 0, Qt::AlignVCenter);
    }

    close_ = new CircleButton(QStringLiteral("x"), QColor(0x2a, 0x31, 0x40), QColor(0xF5, 0xF7, 0xFA),
                              QColor(0x3a, 0x42, 0x54), QColor(0xFF, 0xFF, 0xFF), 24, card);
    close_->setToolTip(QStringLiteral("Dismiss"));
    connect(close_, &CircleButton::clicked, this, &QWidget::close);
    row->addWidget(close_, 0, Qt::AlignVCenter);

    if (options.seconds > 0) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        timer_->setInterval(static_cast<int>(options.seconds * 1000));
        connect(timer_, &QTimer::timeout, this, &QWidget::close);
        timer_->start();
    }
}

void DictationStopped::show_bottom() { float_bottom(this); }

void DictationStopped::on_action() {
    // Out of the card first (so it runs once), the card closed, then the
    // call: a dialog the callback opens runs its own event loop, which must
    // not find the card's timer still armed.
    std::function<void()> callback = std::move(callback_);
    callback_ = nullptr;
    if (timer_) timer_->stop();
    close();
    if (!callback) return;
    try {
        callback();
    } catch (...) {
        log::warningf("floating message button failed: %s", caught_kind());
    }
}

void DictationStopped::on_history() {
    try {
        emit history_requested();
    } catch (...) {
        // The card closes all the same.
    }
    close();
}

DictationStopped* show_floating_message(const QString& message, const FloatingOptions& options) {
    const QString text = message.trimmed();
    if (text.isEmpty()) return nullptr;
    if (QPointer<DictationStopped> before = on_screen()) {
        on_screen() = nullptr;
        try {
            before->close();
        } catch (...) {
        }
    }
    const bool has_button = !options.action_label.isEmpty() && static_cast<bool>(options.action_callback);
    const int ms = options.duration_ms > 0 ? options.duration_ms : floating_ms(text, has_button);
    DictationStoppedOptions o;
    o.show_history = false;
    o.seconds = ms / 1000.0;
    if (has_button) {
        o.action_label = options.action_label;
        o.on_action = options.action_callback;
    }
    auto* card = new DictationStopped(text, std::move(o));
    card->set_duration_ms(ms);
    on_screen() = card;
    card->show_bottom();
    return card;
}

DictationStopped* current() { return on_screen().data(); }

QString stopped_message(const QString& kept) {
    QString tail;
    if (kept == kKept) tail = QStringLiteral("All of it is in your dictation history.");
    else if (kept == QLatin1String("private")) tail = QStringLiteral("That field looked private, so no copy was kept.");
    else if (kept == QLatin1String("off")) tail = QStringLiteral("Dictation history is off, so the rest was not kept.");
    else tail = QStringLiteral("The rest was not kept.");
    return QStringLiteral("Typing stopped because you switched windows. ") + tail;
}

QString partial_message(const QString& kept) {
    return kept == kKept ? QStringLiteral("Only part of that went in. All of it is in your history.")
                         : QStringLiteral("Only part of that went in.");
}

QString failed_message(const QString& kept) {
    return kept == kKept ? QStringLiteral("That could not be typed in. It is in your dictation history.")
                         : QStringLiteral("That could not be typed in.");
}

}  // namespace orvane::gui::surfaces
