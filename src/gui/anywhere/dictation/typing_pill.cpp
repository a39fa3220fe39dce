#include "gui/anywhere/dictation/typing_pill.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/log.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/toolkit/surfaces/float_bottom.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::dictation {

namespace {

DictationToast* default_toast(const QString& text) {
    auto* card = new DictationToast(text, 0);
    card->close_after(TypingPill::GIVE_UP_S);
    card->show_bottom();
    return card;
}

}  // namespace

// ----------------------------------------------------------------- TypingPill

TypingPill::TypingPill(QString kept, std::function<void()> on_history, ToastFactory toast_factory,
                       NoticeFactory notice_factory)
    : kept_(std::move(kept)),
      on_history_(std::move(on_history)),
      toast_factory_(toast_factory ? std::move(toast_factory) : ToastFactory(default_toast)),
      notice_factory_(std::move(notice_factory)) {
    if (!notice_factory_) {
        notice_factory_ = [history = on_history_](const QString& keep) -> QWidget* {
            surfaces::DictationStoppedOptions o;
            o.show_history = keep == QLatin1String(KEPT);
            auto* card = new surfaces::DictationStopped(surfaces::stopped_message(keep), std::move(o));
            if (history)
                QObject::connect(card, &surfaces::DictationStopped::history_requested, card, [history] {
                    try {
                        history();
                    } catch (...) {
                    }
                });
            card->show_bottom();
            return card;
        };
    }
}

void TypingPill::start() {
    if (state_ != QLatin1String("idle")) return;
    state_ = QStringLiteral("typing");
    text_ = QString::fromUtf8(TYPING_TEXT);
    try {
        card_ = toast_factory_(text_);
    } catch (...) {
        card_ = nullptr;
    }
}

void TypingPill::done(const QString& outcome) {
    if (state_ != QLatin1String("typing")) return;
    if (outcome == QLatin1String("typed") || outcome == QLatin1String("pasted")) {
        state_ = QStringLiteral("done");
        say(QString::fromUtf8(DONE_TEXT), DONE_S);
    } else if (outcome == QLatin1String("stopped")) {
        state_ = QStringLiteral("stopped");
        text_.clear();
        if (QPointer<DictationToast> card = card_) {
            card_ = nullptr;
            try {
                card->close();
            } catch (...) {
            }
        }
        ++announced_;
        try {
            notice_ = notice_factory_(kept_);
        } catch (...) {
        }
    } else if (outcome == QLatin1String("partial")) {
        state_ = QStringLiteral("partial");
        say(surfaces::partial_message(kept_), NOTICE_S);
    } else {
        state_ = QStringLiteral("failed");
        say(surfaces::failed_message(kept_), NOTICE_S);
    }
}

void TypingPill::say(const QString& text, double seconds) {
    text_ = text;
    try {
        if (DictationToast* card = card_.data(); card && !card->closed()) {
            card->set_message(text);
            card->close_after(seconds);
            return;
        }
        // The card gave up (or there never was one): a fresh one.
        card_ = toast_factory_(text);
        if (card_) card_->close_after(seconds);
    } catch (...) {
    }
}

// ------------------------------------------------------------ no-field card

QString no_field_preview(const QString& text) {
    const QList<uint> points = text.toUcs4();
    if (points.size() <= 55) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 54) + QStringLiteral("…");
}

QString no_field_kept_line(const QString& kept) {
    if (kept == QLatin1String(KEPT)) return QStringLiteral("Nothing was lost. It is in your dictation history.");
    if (kept == QLatin1String(PRIVATE))
        return QStringLiteral("That window looked private, so it was not saved. Press Copy to keep it.");
    if (kept == QLatin1String(HISTORY_OFF))
        return QStringLiteral("Dictation history is off, so it was not saved. Press Copy to keep it.");
    return QStringLiteral("It was not saved. Press Copy to keep it.");
}

DictationResult::DictationResult(const QString& text, double seconds, const QString& kept, QWidget* parent)
    : QWidget(parent), text_(text) {
    make_floating(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("dictResultWin"));
    setWindowTitle(QStringLiteral("Dictation result"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("dictResultCard"));
    theme::palettes::set_stylesheet(card, QStringLiteral("QFrame#dictResultCard { background: rgba(20,23,30,0.98); "
                                                         "border: 1px solid rgba(255,255,255,0.14); "
                                                         "border-radius: 14px; }"));
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 9, 9, 9);
    row->setSpacing(10);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    heard_ = new QLabel(card);
    heard_->setObjectName(QStringLiteral("dictResultHeard"));
    heard_->setTextFormat(Qt::PlainText);
    heard_->setText(QStringLiteral("No field was focused. Heard: “%1”").arg(no_field_preview(text)));
    theme::palettes::set_stylesheet(
        heard_, QStringLiteral("QLabel#dictResultHeard { color: #cfd6e0; font-size: 12px; background: transparent; }"));
    kept_line_ = new QLabel(card);
    kept_line_->setObjectName(QStringLiteral("dictResultKept"));
    kept_line_->setTextFormat(Qt::PlainText);
    kept_line_->setText(no_field_kept_line(kept));
    theme::palettes::set_stylesheet(
        kept_line_,
        QStringLiteral("QLabel#dictResultKept { color: #9aa3b2; font-size: 11px; background: transparent; }"));
    words->addWidget(heard_);
    words->addWidget(kept_line_);
    row->addLayout(words, 1);

    history_ = new QPushButton(QStringLiteral("History"), card);
    history_->setObjectName(QStringLiteral("dictResultHistory"));
    history_->setCursor(Qt::PointingHandCursor);
    history_->setFocusPolicy(Qt::NoFocus);
    history_->setToolTip(QStringLiteral("Everything you have dictated, kept on this computer"));
    theme::palettes::set_stylesheet(
        history_, QStringLiteral("QPushButton#dictResultHistory { background: transparent; color: #9aa3b2; "
                                 "border: 1px solid rgba(255,255,255,0.16); border-radius: 8px; padding: 5px 12px; "
                                 "font-size: 12px; min-width: 0px; }"
                                 "QPushButton#dictResultHistory:hover { color: #18C8C8; "
                                 "border-color: rgba(24,200,200,0.45); }"));
    connect(history_, &QPushButton::clicked, this, [this] {
        try {
            emit history_requested();
        } catch (...) {
        }
        close();
    });
    row->addWidget(history_, 0, Qt::AlignVCenter);

    copy_ = new QPushButton(QStringLiteral("Copy"), card);
    copy_->setObjectName(QStringLiteral("dictResultCopy"));
    copy_->setCursor(Qt::PointingHandCursor);
    copy_->setFocusPolicy(Qt::NoFocus);
    theme::palettes::set_stylesheet(
        copy_, QStringLiteral("QPushButton#dictResultCopy { background: #FFFFFF; color: #0F1115; border: none; "
                              "border-radius: 8px; padding: 5px 14px; font-size: 12px; font-weight: 700; "
                              "min-width: 0px; }"
                              "QPushButton#dictResultCopy:hover { background: #E6EAF0; }"
                              "QPushButton#dictResultCopy:disabled { background: #E6EAF0; color: #4a5160; }"));
    connect(copy_, &QPushButton::clicked, this, &DictationResult::copy);
    row->addWidget(copy_, 0, Qt::AlignVCenter);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
    if (seconds > 0) timer_->start(static_cast<int>(seconds * 1000));
}

void DictationResult::show_bottom() { surfaces::float_bottom(this); }

void DictationResult::copy() {
    try {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text_);
    } catch (...) {
        // The button still says the words were copied: nothing else can be done.
    }
    copy_->setText(QStringLiteral("Copied"));
    copy_->setEnabled(false);
    timer_->start(800);
}

}  // namespace orvane::gui::dictation
