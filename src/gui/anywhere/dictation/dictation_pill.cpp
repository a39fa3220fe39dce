#include "gui/anywhere/dictation/dictation_pill.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/anywhere/dictation/dictation_state.h"
#include "gui/toolkit/surfaces/circle_button.h"
#include "gui/toolkit/surfaces/float_bottom.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/theme/frameless_chrome.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::dictation {

using surfaces::CircleButton;

namespace {

// True once the hands-free bubble has been shown (absent: false).  Written
// by this tip alone, so it is registered here with the other entries.
const settings::Setting<bool> seen_hands_free_tip{"settings.seen_hands_free_tip", false, settings::truth(),
                                                  settings::AddedByOwner};

constexpr char kStatusStyle[] =
    "QLabel#dictStatus { color: #F5F7FA; font-size: 12px; font-weight: 600; background: transparent; }";

void strip_chrome(QWidget* w) {
    try {
        theme::frameless_chrome::strip_hwnd(static_cast<std::uint64_t>(w->winId()));
    } catch (...) {
    }
}

}  // namespace

void make_floating(QWidget* window) {
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
}

// ------------------------------------------------------------------ Waveform

Waveform::Waveform(QWidget* parent, const QString& accent) : QWidget(parent), accent_(QColor(accent)) {
    if (!accent_.isValid()) accent_ = QColor(QString::fromLatin1(DEFAULT_ACCENT));
    setFixedSize(84, 24);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Waveform::push(double level) {
    const double v = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    std::rotate(levels_.begin(), levels_.begin() + 1, levels_.end());
    levels_.back() = v;
    update();
}

void Waveform::set_accent(const QString& color) {
    if (color.isEmpty()) return;
    const QColor c(color);
    if (!c.isValid()) return;
    accent_ = c;
    update();
}

void Waveform::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const double gap = 2.0;
    const double bar_w = std::max(1.8, (width() - gap * (BARS - 1)) / static_cast<double>(BARS));
    for (int i = 0; i < BARS; ++i) {
        const double shaped = std::pow(levels_[i], 0.6);
        const double amplitude = 0.14 + 0.86 * shaped;
        const double h = std::max(2.0, amplitude * (height() - 2));
        const double x = i * (bar_w + gap);
        const double y = (height() - h) / 2.0;
        QColor c = accent_;
        c.setAlphaF(static_cast<float>(0.45 + 0.55 * shaped));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(x, y, bar_w, h), bar_w / 2.0, bar_w / 2.0);
    }
}

// ------------------------------------------------------------ DictationToast

DictationToast::DictationToast(const QString& message, double seconds, QWidget* parent) : QWidget(parent) {
    make_floating(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("dictToastWin"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("dictToastCard"));
    theme::palettes::set_stylesheet(card, QStringLiteral("QFrame#dictToastCard { background: rgba(20,23,30,0.98); "
                                                         "border: 1px solid rgba(255,255,255,0.14); "
                                                         "border-radius: 14px; }"));
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 8, 16, 8);
    label_ = new QLabel(card);
    label_->setObjectName(QStringLiteral("dictToastText"));
    label_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(label_, QStringLiteral("QLabel#dictToastText { color: #F5F7FA; font-size: 12px; "
                                                           "font-weight: 600; background: transparent; }"));
    label_->setText(message);
    row->addWidget(label_);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
    if (seconds > 0) close_after(seconds);
}

QString DictationToast::message() const { return label_->text(); }

void DictationToast::set_message(const QString& text) {
    label_->setText(text);
    if (isVisible()) {
        show_bottom();
        return;
    }
    // Hidden, the layouts do not follow on their own: ask them afresh.
    QWidget* card = label_->parentWidget();
    if (QLayout* inner = card->layout()) {
        inner->invalidate();
        inner->activate();
    }
    card->updateGeometry();
    if (QLayout* outer = layout()) {
        outer->invalidate();
        outer->activate();
    }
    adjustSize();
}

void DictationToast::close_after(double seconds) {
    timer_->start(static_cast<int>(std::max(0.0, seconds) * 1000.0));
}

void DictationToast::show_bottom() { surfaces::float_bottom(this); }

void DictationToast::closeEvent(QCloseEvent* event) {
    closed_ = true;
    timer_->stop();
    QWidget::closeEvent(event);
}

// ----------------------------------------------------------- HandsFreeBubble

HandsFreeBubble::HandsFreeBubble(double seconds, QWidget* parent)
    : DictationToast(QString::fromUtf8(HANDS_FREE_TEXT), seconds, parent) {
    setFocusPolicy(Qt::NoFocus);
    label_->setObjectName(QStringLiteral("dictBubbleText"));
    theme::palettes::set_stylesheet(label_, QStringLiteral("QLabel#dictBubbleText { color: #cfd6e0; font-size: 12px; "
                                                           "font-weight: normal; background: transparent; }"));
}

void HandsFreeBubble::show_above(QWidget* anchor) {
    adjustSize();
    if (anchor) {
        const QRect frame = anchor->frameGeometry();
        int left = frame.center().x() - width() / 2;
        int top = frame.top() - height() - GAP;
        try {
            const QRect area = surfaces::screen_geometry(static_cast<const QWidget*>(anchor));
            left = std::max(area.left(), std::min(left, area.right() + 1 - width()));
            top = std::max(top, area.top());
        } catch (...) {
        }
        move(left, top);
    }
    show();
    raise();
    strip_chrome(this);
}

void HandsFreeBubble::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

// -------------------------------------------------------- DictationIndicator

DictationIndicator::DictationIndicator(QWidget* parent) : QWidget(parent) {
    make_floating(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("dictPill"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("dictPillCard"));
    theme::palettes::set_stylesheet(card_, QStringLiteral("QFrame#dictPillCard { background: rgba(20,23,30,0.98); "
                                                          "border: 1px solid rgba(255,255,255,0.12); "
                                                          "border-radius: 18px; }"));
    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(7, 6, 7, 6);
    row->setSpacing(8);

    cancel_ = new CircleButton(QStringLiteral("x"), QColor(0x2a, 0x31, 0x40), QColor(0xF5, 0xF7, 0xFA),
                               QColor(0x3a, 0x42, 0x54), QColor(0xFF, 0xFF, 0xFF), 24, card_);
    cancel_->setToolTip(QStringLiteral("Cancel  (discard)"));
    connect(cancel_, &CircleButton::clicked, this, &DictationIndicator::cancelled);
    row->addWidget(cancel_, 0, Qt::AlignVCenter);

    QString accent;
    try {
        accent = theme::palettes::current_accent();
    } catch (...) {
    }
    wave_ = new Waveform(card_, accent.isEmpty() ? QString::fromLatin1(DEFAULT_ACCENT) : accent);
    row->addWidget(wave_, 0, Qt::AlignVCenter);

    status_ = new QLabel(card_);
    status_->setObjectName(QStringLiteral("dictStatus"));
    status_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(status_, QString::fromLatin1(kStatusStyle));
    status_->hide();
    row->addWidget(status_, 0, Qt::AlignVCenter);

    confirm_ = new CircleButton(QStringLiteral("check"), QColor(0xFF, 0xFF, 0xFF), QColor(0x0F, 0x11, 0x15),
                                QColor(0xE6, 0xEA, 0xF0), QColor(0x0F, 0x11, 0x15), 24, card_);
    confirm_->setToolTip(QStringLiteral("Insert what you said"));
    connect(confirm_, &CircleButton::clicked, this, &DictationIndicator::confirmed);
    row->addWidget(confirm_, 0, Qt::AlignVCenter);

    outer->addWidget(card_, 0, Qt::AlignVCenter);

    style_ = new CircleButton(QStringLiteral("chevron"), QColor(0x2a, 0x31, 0x40), QColor(0xCF, 0xD6, 0xE0),
                              QColor(0x3a, 0x42, 0x54), QColor(0xFF, 0xFF, 0xFF), 24, this);
    style_->setToolTip(QStringLiteral("Dictation style for this one"));
    connect(style_, &CircleButton::clicked, this, &DictationIndicator::open_style_menu);
    outer->addWidget(style_, 0, Qt::AlignVCenter);

    menu_ = new QMenu(this);
    static const std::pair<const char*, const char*> kStyles[] = {{"Default", ""},         {"Clean up", "cleanup"},
                                                                  {"Professional", "professional"},
                                                                  {"Casual", "casual"},   {"Concise", "concise"},
                                                                  {"Off (raw)", "off"}};
    for (const auto& [label, key] : kStyles) {
        QAction* a = menu_->addAction(QString::fromUtf8(label));
        const QString text = QString::fromUtf8(label), k = QString::fromUtf8(key);
        connect(a, &QAction::triggered, this, [this, text, k] {
            style_->setToolTip(QStringLiteral("Style: %1").arg(text));
            try {
                emit style_chosen(k);
            } catch (...) {
            }
        });
    }
    menu_->addSeparator();
    QAction* words = menu_->addAction(QStringLiteral("My words..."));
    words->setToolTip(QStringLiteral("What gets written when you say something"));
    connect(words, &QAction::triggered, this, &DictationIndicator::dictionary_requested);
    QAction* said = menu_->addAction(QStringLiteral("Everything I have said..."));
    said->setToolTip(QStringLiteral("Your dictation history, kept on this computer"));
    connect(said, &QAction::triggered, this, &DictationIndicator::history_requested);
    menu_->setToolTipsVisible(true);
}

DictationIndicator::~DictationIndicator() { hide_hands_free_bubble(); }

bool DictationIndicator::listening() const { return status_->isHidden(); }

void DictationIndicator::set_level(double level) {
    try {
        wave_->push(level);
    } catch (...) {
    }
}

void DictationIndicator::set_status(const QString& text) {
    status_->setText(text);
    status_->setContentsMargins(0, 0, 8, 0);
    status_->show();
    hide_hands_free_bubble();
    wave_->hide();
    cancel_->show();
    cancel_->setToolTip(QStringLiteral("Cancel (nothing will be typed)"));
    confirm_->hide();
    style_->hide();
    adjustSize();
}

void DictationIndicator::set_transcribing() { set_status(QString::fromUtf8(TRANSCRIBING_TEXT)); }

void DictationIndicator::set_polishing() { set_status(QString::fromUtf8(POLISHING_TEXT)); }

bool DictationIndicator::can_cancel() const { return !cancel_->isHidden(); }

HandsFreeBubble* DictationIndicator::show_hands_free_bubble(double seconds) {
    if (!listening() || !isVisible()) return nullptr;
    hide_hands_free_bubble();
    auto* bubble = new HandsFreeBubble(seconds > 0 ? seconds : HandsFreeBubble::SECONDS);
    bubble_ = bubble;
    bubble->show_above(this);
    return bubble;
}

HandsFreeBubble* DictationIndicator::hands_free_bubble() {
    if (bubble_ && !bubble_->isVisible()) bubble_ = nullptr;
    return bubble_.data();
}

void DictationIndicator::hide_hands_free_bubble() {
    QPointer<HandsFreeBubble> bubble = bubble_;
    bubble_ = nullptr;
    if (bubble) {
        try {
            bubble->close();
        } catch (...) {
        }
    }
}

void DictationIndicator::show_bottom() { surfaces::float_bottom(this); }

void DictationIndicator::open_style_menu() {
    try {
        const int h = menu_->sizeHint().height();
        const QPoint at = style_->mapToGlobal(QPoint(0, 0)) - QPoint(0, h + 4);
        menu_->exec(at);
    } catch (...) {
    }
}

void DictationIndicator::hideEvent(QHideEvent* event) {
    hide_hands_free_bubble();
    QWidget::hideEvent(event);
}

void DictationIndicator::closeEvent(QCloseEvent* event) {
    hide_hands_free_bubble();
    QWidget::closeEvent(event);
}

// ------------------------------------------------------------- free functions

HandsFreeBubble* show_hands_free_tip_once(DictationIndicator* pill, ConfigManager* config) {
    if (!pill || !config) return nullptr;
    try {
        if (seen_hands_free_tip.get(*config)) return nullptr;
        HandsFreeBubble* bubble = pill->show_hands_free_bubble();
        if (bubble) seen_hands_free_tip.set(*config, true);
        return bubble;
    } catch (...) {
        return nullptr;
    }
}

std::function<void(const std::string&, std::optional<double>)> hands_free_listener(
    std::function<DictationIndicator*()> pill, ConfigManager* config) {
    return [pill = std::move(pill), config](const std::string& decision, std::optional<double>) {
        if (decision != "tap" || !pill) return;
        try {
            show_hands_free_tip_once(pill(), config);
        } catch (...) {
        }
    };
}

void writing_up(DictationState& state) {
    if (DictationIndicator* pill = state.ind.data()) {
        try {
            pill->set_transcribing();
        } catch (...) {
        }
    }
    state.active = false;
}

}  // namespace orvane::gui::dictation
