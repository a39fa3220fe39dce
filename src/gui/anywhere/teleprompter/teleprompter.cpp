// The teleprompter window: its settings, the control bar, caption and
// hint, keyboard, moving, resizing and placement, capture exclusion and
// click-through, and the shared instance.  The reading engine is in
// reading.cpp.
#include "gui/anywhere/teleprompter/teleprompter.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/teleprompter_settings.h"
#include "dictation/voice_activity.h"
#include "gui/toolkit/controls/smooth_scroll.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "oslayer/overlay_window.h"

namespace orvane::gui::teleprompter {

using theme::palettes::set_stylesheet;

namespace {

constexpr char kButtonText[] = "#e6ebf2";
constexpr char kCaptionDefault[] =
    "Space play/pause   \u00b7   Up/Down speed   \u00b7   Ctrl and +/- text size   \u00b7   Home to top";
constexpr std::array<double, 5> kOpacitySteps{1.0, 0.92, 0.8, 0.65, 0.5};
constexpr int kFontMin = 14;
constexpr int kFontMax = 72;
constexpr int kOuterMargin = 20;
// How much of the control bar must stay on a connected screen.
constexpr int kReachablePx = 80;
constexpr int kBarHeight = 48;

QPointer<TeleprompterOverlay>& instance() {
    static QPointer<TeleprompterOverlay> p;
    return p;
}

double monotonic_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QWidget* divider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* lay = new QHBoxLayout(holder);
    lay->setContentsMargins(6, 3, 6, 3);
    auto* line = new QFrame(holder);
    line->setFixedWidth(1);
    set_stylesheet(line, QStringLiteral("background: rgba(255,255,255,0.10); border: none;"));
    lay->addWidget(line);
    return holder;
}

}  // namespace

// ------------------------------------------------------------ CardShadow

CardShadow::CardShadow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CardShadow::set_card(const QRect& card, int radius) {
    if (card == card_ && radius == radius_ && geometry() == parentWidget()->rect()) return;
    card_ = card;
    radius_ = radius;
    setGeometry(parentWidget()->rect());
    picture_ = QPixmap();
    update();
}

// A drop shadow of blur 44, offset (0, 10), black at alpha 180: rounded
// rectangles that grow and fade, which is close to a blur and drawn once.
void CardShadow::paintEvent(QPaintEvent*) {
    if (card_.isEmpty()) return;
    if (picture_.size() != size()) {
        QImage img(size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        constexpr int kSpread = 22;  // half the blur radius
        const QRectF base = QRectF(card_).translated(0, 10);
        for (int i = kSpread; i >= 1; --i) {
            const double t = 1.0 - static_cast<double>(i) / kSpread;
            p.setBrush(QColor(0, 0, 0, static_cast<int>(180.0 * t * t * t / kSpread * 2.2)));
            p.drawRoundedRect(base.adjusted(-i, -i, i, i), radius_ + i, radius_ + i);
        }
        p.end();
        picture_ = QPixmap::fromImage(img);
    }
    QPainter(this).drawPixmap(0, 0, picture_);
}

// ------------------------------------------------------------ ToolButton

ToolButton::ToolButton(const QString& glyph, const QString& desc, QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("tp_tool"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 36);
    setFocusPolicy(Qt::NoFocus);
    set_glyph(glyph);
    set_desc(desc);
}

void ToolButton::set_glyph(const QString& glyph) {
    glyph_ = glyph;
    if (glyph.startsWith(QStringLiteral("icon_"))) {
        setText(QString());
        if (auto icon = theme::icons::icon_by_name(glyph, QString::fromLatin1(kButtonText), 18)) setIcon(*icon);
        setIconSize(QSize(18, 18));
    } else {
        setIcon(QIcon());
        setText(glyph);
    }
}

void ToolButton::set_desc(const QString& desc) {
    desc_ = desc;
    setToolTip(surfaces::plain_tip(desc));
    setAccessibleName(desc);
}

void ToolButton::enterEvent(QEnterEvent* e) {
    QPushButton::enterEvent(e);
    emit hovered(desc_);
}

void ToolButton::leaveEvent(QEvent* e) {
    QPushButton::leaveEvent(e);
    emit hovered(QString());
}

// --------------------------------------------------------------- DragBar

DragBar::DragBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("tp_bar"));
    setCursor(Qt::SizeAllCursor);
}

void DragBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        grab_ = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
        e->accept();
        return;
    }
    QFrame::mousePressEvent(e);
}

void DragBar::mouseMoveEvent(QMouseEvent* e) {
    if (grab_ && (e->buttons() & Qt::LeftButton)) {
        emit moved_to(e->globalPosition().toPoint() - *grab_);
        e->accept();
        return;
    }
    QFrame::mouseMoveEvent(e);
}

void DragBar::mouseReleaseEvent(QMouseEvent* e) {
    if (grab_ && e->button() == Qt::LeftButton) {
        grab_.reset();
        emit released();
        e->accept();
        return;
    }
    QFrame::mouseReleaseEvent(e);
}

// ---------------------------------------------------- TeleprompterOverlay

TeleprompterOverlay::TeleprompterOverlay(ConfigManager* config, QWidget* parent)
    : QWidget(parent), config_(config), clock_(monotonic_seconds) {
    load_settings();
    build();
}

TeleprompterOverlay::~TeleprompterOverlay() {
    if (voice_) voice_->stop();
}

void TeleprompterOverlay::set_clock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(monotonic_seconds); }

void TeleprompterOverlay::load_settings() {
    if (!config_) return;
    try {
        font_px_ = settings::teleprompter_font_px.get(*config_);
        if (!settings::teleprompter_speed_scale_v2.get(*config_)) {
            // The dial once meant pixels a frame; a dial kept from then
            // would read far too fast on the line-based scale.
            speed_ = 5;
            config_->update([](json& tree) {
                settings::teleprompter_speed.put(tree, 5);
                settings::teleprompter_speed_scale_v2.put(tree, true);
            });
        } else {
            speed_ = settings::teleprompter_speed.get(*config_);
        }
        opacity_ = settings::teleprompter_opacity.get(*config_);
        capture_hidden_ = settings::teleprompter_capture_hidden.get(*config_);
        marker_ = QString::fromStdString(settings::teleprompter_reading_marker.get(*config_));
        countdown_on_ = settings::teleprompter_countdown.get(*config_);
    } catch (const std::exception& e) {
        log::warningf("Teleprompter settings could not be read: %s", e.what());
    }
}

void TeleprompterOverlay::build() {
    setWindowTitle(QStringLiteral("Teleprompter"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(kMinWidth, kMinHeight);
    setMouseTracking(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("tp_card"));
    card_->setMouseTracking(true);
    set_stylesheet(card_, 
        QStringLiteral("#tp_card { background: %1; border: 1px solid %2; border-radius: %3px; }"
                       "#tp_bar { background: transparent; }"
                       "#tp_tool { background: transparent; color: #e6ebf2; font-size: 18px; font-weight: 600;"
                       " border: none; border-radius: 10px; padding: 0px; min-width: 0px; }"
                       "#tp_tool:hover { background: rgba(255,255,255,0.13); color: white; }"
                       "#tp_tool:checked { background: rgba(24,200,200,0.22); color: #7ff0f0; }")
            .arg(QString::fromLatin1(theme::PANEL_BG), QString::fromLatin1(theme::PANEL_BORDER))
            .arg(theme::PANEL_RADIUS));
    // The card's shadow is painted behind it from a picture made once per
    // size: a graphics effect on the card would render and blur the whole
    // card again on every 30 ms scroll step.
    shadow_ = new CardShadow(this);
    shadow_->lower();
    outer->addWidget(card_);

    auto* col = new QVBoxLayout(card_);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(10);
    col->addWidget(build_bar());

    caption_ = new QLabel(card_);
    caption_->setTextFormat(Qt::PlainText);
    set_caption(QString(), false);
    col->addWidget(caption_);

    view_ = new QTextEdit(card_);
    view_->setAcceptRichText(false);
    view_->setPlaceholderText(QStringLiteral(
        "Paste your script here.\n\nPress play (or Space) to scroll, or just leave it and read.\n\n"
        "Drag the top bar to move this window. It is hidden from screen recordings by default. "
        "Turn on click-through to work in the app behind it."));
    view_->setLineWrapMode(QTextEdit::WidgetWidth);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setProperty(controls::smooth_scroll::NATIVE_PROPERTY, true);
    view_->setFrameShape(QFrame::NoFrame);
    QString script;
    if (config_) {
        try {
            script = QString::fromStdString(settings::teleprompter_script.get(*config_));
        } catch (...) {
        }
    }
    view_->setPlainText(script);
    apply_script_style();
    col->addWidget(view_, 1);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { on_scroll_changed(v); });
    connect(view_, &QTextEdit::textChanged, this, [this] { on_text_changed(); });

    guide_ = new QFrame(card_);
    guide_->setObjectName(QStringLiteral("tp_guide"));
    guide_->setAttribute(Qt::WA_TransparentForMouseEvents);
    set_stylesheet(guide_, QStringLiteral(
        "#tp_guide { background: rgba(24,200,200,0.10); border: none;"
        " border-top: 1px solid rgba(24,200,200,0.55); border-bottom: 1px solid rgba(24,200,200,0.55); }"));
    guide_->hide();

    countdown_label_ = new QLabel(card_);
    countdown_label_->setObjectName(QStringLiteral("tp_countdown"));
    countdown_label_->setAlignment(Qt::AlignCenter);
    countdown_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    set_stylesheet(countdown_label_, QStringLiteral("color: %1; font-size: 120px; font-weight: 800; background: transparent;")
                                        .arg(QString::fromLatin1(kAccent)));
    countdown_label_->hide();

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(2, 0, 2, 0);
    hint_ = new QLabel(card_);
    hint_->setTextFormat(Qt::PlainText);
    set_stylesheet(hint_, QStringLiteral("color: #6a727f; font-size: 10px; background: transparent;"));
    footer->addWidget(hint_);
    footer->addStretch(1);
    footer->addWidget(new QSizeGrip(card_), 0, Qt::AlignBottom | Qt::AlignRight);
    col->addLayout(footer);

    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    countdown_timer_ = new QTimer(this);
    countdown_timer_->setInterval(kCountdownMs);
    connect(countdown_timer_, &QTimer::timeout, this, [this] { countdown_step(); });

    on_text_changed();
    setWindowOpacity(opacity_);
    set_eye_button();
    // The marker button and band from the stored mode, without saving.
    set_marker(marker_);
    restore_geometry();
    building_ = false;
}

QWidget* TeleprompterOverlay::build_bar() {
    auto* bar = new DragBar(card_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("TELEPROMPTER"), bar);
    set_stylesheet(title, QStringLiteral("color: %1; font-size: 12px; font-weight: 800; letter-spacing: 2px;"
                                        " padding-right: 6px; background: transparent;")
                             .arg(QString::fromLatin1(kAccent)));
    row->addWidget(title);
    row->addStretch(1);

    auto add = [&](ToolButton*& slot, const QString& glyph, const QString& desc, bool checkable,
                   std::function<void()> action) {
        slot = new ToolButton(glyph, desc, bar);
        slot->setCheckable(checkable);
        connect(slot, &ToolButton::hovered, this, [this](const QString& d) { set_caption(d, !d.isEmpty()); });
        connect(slot, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        row->addWidget(slot);
    };
    Controls& c = controls_;
    add(c.play, QStringLiteral("icon_resume"), QStringLiteral("Play / pause scrolling  (Space)"), false,
        [this] { toggle_play(); });
    add(c.top, QStringLiteral("\u2912"), QStringLiteral("Jump back to the top  (Home)"), false,
        [this] { scroll_to_top(); });
    add(c.voice, QStringLiteral("icon_mic"),
        QStringLiteral("Voice scroll: the script follows your speaking pace, and holds when you pause"), true,
        [this] { toggle_voice(); });
    row->addWidget(divider(bar));
    add(c.smaller, QStringLiteral("A\u2212"), QStringLiteral("Smaller text  (Ctrl and minus)"), false,
        [this] { change_font(-2); });
    add(c.bigger, QStringLiteral("A+"), QStringLiteral("Bigger text  (Ctrl and plus)"), false,
        [this] { change_font(2); });
    row->addWidget(divider(bar));
    add(c.slower, QStringLiteral("\u25bd"), QStringLiteral("Slower scroll speed  (Down arrow)"), false,
        [this] { change_speed(-1); });
    add(c.faster, QStringLiteral("\u25b3"), QStringLiteral("Faster scroll speed  (Up arrow)"), false,
        [this] { change_speed(1); });
    row->addWidget(divider(bar));
    add(c.opacity, QStringLiteral("\u25d0"), QStringLiteral("Cycle how see-through the overlay is"), false,
        [this] { cycle_opacity(); });
    add(c.marker, QStringLiteral("icon_pencil"), QString(), true, [this] {
        // The click flips the checked state itself; set_marker sets it right.
        cycle_marker();
    });
    add(c.position, QStringLiteral("\u2922"), QStringLiteral("Snap position: near webcam, right, or left"), false,
        [this] { cycle_position(); });
    row->addWidget(divider(bar));
    add(c.click_through, QStringLiteral("icon_cursor"),
        QStringLiteral("Click-through: work in the app behind this window while reading"), true,
        [this] { set_click_through(!click_through_); });
    add(c.eye, QStringLiteral("icon_eye_off"), QString(), false, [this] { toggle_capture(); });
    row->addWidget(divider(bar));
    add(c.hide, QStringLiteral("\u2715"), QStringLiteral("Hide the teleprompter  (Esc or Ctrl+Alt+P)"), false,
        [this] { hide(); });

    connect(bar, &DragBar::moved_to, this, [this](const QPoint& p) { move(p); });
    connect(bar, &DragBar::released, this, [this] { save_state(); });
    return bar;
}

void TeleprompterOverlay::apply_script_style() {
    set_stylesheet(view_, QStringLiteral("QTextEdit { background: transparent; color: %1; border: none;"
                                        " font-size: %2px; font-weight: 600;"
                                        " selection-background-color: %3; }")
                             .arg(QString::fromLatin1(kScriptColor))
                             .arg(font_px_)
                             .arg(QString::fromLatin1(kAccent)));
    QFont f = view_->font();
    f.setPixelSize(std::max(1, font_px_));
    f.setWeight(QFont::DemiBold);
    view_->setFont(f);
    view_->document()->setDefaultFont(f);
}

void TeleprompterOverlay::apply_opacity() { setWindowOpacity(opacity_); }

void TeleprompterOverlay::apply_capture() {
    try {
        os::overlay_window().set_capture_excluded(static_cast<std::uint64_t>(winId()), capture_hidden_);
    } catch (...) {
    }
}

void TeleprompterOverlay::apply_click_through() {
    try {
        os::overlay_window().set_click_through(static_cast<std::uint64_t>(winId()), click_through_);
    } catch (...) {
    }
}

void TeleprompterOverlay::set_eye_button() {
    if (!controls_.eye) return;
    if (capture_hidden_) {
        controls_.eye->set_glyph(QStringLiteral("icon_eye_off"));
        controls_.eye->setToolTip(QStringLiteral("Hidden from screen recording (click to show in capture)"));
    } else {
        controls_.eye->set_glyph(QStringLiteral("icon_eye"));
        controls_.eye->setToolTip(QStringLiteral("Visible in screen recording (click to hide from capture)"));
    }
    controls_.eye->setAccessibleName(controls_.eye->toolTip());
}

void TeleprompterOverlay::set_caption(const QString& text, bool hovered) {
    if (text.isEmpty()) {
        caption_->setText(QString::fromUtf8(kCaptionDefault));
        set_stylesheet(caption_, QStringLiteral("color: #8b93a1; font-size: 12px; background: transparent;"));
    } else {
        caption_->setText(text);
        set_stylesheet(caption_, QStringLiteral("color: #d7dde5; font-size: 12px; background: transparent;"));
    }
    (void)hovered;
}

void TeleprompterOverlay::rebuild_hint() {
    if (!shown_once_) return;
    const QString state = voice_on_ ? QStringLiteral("voice-paced")
                          : playing_ ? QStringLiteral("scrolling")
                                     : QStringLiteral("paused");
    QString text = QStringLiteral("%1 \u00b7 speed %2 (%3 lines/min) \u00b7 %4px \u00b7 %5% \u00b7 %6")
                       .arg(state)
                       .arg(speed_)
                       .arg(lines_per_minute(speed_))
                       .arg(font_px_)
                       .arg(static_cast<int>(std::lround(opacity_ * 100.0)))
                       .arg(capture_hidden_ ? QStringLiteral("hidden from recording")
                                            : QStringLiteral("visible in recording"));
    if (click_through_) text += QStringLiteral("  \u00b7  CLICK-THROUGH (Ctrl+Alt+P to control)");
    hint_->setText(text);
}

void TeleprompterOverlay::save_state() {
    if (!config_ || building_) return;
    try {
        const QRect g = geometry();
        const std::string script = view_->toPlainText().toStdString();
        config_->update([&](json& tree) {
            settings::teleprompter_geo.put(tree, json::array({g.x(), g.y(), g.width(), g.height()}));
            settings::teleprompter_font_px.put(tree, font_px_);
            settings::teleprompter_speed.put(tree, speed_);
            settings::teleprompter_opacity.put(tree, opacity_);
            settings::teleprompter_capture_hidden.put(tree, capture_hidden_);
            settings::teleprompter_reading_marker.put(tree, marker_.toStdString());
            settings::teleprompter_reading_guide.put(tree, marker_ == QLatin1String("bar"));
            settings::teleprompter_countdown.put(tree, countdown_on_);
            settings::teleprompter_script.put(tree, script);
        });
    } catch (const std::exception& e) {
        log::warningf("Teleprompter state could not be saved: %s", e.what());
    } catch (...) {
    }
}

QRect TeleprompterOverlay::reference_area() const {
    QScreen* s = QGuiApplication::screenAt(QCursor::pos());
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
}

void TeleprompterOverlay::restore_geometry() {
    json geo;
    if (config_) {
        try {
            geo = settings::teleprompter_geo.get(*config_);
        } catch (...) {
        }
    }
    if (geo.is_array() && geo.size() == 4 && std::all_of(geo.begin(), geo.end(), [](const json& v) {
            return v.is_number() && std::isfinite(v.get<double>());
        })) {
        auto whole = [](const json& v) {
            return static_cast<int>(std::clamp(v.get<double>(), -1.0e6, 1.0e6));
        };
        setGeometry(whole(geo[0]), whole(geo[1]), std::max(kMinWidth, whole(geo[2])),
                    std::max(kMinHeight, whole(geo[3])));
    } else {
        const QRect a = reference_area();
        setGeometry(a.right() - 620 - 40, a.top() + 80, 620, 560);
    }
    keep_reachable();
}

// A stored place may lie on a monitor that is gone: unless enough of the
// control bar is on some connected screen, the window moves onto the
// reference area, where the whole of it can be reached.
void TeleprompterOverlay::keep_reachable() {
    const QRect g = geometry();
    const QRect bar(g.x() + kOuterMargin, g.y() + kOuterMargin, std::max(0, g.width() - 2 * kOuterMargin),
                    kBarHeight);
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect on = bar.intersected(s->availableGeometry());
        if (on.width() >= kReachablePx && on.height() >= kBarHeight / 2) return;
    }
    const QRect a = reference_area();
    const int x = std::clamp(g.x(), a.left(), std::max(a.left(), a.right() + 1 - g.width()));
    const int y = std::clamp(g.y(), a.top(), std::max(a.top(), a.bottom() + 1 - g.height()));
    move(x, y);
}

void TeleprompterOverlay::move_to_preset(const QString& preset) {
    const QRect a = reference_area();
    const int w = width();
    int x = 0;
    int y = 0;
    if (preset == QLatin1String("top")) {
        x = a.left() + static_cast<int>(std::floor((a.width() - w) / 2.0));
        y = a.top() + 24;
    } else if (preset == QLatin1String("left")) {
        x = a.left() + 40;
        y = a.top() + 80;
    } else {
        x = a.right() - w - 40;
        y = a.top() + 80;
    }
    move(std::max(x, a.left()), std::max(y, a.top()));
}

void TeleprompterOverlay::cycle_position() {
    std::string current = "right";
    if (config_) {
        try {
            current = settings::teleprompter_position.get(*config_);
        } catch (...) {
        }
    }
    const QString next = current == "right" ? QStringLiteral("top")
                         : current == "top" ? QStringLiteral("left")
                         : current == "left" ? QStringLiteral("right")
                                             : QStringLiteral("top");
    if (config_) {
        try {
            settings::teleprompter_position.set(*config_, next.toStdString());
        } catch (...) {
        }
    }
    move_to_preset(next);
    rebuild_hint();
    save_state();
}

void TeleprompterOverlay::change_font(int delta) {
    font_px_ = std::clamp(font_px_ + delta, kFontMin, kFontMax);
    apply_script_style();
    reposition_overlays();
    refresh_highlight();
    rebuild_hint();
    save_state();
}

void TeleprompterOverlay::change_speed(int delta) {
    speed_ = std::clamp(speed_ + delta, 1, 10);
    rebuild_hint();
    save_state();
}

void TeleprompterOverlay::cycle_opacity() {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < kOpacitySteps.size(); ++i)
        if (std::fabs(kOpacitySteps[i] - opacity_) < std::fabs(kOpacitySteps[nearest] - opacity_)) nearest = i;
    opacity_ = kOpacitySteps[(nearest + 1) % kOpacitySteps.size()];
    apply_opacity();
    rebuild_hint();
    save_state();
}

void TeleprompterOverlay::toggle_capture() {
    capture_hidden_ = !capture_hidden_;
    apply_capture();
    set_eye_button();
    rebuild_hint();
    save_state();
}

void TeleprompterOverlay::set_click_through(bool on) {
    click_through_ = on;
    apply_click_through();
    if (controls_.click_through) controls_.click_through->setChecked(on);
    rebuild_hint();
}

void TeleprompterOverlay::show_prompter() {
    shown_once_ = true;
    apply_opacity();
    keep_reachable();
    show();
    raise();
    activateWindow();
    apply_capture();
    set_eye_button();
    reposition_overlays();
    refresh_highlight();
    rebuild_hint();
    view_->setFocus(Qt::OtherFocusReason);
}

void TeleprompterOverlay::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    apply_capture();
    reposition_overlays();
}

void TeleprompterOverlay::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    shadow_->set_card(QRect(QPoint(kOuterMargin, kOuterMargin), size() - QSize(2 * kOuterMargin, 2 * kOuterMargin)),
                      theme::PANEL_RADIUS);
    reposition_overlays();
    refresh_highlight();
}

void TeleprompterOverlay::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (e->spontaneous()) return;  // minimised by the system, not hidden by us
    try {
        if (voice_on_) set_voice(false);
        set_playing(false);
        stop_countdown();
        if (click_through_) set_click_through(false);
    } catch (...) {
    }
    save_state();
}

void TeleprompterOverlay::closeEvent(QCloseEvent* e) {
    if (voice_) voice_->stop();
    save_state();
    QWidget::closeEvent(e);
}

void TeleprompterOverlay::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Space:
        toggle_play();
        return;
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Up:
        change_speed(1);
        return;
    case Qt::Key_Down:
        change_speed(-1);
        return;
    case Qt::Key_Home:
        scroll_to_top();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (ctrl) {
            change_font(2);
            return;
        }
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (ctrl) {
            change_font(-2);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

QString TeleprompterOverlay::edge_at(const QPoint& p) const {
    const bool l = p.x() < kResizeMargin;
    const bool r = p.x() >= width() - kResizeMargin;
    const bool t = p.y() < kResizeMargin;
    const bool b = p.y() >= height() - kResizeMargin;
    if (t && l) return QStringLiteral("tl");
    if (t && r) return QStringLiteral("tr");
    if (b && l) return QStringLiteral("bl");
    if (b && r) return QStringLiteral("br");
    if (l) return QStringLiteral("l");
    if (r) return QStringLiteral("r");
    if (t) return QStringLiteral("t");
    if (b) return QStringLiteral("b");
    return QString();
}

void TeleprompterOverlay::mousePressEvent(QMouseEvent* e) {
    const QString edge = e->button() == Qt::LeftButton ? edge_at(e->position().toPoint()) : QString();
    if (edge.isEmpty()) {
        QWidget::mousePressEvent(e);
        return;
    }
    resize_edge_ = edge;
    resize_start_ = e->globalPosition().toPoint();
    resize_geo0_ = geometry();
    e->accept();
}

void TeleprompterOverlay::mouseMoveEvent(QMouseEvent* e) {
    if (resize_edge_.isEmpty()) {
        const QString edge = edge_at(e->position().toPoint());
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (edge == QLatin1String("l") || edge == QLatin1String("r")) shape = Qt::SizeHorCursor;
        else if (edge == QLatin1String("t") || edge == QLatin1String("b")) shape = Qt::SizeVerCursor;
        else if (edge == QLatin1String("tl") || edge == QLatin1String("br")) shape = Qt::SizeFDiagCursor;
        else if (edge == QLatin1String("tr") || edge == QLatin1String("bl")) shape = Qt::SizeBDiagCursor;
        setCursor(shape);
        QWidget::mouseMoveEvent(e);
        return;
    }
    const QPoint d = e->globalPosition().toPoint() - resize_start_;
    QRect g = resize_geo0_;
    if (resize_edge_.contains(QLatin1Char('l'))) {
        const int w = std::max(minimumWidth(), resize_geo0_.width() - d.x());
        g.setX(resize_geo0_.x() + (resize_geo0_.width() - w));
        g.setWidth(w);
    }
    if (resize_edge_.contains(QLatin1Char('r'))) g.setWidth(std::max(minimumWidth(), resize_geo0_.width() + d.x()));
    if (resize_edge_.contains(QLatin1Char('t'))) {
        const int h = std::max(minimumHeight(), resize_geo0_.height() - d.y());
        g.setY(resize_geo0_.y() + (resize_geo0_.height() - h));
        g.setHeight(h);
    }
    if (resize_edge_.contains(QLatin1Char('b')))
        g.setHeight(std::max(minimumHeight(), resize_geo0_.height() + d.y()));
    setGeometry(g);
    e->accept();
}

void TeleprompterOverlay::mouseReleaseEvent(QMouseEvent* e) {
    if (!resize_edge_.isEmpty() && e->button() == Qt::LeftButton) {
        resize_edge_.clear();
        save_state();
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

// ------------------------------------------------------- shared instance

TeleprompterOverlay* shared_teleprompter() { return instance().data(); }

TeleprompterOverlay* toggle_teleprompter(ConfigManager* config) {
    try {
        QPointer<TeleprompterOverlay>& p = instance();
        if (p) {
            if (p->isVisible() && p->click_through()) {
                p->set_click_through(false);
                p->raise();
                p->activateWindow();
            } else if (p->isVisible()) {
                p->hide();
            } else {
                p->show_prompter();
            }
            return p.data();
        }
        p = new TeleprompterOverlay(config);
        p->show_prompter();
        return p.data();
    } catch (const std::exception& e) {
        log::warningf("Teleprompter could not be shown: %s", e.what());
    } catch (...) {
        log::warning("Teleprompter could not be shown");
    }
    return nullptr;
}

}  // namespace orvane::gui::teleprompter
