#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"

#include <QCursor>
#include <deque>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <exception>

#include "core/caught.h"
#include "core/log.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::autocomplete_confirm {

namespace tk = theme;
namespace ps = theme::palettes;

// ------------------------------------------------------------ time and place

void PillTime::after(QObject* owner, int ms, std::function<void()> fn) {
    QTimer::singleShot(ms, owner, std::move(fn));
}

void PillTime::animate(QObject* owner, int ms, std::function<void(double)> step, std::function<void()> done) {
    auto* anim = new QVariantAnimation(owner);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(anim, &QVariantAnimation::valueChanged, owner,
                     [step](const QVariant& v) { step(v.toDouble()); });
    QObject::connect(anim, &QVariantAnimation::finished, owner, [done] { done(); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

std::optional<QRect> PillTime::work_area() {
    try {
        const QRect area = surfaces::screen_geometry(QCursor::pos());
        if (area.isValid()) return area;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// ------------------------------------------------------------ words

QString short_title(const QString& title) {
    // Counted in characters as the person sees them, so a surrogate pair is
    // never cut in half.
    const std::u32string chars = title.toStdU32String();
    if (chars.size() <= static_cast<std::size_t>(kTitleChars)) return title;
    return QString::fromStdU32String(chars.substr(0, kTitleChars - 1)) + QChar(0x2026);
}

QString question_text(const QString& title) {
    return QStringLiteral("Looks like you finished \u201c%1\u201d.  Mark it done?").arg(short_title(title));
}

// ------------------------------------------------------------ the pill

AutoCompleteConfirm::AutoCompleteConfirm(const QString& task_id, const QString& title, PillTime* time,
                                         QWidget* parent)
    : QWidget(parent), time_(time ? *time : real_time_), task_id_(task_id) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("acConfirmWindow"));
    setFixedWidth(kPillWidth);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("acConfirm"));
    QColor border(tk::BRAND_TEAL());
    border.setAlphaF(0.55);
    ps::set_stylesheet(frame, QStringLiteral("QFrame#acConfirm { background: %1; border: 1px solid %2; "
                                             "border-radius: 16px; }")
                                  .arg(QString::fromLatin1(tk::BG_ELEVATED), border.name(QColor::HexArgb)));
    outer->addWidget(frame);

    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(16, 13, 16, 13);
    col->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* mark = new QLabel(frame);
    const QPixmap pic = theme::icons::pixmap_zuveve_mark_small(18);
    if (pic.isNull()) {
        mark->setText(QStringLiteral("\u2713"));
        ps::set_stylesheet(mark, QStringLiteral("color: %1; background: transparent;").arg(tk::BRAND_TEAL()));
    } else {
        mark->setPixmap(pic);
        ps::set_stylesheet(mark, QStringLiteral("background: transparent;"));
    }
    top->addWidget(mark, 0, Qt::AlignTop);
    question_ = new QLabel(frame);
    question_->setObjectName(QStringLiteral("acQuestion"));
    // Titles come from the person, the companion and synced devices: never markup.
    question_->setTextFormat(Qt::PlainText);
    question_->setWordWrap(true);
    question_->setText(question_text(title));
    ps::set_stylesheet(question_, QStringLiteral("color: %1; font-size: 13px; font-weight: 600; "
                                                 "background: transparent;")
                                      .arg(QString::fromLatin1(tk::TEXT_PRIMARY)));
    top->addWidget(question_, 1);
    col->addLayout(top);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    yes_ = new QPushButton(QString::fromUtf8(YES_LABEL), frame);
    yes_->setObjectName(QStringLiteral("acYes"));
    ps::set_stylesheet(yes_, QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; "
                                            "padding: 6px 14px; font-weight: 600; }"
                                            "QPushButton:hover { background: %3; }")
                                 .arg(tk::BRAND_TEAL(), QString::fromLatin1(tk::TEXT_ON_BRAND), tk::BRAND_TEAL_HOVER()));
    not_yet_ = new QPushButton(QString::fromUtf8(NOT_YET_LABEL), frame);
    not_yet_->setObjectName(QStringLiteral("acNotYet"));
    ps::set_stylesheet(not_yet_, QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                                "border-radius: 10px; padding: 6px 14px; }"
                                                "QPushButton:hover { border-color: %3; }")
                                     .arg(QString::fromLatin1(tk::TEXT_SECONDARY), QString::fromLatin1(tk::BORDER_SUBTLE),
                                          tk::BORDER_BRAND()));
    opt_out_ = new QPushButton(QString::fromUtf8(OPT_OUT_LABEL), frame);
    opt_out_->setObjectName(QStringLiteral("acOptOut"));
    opt_out_->setToolTip(QString::fromUtf8(OPT_OUT_TIP));
    ps::set_stylesheet(opt_out_, QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                                "font-size: 11px; text-decoration: underline; padding: 2px; }"
                                                "QPushButton:hover { color: %2; }")
                                     .arg(QString::fromLatin1(tk::TEXT_FAINT), QString::fromLatin1(tk::TEXT_MUTED)));
    for (QPushButton* b : {yes_, not_yet_, opt_out_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    row->addWidget(yes_);
    row->addWidget(not_yet_);
    row->addStretch(1);
    row->addWidget(opt_out_);
    col->addLayout(row);

    connect(yes_, &QPushButton::clicked, this, [this] { answer(Answer::Yes); });
    connect(not_yet_, &QPushButton::clicked, this, [this] { answer(Answer::NotYet); });
    connect(opt_out_, &QPushButton::clicked, this, [this] { answer(Answer::OptOut); });
}

void AutoCompleteConfirm::present() {
    const std::optional<QRect> area = time_.work_area();
    if (!area) {
        log::info("auto-complete prompt: no screen to show it on; dropped");
        answered_ = true;
        closing_ = true;
        finish();
        return;
    }
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kPillWidth) : sizeHint().height();
    resize(kPillWidth, std::max(height, sizeHint().height()));
    const QPoint place(area->x() + (area->width() - kPillWidth) / 2, area->y() + kTopGap);
    const bool still = theme::motion::reduce_motion_enabled();
    if (still) {
        move(place);
        setWindowOpacity(1.0);
    } else {
        move(place.x(), place.y() - kSlidePx);
        setWindowOpacity(0.0);
    }
    show();
    raise();
    if (!still) {
        QPointer<AutoCompleteConfirm> self(this);
        try {
            time_.animate(
                this, kEnterMs,
                [self, place](double p) {
                    if (!self || self->closing_) return;
                    self->move(place.x(), place.y() - kSlidePx + static_cast<int>(kSlidePx * p + 0.5));
                    self->setWindowOpacity(p);
                },
                [self, place] {
                    if (!self || self->closing_) return;
                    self->move(place);
                    self->setWindowOpacity(1.0);
                });
        } catch (...) {
            move(place);
            setWindowOpacity(1.0);
        }
    }
    time_.after(this, kTimeoutMs, [this] { answer(Answer::NotYet); });
}

void AutoCompleteConfirm::answer(Answer a) {
    // The first answer wins: a second click or the timeout after a click
    // changes nothing.
    if (answered_) return;
    answered_ = true;
    switch (a) {
        case Answer::Yes: emit confirmed(task_id_); break;
        case Answer::NotYet: emit not_yet(task_id_); break;
        case Answer::OptOut: emit opted_out(task_id_); break;
    }
    dismiss();
}

void AutoCompleteConfirm::dismiss() {
    if (closing_) return;
    closing_ = true;
    if (theme::motion::reduce_motion_enabled()) {
        finish();
        return;
    }
    // A pill still fully transparent (answered before it faded in) fades
    // from full, so the fade is seen at all.
    const double from = windowOpacity() <= 0.0 ? 1.0 : windowOpacity();
    QPointer<AutoCompleteConfirm> self(this);
    try {
        time_.animate(
            this, kLeaveMs,
            [self, from](double p) {
                if (self) self->setWindowOpacity(from * (1.0 - p));
            },
            [self] {
                if (self) self->finish();
            });
    } catch (...) {
        finish();
    }
}

void AutoCompleteConfirm::finish() {
    if (finished_) return;
    finished_ = true;
    close();
    emit closed();
}

// ------------------------------------------------------------ the queue

namespace {

struct Pending {
    QString id;
    QString title;
    std::function<void(const QString&)> on_confirmed, on_opted_out, on_not_yet;
    PillTime* time = nullptr;
};

std::deque<Pending>& queue() {
    static std::deque<Pending> q;
    return q;
}

// A plain pointer: it is cleared by the pill's own closed and destroyed
// signals, and a guarded pointer would already read null in the latter.
AutoCompleteConfirm*& on_screen() {
    static AutoCompleteConfirm* current = nullptr;
    return current;
}

void show_next();

void prompt_gone(AutoCompleteConfirm* pill) {
    if (on_screen() != pill) return;
    on_screen() = nullptr;
    show_next();
}

void show_next() {
    if (on_screen() || queue().empty()) return;
    Pending p = std::move(queue().front());
    queue().pop_front();
    auto* pill = new AutoCompleteConfirm(p.id, p.title, p.time);
    // A receiver that is gone is the caller's business: its callback guards
    // itself; one that throws is logged and the queue goes on.
    const auto hook = [pill](auto signal, std::function<void(const QString&)> fn) {
        if (!fn) return;
        QObject::connect(pill, signal, pill, [fn](const QString& id) {
            try {
                fn(id);
            } catch (...) {
                log_caught("auto-complete answer");
            }
        });
    };
    hook(&AutoCompleteConfirm::confirmed, std::move(p.on_confirmed));
    hook(&AutoCompleteConfirm::opted_out, std::move(p.on_opted_out));
    hook(&AutoCompleteConfirm::not_yet, std::move(p.on_not_yet));
    QObject::connect(pill, &AutoCompleteConfirm::closed, pill, [pill] {
        pill->deleteLater();
        prompt_gone(pill);
    });
    // Destroyed some other way: the queue must not wait for it forever.
    QObject::connect(pill, &QObject::destroyed, [pill] { prompt_gone(pill); });
    on_screen() = pill;
    pill->present();
}

}  // namespace

void ask(const QString& task_id, const QString& title, std::function<void(const QString&)> on_confirmed,
         std::function<void(const QString&)> on_opted_out, std::function<void(const QString&)> on_not_yet,
         PillTime* time) {
    queue().push_back({task_id, title, std::move(on_confirmed), std::move(on_opted_out), std::move(on_not_yet), time});
    show_next();
}

AutoCompleteConfirm* current_prompt() { return on_screen(); }
std::size_t queued_prompts() { return static_cast<std::size_t>(queue().size()); }

}  // namespace orvane::gui::autocomplete_confirm
