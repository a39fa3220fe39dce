#include "gui/chat_widget/chat_widget.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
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

#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "ai/situation.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "gui/chat_widget/building_blocks.h"
#include "gui/companion/chat_workers.h"
#include "gui/surfaces/screens.h"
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

QString qs(const std::string& s) { return QString::fromStdString(s); }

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
    b->setToolTip(tip);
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

ChatWidget::ChatWidget(ConfigManager& config, ai::ConversationStore* conversation, ai::ProfileStore* profile,
                       MissionStore* missions, ai::ProposalFeedbackStore* feedback, GoalStore* goals,
                       QWidget* parent)
    : QWidget(parent),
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
        connect(conversation_, &ai::ConversationStore::cleared, this, &ChatWidget::clear_rows);
    }
}

ChatWidget::~ChatWidget() {
    if (bubble_) delete bubble_.data();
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
    mic_->setIcon(theme::icons::icon_mic(pal["text2"], 18));
    mic_->setIconSize(QSize(18, 18));
    mic_->setFixedSize(COMPOSER_H, COMPOSER_H);
    mic_->setToolTip(QStringLiteral("Dictate"));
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
    const auto send_now = [this] {
        const QString text = input_->toPlainText().trimmed();
        if (text.isEmpty() || busy()) return;
        input_->clear();
        send_text(text);
    };
    connect(input_, &GrowingInput::returnPressed, this, send_now);
    connect(send_, &QPushButton::clicked, this, send_now);
}

QString ChatWidget::build_stylesheet() const {
    const json name = config_.get({"settings", "theme"}, "dark");
    const auto& p = theme::themes::get_palette(name.is_string() ? qs(name.get<std::string>()) : QStringLiteral("dark"));
    const QString font = theme::typography::css_font_stack();
    QString s;
    s += QStringLiteral("QWidget { color: %1; font-family: %2; font-size: 12px; }").arg(p["cw_text"], font);
    s += QStringLiteral(
             "QPlainTextEdit#input { background: %1; border: 1px solid %2; border-radius: 16px; padding: 10px 12px; "
             "font-size: 13px; } QPlainTextEdit#input:focus { border: 1px solid %3; }")
             .arg(p["cw_input_bg"], p["cw_input_border"], p["accent"]);
    s += QStringLiteral(
             "QPushButton { background: %1; color: white; border: none; border-radius: 8px; } "
             "QPushButton:hover { background: %2; } QPushButton:disabled { background: %3; color: %4; }")
             .arg(p["accent"], p["accent_hover"], p["btn_secondary"], p["text3"]);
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
    s += QStringLiteral("QPushButton#send { background: %1; border-radius: 16px; min-width: 64px; padding: 0px 14px; "
                        "%2 } QPushButton#send:hover { background: %3; }")
             .arg(p["accent"], composer_box_qss(COMPOSER_H), p["accent_hover"]);
    s += QStringLiteral("QPushButton#mic { background: %1; border: 1px solid %2; border-radius: 16px; padding: 0px; "
                        "%3 }")
             .arg(p["cw_input_bg"], p["cw_input_border"], composer_box_qss(COMPOSER_H, 1, true));
    s += QStringLiteral("#divider { background: %1; }").arg(p["cw_divider"]);
    s += QStringLiteral("QLabel[row=\"assistant\"] { background: %1; border: 1px solid %2; border-radius: 12px; "
                        "padding: 8px 10px; font-size: 13px; } "
                        "QLabel[row=\"user\"] { background: %3; color: white; border-radius: 12px; "
                        "padding: 8px 10px; font-size: 13px; }")
             .arg(p["cw_bubble_ai_bg"], p["cw_bubble_ai_brd"], p["accent"]);
    // The card keeps one look whatever the theme.
    s += QStringLiteral(
        "QWidget#card { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2c3243, stop:0.08 #232838, "
        "stop:0.5 #181c25, stop:1 #10131a); border-radius: 18px; border: 1px solid rgba(120, 220, 220, 36); "
        "border-top: 1px solid rgba(255, 255, 255, 90); }");
    return s;
}

void ChatWidget::apply_theme() {
    mode_ = block_text(config_, "mode", "floating");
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
    const geometry::ModeBox b = geometry::mode_box(mode, position_, area());
    setMinimumSize(b.min);
    setMaximumSize(b.max);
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
    if (mode_ == QLatin1String("bubble")) {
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
    if (bubble_) bubble_->hide();
    hide();
    centred_ = false;
}

void ChatWidget::toggle_minimize() { show_bubble(); }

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

QLabel* ChatWidget::add_row(const QString& text, bool is_user) {
    auto* row = new QWidget(column_host_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setProperty("row", is_user ? "user" : "assistant");
    label->setText(text);
    label->setMaximumWidth(260);
    if (is_user) h->addStretch(1);
    h->addWidget(label);
    if (!is_user) h->addStretch(1);
    column_->insertWidget(column_->count() - 1, row);
    scroll_to_bottom_soon();
    return label;
}

QStringList ChatWidget::transcript() const {
    QStringList out;
    for (QLabel* l : column_host_->findChildren<QLabel*>()) {
        const QString role = l->property("row").toString();
        if (!role.isEmpty()) out << role + QStringLiteral(": ") + l->text();
    }
    return out;
}

void ChatWidget::render_history() {
    try {
        for (const json& m : conversation_->recent(kRenderedMessages)) {
            const std::string role = get_str(m, "role");
            add_row(qs(get_str(m, "content")), role == "user");
        }
    } catch (...) {
        log_caught("chat window: render the conversation");
    }
}

void ChatWidget::on_message_added(const json& message) {
    const std::string role = get_str(message, "role");
    if (role == "assistant" && skip_next_assistant_) {
        skip_next_assistant_ = false;
        return;
    }
    add_row(qs(get_str(message, "content")), role == "user");
}

void ChatWidget::clear_rows() {
    while (column_->count() > 1) {
        QLayoutItem* item = column_->takeAt(0);
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
}

// ------------------------------------------------------------------ a turn

bool ChatWidget::busy() const {
    auto* w = qobject_cast<QThread*>(worker_.data());
    return w && w->isRunning();
}

void ChatWidget::send_text(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || busy() || !engine_) return;
    companion::ChatTurn turn;
    turn.engine = engine_;
    try {
        if (conversation_) {
            conversation_->add("user", t.toStdString());  // its signal draws the row
            for (const json& m : conversation_->for_api(kHistory))
                turn.history.push_back(json{{"role", get_str(m, "role")}, {"content", get_str(m, "content")}});
        } else {
            add_row(t, true);
            turn.history.push_back(json{{"role", "user"}, {"content", t.toStdString()}});
        }
        turn.context = context_;
        turn.config = companion::ChatTurn::config_copy(&config_);
        if (profile_) {
            turn.profile = profile_->profile();
            turn.memory = profile_->memory("active");
        }
        if (missions_)
            if (auto day = missions_->today_mission()) turn.today_mission = day->to_json();
        if (situation) turn.situation = situation->prompt_block();
        const json mode = turn.config.value("settings", json::object()).value("ai_action_mode", json("confirm"));
        turn.confirmation = mode == json("auto") ? ai::ChangeConfirmation::AppliedAtOnce
                                                 : ai::ChangeConfirmation::Offer;
    } catch (...) {
        log_caught("chat window: gather the turn");
    }
    dots_ = new TypingDots(QStringLiteral("#888"), column_host_);
    column_->insertWidget(column_->count() - 1, dots_);
    auto* worker = new companion::ChatWorker(std::move(turn));
    connect(worker, &companion::ChatWorker::partial_text, this, [this](const QString& partial) {
        if (dots_) {
            dots_->deleteLater();
            dots_ = nullptr;
        }
        if (!streaming_row_) streaming_row_ = add_row(partial, false);
        else streaming_row_->setText(partial);
        scroll_to_bottom_soon();
    });
    connect(worker, &companion::ChatWorker::result_ready, this, [this](const json& result) {
        if (dots_) {
            dots_->deleteLater();
            dots_ = nullptr;
        }
        // The cleaned reply replaces what streamed.
        const QString reply = qs(get_str(result, "reply")).trimmed();
        if (streaming_row_) {
            streaming_row_->setText(reply);
            skip_next_assistant_ = conversation_ != nullptr;
        } else if (!conversation_) {
            add_row(reply, false);
        }
        streaming_row_ = nullptr;
        if (conversation_) {
            try {
                conversation_->add("assistant", reply.toStdString());
            } catch (...) {
                log_caught("chat window: store the reply");
            }
            skip_next_assistant_ = false;
        }
    });
    connect(worker, &companion::ChatWorker::error_occurred, this, [this](const QString& error) {
        if (dots_) {
            dots_->deleteLater();
            dots_ = nullptr;
        }
        streaming_row_ = nullptr;
        add_row(QStringLiteral("Something went wrong: ") + error, false);
    });
    worker_ = worker;
    companion::start_worker(worker);
}

}  // namespace orvane::gui::chat
