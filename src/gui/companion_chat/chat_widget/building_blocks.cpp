#include "gui/companion_chat/chat_widget/building_blocks.h"

#include <QAbstractTextDocumentLayout>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/caught.h"
#include "gui/companion_chat/chat_widget/chat_helpers.h"
#include "gui/theme/backdrop.h"
#include "gui/theme/font_css.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::chat {

QPushButton* add_bubble_action_button(QWidget* row, QHBoxLayout* row_layout, const QIcon& icon, const char* tip,
                                      const char* name) {
    auto* b = new QPushButton(row);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setIconSize(QSize(14, 14));
    b->setFixedSize(24, 24);
    b->setToolTip(QString::fromLatin1(tip));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    row_layout->addWidget(b);
    return b;
}

QString bubble_words(const QWidget* bubble) {
    if (!bubble || !bubble->layout()) return {};
    QLayout* l = bubble->layout();
    for (int i = 0; i < l->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(l->itemAt(i)->widget()); label && label->wordWrap())
            return label->text();
    return {};
}


using theme::palettes::set_stylesheet;

QString composer_box_qss(int height, int border, bool square) {
    const int inner = height - 2 * border;
    QString s = QStringLiteral("min-height: %1px; max-height: %1px;").arg(inner);
    if (square) s += QStringLiteral(" min-width: %1px; max-width: %1px;").arg(inner);
    return s;
}

// ------------------------------------------------------------ GrowingInput

GrowingInput::GrowingInput(QWidget* parent) : QPlainTextEdit(parent) {
    // Below its tallest the field grows with the text, so a scroll bar
    // there would only be a stray bar beside one line (pin_height).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setMinimumHeight(MIN_H_RESTING);
    setMaximumHeight(MIN_H_RESTING);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { adjust_height(); });
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // Emptied (a message sent, the text cleared) it rests at its low
        // height though it keeps the focus; typing lifts it again.
        const bool has_text = !document()->isEmpty();
        if (has_text) lifted_ = lifted_ || hasFocus();
        else if (had_text_) lifted_ = false;
        had_text_ = has_text;
        adjust_height();
    });
}

void GrowingInput::setPlaceholderText(const QString& text) {
    placeholder_ = text;
    QPlainTextEdit::setPlaceholderText(QString());
    viewport()->update();
}

int GrowingInput::target_height() const {
    // The text's height in pixels, wrapped at the viewport's width: the
    // editor's own layout is lazy and counts in lines.
    QTextDocument measure;
    measure.documentLayout()->setPaintDevice(viewport());
    measure.setDefaultFont(font());
    measure.setDocumentMargin(document()->documentMargin());
    measure.setPlainText(toPlainText());
    measure.setTextWidth(std::max(1, viewport()->width()));
    int h = static_cast<int>(std::ceil(measure.size().height())) + 2 * frameWidth() + 14;
    h = std::min(h, MAX_H);
    return std::max(h, hasFocus() && lifted_ ? MIN_H_FOCUSED : MIN_H_RESTING);
}

void GrowingInput::adjust_height() {
    const int target = target_height();
    const int diff = std::abs(target - height());
    if (diff == 0 && !anim_) return;
    if (diff < 4) {
        set_height_now(target);
        return;
    }
    animate_to(target, kContentMs);
}

void GrowingInput::set_height_now(int h) {
    if (anim_) {
        anim_->stop();
        anim_->deleteLater();
        anim_ = nullptr;
    }
    pin_height(h);
}

void GrowingInput::pin_height(int h) {
    const Qt::ScrollBarPolicy bar = h >= MAX_H ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != bar) setVerticalScrollBarPolicy(bar);
    // The bound on the far side first, so the two never cross (Qt would
    // keep the old one then).
    if (h < minimumHeight()) {
        setMinimumHeight(h);
        setMaximumHeight(h);
    } else {
        setMaximumHeight(h);
        setMinimumHeight(h);
    }
}

void GrowingInput::animate_to(int h, int duration_ms) {
    // A running animation never finishes towards an end that is stale now.
    if (h == height()) {
        set_height_now(h);
        return;
    }
    set_height_now(height());
    auto* a = new QVariantAnimation(this);
    a->setDuration(duration_ms);
    a->setStartValue(height());
    a->setEndValue(h);
    a->setEasingCurve(QEasingCurve::OutCubic);
    // A step can resize the viewport and so run an adjustment that replaces
    // this animation: a replaced one writes nothing more.
    connect(a, &QVariantAnimation::valueChanged, this, [this, a](const QVariant& v) {
        if (anim_ == a) pin_height(v.toInt());
    });
    connect(a, &QAbstractAnimation::finished, this, [this, a, h] {
        if (anim_ == a) {
            anim_ = nullptr;
            pin_height(h);
        }
        a->deleteLater();
    });
    anim_ = a;
    a->start();
}

void GrowingInput::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        emit returnPressed();
        return;
    }
    if (enter) {
        // A line break of its own: Qt's Shift+Return would insert a line
        // separator, which the plain text reads back as a different mark.
        textCursor().insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingInput::focusInEvent(QFocusEvent* event) {
    lifted_ = true;
    QPlainTextEdit::focusInEvent(event);
    animate_to(target_height(), kFocusInMs);
}

void GrowingInput::focusOutEvent(QFocusEvent* event) {
    lifted_ = false;
    QPlainTextEdit::focusOutEvent(event);
    animate_to(target_height(), kFocusOutMs);
}

void GrowingInput::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (!document()->isEmpty() || placeholder_.isEmpty()) return;
    QPainter p(viewport());
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QColor(155, 155, 165, 170));
    const QRect r = viewport()->rect().adjusted(2, 0, -2, 0);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, placeholder_);
}

// -------------------------------------------------------------- TypingDots

TypingDots::TypingDots(const QString& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFixedSize(34, 14);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &TypingDots::tick);
}

void TypingDots::tick() {
    phase_ = (phase_ + 1) % kPhases;
    update();
}

int TypingDots::dot_alpha(int phase, int i) {
    const int offset = ((phase - 5 * i) % kPhases + kPhases) % kPhases;
    const double t = offset / static_cast<double>(kPhases);
    const double level = 1.0 - std::abs(2 * t - 1);
    return static_cast<int>(60 + 195 * level);
}

void TypingDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor c = colour_;
        c.setAlpha(dot_alpha(phase_, i));
        p.setBrush(c);
        p.drawEllipse(QPointF(6 + 11 * i, 7), 3, 3);
    }
}

void TypingDots::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    timer_.start();
}

void TypingDots::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    timer_.stop();
}

// ------------------------------------------------------------------ Bubble

Bubble::Bubble(const QColor& accent, QWidget* parent) : QWidget(parent), accent_(accent) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(SIZE, SIZE);
    setMask(QRegion(rect(), QRegion::Ellipse));
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void Bubble::setHoverT(double t) {
    hover_ = t;
    update();
}

void Bubble::setPressT(double t) {
    press_ = t;
    update();
}

void Bubble::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    try {
        theme::backdrop::apply_mica(this, QStringLiteral("none"));
        theme::backdrop::disable_window_rounded_corners(this);
    } catch (...) {
        log_caught("bubble: window material");
    }
}

void Bubble::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    theme::motion::animate(this, "hoverT", 1.0, 160, theme::EASE_DECELERATE);
}

void Bubble::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    theme::motion::animate(this, "hoverT", 0.0, 220, theme::EASE_DECELERATE);
}

void Bubble::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    press_at_ = e->globalPosition().toPoint();
    offset_ = press_at_ - pos();
    dragged_ = false;
    theme::motion::animate(this, "pressT", 1.0, 90, theme::EASE_DECELERATE);
}

void Bubble::mouseMoveEvent(QMouseEvent* e) {
    if (!offset_ || !(e->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(e);
    const QPoint g = e->globalPosition().toPoint();
    move(g - *offset_);
    if ((g - press_at_).manhattanLength() > 4) dragged_ = true;
}

void Bubble::mouseReleaseEvent(QMouseEvent* e) {
    theme::motion::animate(this, "pressT", 0.0, 160, theme::EASE_DECELERATE);
    if (offset_) {
        const QPoint g = e->globalPosition().toPoint();
        if ((g - press_at_).manhattanLength() < 6) emit clicked();
        else if (dragged_) emit moved(x(), y());
    }
    offset_.reset();
    dragged_ = false;
}

void Bubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double s = 1.0 - 0.06 * press_;
    const double r = CORE_RADIUS * s;
    const double R = 36 * s;
    p.setPen(Qt::NoPen);
    // 1. the dark disc and 2. the halo over it
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(c, R, R);
    const int a = static_cast<int>(170 + 60 * hover_);
    QRadialGradient halo(c, R);
    QColor h0 = accent_, h1 = accent_, h2 = accent_;
    h0.setAlpha(a);
    h1.setAlpha(static_cast<int>(0.32 * a));
    h2.setAlpha(0);
    halo.setColorAt(r / R, h0);
    halo.setColorAt((r / R + 1.0) / 2.0, h1);
    halo.setColorAt(1.0, h2);
    p.setBrush(halo);
    p.drawEllipse(c, R, R);
    // 3. the ring
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(190, 195, 205, static_cast<int>(85 + 40 * hover_)), 1.2));
    p.drawEllipse(c, R - 0.75, R - 0.75);
    // 4. the body
    QLinearGradient body(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    QColor top = accent_.lighter(static_cast<int>(125 + 15 * hover_));
    top.setAlpha(255);
    QColor bottom = accent_.darker(115);
    bottom.setAlpha(255);
    body.setColorAt(0, top);
    body.setColorAt(0.55, accent_);
    body.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    // 5. the highlight and the rim, inside the body only
    QPainterPath clip;
    clip.addEllipse(c, r, r);
    p.save();
    p.setClipPath(clip);
    QRadialGradient hi(QPointF(c.x() - 0.35 * r, c.y() - 0.55 * r), 1.1 * r);
    hi.setColorAt(0, QColor(255, 255, 255, 200));
    hi.setColorAt(0.55, QColor(255, 255, 255, 40));
    hi.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(hi);
    p.drawEllipse(QPointF(c.x() - 0.25 * r, c.y() - 0.45 * r), 0.95 * r, 0.55 * r);
    QLinearGradient rim(QPointF(c.x(), c.y() + 0.2 * r), QPointF(c.x(), c.y() + r));
    rim.setColorAt(0, QColor(255, 255, 255, 0));
    rim.setColorAt(1, QColor(255, 255, 255, 55));
    p.setBrush(rim);
    p.drawEllipse(QPointF(c.x(), c.y() + 0.45 * r), 0.85 * r, 0.4 * r);
    p.restore();
    // 6. the edge
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, static_cast<int>(110 + 50 * hover_)), 1.2));
    p.drawEllipse(c, r, r);
}

// ------------------------------------------------------------ ElidingLabel

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent, Qt::TextElideMode mode)
    : QLabel(parent), full_(text), mode_(mode) {
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
}

void ElidingLabel::setFullText(const QString& text) {
    full_ = text;
    updateGeometry();
    update();
}

QString ElidingLabel::shown_text() const {
    return fontMetrics().elidedText(full_, mode_, std::max(0, width() - 2));
}

QSize ElidingLabel::sizeHint() const { return {60, QLabel::sizeHint().height()}; }
QSize ElidingLabel::minimumSizeHint() const { return {40, QLabel::minimumSizeHint().height()}; }

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown_text());
}

// ------------------------------------------------------------ CoworkHeading

CoworkHeading::CoworkHeading(QLabel* title, QLabel* intent, QWidget* parent)
    : QWidget(parent), title_(title), intent_(intent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(1);
    col->addStretch(1);
    col->addWidget(title_);
    col->addWidget(intent_);
    col->addStretch(1);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

int CoworkHeading::two_line_height() const { return title_->sizeHint().height() + 1 + intent_->sizeHint().height(); }

bool CoworkHeading::title_fits() const { return width() >= title_->sizeHint().width(); }

QSize CoworkHeading::sizeHint() const { return {60, two_line_height()}; }
QSize CoworkHeading::minimumSizeHint() const { return {0, two_line_height()}; }

void CoworkHeading::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    title_->setVisible(title_fits());
}

// --------------------------------------------------------------- CoworkPill

CoworkPill::CoworkPill(const QColor& /*accent*/, QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(HEIGHT);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("cowork_pill_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(card);
    set_stylesheet(card, QStringLiteral("#cowork_pill_card { background: #2A2A2E; border: 2px solid %1; "
                                        "border-radius: %2px; }")
                             .arg(theme::BRAND_TEAL())
                             .arg(HEIGHT / 2 - 4));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(theme::SPACE_3, 0, theme::SPACE_2, 0);
    row->setSpacing(theme::SPACE_2);

    auto* label = new QLabel(QStringLiteral("Co-working"), card);
    set_stylesheet(label, QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                              .arg(QString::fromLatin1(theme::TEXT_SECONDARY))
                              .arg(theme::TYPE_SMALL.size)
                              .arg(theme::TYPE_BODY_STRONG.weight));
    row->addWidget(label);

    time_ = new QLabel(QString::fromLatin1(kNoTime), card);
    time_->setObjectName(QStringLiteral("cowork_pill_time"));
    QFont mono(QString::fromLatin1(theme::FONT_MONO));
    mono.setFamilies({QString::fromLatin1(theme::FONT_MONO), QStringLiteral("Consolas"),
                      QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(theme::TYPE_SMALL.size);
    mono.setWeight(QFont::Bold);
    time_->setFont(mono);
    // The face and size ride in the sheet too: the application's sheet would
    // otherwise draw the readout in its own 14 px face.
    set_stylesheet(time_, QStringLiteral("color: %1; background: transparent;%2")
                              .arg(theme::TEXT_BRAND(), theme::font_css_with_family(mono)));
    row->addWidget(time_);
    row->addSpacing(4);

    end_ = new QPushButton(QStringLiteral("End"), card);
    end_->setToolTip(QStringLiteral("End this co-working session"));
    end_->setCursor(Qt::PointingHandCursor);
    set_stylesheet(end_, QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                                        "font-size: 11px; font-weight: 700; min-height: 0px; padding: 0px 2px; }"
                                        "QPushButton:hover { color: %2; }")
                             .arg(QString::fromLatin1(theme::TEXT_MUTED), QString::fromLatin1(theme::TEXT_PRIMARY)));
    connect(end_, &QPushButton::clicked, this, &CoworkPill::end_clicked);
    row->addWidget(end_);

    restore_ = new QPushButton(card);
    restore_->setIcon(theme::icons::icon_expand(QString::fromLatin1(theme::TEXT_MUTED), 14));
    restore_->setIconSize(QSize(14, 14));
    restore_->setFixedSize(22, 22);
    restore_->setAccessibleName(QStringLiteral("Restore the chat"));
    restore_->setToolTip(QStringLiteral("Restore the full chat window"));
    restore_->setCursor(Qt::PointingHandCursor);
    set_stylesheet(restore_, QStringLiteral("QPushButton { background: transparent; border: none; min-height: 0px; "
                                            "padding: 0px; }"));
    connect(restore_, &QPushButton::clicked, this, &CoworkPill::maximize_clicked);
    row->addWidget(restore_);
}

void CoworkPill::set_time_text(const QString& text) {
    time_->setText(text.isEmpty() ? QString::fromLatin1(kNoTime) : text);
}

QString CoworkPill::time_text() const { return time_->text(); }

void CoworkPill::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    offset_ = e->globalPosition().toPoint() - pos();
    dragged_ = false;
}

void CoworkPill::mouseMoveEvent(QMouseEvent* e) {
    if (!offset_) return QWidget::mouseMoveEvent(e);
    move(e->globalPosition().toPoint() - *offset_);
    dragged_ = true;
}

void CoworkPill::mouseReleaseEvent(QMouseEvent* e) {
    if (dragged_) emit moved(x(), y());
    offset_.reset();
    dragged_ = false;
    QWidget::mouseReleaseEvent(e);
}

}  // namespace orvane::gui::chat
