#include "gui/day/today/mission_hero.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/json.h"
#include "core/numbers.h"
#include "gui/toolkit/controls/card_shadow.h"
#include "gui/toolkit/controls/kept_height_label.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/day/today/delays.h"
#include "gui/day/today/focus_ring.h"

namespace orvane::gui::today {

namespace motion = theme::motion;
namespace ps = theme::palettes;
namespace tk = theme;

namespace {

QString label_style(const QString& color) {
    return QStringLiteral("color: %1; font-size: %2px; font-weight: %3; letter-spacing: %4px; background: transparent;")
        .arg(color)
        .arg(tk::TYPE_LABEL.size)
        .arg(tk::TYPE_LABEL.weight)
        .arg(tk::TYPE_LABEL.letter_spacing);
}

QLabel* named_plain_label(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The selectable wrapped lines measure through their text document, which
// redraws them (and the whole card through its shadow) at every measure.
QLabel* kept_height_label(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* l = new controls::KeptHeightLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

}  // namespace

QString learned_text(const QStringList& names) {
    if (names.isEmpty()) return {};
    if (names.size() == 1) return QStringLiteral("\u2713 Learned: don't nudge %1 today").arg(names[0]);
    if (names.size() == 2) return QStringLiteral("\u2713 Learned: don't nudge %1 and %2 today").arg(names[0], names[1]);
    return QStringLiteral("\u2713 Learned: don't nudge %1 +%2 more today")
        .arg(names[0] + QStringLiteral(", ") + names[1], QString::number(names.size() - 2));
}

QString breaks_text(const json& count) {
    const long long n = count.is_number() ? to_whole(count.get<double>(), 0LL) : 0;
    if (n <= 0) return {};
    return QStringLiteral("%1 %2 today").arg(n).arg(n == 1 ? QStringLiteral("break") : QStringLiteral("breaks"));
}

MissionHeroCard::MissionHeroCard(QWidget* parent, std::shared_ptr<Delays> delays)
    : QFrame(parent), delays_(delays_or_real(std::move(delays))) {
    setObjectName(QStringLiteral("missionHero"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(tk::SPACE_6, tk::SPACE_6, tk::SPACE_6, tk::SPACE_6);
    root->setSpacing(tk::SPACE_4);

    auto* top = new QHBoxLayout;
    top->setSpacing(tk::SPACE_5);
    top->setAlignment(Qt::AlignTop);
    root->addLayout(top);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(tk::SPACE_1);
    top->addLayout(text, 1);

    // The mission block: caption, the mission, its why.
    mission_block_ = new QWidget(this);
    mission_block_->setObjectName(QStringLiteral("missionBlock"));
    auto* block = new QVBoxLayout(mission_block_);
    block->setContentsMargins(0, 0, 0, 12);
    block->setSpacing(tk::SPACE_1);
    auto* caption =
        named_plain_label(mission_block_, QStringLiteral("missionCaption"), QString::fromLatin1(MISSION_CAPTION));
    ps::set_stylesheet(caption, label_style(QString::fromLatin1(tk::TEXT_MUTED)));
    block->addWidget(caption);
    mission_text_ = kept_height_label(mission_block_, QStringLiteral("missionText"));
    mission_text_->setWordWrap(true);
    mission_text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ps::set_stylesheet(mission_text_, QStringLiteral("color: %1; font-size: 14px; background: transparent;")
                                          .arg(QString::fromLatin1(tk::TEXT_SECONDARY)));
    block->addWidget(mission_text_);
    mission_why_ = named_plain_label(mission_block_, QStringLiteral("missionWhy"));
    mission_why_->setWordWrap(true);
    ps::set_stylesheet(mission_why_, QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                                         .arg(QString::fromLatin1(tk::TEXT_MUTED))
                                         .arg(tk::TYPE_SMALL.size));
    mission_why_->hide();
    block->addWidget(mission_why_);
    mission_block_->hide();
    text->addWidget(mission_block_);

    kicker_ = named_plain_label(this, QStringLiteral("heroKicker"), QString::fromLatin1(HERO_FIRST_KICKER));
    text->addWidget(kicker_);
    set_kicker(QString::fromLatin1(HERO_FIRST_KICKER));

    headline_ = kept_height_label(this, QStringLiteral("heroHeadline"), QString::fromLatin1(HERO_FIRST_HEADLINE));
    headline_->setWordWrap(true);
    headline_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ps::set_stylesheet(headline_, QStringLiteral("color: %1; font-size: 26px; font-weight: 800; letter-spacing: -0.5px; "
                                                 "background: transparent;")
                                      .arg(QString::fromLatin1(tk::TEXT_PRIMARY)));
    text->addWidget(headline_);

    meta_ = named_plain_label(this, QStringLiteral("heroMeta"));
    meta_->setWordWrap(true);
    ps::set_stylesheet(meta_, QStringLiteral("color: %1; font-size: %2px; background: transparent; padding-top: 4px;")
                                  .arg(QString::fromLatin1(tk::TEXT_MUTED))
                                  .arg(tk::TYPE_SMALL.size));
    meta_->hide();
    text->addWidget(meta_);

    why_pill_ = named_plain_label(this, QStringLiteral("missionWhyPill"));
    why_pill_->setWordWrap(true);
    ps::set_stylesheet(why_pill_, QStringLiteral("QLabel#missionWhyPill { background: rgba(242, 194, 48, 0.10); "
                                                 "border: 1px solid rgba(242, 194, 48, 0.30); border-radius: %1px; "
                                                 "color: %2; font-size: %3px; font-style: italic; padding: 6px 12px; }")
                                      .arg(tk::RADIUS_CONTROL)
                                      .arg(QString::fromLatin1(tk::BRAND_AMBER_HOVER))
                                      .arg(tk::TYPE_BODY.size));
    why_pill_->hide();
    text->addWidget(why_pill_);

    learned_chip_ = new QPushButton(this);
    learned_chip_->setObjectName(QStringLiteral("learnedTodayChip"));
    learned_chip_->setCursor(Qt::PointingHandCursor);
    learned_chip_->setToolTip(QString::fromLatin1(LEARNED_TIP));
    ps::set_stylesheet(learned_chip_, QStringLiteral("QPushButton#learnedTodayChip { background: rgba(24, 200, 200, 0.10); "
                                                     "border: 1px solid rgba(24, 200, 200, 0.30); border-radius: 11px; "
                                                     "color: %1; font-size: 12px; font-weight: 700; padding: 3px 10px; }"
                                                     "QPushButton#learnedTodayChip:hover { background: rgba(24, 200, 200, 0.18); }")
                                          .arg(tk::TEXT_BRAND()));
    learned_chip_->hide();
    connect(learned_chip_, &QPushButton::clicked, this, [this] {
        if (learned_click_) learned_click_();
    });
    text->addWidget(learned_chip_, 0, Qt::AlignLeft);

    breaks_chip_ = named_plain_label(this, QStringLiteral("breaksTodayChip"));
    ps::set_stylesheet(breaks_chip_, QStringLiteral("QLabel#breaksTodayChip { background: rgba(61, 220, 151, 0.10); "
                                                    "border: 1px solid rgba(61, 220, 151, 0.30); border-radius: 11px; "
                                                    "color: %1; font-size: 12px; font-weight: 600; padding: 3px 10px; }")
                                         .arg(QString::fromLatin1(DONE_GREEN)));
    breaks_chip_->hide();
    text->addWidget(breaks_chip_, 0, Qt::AlignLeft);
    text->addStretch(1);

    ring_ = new FocusRing(this);
    top->addWidget(ring_, 0, Qt::AlignTop | Qt::AlignRight);

    breakdown_ = new RingBreakdown(this);
    root->addWidget(breakdown_);

    actions_ = new QHBoxLayout;
    actions_->setSpacing(tk::SPACE_2);
    actions_->addStretch(1);
    root->addLayout(actions_);

    live_timer_ = new QTimer(this);
    live_timer_->setInterval(LIVE_MS);
    connect(live_timer_, &QTimer::timeout, this, &MissionHeroCard::live_tick);

    connect(ring_, &FocusRing::clicked, breakdown_, &RingBreakdown::toggle);
    connect(this, &MissionHeroCard::tasks_all_done, this, &MissionHeroCard::burst);
    restyle();
}

MissionHeroCard::~MissionHeroCard() = default;

void MissionHeroCard::restyle() {
    const QString border =
        flashing_ ? QStringLiteral("1px solid %1").arg(QString::fromLatin1(tk::BRAND_AMBER))
                  : QStringLiteral("1px solid %1").arg(tk::BORDER_BRAND());
    ps::set_stylesheet(this, QStringLiteral("QFrame#missionHero { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                            "stop:0 rgba(24, 200, 200, 0.12), stop:0.55 %1, stop:1 %1); "
                                            "border: %2; border-radius: %3px; }")
                                 .arg(QString::fromLatin1(tk::BG_CARD), border)
                                 .arg(tk::RADIUS_XL));
}

void MissionHeroCard::set_goal(const QString& goal) {
    headline_->setText(goal.isEmpty() ? QString::fromLatin1(HERO_FIRST_HEADLINE) : goal);
}

void MissionHeroCard::set_meta(const QString& meta) {
    meta_->setText(meta);
    meta_->setVisible(!meta.isEmpty());
}

void MissionHeroCard::set_why(const QString& why) {
    const QString t = why.trimmed();
    why_pill_->setText(t);
    why_pill_->setVisible(!t.isEmpty());
}

void MissionHeroCard::set_mission(const QString& goal, const QString& why) {
    const QString g = goal.simplified();
    const QString w = why.simplified();
    mission_text_->setText(g);
    mission_why_->setText(w.isEmpty() ? QString() : QStringLiteral("Why: %1").arg(w));
    mission_why_->setVisible(!w.isEmpty());
    mission_block_->setVisible(!g.isEmpty());
}

void MissionHeroCard::set_kicker(const QString& text, const QString& color) {
    kicker_color_ = color.isEmpty() ? tk::TEXT_BRAND() : color;
    kicker_->setText(text);
    ps::set_stylesheet(kicker_, label_style(kicker_color_));
}

void MissionHeroCard::set_complete(bool done) {
    if (done)
        set_kicker(QString::fromUtf8(MISSION_COMPLETE_KICKER), QString::fromLatin1(DONE_GREEN));
    else
        set_kicker(QString::fromLatin1(MISSION_CAPTION));
}

void MissionHeroCard::set_ring_minutes(double focused, double distracted) {
    if (preview_) return;
    ring_->set_split(focused, distracted);
}

void MissionHeroCard::preview_ring(double focused, double distracted) {
    preview_ = true;
    ring_->set_split(focused, distracted);
}

void MissionHeroCard::end_ring_preview() {
    preview_ = false;
    live_tick();
}

void MissionHeroCard::set_tasks_done(long long done, long long total) {
    const bool complete = total > 0 && done >= total;
    const AllDone before = all_done_;
    all_done_ = complete ? AllDone::Yes : AllDone::No;
    // The first count only learns the state: a day finished before the
    // program started is not celebrated again.
    if (complete && before == AllDone::No) emit tasks_all_done();
}

void MissionHeroCard::burst() {
    try {
        motion::ConfettiBurst::fire(this, std::nullopt, CARD_BURST);
    } catch (const std::exception&) {
        log_caught("hero card confetti");
    }
}

void MissionHeroCard::set_live_source(LiveSource fn) {
    live_ = std::move(fn);
    if (isVisible() && live_ && !live_timer_->isActive()) live_timer_->start();
}

void MissionHeroCard::set_breakdown_source(BreakdownFill fill) { breakdown_->set_fill(std::move(fill)); }

void MissionHeroCard::refresh_breakdown() {
    try {
        if (breakdown_->is_open()) breakdown_->refresh();
    } catch (const std::exception&) {
        log_caught("hero card breakdown refresh");
    }
}

void MissionHeroCard::live_tick() {
    if (!live_ || preview_) return;
    try {
        if (const auto split = live_()) ring_->set_split(split->first, split->second);
        if (breakdown_->is_open()) breakdown_->refresh();
    } catch (const std::exception&) {
        // The ring keeps what it showed.
        log_caught("hero card live tick");
    }
}

void MissionHeroCard::set_learned_today(const json& entries, std::function<void()> on_click) {
    QStringList names;
    if (entries.is_array())
        for (const auto& e : entries) {
            if (!e.is_object()) continue;
            const std::string name = app_names::name_or_site(get_str(e, "pattern"));
            if (!name.empty()) names << QString::fromStdString(name);
        }
    if (names.isEmpty()) {
        learned_chip_->hide();
        learned_click_ = nullptr;
        return;
    }
    learned_chip_->setText(surfaces::plain_button(learned_text(names)));
    learned_chip_->show();
    learned_click_ = std::move(on_click);
}

void MissionHeroCard::set_breaks_today(const json& count) {
    const QString t = breaks_text(count);
    breaks_chip_->setText(t);
    breaks_chip_->setVisible(!t.isEmpty());
}

void MissionHeroCard::add_action(QWidget* widget) {
    if (widget) actions_->addWidget(widget);
}

void MissionHeroCard::clear_actions() {
    // Keeps the leading stretch (item 0).
    while (actions_->count() > 1) {
        QLayoutItem* item = actions_->takeAt(1);
        if (QWidget* w = item->widget()) w->setParent(nullptr);
        delete item;
    }
}

void MissionHeroCard::start_glow(bool breathe) {
    if (!pulse_) {
        pulse_ = new motion::GlowPulse(this, tk::GLOW_TEAL_FAINT, tk::GLOW_TEAL_SOFT, tk::MOTION_CONTINUOUS_GLOW);
        connect(pulse_, &motion::GlowPulse::rested, this, [this] {
            if (!flashing_) rest_glow();
        });
    }
    // The pulse wakes 30 times a second: only while the card is on screen,
    // and only after something happened on it.  Coming into view the card
    // rests on its steady glow at once.
    if (breathe && isVisible()) pulse_->start();
    else rest_glow();
}

void MissionHeroCard::rest_glow() {
    // The steady glow drawn from a picture made once: a live drop shadow
    // would draw the whole card offscreen and blur it on every repaint of
    // anything inside it (the ring, a label).
    if (qobject_cast<controls::CardShadowEffect*>(graphicsEffect())) return;
    const tk::Glow& g = tk::GLOW_TEAL_FAINT;
    auto* glow = new controls::CardShadowEffect(this, g.blur, g.offset_y, QColor(g.r, g.g, g.b, g.a),
                                                static_cast<double>(tk::RADIUS_XL));
    // The card's top is a tint over the page.
    glow->set_see_through(true);
    setGraphicsEffect(glow);
}

void MissionHeroCard::flash_completion(std::function<void()> on_finished) {
    if (pulse_) {
        pulse_->stop();
        delete pulse_;
    }
    flashing_ = true;
    setGraphicsEffect(motion::glow_effect(tk::GLOW_AMBER_STRONG));
    restyle();
    delays_->after(FLASH_MS, [card = QPointer<MissionHeroCard>(this), on_finished = std::move(on_finished)] {
        if (card) {
            card->flashing_ = false;
            card->restyle();
            card->start_glow(true);
        }
        if (on_finished) on_finished();
    });
}

void MissionHeroCard::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (live_) {
        if (!live_timer_->isActive()) live_timer_->start();
        QTimer::singleShot(0, this, &MissionHeroCard::live_tick);
    }
    if (!flashing_) start_glow(false);
}

void MissionHeroCard::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    live_timer_->stop();
    if (pulse_) pulse_->stop();
}

// ------------------------------------------------------------ the check

CompletionCheck::CompletionCheck(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("completionCheck"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) setGeometry(parent->rect());
}

void CompletionCheck::set_scale(double s) {
    scale_ = s;
    update();
}

double CompletionCheck::full_diameter() const {
    return std::clamp(0.32 * std::min(width(), height()), 120.0, 220.0);
}

void CompletionCheck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = full_diameter() * scale_;
    const QPointF c = QRectF(rect()).center();
    QColor halo(QString::fromLatin1(tk::BRAND_AMBER));
    halo.setAlpha(60);
    QColor disc(tk::BRAND_TEAL());
    disc.setAlpha(220);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, 1.3 * d / 2, 1.3 * d / 2);
    p.setBrush(disc);
    p.drawEllipse(c, d / 2, d / 2);
    QPen pen{QColor(QString::fromLatin1(tk::TEXT_ON_BRAND)), std::max(4.0, 0.1 * d)};
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double leg = 0.22 * d;
    const double rise = 0.42 * d;
    const QPointF points[] = {{c.x() - 1.4 * leg, c.y() + 0.1 * leg},
                              {c.x() - 0.2 * leg, c.y() + 0.8 * leg},
                              {c.x() + 0.85 * rise, c.y() - 0.55 * rise}};
    p.drawPolyline(points, 3);
}

namespace {

void show_check(QWidget* parent, Delays& delays) {
    auto* check = new CompletionCheck(parent);
    check->show();
    check->raise();
    // The scale-in runs in full even under reduced motion: it is the one
    // moment that says the day's work is done.
    auto* grow = new QPropertyAnimation(check, "scale", check);
    grow->setDuration(tk::MOTION_CINEMATIC);
    grow->setEasingCurve(motion::easing(QString::fromLatin1(tk::EASE_BOUNCE)));
    grow->setStartValue(0.3);
    grow->setEndValue(1.0);
    grow->start(QAbstractAnimation::DeleteWhenStopped);
    const QPointer<CompletionCheck> guard(check);
    delays.after(tk::MOTION_CINEMATIC + HOLD_MS, [guard] {
        if (!guard) return;
        motion::fade_out(guard, FADE_MS, QString::fromLatin1(tk::EASE_ACCELERATE), true, [guard] {
            if (guard) guard->deleteLater();
        });
    });
    // However the fade went, the mark is gone once it should have ended.
    delays.after(tk::MOTION_CINEMATIC + HOLD_MS + FADE_MS, [guard] {
        if (guard) guard->deleteLater();
    });
}

}  // namespace

void celebrate_mission_complete(std::shared_ptr<Delays> delays, QWidget* parent, MissionHeroCard* hero_card,
                                std::function<void()> on_finished) {
    delays = delays_or_real(std::move(delays));
    if (hero_card) hero_card->flash_completion();
    const QPointer<QWidget> where(parent);
    delays->after(100, [where] {
        if (!where) return;
        try {
            motion::ConfettiBurst::fire(where, std::nullopt, WINDOW_BURST);
        } catch (const std::exception&) {
            log_caught("completion confetti");
        }
    });
    delays->after(200, [where, delays] {
        if (where) show_check(where, *delays);
    });
    if (on_finished) delays->after(300, std::move(on_finished));
}

}  // namespace orvane::gui::today
