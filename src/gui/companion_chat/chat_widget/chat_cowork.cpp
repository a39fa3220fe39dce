// Co-working in the companion window: the banner with its live countdown,
// "I'm stuck", the shrink to the co-working pill and End.  The window only
// shows the session and reports what the person does with it; the
// co-working flow starts and ends it in its store and writes the
// companion's lines.
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ai/conversation_store.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "gui/companion_chat/chat_widget/chat_helpers.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/font_css.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/themes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::chat {

using theme::palettes::set_stylesheet;

namespace {

constexpr char kStuckTip[] = "Get an immediate, concrete next step for what you're working on right now.";
constexpr char kShrinkTip[] =
    "Shrink to a small pill that stays on top - the chat hides but the session keeps running";
constexpr char kShrinkName[] = "Shrink to a pill";
constexpr char kEndTip[] = "End this co-working session";
constexpr char kHeadingTip[] = "Co-working: ";
constexpr char kHeadingTipBare[] = "Co-working";
constexpr int kDotPx = 8;
constexpr int kDotPulseMs = 1400;
constexpr int kBannerFadeMs = 120;
constexpr int kMessagesMinH = 280;
constexpr int kBannerAllowance = 60;

// The brand dot whose opacity breathes from 1.0 to 0.35 and back over
// 1400 ms, only while it is on screen.
class CoworkDot final : public QWidget {
public:
    explicit CoworkDot(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("cowork_dot"));
        setFixedSize(kDotPx, kDotPx);
        // The dot paints itself at its own opacity: an opacity effect inside
        // the banner's glow (itself a graphics effect) was never drawn.
        pulse_ = new QVariantAnimation(this);
        pulse_->setDuration(kDotPulseMs);
        pulse_->setKeyValueAt(0.0, 1.0);
        pulse_->setKeyValueAt(0.5, 0.35);
        pulse_->setKeyValueAt(1.0, 1.0);
        pulse_->setEasingCurve(QEasingCurve::InOutSine);
        pulse_->setLoopCount(-1);
        connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            level_ = v.toReal();
            update();
        });
    }

    qreal level() const { return level_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(level_);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(theme::BRAND_TEAL()));
        p.drawEllipse(rect());
    }
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (!theme::motion::reduce_motion_enabled()) pulse_->start();
    }
    void hideEvent(QHideEvent* e) override {
        pulse_->stop();
        level_ = 1.0;
        QWidget::hideEvent(e);
    }

private:
    QVariantAnimation* pulse_;
    qreal level_ = 1.0;
};

QFont mono_font(int px) {
    QFont f(QString::fromLatin1(theme::FONT_MONO));
    f.setFamilies({QString::fromLatin1(theme::FONT_MONO), QStringLiteral("Consolas"),
                   QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(px);
    f.setWeight(QFont::Bold);
    return f;
}

double target_seconds(const CoworkSession& s) { return static_cast<double>(s.duration_minutes) * 60.0; }

double elapsed_of(const CoworkSession& s) {
    try {
        return s.elapsed_now();
    } catch (...) {
        return std::max(0.0, orvane::now() - s.started_at);
    }
}

bool halfway_setting_on(const ConfigManager& c) {
    try {
        return settings::cowork_check_in_enabled.get(c);
    } catch (...) {
        return true;
    }
}

json stored_suggestion_interval(const ConfigManager& c) {
    // The stored value itself: 0 means "not set" here, which the
    // registry's reading would hold to its floor of 1.
    const auto& e = settings::cowork_suggestion_interval_minutes;
    try {
        return c.get({e.section(), e.key()}, json());
    } catch (...) {
        return json();
    }
}

}  // namespace

// ------------------------------------------------------------------ texts

QString ChatWidget::cowork_time_text(double remaining) {
    if (!std::isfinite(remaining)) return QString::fromLatin1(kNoTime);
    const auto whole = static_cast<long long>(std::trunc(std::fabs(remaining)));
    return QStringLiteral("%1%2:%3")
        .arg(remaining < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

int ChatWidget::cowork_suggestion_minutes(const json& stored) {
    double minutes = 5;
    if (stored.is_number() && !stored.is_boolean()) {
        const double v = std::trunc(stored.get<double>());
        if (std::isfinite(v) && v != 0) minutes = std::clamp(v, -1e6, 1e6);
    }
    return std::clamp(static_cast<int>(minutes), 3, 60);
}

// ----------------------------------------------------------------- banner

QFrame* ChatWidget::build_cowork_banner() {
    const auto& pal = theme::themes::get_palette(QStringLiteral("dark"));
    auto* banner = new QFrame(card_);
    banner->setObjectName(QStringLiteral("cowork_banner"));
    set_stylesheet(banner, QStringLiteral("QFrame#cowork_banner { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                          "stop:0 rgba(24, 200, 200, 0.10), stop:1 %1); border: none; "
                                          "border-top: 1px solid %2; border-bottom: 1px solid %2; }")
                               .arg(QString::fromLatin1(theme::BG_CARD), theme::BORDER_BRAND()));
    banner->setGraphicsEffect(theme::motion::glow_effect(theme::GLOW_TEAL_FAINT));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 8, 4, 8);
    row->setSpacing(8);

    row->addWidget(new CoworkDot(banner), 0, Qt::AlignVCenter);

    auto* title = new QLabel(QString::fromLatin1(kCoworkTitle), banner);
    title->setObjectName(QStringLiteral("cowork_title"));
    set_stylesheet(title, QStringLiteral("QLabel { color: %1; font-size: 10px; font-weight: 700; letter-spacing: 1.2px; "
                                         "background: transparent; }")
                              .arg(theme::TEXT_BRAND()));
    cowork_intent_label_ = new ElidingLabel(QString(), banner);
    cowork_intent_label_->setObjectName(QStringLiteral("cowork_intent"));
    set_stylesheet(cowork_intent_label_,
                   QStringLiteral("QLabel { color: %1; font-size: 12px; font-weight: 600; background: transparent; }")
                       .arg(QString::fromLatin1(theme::TEXT_PRIMARY)));
    auto* heading = new CoworkHeading(title, cowork_intent_label_, banner);
    heading->setObjectName(QStringLiteral("cowork_heading"));
    cowork_heading_ = heading;
    row->addWidget(heading, 1);

    cowork_time_ = new QLabel(QString::fromLatin1(kNoTime), banner);
    cowork_time_->setObjectName(QStringLiteral("cowork_time"));
    const QFont time_font = mono_font(16);
    cowork_time_->setFont(time_font);
    // The face and size ride in the sheet too: the application's sheet would
    // otherwise draw the readout in its own 14 px face.
    set_stylesheet(cowork_time_, QStringLiteral("QLabel { color: %1; background: transparent;%2 }")
                                     .arg(theme::TEXT_BRAND(), theme::font_css_with_family(time_font)));
    row->addWidget(cowork_time_, 0, Qt::AlignVCenter);

    cowork_stuck_ = new QPushButton(QString::fromLatin1(kCoworkStuck), banner);
    cowork_stuck_->setObjectName(QStringLiteral("cowork_stuck"));
    cowork_stuck_->setToolTip(QString::fromLatin1(kStuckTip));
    cowork_stuck_->setCursor(Qt::PointingHandCursor);
    cowork_stuck_->setFocusPolicy(Qt::NoFocus);
    cowork_stuck_->setFixedHeight(COWORK_CONTROL_H);
    set_stylesheet(cowork_stuck_,
                   QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                  "border-radius: 8px; padding: 0px 10px; font-size: 11px; font-weight: 700; %3 } "
                                  "QPushButton:hover { background: rgba(24, 200, 200, 0.12); } "
                                  "QPushButton:disabled { color: %2; border: 1px solid %2; background: transparent; }")
                       .arg(theme::TEXT_BRAND(), QString::fromLatin1(theme::TEXT_MUTED),
                            composer_box_qss(COWORK_CONTROL_H, 1)));
    {
        // As wide as its wider label, so "Thinking…" never moves the row.
        cowork_stuck_->ensurePolished();
        const int idle = cowork_stuck_->sizeHint().width();
        cowork_stuck_->setText(QString::fromUtf8(COWORK_STUCK_BUSY));
        const int busy = cowork_stuck_->sizeHint().width();
        cowork_stuck_->setText(QString::fromLatin1(kCoworkStuck));
        cowork_stuck_->setFixedWidth(std::max(idle, busy));
    }
    connect(cowork_stuck_, &QPushButton::clicked, this, &ChatWidget::on_cowork_stuck_clicked);
    row->addWidget(cowork_stuck_, 0, Qt::AlignVCenter);

    cowork_shrink_ = new QPushButton(banner);
    cowork_shrink_->setObjectName(QStringLiteral("cowork_shrink"));
    cowork_shrink_->setIcon(theme::icons::make_minimize_icon(pal["text2"], 14));
    cowork_shrink_->setIconSize(QSize(14, 14));
    cowork_shrink_->setFixedSize(COWORK_CONTROL_H, COWORK_CONTROL_H);
    cowork_shrink_->setToolTip(QString::fromLatin1(kShrinkTip));
    cowork_shrink_->setAccessibleName(QString::fromLatin1(kShrinkName));
    cowork_shrink_->setCursor(Qt::PointingHandCursor);
    cowork_shrink_->setFocusPolicy(Qt::NoFocus);
    set_stylesheet(cowork_shrink_, QStringLiteral("QPushButton { background: transparent; border: none; border-radius: "
                                                  "6px; padding: 0px; %1 } QPushButton:hover { "
                                                  "background: rgba(255, 255, 255, 18); }")
                                       .arg(composer_box_qss(COWORK_CONTROL_H, 0, true)));
    connect(cowork_shrink_, &QPushButton::clicked, this, &ChatWidget::minimize_to_cowork_pill);
    row->addWidget(cowork_shrink_, 0, Qt::AlignVCenter);

    cowork_end_ = new QPushButton(QStringLiteral("End"), banner);
    cowork_end_->setObjectName(QStringLiteral("cowork_end"));
    cowork_end_->setToolTip(QString::fromLatin1(kEndTip));
    cowork_end_->setCursor(Qt::PointingHandCursor);
    cowork_end_->setFocusPolicy(Qt::NoFocus);
    cowork_end_->setFixedHeight(COWORK_CONTROL_H);
    set_stylesheet(cowork_end_, QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                                               "font-size: 11px; font-weight: 700; padding: 0px 8px; %3 } "
                                               "QPushButton:hover { color: %2; }")
                                    .arg(QString::fromLatin1(theme::TEXT_MUTED), QString::fromLatin1(theme::TEXT_PRIMARY),
                                         composer_box_qss(COWORK_CONTROL_H)));
    connect(cowork_end_, &QPushButton::clicked, this, &ChatWidget::end_cowork_from_window);
    row->addWidget(cowork_end_, 0, Qt::AlignVCenter);

    banner->hide();
    return banner;
}

void ChatWidget::fade_in_cowork_banner() {
    cowork_banner_->show();
    if (theme::motion::reduce_motion_enabled()) return;
    // The fade's opacity effect stands in for the glow until it ends.
    QPointer<QFrame> banner(cowork_banner_);
    theme::motion::fade_in(cowork_banner_, kBannerFadeMs, theme::EASE_DECELERATE, [banner] {
        if (banner) banner->setGraphicsEffect(theme::motion::glow_effect(theme::GLOW_TEAL_FAINT));
    });
}

// ---------------------------------------------------------------- session

void ChatWidget::set_cowork_session(const std::optional<CoworkSession>& session, const QString& intro) {
    if (!session) {
        clear_cowork_session();
        return;
    }
    cowork_ = *session;
    cowork_halfway_fired_ = session->halfway_checkin_done;
    if (mode_ == QLatin1String("bubble")) {
        // The orb becomes the floating card for the length of the session;
        // the configuration keeps the orb.
        if (bubble_) {
            bubble_->hide();
            bubble_->deleteLater();
            bubble_ = nullptr;
        }
        mode_ = QStringLiteral("floating");
        apply_mode_geometry(mode_);
    }
    try {
        show();
        raise();
        activateWindow();
    } catch (...) {
        log_caught("chat window: show the session");
    }
    cowork_intent_ = QString::fromStdString(session->intent).trimmed();
    // The banner's height comes out of the conversation's least height, so
    // the 460 px card keeps every row its full height.
    if (scroll_) scroll_->setMinimumHeight(kMessagesMinH - kBannerAllowance);
    if (cowork_banner_->isHidden()) fade_in_cowork_banner();
    cowork_intent_label_->setFullText(cowork_intent_);
    cowork_heading_->setToolTip(cowork_intent_.isEmpty()
                                    ? QString::fromLatin1(kHeadingTipBare)
                                    : surfaces::plain_tip(QString::fromLatin1(kHeadingTip) + cowork_intent_));
    if (!intro.isEmpty() && conversation_) {
        try {
            conversation_->add("assistant", intro.toStdString());  // its signal draws it
        } catch (...) {
            log_caught("chat window: store the co-working intro");
        }
    }
    if (!cowork_ticker_) {
        cowork_ticker_ = new QTimer(this);
        cowork_ticker_->setInterval(kCoworkTickMs);
        connect(cowork_ticker_, &QTimer::timeout, this, &ChatWidget::cowork_tick_update);
    }
    cowork_tick_update();
    cowork_ticker_->start();

    if (cowork_suggest_) cowork_suggest_->stop();
    if (session->suggestions_enabled && session->duration_minutes >= kCoworkSuggestMinTarget) {
        if (!cowork_suggest_) {
            cowork_suggest_ = new QTimer(this);
            connect(cowork_suggest_, &QTimer::timeout, this, &ChatWidget::cowork_suggestion_due);
        }
        cowork_suggest_->setInterval(cowork_suggestion_minutes(stored_suggestion_interval(config_)) * 60 * 1000);
        cowork_suggest_->start();
    }
}

void ChatWidget::clear_cowork_session() {
    if (cowork_ticker_) cowork_ticker_->stop();
    if (cowork_suggest_) cowork_suggest_->stop();
    if (cowork_banner_) cowork_banner_->hide();
    if (scroll_) scroll_->setMinimumHeight(kMessagesMinH);
    if (cowork_pill_) {
        cowork_pill_->hide();
        cowork_pill_->deleteLater();
        cowork_pill_ = nullptr;
    }
    cowork_.reset();
    cowork_halfway_fired_ = false;
    cowork_intent_.clear();
    if (cowork_time_) cowork_time_->setText(QString::fromLatin1(kNoTime));
    // Back to the configured presentation; the flow's show_and_raise puts
    // the window there (an orb user gets the orb back).
    const QString configured = configured_mode();
    if (mode_ != configured) mode_ = configured;
}

void ChatWidget::cowork_tick_update() {
    if (!cowork_) return;
    const double target = target_seconds(*cowork_);
    const double elapsed = elapsed_of(*cowork_);
    const QString text = cowork_time_text(target - elapsed);
    // Only the time label repaints, and only when its text changes.
    if (cowork_time_ && cowork_time_->text() != text) cowork_time_->setText(text);
    if (cowork_pill_ && cowork_pill_->time_text() != text) cowork_pill_->set_time_text(text);
    if (!cowork_halfway_fired_ && cowork_->duration_minutes >= HALFWAY_MIN_TARGET_MINUTES && elapsed >= target / 2) {
        // Marked even with the setting off, so turning it on later brings
        // no late halfway signal.
        cowork_halfway_fired_ = true;
        if (halfway_setting_on(config_)) emit cowork_halfway_reached(elapsed);
    }
}

void ChatWidget::on_cowork_stuck_clicked() {
    emit cowork_help_requested();
    if (!cowork_stuck_) return;
    cowork_stuck_->setEnabled(false);
    cowork_stuck_->setText(QString::fromUtf8(COWORK_STUCK_BUSY));
    if (!cowork_stuck_timer_) {
        cowork_stuck_timer_ = new QTimer(this);
        cowork_stuck_timer_->setSingleShot(true);
        connect(cowork_stuck_timer_, &QTimer::timeout, this, [this] {
            if (!cowork_stuck_) return;
            cowork_stuck_->setText(QString::fromLatin1(kCoworkStuck));
            cowork_stuck_->setEnabled(true);
        });
    }
    cowork_stuck_timer_->start(kCoworkStuckBusyMs);
}

void ChatWidget::end_cowork_from_window() {
    if (!cowork_) return;
    const double target = target_seconds(*cowork_);
    const bool completed = target > 0 && elapsed_of(*cowork_) >= target * COMPLETION_RATIO;
    // The window changes nothing itself: the flow ends the session and
    // then clears it here.
    emit cowork_end_requested(completed);
}

// ------------------------------------------------------------------- pill

void ChatWidget::minimize_to_cowork_pill() {
    if (!cowork_) {
        show_bubble();
        return;
    }
    if (!cowork_pill_) {
        const auto& p = theme::themes::get_palette(QStringLiteral("dark"));
        cowork_pill_ = new CoworkPill(QColor(p["accent"]));
        cowork_pill_->setObjectName(QStringLiteral("coworkPill"));
        cowork_pill_->setWindowTitle(QString::fromLatin1(kWindowTitle));
        connect(cowork_pill_, &CoworkPill::end_clicked, this, &ChatWidget::end_cowork_from_window);
        connect(cowork_pill_, &CoworkPill::maximize_clicked, this, &ChatWidget::expand_from_cowork_pill);
        if (capture_excluded_) protect(cowork_pill_, true);
    }
    try {
        const int w = std::max(220, cowork_pill_->sizeHint().width());
        const int h = CoworkPill::HEIGHT + 4;
        const QRect win = geometry();
        const QRect a = area(win.center());
        int left = win.left() + std::max(0, win.width() - w - 12);
        int top = win.top() + 12;
        left = std::clamp(left, a.left() + 8, std::max(a.left() + 8, a.right() + 1 - w - 8));
        top = std::clamp(top, a.top() + 8, std::max(a.top() + 8, a.bottom() + 1 - h - 8));
        cowork_pill_->setFixedSize(w, h);
        cowork_pill_->move(left, top);
    } catch (...) {
        log_caught("chat window: place the pill");
    }
    cowork_tick_update();
    cowork_pill_->show();
    cowork_pill_->raise();
    hide();
    centred_ = false;
}

void ChatWidget::expand_from_cowork_pill() {
    if (cowork_pill_) cowork_pill_->hide();
    try {
        show();
        raise();
        activateWindow();
    } catch (...) {
        log_caught("chat window: back from the pill");
    }
    if (cowork_ && cowork_ticker_ && !cowork_ticker_->isActive()) cowork_ticker_->start();
}

void ChatWidget::closeEvent(QCloseEvent* event) {
    if (cowork_) {
        // Closed by the window system during a session: the session ends
        // through the flow, and the flow's show_and_raise is swallowed once,
        // so the closed window stays closed.
        suppress_raise_once_ = true;
        end_cowork_from_window();
    }
    QWidget::closeEvent(event);
}

}  // namespace orvane::gui::chat
