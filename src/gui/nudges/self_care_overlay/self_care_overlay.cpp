#include "gui/nudges/self_care_overlay/self_care_overlay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/caught.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/icons.h"
#include "gui/theme/font_css.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::self_care {

namespace {

namespace fit = overlay_fit;
using theme::palettes::set_stylesheet;

QFont pixel_font(int px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QLabel* text_label(const QString& text, int px, int weight, const QString& style, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    // The size goes into the label's own stylesheet too: under the
    // application stylesheet a set font keeps its weight but not its size.
    // It is taken from the font made here, since the label's own font
    // already reads the sheet's size once the font is set.
    const QFont font = pixel_font(px, weight);
    l->setFont(font);
    set_stylesheet(l, style + theme::font_css(font));
    return l;
}

QPushButton* flat_button(const QString& text, const QString& colour, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    set_stylesheet(b, QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-size: 12px; }"
                                     "QPushButton:hover { color: #cfd6e0; }")
                          .arg(colour));
    return b;
}

}  // namespace

BreakTexts texts_for(const QString& kind, const QString& message) {
    const QString k = kind.trimmed().toLower();
    if (k == QLatin1String("posture"))
        return {QStringLiteral("STAND & STRETCH"), QStringLiteral("Time to stand up and stretch"),
                QStringLiteral("You've been seated a while. Roll your shoulders, reach for the ceiling, take a slow "
                               "breath.  30 seconds is plenty."),
                QStringLiteral("I stood up")};
    if (k == QLatin1String("eyerest"))
        return {QStringLiteral("REST YOUR EYES"), QStringLiteral("Look away for 20 seconds"),
                QStringLiteral("Find something about 20 feet away and let your eyes relax. It's the 20-20-20 rule, and "
                               "your eyes will thank you."),
                QStringLiteral("Done, eyes rested")};
    if (k == QLatin1String("water"))
        return {QStringLiteral("HYDRATE"), QStringLiteral("Grab some water"),
                QStringLiteral("A quick sip now keeps your focus sharper later. Go refill and I'll hold your place."),
                QStringLiteral("Got it, hydrated")};
    return {QStringLiteral("TAKE A BREAK"), QStringLiteral("Time for a quick break"),
            message.isEmpty() ? QStringLiteral("Step away for a moment.  You've earned it.") : message,
            QStringLiteral("Done")};
}

void paint_backdrop(QPainter& p, const QRect& r) {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge(8, 12, 10);
    const QColor accent(ACCENT);
    // 86 % edge, 14 % accent per channel, cut to whole numbers.
    const QColor mid(static_cast<int>(edge.red() * 0.86 + accent.red() * 0.14),
                     static_cast<int>(edge.green() * 0.86 + accent.green() * 0.14),
                     static_cast<int>(edge.blue() * 0.86 + accent.blue() * 0.14));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, edge);
    g.setColorAt(0.5, mid);
    g.setColorAt(1.0, edge);
    p.fillRect(r, g);
}

SelfCareOverlay::SelfCareOverlay(controls::UiPorts& ui, const QString& kind, const QString& message, QWidget* parent)
    : QWidget(parent), ui_(ui), kind_(kind) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_DeleteOnClose);

    const BreakTexts texts = texts_for(kind, message);
    takeover_ = new takeover::Takeover(this, [](QPainter& p, const QRect& r) { paint_backdrop(p, r); },
                                       QStringLiteral("self care break"));
    budget_ = takeover_->budget();
    fallback_text_ = texts.headline;
    const bool compact = budget_.compact;

    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->addStretch(1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    card_ = new QFrame;
    card_->setObjectName(QStringLiteral("selfCareCard"));
    card_->setFixedWidth(CARD_WIDTH);
    card_->setMaximumHeight(budget_.max_card_h);
    set_stylesheet(card_, QStringLiteral("QFrame#selfCareCard { background: #2C334A; border: 1px solid %1; "
                                         "border-radius: 16px; }")
                              .arg(QLatin1String(ACCENT)));
    row->addWidget(card_);
    row->addStretch(1);
    outer_->addLayout(row);
    outer_->addStretch(1);
    outer_->addStretch(1);

    auto* cl = new QVBoxLayout(card_);
    if (compact) {
        cl->setContentsMargins(26, 20, 26, 18);
        cl->setSpacing(10);
    } else {
        cl->setContentsMargins(34, 30, 34, 28);
        cl->setSpacing(16);
    }

    try {
        auto* header = new QHBoxLayout();
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(8);
        header->addStretch(1);
        auto* mark = new QLabel(card_);
        mark->setPixmap(theme::icons::pixmap_zuveve_mark_small(20));
        set_stylesheet(mark, QStringLiteral("background: transparent; border: none;"));
        header->addWidget(mark);
        header->addWidget(text_label(QStringLiteral("Orvane"), 15, 700,
                                     QStringLiteral("color: #F5F7FA; background: transparent; border: none;"), card_));
        header->addStretch(1);
        cl->addLayout(header);
    } catch (...) {
        log_caught("self-care: header");
    }

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("selfCareBody"));
    set_stylesheet(body_, QStringLiteral("background: transparent;"));
    auto* bl = new QVBoxLayout(body_);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(cl->spacing());
    kicker_ = text_label(texts.kicker, 13, 800,
                         QStringLiteral("color: %1; letter-spacing: 2px; background: transparent; border: none;")
                             .arg(QLatin1String(ACCENT)),
                         body_);
    kicker_->setAlignment(Qt::AlignHCenter);
    headline_ = text_label(texts.headline, compact ? 26 : 34, 800,
                           QStringLiteral("color: #F5F7FA; padding: 4px 0px; background: transparent; border: none;"),
                           body_);
    headline_->setWordWrap(true);
    headline_->setAlignment(Qt::AlignHCenter);
    support_ = text_label(texts.support, 16, 400,
                          QStringLiteral("color: #c2c9d4; padding: 0px 6px 6px 6px; background: transparent; "
                                         "border: none;"),
                          body_);
    support_->setWordWrap(true);
    support_->setAlignment(Qt::AlignHCenter);
    bl->addWidget(kicker_);
    bl->addWidget(headline_);
    bl->addWidget(support_);
    scroll_ = fit::make_scroll(card_);
    scroll_->setWidget(body_);
    cl->addWidget(scroll_);

    done_ = new QPushButton(texts.done + QString::fromLatin1(DONE_SUFFIX), card_);
    done_->setObjectName(QStringLiteral("selfCareDone"));
    done_->setCursor(Qt::PointingHandCursor);
    done_->setMinimumHeight(compact ? 40 : 48);
    set_stylesheet(done_, QStringLiteral("QPushButton { background: %1; color: #0B130E; border: none; border-radius: "
                                         "10px; padding: 12px 20px; font-size: 15px; font-weight: 800; }"
                                         "QPushButton:hover { background: #54e8aa; }")
                              .arg(QLatin1String(ACCENT)));
    cl->addWidget(done_);

    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    snooze_ = flat_button(QString::fromLatin1(SNOOZE_LABEL), QStringLiteral("#8a929e"), card_);
    footer->addWidget(snooze_);
    footer->addWidget(
        text_label(QStringLiteral("\u00b7"), 12, 400, QStringLiteral("color: #3a4049; background: transparent;"), card_));
    later_ = flat_button(QString::fromLatin1(LATER_LABEL), QStringLiteral("#6a727f"), card_);
    footer->addWidget(later_);
    footer->addStretch(1);
    cl->addLayout(footer);

    fit::relax({outer_, cl, bl});
    connect(done_, &QPushButton::clicked, this, &SelfCareOverlay::mark_done);
    connect(snooze_, &QPushButton::clicked, this, &SelfCareOverlay::snooze);
    connect(later_, &QPushButton::clicked, this, &SelfCareOverlay::later);

    const QMargins m = cl->contentsMargins();
    inner_width_ = CARD_WIDTH - m.left() - m.right();
    try {
        const int chrome =
            m.top() + m.bottom() + cl->spacing() * (cl->count() - 1) + done_->sizeHint().height() + 60;
        fit::fit_scroll(scroll_, body_, inner_width_, chrome, budget_);
    } catch (...) {
        log_caught("self-care: fit scroll");
    }
    takeover::Takeover::Watch w;
    w.settle_ms = SETTLE_MS;
    w.closing = [this] { return closing_; };
    takeover_->watch(card_, outer_, [this](const takeover::PlacementFacts&) { card_lost(); }, w);
    takeover_->confine(outer_);
}

SelfCareOverlay::~SelfCareOverlay() = default;

void SelfCareOverlay::show_overlay() {
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    entrance_ = takeover_->fade_in(ENTRANCE_MS, "self-care: entrance");
}

void SelfCareOverlay::emit_closed_once() {
    if (closed_emitted_) return;
    closed_emitted_ = true;
    emit closed();
}

void SelfCareOverlay::close_all() {
    if (closing_) return;
    closing_ = true;
    emit_closed_once();
    hide();
    close();
    deleteLater();
}

void SelfCareOverlay::mark_done() {
    if (closing_) return;
    if (!done_emitted_) {
        done_emitted_ = true;
        emit done();
    }
    close_all();
}

void SelfCareOverlay::snooze() {
    if (closing_) return;
    emit snoozed();
    close_all();
}

void SelfCareOverlay::later() { close_all(); }

void SelfCareOverlay::card_lost() {
    close_all();
    if (fallback_text_.isEmpty()) return;
    surfaces::CapsuleOptions o;
    o.accent = QString::fromLatin1(ACCENT);
    o.duration_ms = FALLBACK_CAPSULE_MS;
    ui_.capsule(fallback_text_, o);
}

void SelfCareOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeover_->confine(outer_);
    takeover_->shown();
}

void SelfCareOverlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    takeover_->hidden();
}

void SelfCareOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (takeover_) takeover_->confine(outer_);
}

void SelfCareOverlay::closeEvent(QCloseEvent* event) {
    emit_closed_once();
    takeover_->hidden();
    QWidget::closeEvent(event);
}

void SelfCareOverlay::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: mark_done(); return;
        case Qt::Key_S: snooze(); return;
        case Qt::Key_Escape: later(); return;
        default: QWidget::keyPressEvent(event);
    }
}

void SelfCareOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_backdrop(p, rect());
}

}  // namespace orvane::gui::self_care
