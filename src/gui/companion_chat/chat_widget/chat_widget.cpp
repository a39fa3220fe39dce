#include "gui/companion_chat/chat_widget/chat_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QTextCursor>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "ai/model_setup.h"
#include "ai/action_log.h"
#include "ai/chat_engine.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "ai/situation.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/companion_schedule.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/companion_chat/chat_widget/chat_helpers.h"
#include "gui/companion_chat/chat_widget/chat_text.h"
#include "gui/companion_chat/chat_widget/mic_dictation.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/anywhere/screenshot_assist/screenshot_review.h"
#include "monitor/privacy.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/companion_chat/companion/chat_workers.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/themes.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"
#include "oslayer/os.h"

namespace orvane::gui::chat {

using theme::palettes::set_stylesheet;

// ---------------------------------------------------------------- geometry

namespace geometry {

ModeBox mode_box(const QString& mode, const QString& position, const QRect& a) {
    ModeBox b;
    if (mode == QLatin1String("sidebar")) {
        const int h = a.height() - 32;
        const int left = position == QLatin1String("right") ? a.right() - 360 - 12 : a.left() + 12;
        b.rect = QRect(left, a.top() + 16, 360, h);
        b.min = QSize(360, std::min(360, a.height()));
        b.max = QSize(360, a.height());
        return b;
    }
    b.rect = QRect(a.right() - 360 - 16, a.bottom() - 460 - 48, 360, 460);
    b.min = QSize(320, 360);
    b.max = QSize(520, 800);
    return b;
}

QRect clear_of(QRect rect, const std::vector<QRect>& zones, const QRect& a) {
    constexpr int gap = 8;
    for (const QRect& zone : zones) {
        if (zone.isEmpty() || !rect.intersects(zone)) continue;
        QRect up = rect;
        up.moveBottom(zone.top() - gap);
        QRect left = rect;
        left.moveRight(zone.left() - gap);
        if (up.top() >= a.top()) rect = up;
        else if (left.left() >= a.left()) rect = left;
    }
    return rect;
}

QPoint orb_position(std::optional<int> x, std::optional<int> y, const QRect& a) {
    const int size = Bubble::SIZE;
    if (x && y) {
        const int lo_x = a.left() + 4, hi_x = a.right() + 1 - size - 4;
        const int lo_y = a.top() + 4, hi_y = a.bottom() + 1 - size - 4;
        return {std::clamp(*x, lo_x, std::max(lo_x, hi_x)), std::clamp(*y, lo_y, std::max(lo_y, hi_y))};
    }
    return {a.right() - size - 20, a.bottom() - size - 60};
}

QRect expanded(const QPoint& anchor, const QSize& size, const QRect& a) {
    int left = anchor.x() - size.width() + 28;
    int top = anchor.y() - size.height() + 28;
    if (left < a.left() + 8) left = anchor.x() - 28;
    if (top < a.top() + 8) top = anchor.y() - 28;
    const int hi_x = a.right() + 1 - size.width() - 8, hi_y = a.bottom() + 1 - size.height() - 8;
    left = std::clamp(left, a.left() + 8, std::max(a.left() + 8, hi_x));
    top = std::clamp(top, a.top() + 8, std::max(a.top() + 8, hi_y));
    return {QPoint(left, top), size};
}

QRect centred(const QRect& a, const QSize& min, const QSize& max) {
    // Whole-number percentages: 82 % of 600 is 492, not 491.99….
    int w = std::min(540, a.width() * 55 / 100);
    int h = std::min(680, a.height() * 82 / 100);
    w = std::clamp(w, min.width(), std::max(min.width(), max.width()));
    h = std::clamp(h, min.height(), std::max(min.height(), max.height()));
    return {a.left() + (a.width() - w) / 2, a.top() + (a.height() - h) / 2, w, h};
}

QRect slide_start(const QRect& end, bool from_left) {
    const int dx = end.width() + 24;
    return end.translated(from_left ? -dx : dx, 0);
}

}  // namespace geometry

// ------------------------------------------------------------- the seams

namespace {

std::mutex& choice_mu() {
    static std::mutex mu;
    return mu;
}
ChatWidget::ScreenChoice& installed_choice() {
    static ChatWidget::ScreenChoice choice;
    return choice;
}

QRect default_area(const std::optional<QPoint>& at) {
    return at ? surfaces::screen_geometry(*at) : surfaces::screen_geometry();
}

json block_get(const ConfigManager& c, const char* key, const json& def) {
    try {
        return c.get({"chat_widget", key}, def);
    } catch (...) {
        return def;
    }
}

QString block_text(const ConfigManager& c, const char* key, const char* def) {
    const json v = block_get(c, key, json(def));
    return v.is_string() ? qs(v.get<std::string>()) : QString::fromLatin1(def);
}

std::optional<int> block_int(const ConfigManager& c, const char* key) {
    const json v = block_get(c, key, json());
    if (v.is_number()) return static_cast<int>(v.get<double>());
    return std::nullopt;
}

QPushButton* icon_button(const QIcon& icon, int icon_px, const QString& tip, const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setIconSize(QSize(icon_px, icon_px));
    b->setFixedSize(28, 28);
    b->setToolTip(surfaces::plain_tip(tip));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

void ChatWidget::install_screen_choice(ScreenChoice choice) {
    std::lock_guard lock(choice_mu());
    installed_choice() = std::move(choice);
}

QRect ChatWidget::area(const std::optional<QPoint>& at) const {
    ScreenChoice choice;
    {
        std::lock_guard lock(choice_mu());
        choice = installed_choice();
    }
    try {
        return choice ? choice(at) : default_area(at);
    } catch (...) {
        log_caught("chat window: screen");
        return geometry();
    }
}

// -------------------------------------------------------------- the window

ChatWidget::ChatWidget(controls::UiPorts& ui, ConfigManager& config, ai::ConversationStore* conversation,
                       ai::ProfileStore* profile, MissionStore* missions, ai::ProposalFeedbackStore* feedback,
                       GoalStore* goals, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      config_(config),
      conversation_(conversation),
      profile_(profile),
      missions_(missions),
      feedback_(feedback),
      goals_(goals) {
    setObjectName(QStringLiteral("chatWidget"));
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    setAttribute(Qt::WA_TranslucentBackground);
    // Shown beside the main window at start, it never takes the keyboard
    // from it; the summoned presentations activate it themselves.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumWidth(320);
    setup_ui();
    apply_theme();
    if (conversation_) {
        render_history();
        connect(conversation_, &ai::ConversationStore::message_added, this, &ChatWidget::on_message_added);
        connect(conversation_, &ai::ConversationStore::cleared, this, &ChatWidget::on_store_cleared);
    }
}

ChatWidget::~ChatWidget() {
    if (bubble_) delete bubble_.data();
    if (cowork_pill_) delete cowork_pill_.data();
}

void ChatWidget::setup_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("card"));
    card_->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(card_);
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setColor(QColor(0, 0, 0, 160));
    shadow->setBlurRadius(48);
    shadow->setOffset(0, 14);
    card_->setGraphicsEffect(shadow);

    auto* cl = new QVBoxLayout(card_);
    cl->setContentsMargins(0, 0, 0, 12);
    cl->setSpacing(0);

    auto* header = new QWidget(card_);
    header->setObjectName(QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(46);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(14, 0, 10, 0);
    hl->setSpacing(6);
    auto* mark = new QLabel(header);
    mark->setPixmap(theme::icons::pixmap_zuveve_mark_small(18, theme::BRAND_TEAL()));
    hl->addWidget(mark);
    auto* title = new QLabel(QString::fromLatin1(kTitle), header);
    title->setObjectName(QStringLiteral("title"));
    hl->addWidget(title);
    hl->addStretch(1);
    const auto& pal = theme::themes::get_palette(QStringLiteral("dark"));
    gear_ = icon_button(theme::icons::icon_gear(pal["text2"], 15), 15, QStringLiteral("Companion options"), "gear", header);
    minimize_ = icon_button(theme::icons::make_minimize_icon(pal["text2"], 14), 14, QStringLiteral("Minimize to bubble"),
                            "minimize", header);
    close_ = icon_button(theme::icons::make_close_icon(pal["text2"], 14), 14, QStringLiteral("Close"), "close", header);
    hl->addWidget(gear_);
    hl->addWidget(minimize_);
    hl->addWidget(close_);
    connect(gear_, &QPushButton::clicked, this, &ChatWidget::open_gear_menu);
    connect(minimize_, &QPushButton::clicked, this, &ChatWidget::toggle_minimize);
    connect(close_, &QPushButton::clicked, this, &ChatWidget::hide_widget);
    cl->addWidget(header);
    cowork_banner_ = build_cowork_banner();
    cl->addWidget(cowork_banner_);

    scroll_ = new QScrollArea(card_);
    scroll_->setObjectName(QStringLiteral("messages"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setMinimumHeight(280);
    scroll_->setFrameShape(QFrame::NoFrame);
    column_host_ = new QWidget;
    column_host_->setObjectName(QStringLiteral("column"));
    column_ = new QVBoxLayout(column_host_);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(8);
    column_->addStretch(1);
    scroll_->setWidget(column_host_);
    cl->addWidget(scroll_, 1);

    auto* divider = new QWidget(card_);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);
    cl->addWidget(divider);

    auto* composer = new QHBoxLayout;
    composer->setContentsMargins(12, 8, 12, 0);
    composer->setSpacing(8);
    mic_ = new QPushButton(card_);
    mic_->setObjectName(QStringLiteral("mic"));
    const QIcon mic_icon = theme::icons::icon_mic(pal["cw_text_muted"], 20);
    mic_->setIcon(mic_icon);
    mic_->setIconSize(QSize(20, 20));
    mic_->setFixedSize(COMPOSER_H, COMPOSER_H);
    mic_->setCursor(Qt::PointingHandCursor);
    mic_->setAccessibleName(QStringLiteral("Voice input"));
    mic_->setAccessibleDescription(QStringLiteral("Dictate your message instead of typing."));
    input_ = new GrowingInput(card_);
    input_->setObjectName(QStringLiteral("input"));
    input_->setPlaceholderText(QString::fromUtf8(kPlaceholder));
    send_ = new QPushButton(QStringLiteral("Send"), card_);
    send_->setObjectName(QStringLiteral("send"));
    send_->setCursor(Qt::PointingHandCursor);
    composer->addWidget(mic_, 0, Qt::AlignBottom);
    composer->addWidget(input_, 1, Qt::AlignBottom);
    composer->addWidget(send_, 0, Qt::AlignBottom);
    cl->addLayout(composer);
    MicDictation::Hooks mic;
    mic.input_text = [this] { return input_->toPlainText(); };
    mic.set_input = [this](const QString& text) {
        input_->setPlainText(text);
        input_->moveCursor(QTextCursor::End);
    };
    mic.focus_input = [this] { input_->setFocus(); };
    mic.set_placeholder = [this](const QString& text) { input_->setPlaceholderText(text); };
    mic.rest_placeholder = QString::fromUtf8(kPlaceholder);
    mic.soft_miss_placeholder = true;
    mic.rest_icon = mic_icon;
    mic.on_error = [this](const QString& text) {
        // Shown where the person will see it: the window first when
        // nothing of the companion is on screen.
        if (!isVisible() && !(bubble_ && bubble_->isVisible())) show_and_raise();
        add_bubble(text, false);
    };
    dictation_ = new MicDictation(mic_, &config_, std::move(mic), this);
    connect(input_, &GrowingInput::returnPressed, this, &ChatWidget::send_from_input);
    connect(send_, &QPushButton::clicked, this, &ChatWidget::send_from_input);
}

QString ChatWidget::build_stylesheet() const {
    const json name = config_.get({"settings", "theme"}, "dark");
    const auto& p = theme::themes::get_palette(name.is_string() ? qs(name.get<std::string>()) : QStringLiteral("dark"));
    const QString font = theme::typography::css_font_stack();
    QString s;
    s += QStringLiteral("QWidget { color: %1; font-family: %2; font-size: 12px; }").arg(p["cw_text"], font);
    s += QStringLiteral(
             "QPlainTextEdit#input { background: %1; border: 1px solid %2; border-radius: 16px; padding: 10px 10px; "
             "font-size: 13px; } QPlainTextEdit#input:focus { border: 1px solid %3; }")
             .arg(p["cw_input_bg"], p["cw_input_border"], p["accent"]);
    s += QStringLiteral(
             "QPushButton { background: %1; color: %5; border: none; border-radius: 8px; } "
             "QPushButton:hover { background: %2; } QPushButton:disabled { background: %3; color: %4; }")
             .arg(p["accent"], p["accent_hover"], p["btn_secondary"], p["text3"],
                  // dark ink on the accent: white there reads at about 2:1
                  QLatin1String(theme::TEXT_ON_BRAND));
    s += QStringLiteral(
             "QScrollBar:vertical { width: 6px; background: transparent; margin: 0px; } "
             "QScrollBar::handle:vertical { background: %1; min-height: 24px; border-radius: 3px; } "
             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }")
             .arg(p["scrollbar"]);
    s += QStringLiteral("#header { background: %1; border-top-left-radius: 14px; border-top-right-radius: 14px; "
                        "border-bottom: 1px solid %2; }")
             .arg(p["cw_header"], p["cw_header_border"]);
    s += QStringLiteral("QLabel#title { font-size: 13px; font-weight: 600; color: %1; background: transparent; }")
             .arg(p["accent_text"]);
    s += QStringLiteral("QScrollArea#messages, QWidget#column { background: %1; }").arg(p["cw_chat_bg"]);
    s += QStringLiteral("#header QPushButton { background: transparent; border-radius: 6px; min-height: 0px; "
                        "padding: 0px; } #header QPushButton:hover { background: %1; } "
                        "#header QPushButton#close:hover { background: #c0392b; }")
             .arg(p["btn_secondary_hover"]);
    // A narrow Send leaves the field room for its whole placeholder at the
    // default width.
    s += QStringLiteral("QPushButton#send { background: %1; border-radius: 16px; min-width: 52px; padding: 0px 12px; "
                        "%2 } QPushButton#send:hover { background: %3; }")
             .arg(p["accent"], composer_box_qss(COMPOSER_H), p["accent_hover"]);
    // The recording look comes from the pulser; checked looks the same.
    s += QStringLiteral("QPushButton#mic { background: %1; border: 1px solid %2; border-radius: %3px; padding: 0px; "
                        "font-size: 15px; %4 } QPushButton#mic:hover { background: %5; }")
             .arg(p["btn_secondary"], p["border1"])
             .arg(COMPOSER_H / 2)
             .arg(composer_box_qss(COMPOSER_H, 1, true), p["btn_secondary_hover"]);
    s += QStringLiteral("#divider { background: %1; }").arg(p["cw_divider"]);
    s += QStringLiteral("QLabel#messageText { font-size: 13px; background: transparent; border: none; }");
    // The card keeps one look whatever the theme.
    s += QStringLiteral(
        "QWidget#card { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2c3243, stop:0.08 #232838, "
        "stop:0.5 #181c25, stop:1 #10131a); border-radius: 18px; border: 1px solid rgba(120, 220, 220, 36); "
        "border-top: 1px solid rgba(255, 255, 255, 90); }");
    return s;
}

QString ChatWidget::configured_mode() const { return block_text(config_, "mode", "floating"); }

void ChatWidget::apply_theme() {
    mode_ = configured_mode();
    // A running session keeps the card, whatever the orb setting says.
    if (cowork_ && mode_ == QLatin1String("bubble")) mode_ = QStringLiteral("floating");
    position_ = block_text(config_, "position", "right");
    const json top = block_get(config_, "always_on_top", json(true));
    on_top_ = top.is_boolean() ? top.get<bool>() : true;
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Tool | Qt::NoDropShadowWindowHint;
    if (on_top_) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    set_stylesheet(this, build_stylesheet());
    apply_mode_geometry(mode_);
}

void ChatWidget::apply_mode_geometry(const QString& mode) {
    geometry::ModeBox b = geometry::mode_box(mode, position_, area());
    setMinimumSize(b.min);
    setMaximumSize(b.max);
    if (mode != QLatin1String("sidebar")) {
        // The floating card never covers the corner where the program's
        // other windows show their toasts.
        std::vector<QRect> zones;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && !w->isMinimized() && qobject_cast<QMainWindow*>(w))
                zones.push_back(surfaces::toast_zone(w));
        b.rect = geometry::clear_of(b.rect, zones, area());
    }
    setGeometry(b.rect);
}

void ChatWidget::set_ai(std::shared_ptr<ai::ChatEngine> engine) { engine_ = std::move(engine); }

void ChatWidget::update_context(const json& context) { context_ = context.is_object() ? context : json::object(); }

void ChatWidget::protect(QWidget* w, bool on) {
    if (!w) return;
    try {
        if (os::CaptureProtection* cp = os::platform().capture_protection)
            cp->set_window_capture_protection(static_cast<std::uint64_t>(w->winId()), on);
    } catch (...) {
        log_caught("chat window: capture protection");
    }
}

void ChatWidget::set_capture_excluded(bool excluded) {
    capture_excluded_ = excluded;
    protect(this, excluded);
    if (bubble_) protect(bubble_, excluded);
    if (cowork_pill_) protect(cowork_pill_, excluded);
}

void ChatWidget::apply_window_material() {
    try {
        os::WindowMaterial* m = os::platform().window_material;
        if (!m) return;
        const auto id = static_cast<std::uint64_t>(winId());
        if (m->backdrop_supported()) m->set_attribute(id, os::kAttrDarkCaption, 1);
        m->set_attribute(id, os::kAttrCornerPreference, 1);
        m->set_attribute(id, os::kAttrBorderColor, os::kColorNone);
    } catch (...) {
        log_caught("chat window: window material");
    }
}

void ChatWidget::show_and_raise() {
    if (suppress_raise_once_) {
        suppress_raise_once_ = false;
        return;
    }
    if (bubble_) {
        bubble_->hide();
        bubble_->deleteLater();
        bubble_ = nullptr;
    }
    if (mode_ == QLatin1String("bubble")) {
        show_bubble();
        return;
    }
    apply_mode_geometry(mode_);
    show();
    raise();
    slide_in();
    scroll_to_bottom_soon();
    apply_window_material();
}

void ChatWidget::animate_geometry(const QRect& from, const QRect& to, int ms) {
    if (slide_) slide_->stop();
    if (theme::motion::reduce_motion_enabled()) {
        setGeometry(to);
        return;
    }
    auto* a = new QPropertyAnimation(this, "geometry", this);
    a->setDuration(ms);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setEasingCurve(QEasingCurve::OutCubic);
    connect(a, &QAbstractAnimation::finished, a, &QObject::deleteLater);
    slide_ = a;
    a->start();
}

void ChatWidget::slide_in() {
    const QRect end = geometry();
    const bool from_left = mode_ == QLatin1String("sidebar") && position_ != QLatin1String("right");
    animate_geometry(geometry::slide_start(end, from_left), end, 220);
}

void ChatWidget::slide_in_from(const std::optional<QPoint>& anchor) {
    if (!anchor) {
        slide_in();
        return;
    }
    animate_geometry(QRect(anchor->x() - 4, anchor->y() - 4, 8, 8), geometry(), 180);
}

void ChatWidget::scroll_to_bottom_soon() {
    const auto down = [guard = QPointer<ChatWidget>(this)] {
        if (guard && guard->scroll_) guard->scroll_->verticalScrollBar()->setValue(
            guard->scroll_->verticalScrollBar()->maximum());
    };
    down();
    QTimer::singleShot(80, this, down);
}

void ChatWidget::focus_input_soon() {
    const auto focus = [guard = QPointer<ChatWidget>(this)] {
        if (!guard) return;
        if (guard->scroll_)
            guard->scroll_->verticalScrollBar()->setValue(guard->scroll_->verticalScrollBar()->maximum());
        if (guard->input_) guard->input_->setFocus(Qt::OtherFocusReason);
    };
    focus();
    QTimer::singleShot(80, this, focus);
}

void ChatWidget::show_bubble() {
    const bool fresh = !bubble_;
    if (fresh) {
        const auto& p = theme::themes::get_palette(QStringLiteral("dark"));
        bubble_ = new Bubble(QColor(p["accent"]));
        bubble_->setObjectName(QStringLiteral("companionOrb"));
        connect(bubble_, &Bubble::clicked, this, &ChatWidget::expand_from_bubble);
        connect(bubble_, &Bubble::moved, this, &ChatWidget::on_bubble_moved);
        if (capture_excluded_) protect(bubble_, true);
    }
    const QRect a = area(geometry().center());
    const QPoint at = geometry::orb_position(block_int(config_, "bubble_x"), block_int(config_, "bubble_y"), a);
    const bool pop = fresh && !theme::motion::reduce_motion_enabled();
    if (pop) bubble_->setWindowOpacity(0.0);
    bubble_->move(at);
    bubble_->show();
    bubble_->raise();
    if (pop) {
        try {
            theme::motion::animate(bubble_, "pos", at, 180, theme::EASE_DECELERATE, QVariant(at + QPoint(0, 10)));
            theme::motion::animate(bubble_, "windowOpacity", 1.0, 180, theme::EASE_DECELERATE, QVariant(0.0));
        } catch (...) {
            bubble_->setWindowOpacity(1.0);
        }
    }
    hide();
}

void ChatWidget::on_bubble_moved(int x, int y) {
    try {
        config_.update([x, y](json& tree) {
            tree["chat_widget"]["bubble_x"] = x;
            tree["chat_widget"]["bubble_y"] = y;
        });
    } catch (...) {
        log_caught("chat window: save the orb's place");
    }
}

void ChatWidget::expand_from_bubble() {
    std::optional<QPoint> anchor;
    if (bubble_) {
        anchor = bubble_->geometry().center();
        bubble_->hide();
    }
    const QString remembered = mode_;
    if (mode_ == QLatin1String("bubble")) mode_ = QStringLiteral("floating");
    apply_mode_geometry(mode_);
    if (anchor && mode_ != QLatin1String("sidebar"))
        setGeometry(geometry::expanded(*anchor, geometry().size(), area(*anchor)));
    // The orb is only hidden: the card stands in for it.
    show();
    raise();
    slide_in_from(anchor);
    scroll_to_bottom_soon();
    mode_ = remembered;
}

void ChatWidget::summon_centered() {
    if (bubble_) {
        bubble_->hide();
        bubble_->deleteLater();
        bubble_ = nullptr;
    }
    setGeometry(geometry::centred(area(), minimumSize(), maximumSize()));
    centred_ = true;
    show();
    raise();
    try {
        activateWindow();
    } catch (...) {
        log_caught("chat window: activate");
    }
    focus_input_soon();
}

void ChatWidget::summon_docked() {
    centred_ = false;
    if (mode_ == QLatin1String("bubble")) {
        if (!bubble_) show_bubble();
        expand_from_bubble();
    } else {
        suppress_raise_once_ = false;
        show_and_raise();
    }
    try {
        activateWindow();
    } catch (...) {
        log_caught("chat window: activate");
    }
    focus_input_soon();
}

void ChatWidget::put_away() {
    if (!cowork_ && mode_ == QLatin1String("bubble")) {
        centred_ = false;
        show_bubble();
        return;
    }
    hide_widget();
}

bool ChatWidget::toggle_docked() {
    if (isVisible()) {
        put_away();
        return false;
    }
    summon_docked();
    return true;
}

void ChatWidget::hide_widget() {
    // During a session the window never goes without a sign on screen.
    if (cowork_) {
        minimize_to_cowork_pill();
        return;
    }
    if (bubble_) bubble_->hide();
    hide();
    centred_ = false;
}

void ChatWidget::toggle_minimize() {
    if (cowork_) minimize_to_cowork_pill();
    else show_bubble();
}

void ChatWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && centred_) {
        centred_ = false;
        hide();
        emit dismiss_helm_requested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && mode_ != QLatin1String("sidebar"))
        drag_offset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(e);
}

void ChatWidget::mouseMoveEvent(QMouseEvent* e) {
    if (drag_offset_ && (e->buttons() & Qt::LeftButton) && mode_ != QLatin1String("sidebar"))
        move(e->globalPosition().toPoint() - *drag_offset_);
    QWidget::mouseMoveEvent(e);
}

void ChatWidget::mouseReleaseEvent(QMouseEvent* e) {
    drag_offset_.reset();
    QWidget::mouseReleaseEvent(e);
}

void ChatWidget::open_gear_menu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QString::fromLatin1(kTurnOff), this, &ChatWidget::disable_companion);
    menu->addAction(QString::fromUtf8(kSettings), this, &ChatWidget::settings_requested);
    menu->popup(gear_->mapToGlobal(gear_->rect().bottomRight()));
}

void ChatWidget::disable_companion() {
    try {
        config_.update([](json& tree) {
            tree["chat_widget"]["show_on_startup"] = false;
            tree["chat_widget"]["enabled"] = false;
        });
    } catch (...) {
        log_caught("chat window: turn off");
    }
    emit presence_changed();
    hide_widget();
}

// ------------------------------------------------------------------ rows

namespace {

constexpr char kRoleProp[] = "zuveve_role";
constexpr char kTsProp[] = "zuveve_ts";
constexpr char kBubbleProp[] = "zuveve_bubble";
constexpr char kAmber[] = "#E8A13C";

QString palette_name(const ConfigManager& c) {
    try {
        const json name = c.get({"settings", "theme"}, "dark");
        return name.is_string() ? qs(name.get<std::string>()) : QStringLiteral("dark");
    } catch (...) {
        return QStringLiteral("dark");
    }
}

QLabel* small_line(const QString& text, const QString& color, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setText(text);
    set_stylesheet(l, QStringLiteral("QLabel { color: %1; font-size: 11px; %2 background: transparent; }")
                          .arg(color, bold ? QStringLiteral("font-weight: 700;") : QString()));
    return l;
}

json stats_of(MissionStore& m) {
    const DailyStats s = m.today_stats();
    json out{{"focused_minutes", s.focused_minutes},
             {"distracted_minutes", s.distracted_minutes},
             {"nudges_sent", s.nudges_sent},
             {"tasks_completed", s.tasks_completed}};
    try {
        json top = json::array(), recurring = json::array();
        for (const DigestRow& r : m.today_distraction_digest(5))
            top.push_back({{"app", r.app}, {"off_task", r.off_task}, {"total", r.total}});
        for (const RecurringRow& r : m.recurring_distractions(7, 3))
            recurring.push_back({{"app", r.app}, {"days", r.days}, {"off_task", r.off_task}});
        out["top_distractions"] = std::move(top);
        out["recurring_distractions"] = std::move(recurring);
    } catch (...) {
        log_caught("chat window: distraction digest");
    }
    return out;
}

}  // namespace

struct ChatWidget::TurnState {
    QPointer<QWidget> loading;
    QPointer<QFrame> bubble;
    QPointer<QLabel> label;
    bool streamed = false;
};

void ChatWidget::insert_row(QWidget* row) {
    column_->insertWidget(column_->count() - 1, row);
    fade_in_new_bubble(row);
    QTimer::singleShot(60, this, [guard = QPointer<ChatWidget>(this)] {
        if (guard && guard->scroll_)
            guard->scroll_->verticalScrollBar()->setValue(guard->scroll_->verticalScrollBar()->maximum());
    });
}

void ChatWidget::fade_in_new_bubble(QWidget* row) {
    if (!row || theme::motion::reduce_motion_enabled()) return;
    auto* effect = new QGraphicsOpacityEffect(row);
    effect->setOpacity(0.0);
    row->setGraphicsEffect(effect);
    auto* a = new QPropertyAnimation(effect, "opacity", effect);
    a->setDuration(120);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<QWidget> guard(row);
    QPointer<QGraphicsOpacityEffect> mine(effect);
    connect(a, &QAbstractAnimation::finished, row, [guard, mine] {
        // Only the effect this fade put there goes.
        if (guard && mine && guard->graphicsEffect() == mine.data()) guard->setGraphicsEffect(nullptr);
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChatWidget::remove_bubble(QWidget* w) {
    if (!w) return;
    QWidget* row = w;
    while (row && row->parentWidget() != column_host_) row = row->parentWidget();
    if (!row) return;
    column_->removeWidget(row);
    row->hide();
    row->deleteLater();
}

QWidget* ChatWidget::add_loading_bubble() {
    const auto& p = theme::themes::get_palette(palette_name(config_));
    auto* row = new QWidget(column_host_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(row);
    frame->setObjectName(QStringLiteral("loadingBubble"));
    set_stylesheet(frame, QStringLiteral("QFrame#loadingBubble { background: %1; border: 1px solid %2; "
                                         "border-radius: 12px; }")
                              .arg(p["cw_bubble_ai_bg"], p["cw_bubble_ai_brd"]));
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(14, 10, 14, 10);
    auto* shimmer = new theme::motion::LoadingShimmer(140, 10, frame);
    fl->addWidget(shimmer);
    h->addWidget(frame);
    h->addStretch(1);
    insert_row(row);
    return row;
}

QFrame* ChatWidget::add_bubble(const QString& text, bool is_user, const json& changes,
                               std::optional<double> timestamp, bool force_confirm) {
    const double ts = timestamp.value_or(orvane::now());
    const auto& p = theme::themes::get_palette(palette_name(config_));
    auto* row = new QWidget(column_host_);
    row->setObjectName(QStringLiteral("messageRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* bubble = new QFrame(row);
    bubble->setObjectName(QStringLiteral("bubble"));
    bubble->setProperty(kRoleProp, is_user ? "user" : "assistant");
    bubble->setProperty(kTsProp, ts);
    bubble->setProperty(kBubbleProp, true);
    auto* bl = new QVBoxLayout(bubble);
    bl->setContentsMargins(14, 11, 14, 11);
    bl->setSpacing(6);
    QString text_color;
    if (is_user) {
        QColor accent(p["accent"]);
        const QString top = accent.isValid() ? accent.lighter(112).name() : QString::fromLatin1(theme::DEFAULT_BRAND_TEAL_HOVER);
        const QString bottom = accent.isValid() ? accent.darker(116).name() : QString::fromLatin1(theme::DEFAULT_BRAND_TEAL_PRESS);
        text_color = QString::fromLatin1(theme::TEXT_ON_BRAND);
        set_stylesheet(bubble, QStringLiteral("QFrame#bubble { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                              "stop:0 %1, stop:1 %2); border-radius: 18px; "
                                              "border: 1px solid rgba(255, 255, 255, 22); } "
                                              "QLabel { color: %3; background: transparent; }")
                                   .arg(top, bottom, text_color));
    } else {
        text_color = p["cw_text"];
        set_stylesheet(bubble, QStringLiteral("QFrame#bubble { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                              "stop:0 %1, stop:1 %2); border-radius: 18px; border: 1px solid %3; } "
                                              "QLabel { color: %4; background: transparent; }")
                                   .arg(QString::fromLatin1(theme::BG_CARD_HOVER), QString::fromLatin1(theme::BG_CARD),
                                        QString::fromLatin1(theme::BORDER_SUBTLE), text_color));
        auto* header = new QWidget(bubble);
        auto* hl = new QHBoxLayout(header);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(6);
        auto* mark = new QLabel(header);
        mark->setPixmap(theme::icons::pixmap_zuveve_mark_small(16, theme::BRAND_TEAL()));
        auto* name = new QLabel(QString::fromLatin1(kTitle), header);
        set_stylesheet(name, QStringLiteral("QLabel { color: %1; font-size: 11px; font-weight: 600; "
                                            "letter-spacing: 0.4px; background: transparent; }")
                                 .arg(p["cw_text_muted"]));
        hl->addWidget(mark);
        hl->addWidget(name);
        hl->addStretch(1);
        bl->addWidget(header);
    }
    if (!text.isEmpty()) {
        auto* label = new QLabel(bubble);
        label->setObjectName(QStringLiteral("messageText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setText(text);
        QFont f = label->font();
        f.setPixelSize(13);
        label->setFont(f);
        bl->addWidget(label);
    }
    if (changes.is_array() && !changes.empty()) render_changes(bl, !text.isEmpty(), changes, force_confirm);
    if (!is_user && !text.isEmpty()) bl->addWidget(build_message_action_row(bubble, ts));
    const int visible = scroll_ ? scroll_->viewport()->width() : 0;
    bubble->setMaximumWidth(visible > 0 ? std::max(220, visible * 82 / 100) : 380);
    if (is_user) h->addStretch(1);
    h->addWidget(bubble);
    if (!is_user) h->addStretch(1);
    insert_row(row);
    return bubble;
}

QWidget* ChatWidget::build_message_action_row(QFrame* bubble, double ts) {
    const auto& p = theme::themes::get_palette(palette_name(config_));
    const QString muted = p["cw_text_muted"];
    auto* row = new QWidget(bubble);
    row->setObjectName(QStringLiteral("messageActions"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    const auto button = [&](const QIcon& icon, const char* tip, const char* name) {
        QPushButton* b = add_bubble_action_button(row, h, icon, tip, name);
        set_stylesheet(b, QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 6px; "
                                         "min-height: 0px; padding: 0px; } QPushButton:hover { background: rgba(255, "
                                         "255, 255, 18); }"));
        return b;
    };
    QPointer<QFrame> guard(bubble);
    connect(button(theme::icons::icon_copy(muted, 14), "Copy message", "copyMessage"), &QPushButton::clicked, this,
            [this, guard] {
                if (guard) copy_message_text(extract_message_text(guard));
            });
    connect(button(theme::icons::icon_reply(muted, 14), "Quote in reply", "quoteMessage"), &QPushButton::clicked, this,
            [this, guard] {
                if (guard) quote_in_input(extract_message_text(guard));
            });
    connect(button(theme::icons::icon_regenerate(muted, 14), "Regenerate response", "regenerateMessage"),
            &QPushButton::clicked, this, [this, guard] {
                if (guard) regenerate_from_bubble(guard);
            });
    h->addStretch(1);
    auto* time = new QLabel(format_timestamp(ts), row);
    time->setObjectName(QStringLiteral("messageTime"));
    time->setToolTip(format_timestamp(ts, true));
    set_stylesheet(time, QStringLiteral("QLabel { color: %1; font-size: 10px; background: transparent; }").arg(muted));
    h->addWidget(time);
    return row;
}

QString ChatWidget::extract_message_text(const QWidget* bubble) { return bubble_words(bubble); }

QList<QFrame*> ChatWidget::bubbles() const {
    QList<QFrame*> out;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* row = column_->itemAt(i)->widget();
        if (!row) continue;
        for (QFrame* f : row->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
            if (f->property(kBubbleProp).toBool()) out << f;
    }
    return out;
}

QWidget* ChatWidget::loading_row() const { return turn_ ? turn_->loading.data() : nullptr; }

QStringList ChatWidget::transcript() const {
    QStringList out;
    for (QFrame* b : bubbles()) {
        const QString text = extract_message_text(b);
        if (!text.isEmpty()) out << b->property(kRoleProp).toString() + QStringLiteral(": ") + text;
    }
    return out;
}

void ChatWidget::show_inline_toast(const QString& text, int duration_ms) {
    auto* label = new QLabel(column_host_);
    label->setObjectName(QStringLiteral("inlineToast"));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    set_stylesheet(label, QStringLiteral("QLabel#inlineToast { background: rgba(24, 200, 200, 38); border: 1px solid "
                                         "rgba(24, 200, 200, 90); border-radius: 12px; font-size: 11px; "
                                         "font-weight: 600; padding: 4px 10px; }"));
    auto* row = new QWidget(column_host_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    label->setParent(row);
    h->addWidget(label);
    h->addStretch(1);
    insert_row(row);
    // A redraw may have taken the row already; it is not removed twice.
    QTimer::singleShot(duration_ms, this, [this, guard = QPointer<QWidget>(row)] {
        if (guard && guard->parentWidget() == column_host_ && column_->indexOf(guard.data()) >= 0)
            remove_bubble(guard);
    });
}

void ChatWidget::copy_message_text(const QString& text) {
    if (text.isEmpty()) return;
    try {
        QClipboard* cb = QGuiApplication::clipboard();
        if (!cb) return;
        cb->setText(text);
    } catch (...) {
        return;
    }
    show_inline_toast(QString::fromUtf8(kCopied));
}

void ChatWidget::quote_in_input(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    input_->setPlainText(quote_into(text, input_->toPlainText()));
    input_->setFocus(Qt::OtherFocusReason);
    QTextCursor c = input_->textCursor();
    c.movePosition(QTextCursor::End);
    input_->setTextCursor(c);
}

// ------------------------------------------------------------- the changes

ChatWidget::ApplyOutcome ChatWidget::apply_changes(const json& changes, const QString& source) {
    ApplyOutcome out;
    try {
        emit config_changed(json(changes), source);
    } catch (...) {
        log_caught("chat window: apply");
        out.ok = false;
    }
    if (out.ok && apply_result_check) {
        try {
            out.ok = apply_result_check();
        } catch (...) {
            log_caught("chat window: apply result");
        }
    }
    if (out.ok && apply_missed_check) {
        try {
            for (const QString& m : apply_missed_check())
                if (!m.trimmed().isEmpty()) out.missed << m;
        } catch (...) {
            log_caught("chat window: missed changes");
            out.missed.clear();
        }
    }
    return out;
}

void ChatWidget::add_missed_lines(QVBoxLayout* into, const QStringList& missed) {
    QWidget* parent = into->parentWidget();
    for (const QString& m : missed) {
        QLabel* l = small_line(QStringLiteral("  \u2022 ") + m, QString::fromLatin1(kAmber), parent);
        l->setObjectName(QStringLiteral("missedLine"));
        into->addWidget(l);
    }
}

void ChatWidget::record_proposal_feedback(const json& changes, const char* outcome) {
    if (!feedback_) return;
    try {
        feedback_->record_changes(changes, outcome);
    } catch (...) {
        log_caught("chat window: offer feedback");
    }
}

void ChatWidget::render_changes(QVBoxLayout* into, bool has_text, const json& changes, bool force_confirm) {
    const auto& p = theme::themes::get_palette(palette_name(config_));
    QWidget* parent = into->parentWidget();
    std::string mode = "confirm";
    try {
        mode = to_lower_ascii(trim(settings::ai_action_mode.get(config_)));
    } catch (...) {
        log_caught("chat window: action mode");
    }
    // A change that loosens a rule is never applied without the person's Apply.
    const bool at_once = mode == "auto" && !force_confirm && !holds_loosening(changes);
    if (has_text) {
        auto* divider = new QFrame(parent);
        divider->setObjectName(QStringLiteral("changesDivider"));
        divider->setFixedHeight(1);
        set_stylesheet(divider, QStringLiteral("QFrame#changesDivider { background: %1; border: none; }").arg(p["cw_divider"]));
        into->addSpacing(2);
        into->addWidget(divider);
        into->addSpacing(2);
    }
    if (!at_once) {
        render_change_proposal(into, changes);
        return;
    }
    const ApplyOutcome r = apply_changes(changes, QString::fromLatin1(change_sources::CHAT_AUTO));
    QLabel* chip = small_line(applied_chip_text(r.ok, r.missed, changes),
                              r.ok && r.missed.isEmpty() ? p["success"] : QString::fromLatin1(kAmber), parent, true);
    chip->setObjectName(QStringLiteral("appliedChip"));
    into->addWidget(chip);
    add_missed_lines(into, r.missed);
    for (const json& c : changes) {
        QLabel* l = small_line(QStringLiteral("  \u2022 ") + qs(fmt_change(c, &config_, missions_)), p["accent_text"], parent);
        l->setObjectName(QStringLiteral("changeLine"));
        into->addWidget(l);
    }
}

void ChatWidget::render_change_proposal(QVBoxLayout* into, const json& changes) {
    const auto& p = theme::themes::get_palette(palette_name(config_));
    auto* card = new QFrame(into->parentWidget());
    card->setObjectName(QStringLiteral("changeProposalCard"));
    set_stylesheet(card, QStringLiteral(
                             "QFrame#changeProposalCard { background: rgba(24, 200, 200, 0.06); border: 1px solid "
                             "rgba(24, 200, 200, 0.28); border-radius: 8px; } "
                             "QPushButton#applyButton { background: #18C8C8; color: #0F1115; font-weight: 700; "
                             "border: none; border-radius: 6px; padding: 4px 12px; min-height: 0px; } "
                             "QPushButton#applyButton:hover { background: #2ed8d8; } "
                             "QPushButton#dismissButton { background: transparent; color: #9aa3b2; border: 1px solid "
                             "rgba(154, 163, 178, 0.35); border-radius: 6px; padding: 4px 12px; min-height: 0px; } "
                             "QPushButton#dismissButton:hover { color: #F5F7FA; }"));
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(11, 9, 11, 9);
    cl->setSpacing(5);
    QLabel* header = small_line(QString::fromLatin1(kApplyThis), p["accent_text"], card, true);
    header->setObjectName(QStringLiteral("proposalHeader"));
    cl->addWidget(header);
    for (const json& c : changes) {
        QLabel* l = small_line(QStringLiteral("  \u2022 ") + qs(fmt_change(c, &config_, missions_)), p["accent_text"], card);
        l->setObjectName(QStringLiteral("changeLine"));
        cl->addWidget(l);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* apply = new QPushButton(QStringLiteral("Apply"), card);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setCursor(Qt::PointingHandCursor);
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), card);
    dismiss->setObjectName(QStringLiteral("dismissButton"));
    dismiss->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(apply);
    buttons->addWidget(dismiss);
    buttons->addStretch(1);
    cl->addLayout(buttons);
    into->addWidget(card);

    // The list the next Apply sends: after a failure only what did not run.
    auto pending = std::make_shared<json>(changes);
    QPointer<QLabel> head(header);
    QPointer<QPushButton> a(apply), d(dismiss);
    connect(apply, &QPushButton::clicked, this, [this, pending, head, a, d, cl, all = changes] {
        const ApplyOutcome r = apply_changes(*pending, QString::fromLatin1(change_sources::CHAT_CARD));
        if (!r.ok) {
            if (apply_remaining_check) {
                try {
                    const json rest = apply_remaining_check();
                    if (rest.is_array() && !rest.empty()) *pending = rest;
                } catch (...) {
                    log_caught("chat window: changes left to apply");
                }
            }
            if (head) head->setText(QString::fromLatin1(kRetryApply));
            return;
        }
        record_proposal_feedback(all, "applied");
        if (head) head->setText(applied_chip_text(true, r.missed, *pending));
        if (head) add_missed_lines(cl, r.missed);
        if (a) a->hide();
        if (d) d->hide();
    });
    connect(dismiss, &QPushButton::clicked, this, [this, head, a, d, all = changes] {
        record_proposal_feedback(all, "dismissed");
        if (head) head->setText(QString::fromLatin1(kDismissed));
        if (a) a->hide();
        if (d) d->hide();
    });
}

// ------------------------------------------------------------ the history

void ChatWidget::render_history() {
    try {
        for (const json& m : conversation_->recent(kRenderedMessages)) {
            const json ts = m.value("ts", json());
            add_bubble(qs(get_str(m, "content")), get_str(m, "role") == "user", json(),
                       ts.is_number() ? std::optional<double>(ts.get<double>()) : std::nullopt);
        }
    } catch (...) {
        log_caught("chat window: render the conversation");
    }
}

void ChatWidget::on_message_added(const json& message) {
    const std::string role = get_str(message, "role");
    if (role == "assistant" && suppress_next_assistant_) {
        suppress_next_assistant_ = false;
        return;
    }
    const json ts = message.value("ts", json());
    add_bubble(qs(get_str(message, "content")), role == "user", json(),
               ts.is_number() ? std::optional<double>(ts.get<double>()) : std::nullopt);
}

void ChatWidget::on_store_cleared() {
    clear_rows();
    if (conversation_) render_history();
}

void ChatWidget::clear_rows() {
    // The running turn's rows go too; its later signals leave them alone.
    if (turn_) {
        turn_->loading = nullptr;
        turn_->bubble = nullptr;
        turn_->label = nullptr;
    }
    while (column_->count() > 1) {
        QLayoutItem* item = column_->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// ------------------------------------------------------------------ a turn

// A turn stays open until its thread's end reaches this window.  The
// thread stops running before its queued answer is drawn and stored, so a
// send in that moment would build its history without the reply.
bool ChatWidget::busy() const { return turn_open_; }

void ChatWidget::send_text(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || busy()) return;
    input_->setPlainText(t);
    send_from_input();
}

void ChatWidget::store_assistant(const QString& text) {
    if (!conversation_) {
        add_bubble(text, false);
        return;
    }
    try {
        conversation_->add("assistant", text.toStdString());
    } catch (...) {
        log_caught("chat window: store a reply");
    }
}

json ChatWidget::turn_history() const {
    json history = json::array();
    if (!conversation_) return history;
    for (const json& m : conversation_->for_api(kHistory))
        history.push_back(json{{"role", get_str(m, "role")}, {"content", get_str(m, "content")}});
    // The request ends at the person's message: a line another surface
    // stored meanwhile never becomes the last one.
    while (!history.empty() && get_str(history.back(), "role") != "user") history.erase(history.end() - 1);
    return history;
}

void ChatWidget::send_from_input() {
    const QString text = input_->toPlainText().trimmed();
    if (text.isEmpty() || busy()) return;
    input_->clear();
    // Words of the recording now being written up belong to this message.
    if (dictation_) dictation_->mark_sent();
    json history = json::array();
    if (conversation_) {
        try {
            conversation_->add("user", text.toStdString());  // its signal draws the row
        } catch (...) {
            log_caught("chat window: store the message");
        }
        history = turn_history();
    } else {
        add_bubble(text, true);
        history.push_back(json{{"role", "user"}, {"content", text.toStdString()}});
    }
    fire_chat_with_history(std::move(history), true);
}

void ChatWidget::fire_chat_with_history(json history, bool record_usage) {
    bool serves = false;
    try {
        serves = engine_ && engine_->can_serve();
    } catch (...) {
        log_caught("chat window: can the engine serve");
    }
    if (!serves) {
        store_assistant(QString::fromUtf8(ai::NO_MODEL_SET_UP));
        return;
    }
    if (record_usage) {
        try {
            if (track_usage) track_usage("companion_chat");
        } catch (...) {
            log_caught("chat window: usage event");
        }
    }
    companion::ChatTurn request;
    request.reviewed_screenshot = review_screenshot(
        engine_.get(), config_, context_,
        [this](const QString& image, QWidget* parent) { return run_review_dialog(ui_, image, parent); }, this);
    auto turn = std::make_shared<TurnState>();
    turn->loading = add_loading_bubble();

    request.engine = engine_;
    request.history = history.is_array() && !history.empty() ? std::move(history) : json::array();
    request.context = context_;
    request.config = companion::ChatTurn::config_copy(&config_);
    try {
        if (profile_) {
            request.profile = profile_->profile();
            request.memory = profile_->memory("active");
        }
    } catch (...) {
        log_caught("chat window: read the profile");
    }
    try {
        if (missions_) {
            if (auto day = missions_->today_mission()) request.today_mission = day->to_json();
            request.today_stats = stats_of(*missions_);
            json events = json::array();
            for (const ActivityEvent& e : missions_->today_events(10))
                events.push_back({{"app_name", e.app_name},
                                  {"window_title", e.window_title},
                                  {"classification", e.classification},
                                  {"notes", e.notes}});
            request.recent_activity = std::move(events);
        }
    } catch (...) {
        log_caught("chat window: read the day");
    }
    // The leanings of past offers and the roadmap ride on the day's figures.
    const auto with = [&request](const char* key, const std::string& text) {
        if (text.empty()) return;
        if (!request.today_stats.is_object()) request.today_stats = json::object();
        request.today_stats[key] = text;
    };
    try {
        if (feedback_) with("proposal_prefs", feedback_->prefs_hint());
    } catch (...) {
        log_caught("chat window: offer leanings");
    }
    try {
        if (goals_) with("roadmap", goals_->roadmap_digest());
    } catch (...) {
        log_caught("chat window: roadmap");
    }
    try {
        if (situation) request.situation = situation->prompt_block();
    } catch (...) {
        log_caught("chat window: situation");
    }
    const json mode = request.config.value("settings", json::object()).value("ai_action_mode", json("confirm"));
    request.confirmation = mode.is_string() && to_lower_ascii(mode.get<std::string>()) == "auto"
                               ? ai::ChangeConfirmation::AppliedAtOnce
                               : ai::ChangeConfirmation::Offer;

    auto* worker = new companion::ChatWorker(std::move(request));
    connect(worker, &companion::ChatWorker::partial_text, this,
            [this, turn](const QString& text) { on_chat_partial(turn, text); });
    connect(worker, &companion::ChatWorker::result_ready, this,
            [this, turn](const json& result) { on_chat_result(turn, result); });
    connect(worker, &companion::ChatWorker::error_occurred, this,
            [this, turn](const QString& error) { on_chat_error(turn, error); });
    // Queued after the answer (both come from the worker's thread, in order).
    connect(worker, &QThread::finished, this, [this] { turn_open_ = false; });
    worker_ = worker;
    turn_ = turn;
    turn_open_ = true;
    companion::start_worker(worker);
}

void ChatWidget::on_chat_partial(const std::shared_ptr<TurnState>& turn, const QString& text) {
    if (text.isEmpty()) return;
    if (!turn->streamed) {
        turn->streamed = true;
        if (turn->loading) remove_bubble(turn->loading);
        turn->loading = nullptr;
        QFrame* b = add_bubble(text, false);
        turn->bubble = b;
        const auto labels = b->findChildren<QLabel*>(QStringLiteral("messageText"), Qt::FindDirectChildrenOnly);
        turn->label = labels.isEmpty() ? nullptr : labels.first();
        return;
    }
    // A redraw took the streamed row: the turn's text waits for its result.
    if (!turn->label) return;
    turn->label->setText(text);
    scroll_to_bottom_soon();
}

void ChatWidget::on_chat_result(const std::shared_ptr<TurnState>& turn, const json& result) {
    if (turn->loading) remove_bubble(turn->loading);
    turn->loading = nullptr;
    const QString reply = qs(get_str(result, "reply"));
    const json raw = result.value("changes", json::array());
    Synthesized s;
    try {
        s = synthesize_pause_actions(reply.toStdString(), raw);
    } catch (...) {
        log_caught("chat window: pause reading");
        s.changes = raw.is_array() ? raw : json::array();
    }
    // Screen data steered this turn, or a pause or resume was read from the
    // reply's words: the person applies it themselves.
    const bool force = result.value("changes_need_confirmation", json(false)) == json(true) || s.added;
    const bool on_screen = turn->streamed && turn->label;
    if (turn->streamed) {
        if (on_screen && !reply.isEmpty()) turn->label->setText(reply);
        if (conversation_) {
            suppress_next_assistant_ = on_screen;
            try {
                conversation_->add("assistant", reply.toStdString());
            } catch (...) {
                log_caught("chat window: store the reply");
            }
            suppress_next_assistant_ = false;
        } else if (!on_screen) {
            add_bubble(reply, false);
        }
        if (!s.changes.empty()) add_bubble(QString(), false, s.changes, std::nullopt, force);
    } else if (conversation_) {
        store_assistant(reply);
        if (!s.changes.empty()) add_bubble(QString(), false, s.changes, std::nullopt, force);
    } else {
        add_bubble(reply, false, s.changes, std::nullopt, force);
    }
    if (turn_ == turn) turn_.reset();
}

void ChatWidget::on_chat_error(const std::shared_ptr<TurnState>& turn, const QString& error) {
    if (turn->loading) remove_bubble(turn->loading);
    turn->loading = nullptr;
    std::string backend;
    try {
        backend = settings::hosted_backend_url.get(config_);
    } catch (...) {
        log_caught("chat window: backend address");
    }
    store_assistant(humanize_error(error, backend));
    if (turn_ == turn) turn_.reset();
}

void ChatWidget::regenerate_from_bubble(QWidget* bubble) {
    if (busy()) return;
    if (!conversation_) {
        show_inline_toast(QString::fromLatin1(kRegenerateNeedsStore));
        return;
    }
    const QString text = extract_message_text(bubble);
    if (text.isEmpty()) return;
    const std::vector<json> all = conversation_->all();
    int at = -1;
    for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i)
        if (get_str(all[i], "role") == "assistant" && qs(get_str(all[i], "content")) == text) {
            at = i;
            break;
        }
    if (at < 0) {
        show_inline_toast(QString::fromLatin1(kNotInHistory));
        return;
    }
    const int after = static_cast<int>(all.size()) - 1 - at;
    if (after > 0) {
        const QString title = QString::fromLatin1(kRegenerateTitle);
        const QString ask = QString::fromLatin1(kRegenerateAsk).arg(after);
        bool yes = false;
        try {
            yes = ui_.confirm(this, title, controls::plain_html(ask), QStringLiteral("Yes"), QStringLiteral("No"),
                              false, true);
        } catch (...) {
            log_caught("chat window: regenerate question");
        }
        if (!yes) return;
    }
    int user_at = -1;
    for (int i = at - 1; i >= 0; --i)
        if (get_str(all[i], "role") == "user") {
            user_at = i;
            break;
        }
    if (user_at < 0) {
        show_inline_toast(QString::fromLatin1(kNoUserBefore));
        return;
    }
    conversation_->truncate_to(user_at + 1);  // its cleared signal redraws
    if (trim(get_str(all[user_at], "content")).empty()) return;
    fire_chat_with_history(turn_history(), false);
}

// --------------------------------------------------------------- check-ins

void ChatWidget::consider_check_in(const json& context) {
    update_context(context);
    bool serves = false;
    try {
        serves = engine_ && engine_->can_serve();
    } catch (...) {
        log_caught("chat window: can the engine serve a check-in");
    }
    // Both tests on this thread, before a worker starts: a check-in never
    // runs beside a chat turn, and never two at once.
    if (!serves || check_in_open_ || busy()) return;
    auto* worker = new companion::AnalyzeWorker(engine_, context_);
    connect(worker, &companion::AnalyzeWorker::should_checkin, this, &ChatWidget::on_proactive_checkin);
    connect(worker, &QThread::finished, this, [this] { check_in_open_ = false; });
    check_in_worker_ = worker;
    check_in_open_ = true;
    companion::start_worker(worker);
}

void ChatWidget::on_proactive_checkin(const QString& message, const json& changes) {
    const bool offers = changes.is_array() && !changes.empty();
    show_and_raise();
    if (!conversation_) {
        add_bubble(message, false, offers ? changes : json(), std::nullopt, true);
        return;
    }
    // Offers go on a card whatever the action mode says, drawn here with
    // the message; the store's own row for it is skipped once.
    suppress_next_assistant_ = offers;
    bool stored = false;
    try {
        conversation_->add("assistant", message.toStdString());
        stored = true;
    } catch (...) {
        log_caught("chat window: store a check-in");
    }
    suppress_next_assistant_ = false;
    if (stored && offers) add_bubble(message, false, changes, std::nullopt, true);
}

bool ChatWidget::is_within_active_window() const {
    try {
        return companion_schedule::within_active_window(config_, local_now());
    } catch (...) {
        // An unreadable setting never silences the companion.
        return true;
    }
}

}  // namespace orvane::gui::chat
