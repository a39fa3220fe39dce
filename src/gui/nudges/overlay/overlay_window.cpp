#include "gui/nudges/overlay/overlay_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "ai/ai_engine.h"
#include "ai/profile_store.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "gui/nudges/overlay/text_helpers.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/font_css.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "monitor/block_modes.h"
#include "monitor/nudge_reasoning.h"
#include "oslayer/process.h"

namespace orvane::gui::overlay {

namespace theme = orvane::gui::theme;
namespace fit = orvane::gui::overlay_fit;

namespace {

constexpr int kGlowAlpha = 110;
constexpr int kEntranceRise = 16;
constexpr int kExitDrop = 12;
constexpr char kHintDefault[] = "Esc to close";
const QColor kBackdropEdge(8, 10, 14, 220);

std::string ss(const QString& s) { return s.toStdString(); }

std::string text_of(const json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag_of(const json& record, const char* key) {
    if (!record.is_object()) return false;
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// The first n code points of a text.
std::string first_code_points(const std::string& s, int n) {
    const std::u32string cps = qs(s).toStdU32String();
    if (static_cast<int>(cps.size()) <= n) return s;
    return QString::fromStdU32String(cps.substr(0, static_cast<std::size_t>(n))).toStdString();
}

QString hover_of(const QString& bg) {
    if (bg == theme::BRAND_TEAL()) return theme::BRAND_TEAL_HOVER();
    if (bg == QLatin1String(theme::BRAND_AMBER)) return QString::fromLatin1(theme::BRAND_AMBER_HOVER);
    if (bg == QLatin1String(theme::SEMANTIC_ERROR)) return QStringLiteral("#FF8585");
    if (bg == QLatin1String(theme::BG_CARD)) return QString::fromLatin1(theme::BG_CARD_HOVER);
    if (bg == QLatin1String(theme::BG_INPUT)) return QString::fromLatin1(theme::BG_CARD);
    return bg + QStringLiteral("cc");
}

QFont pixel_font(int px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

int lock_from(const json& v) {
    double d = 0;
    if (v.is_number()) d = v.get<double>();
    else if (v.is_string()) {
        bool ok = false;
        d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        if (!ok) d = 0;
    }
    return to_whole<int>(d, 0, LOCK_MAX_S, 0);
}

}  // namespace

// What keeps a reading that outlives its card from touching it: the card
// clears the pointer when it goes; the worker emits only under the lock.
struct OverlayWindow::ReplyTicket {
    std::mutex mu;
    OverlayWindow* card = nullptr;
};

// ------------------------------------------------------- engine and hold

ReplyReader engine_reply_reader(std::shared_ptr<ai::AIEngine> engine) {
    if (!engine) return {};
    return [engine](const json& context) { return engine->providers().parse_nudge_response(context); };
}

ReplyResult normalise_reply(const std::string& text, const std::optional<json>& result) {
    ReplyResult r;
    if (!result || !result->is_object()) {
        r.reasoning = first_code_points(text, REASONING_MAX);
        return r;
    }
    const json& j = *result;
    if (const auto it = j.find("snooze_minutes"); it != j.end() && it->is_number())
        r.snooze_minutes = to_whole<int>(it->get<double>(), 0, REPLY_MAX_SNOOZE, REPLY_DEFAULT_SNOOZE);
    std::string reasoning = text_of(j, "reasoning");
    if (trim(reasoning).empty()) reasoning = text;
    r.reasoning = first_code_points(reasoning, REASONING_MAX);
    if (const auto it = j.find("honors_mission"); it != j.end()) {
        if (it->is_boolean()) r.honors_mission = it->get<bool>();
        else if (it->is_number()) r.honors_mission = it->get<double>() != 0;
    }
    const std::string scope = to_lower_ascii(trim(text_of(j, "rule_scope")));
    r.rule_scope = (scope == "today" || scope == "permanent") ? scope : "none";
    r.rule_pattern = to_lower_ascii(trim(text_of(j, "rule_pattern")));
    r.rule_rationale = trim(text_of(j, "rule_rationale"));
    if (r.rule_scope != "none" && r.rule_pattern.empty()) r.rule_scope = "none";
    return r;
}

// -------------------------------------------------------- WrapValueLabel

WrapValueLabel::WrapValueLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setMaximumWidth(REASON_VALUE_WIDTH);
}

int WrapValueLabel::measured_width() const {
    const int max = maximumWidth();
    return (tightened_ > 0 && tightened_ < max) ? tightened_ : max;
}

int WrapValueLabel::heightForWidth(int w) const {
    const int m = measured_width();
    return QLabel::heightForWidth(m > 0 && m < w ? m : w);
}

void WrapValueLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    const int w = width();
    if (w > 0 && w < measured_width()) {
        tightened_ = w;  // the width only ever tightens
        updateGeometry();
        emit width_settled(w);
    }
}

// ---------------------------------------------------------- construction

OverlayWindow::OverlayWindow(controls::UiPorts& ui, CardInputs inputs, QWidget* parent)
    : QWidget(parent), ui_(ui), in_(std::move(inputs)) {
    QElapsedTimer built;
    built.start();
    record_ = in_.reason.is_object() ? in_.reason : json();
    severity_ = in_.severity;
    message_text_ = in_.message;
    lock_seconds_ = lock_from(in_.lock_seconds);
    ticket_ = std::make_shared<ReplyTicket>();
    ticket_->card = this;
    connect(this, &OverlayWindow::run_on_main, this, &OverlayWindow::exec_on_main);
    setup_ui();
    note_construct_ms(static_cast<double>(built.nsecsElapsed()) / 1e6);
    if (lock_seconds_ > 0) start_lock();
}

OverlayWindow::~OverlayWindow() {
    std::lock_guard<std::mutex> lock(ticket_->mu);
    ticket_->card = nullptr;
}

void OverlayWindow::setup_ui() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFocusPolicy(Qt::StrongFocus);

    // The takeover first: it pins the screen under the cursor now and seats
    // the window on it.
    takeover_ = new takeover::Takeover(this, [this](QPainter& p, const QRect& r) { paint_backdrop(p, r); },
                                       QStringLiteral("nudge"));
    budget_ = takeover_->budget();
    budget_fixed_ = takeover_->pretend();

    accent_ = severity_ == QLatin1String("block") ? QString::fromLatin1(theme::SEMANTIC_ERROR)
                                                  : QString::fromLatin1(theme::SEMANTIC_WARNING);
    accent_rgb_ = QColor(accent_);

    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    outer_->addStretch(1);

    card_ = new QFrame;
    card_->setObjectName(QStringLiteral("nudgeCard"));
    card_->setFixedWidth(CARD_WIDTH);
    card_->setMaximumHeight(budget_.max_card_h);
    theme::palettes::set_stylesheet(card_, QStringLiteral("QFrame#nudgeCard { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                        "stop:0 %1, stop:1 %2); border: 2px solid %3; border-radius: %4px; }")
                             .arg(QLatin1String(theme::BG_ELEVATED), QLatin1String(theme::BG_CARD), accent_)
                             .arg(theme::RADIUS_LG));
    restore_glow();
    outer_->addWidget(card_, 0, Qt::AlignHCenter);
    outer_->addStretch(1);

    const bool compact = budget_.compact;
    const int pad_lr = compact ? 28 : theme::SPACE_10;
    pad_top_ = compact ? 20 : theme::SPACE_8;
    pad_bottom_ = compact ? 16 : theme::SPACE_6;
    spacing_ = compact ? 12 : theme::SPACE_5;
    inner_width_ = CARD_WIDTH - 2 * pad_lr;

    card_layout_ = new QVBoxLayout(card_);
    card_layout_->setContentsMargins(pad_lr, pad_top_, pad_lr, pad_bottom_);
    card_layout_->setSpacing(spacing_);
    build_header(card_layout_);

    // The message: outside text, so plain text.
    message_ = new QLabel;
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setFont(pixel_font(compact ? 18 : 21, 400));
    theme::palettes::set_stylesheet(message_, QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(theme::TEXT_PRIMARY)) +
                                                  theme::font_css(message_->font()));
    message_->setText(message_text_);
    QSizePolicy mp(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    mp.setHeightForWidth(true);
    message_->setSizePolicy(mp);
    {
        const QFontMetrics fm(message_->font());
        const QString shown = message_text_.isEmpty() ? QStringLiteral(" ") : message_text_;
        const QRect r = fm.boundingRect(QRect(0, 0, inner_width_, 100000), Qt::TextWordWrap | Qt::AlignHCenter, shown);
        message_->setMinimumHeight(r.height() + 8);
    }

    body_ = new QWidget;
    body_->setAttribute(Qt::WA_TranslucentBackground);
    theme::palettes::set_stylesheet(body_, QStringLiteral("background: transparent;"));
    auto* body_layout = new QVBoxLayout(body_);
    body_layout->setContentsMargins(0, 0, 0, 0);
    body_layout->setSpacing(spacing_);
    if (!record_.is_null()) {
        reasons_ = build_reason_panel();
        if (reasons_) body_layout->addWidget(reasons_);
    }
    body_layout->addWidget(message_);

    scroll_ = fit::make_scroll();
    scroll_->setWidget(body_);
    card_layout_->addWidget(scroll_);

    actions_ = new QWidget;
    actions_->setAttribute(Qt::WA_TranslucentBackground);
    theme::palettes::set_stylesheet(actions_, QStringLiteral("background: transparent;"));
    actions_layout_ = new QVBoxLayout(actions_);
    actions_layout_->setContentsMargins(0, 0, 0, 0);
    actions_layout_->setSpacing(8);
    card_layout_->addWidget(actions_);
    build_action_row();

    fit::relax({outer_, card_layout_, body_layout, actions_layout_});

    apply_fit();
    fit_to_target_screen();
    takeover::Takeover::Watch w;
    w.replace = [this] { replace_card(); };
    w.reseated = [this] { fit_to_target_screen(); };
    w.before_check = [this] { finish_entrance(); };
    w.closing = [this] { return closing_; };
    takeover_->watch(card_, outer_, [this](const takeover::PlacementFacts& f) { fall_back_to_capsule(f); }, w);
    takeover_->confine();
}

void OverlayWindow::build_header(QBoxLayout* card_layout) {
    header_ = new QWidget;
    header_->setAttribute(Qt::WA_TranslucentBackground);
    theme::palettes::set_stylesheet(header_, QStringLiteral("background: transparent;"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto* mark = new QLabel;
    mark->setPixmap(theme::icons::pixmap_zuveve_mark_small(22));
    mark->setFixedSize(22, 22);
    row->addWidget(mark);

    auto* word = new QLabel(QStringLiteral("Orvane"));
    word->setFont(pixel_font(16, 700));
    theme::palettes::set_stylesheet(word, QStringLiteral("color: %1;").arg(QLatin1String(theme::TEXT_PRIMARY)) + theme::font_css(word->font()));
    row->addWidget(word);

    auto* dot = new QLabel(QStringLiteral("\u00b7"));
    dot->setFont(pixel_font(16, 400));
    theme::palettes::set_stylesheet(dot, QStringLiteral("color: rgba(255, 255, 255, 0.35);") + theme::font_css(dot->font()));
    row->addWidget(dot);
    badge_dot_ = dot;

    QString badge;
    if (is_block_warning()) badge = QStringLiteral("HEADS UP");
    else if (flag_of(record_, "block_nudge")) badge = QStringLiteral("JUST A NUDGE");
    else if (severity_ == QLatin1String("block")) badge = QStringLiteral("HARD BLOCK");
    else badge = QStringLiteral("VARDENNE CHECK");
    badge_ = new QLabel(badge);
    QFont bf = pixel_font(theme::TYPE_LABEL.size, theme::TYPE_LABEL.weight);
    bf.setLetterSpacing(QFont::AbsoluteSpacing, theme::TYPE_LABEL.letter_spacing);
    badge_->setFont(bf);
    theme::palettes::set_stylesheet(badge_, QStringLiteral("color: %1;").arg(accent_) + theme::font_css(badge_->font()));
    row->addWidget(badge_);
    row->addStretch(1);

    hint_ = new QLabel(QString::fromLatin1(kHintDefault));
    hint_->setFont(pixel_font(11, 600));
    theme::palettes::set_stylesheet(hint_, QStringLiteral("color: rgba(255, 255, 255, 0.42);") + theme::font_css(hint_->font()));
    row->addWidget(hint_);
    card_layout->addWidget(header_);
}

// ------------------------------------------------------------ reasons

QWidget* OverlayWindow::build_reason_panel() {
    std::vector<ReasonRow> rows;
    try {
        rows = nudge_reasoning().rows(record_);
    } catch (...) {
        log::infof("overlay reason rows failed: %s", os::current_exception_type());
        rows.clear();
    }
    if (rows.empty()) return nullptr;
    if (rows.size() > 4) rows.resize(4);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("nudgeReasons"));
    theme::palettes::set_stylesheet(panel, QStringLiteral("QFrame#nudgeReasons { background: rgba(255, 255, 255, 0.04); "
                                        "border: 1px solid rgba(255, 255, 255, 0.10); border-radius: 10px; }"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(16, 13, 16, 14);
    v->setSpacing(10);
    reason_grid_ = new QGridLayout;
    reason_grid_->setHorizontalSpacing(14);
    reason_grid_->setVerticalSpacing(6);
    reason_grid_->setColumnMinimumWidth(0, 86);
    reason_grid_->setColumnStretch(1, 1);
    reason_grid_->setColumnStretch(2, 0);
    v->addLayout(reason_grid_);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool last = i + 1 == rows.size();
        auto* key = new QLabel(qs(rows[i].key));
        key->setTextFormat(Qt::PlainText);
        key->setFont(pixel_font(11, 600));
        theme::palettes::set_stylesheet(key, QStringLiteral("color: #6a727f; background: transparent; border: none;") +
                                                 theme::font_css(key->font()));
        key->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        reason_grid_->addWidget(key, index, 0, Qt::AlignLeft | Qt::AlignTop);

        ReasonRowView row;
        row.full = qs(rows[i].full);
        row.trimmed = qs(rows[i].compact.empty() ? rows[i].full : rows[i].compact);
        row.label = new WrapValueLabel;
        row.label->setFont(pixel_font(13, last ? 600 : 400));
        theme::palettes::set_stylesheet(row.label, QStringLiteral("color: %1; background: transparent; border: none;")
                                                           .arg(QLatin1String(last ? theme::TEXT_PRIMARY : theme::TEXT_SECONDARY)) +
                                                       theme::font_css(row.label->font()));
        row.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row.one_line = reason_compact(row);
        if (row.one_line != row.full) {
            row.label->setToolTip(surfaces::plain_tip(row.full));
            row.more = new QPushButton(QStringLiteral("more"));
            row.more->setFlat(true);
            row.more->setFixedHeight(20);
            row.more->setFocusPolicy(Qt::TabFocus);
            row.more->setAccessibleName(QStringLiteral("more"));
            row.more->setToolTip(QStringLiteral("Read the whole line"));
            row.more->setCursor(Qt::PointingHandCursor);
            theme::palettes::set_stylesheet(row.more, QStringLiteral(
                                        "QPushButton { background: transparent; border: none; color: %1; font-size: 11px; "
                                        "font-weight: 600; text-decoration: underline; padding: 0 2px; }"
                                        "QPushButton:hover, QPushButton:focus { color: %2; }")
                                        .arg(QLatin1String(theme::TEXT_MUTED), QLatin1String(theme::TEXT_PRIMARY)));
            connect(row.more, &QPushButton::clicked, this, [this, index] { toggle_reason_row(index); });
            // Only a vertical alignment: the label fills its column (up to
            // its 388 px), so a wrapped row is as wide as the column.
            reason_grid_->addWidget(row.label, index, 1, Qt::AlignTop);
            reason_grid_->addWidget(row.more, index, 2, Qt::AlignRight | Qt::AlignTop);
        } else {
            reason_grid_->addWidget(row.label, index, 1, 1, 2, Qt::AlignTop);
        }
        connect(row.label, &WrapValueLabel::width_settled, this, [this, index](int) { reason_width_settled(index); });
        rows_.push_back(row);
        apply_reason_row(index);
    }

    // The allow row: only for a record that asks for it and names something.
    const std::string app = trim(text_of(record_, "app"));
    const std::string pattern = trim(text_of(record_, "pattern"));
    if (flag_of(record_, "allow") && (!app.empty() || !pattern.empty())) {
        const std::string raw = app.empty() ? pattern : app;
        std::string label;
        try {
            label = nudge_reasoning().friendly_app(raw);
        } catch (...) {
            log::infof("overlay friendly name failed: %s", os::current_exception_type());
        }
        if (trim(label).empty()) label = raw;
        auto* allow = new QHBoxLayout;
        allow->setSpacing(8);
        auto* today = make_button(surfaces::plain_button(QStringLiteral("Don't nudge me for %1 today").arg(qs(label))),
                                  QString::fromLatin1(theme::BG_INPUT), QString::fromLatin1(theme::TEXT_SECONDARY), true);
        today->setObjectName(QStringLiteral("allowToday"));
        auto* always = make_button(QStringLiteral("Always"), QString::fromLatin1(theme::BG_CARD),
                                   QString::fromLatin1(theme::TEXT_SECONDARY), true);
        always->setObjectName(QStringLiteral("allowAlways"));
        for (auto* b : {today, always}) b->setMinimumHeight(36);
        connect(today, &QPushButton::clicked, this, [this] { allow_this(QStringLiteral("today")); });
        connect(always, &QPushButton::clicked, this, [this] { allow_this(QStringLiteral("always")); });
        allow->addWidget(today, 1);
        allow->addWidget(always);
        v->addLayout(allow);
    }
    return panel;
}

QString OverlayWindow::reason_compact(const ReasonRowView& row) const {
    QString best = row.trimmed;
    const int w = row.label ? row.label->measured_width() : 0;
    if (w > 0) {
        const QString elided = QFontMetrics(row.label->font()).elidedText(row.full, Qt::ElideRight, w);
        if (elided.size() <= best.size()) best = elided;
    }
    return best;
}

void OverlayWindow::apply_reason_row(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    ++reason_relayouts_;
    ReasonRowView& row = rows_[static_cast<std::size_t>(index)];
    if (row.expanded) {
        row.label->setWordWrap(true);
        row.label->setText(row.full);
        if (row.more) {
            row.more->setText(QStringLiteral("less"));
            row.more->setAccessibleName(QStringLiteral("less"));
            row.more->setToolTip(QStringLiteral("Shorten this line again"));
        }
    } else {
        row.label->setWordWrap(false);
        row.label->setText(row.one_line);
        if (row.more) {
            row.more->setText(QStringLiteral("more"));
            row.more->setAccessibleName(QStringLiteral("more"));
            row.more->setToolTip(QStringLiteral("Read the whole line"));
        }
    }
    if (reasons_ && reasons_->layout()) reasons_->layout()->activate();
    apply_fit();
}

void OverlayWindow::toggle_reason_row(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    rows_[static_cast<std::size_t>(index)].expanded = !rows_[static_cast<std::size_t>(index)].expanded;
    apply_reason_row(index);
}

void OverlayWindow::reason_width_settled(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    ReasonRowView& row = rows_[static_cast<std::size_t>(index)];
    const QString one = reason_compact(row);
    // Unchanged: nothing to do, which keeps this out of a resize loop.
    if (one == row.one_line) return;
    row.one_line = one;
    if (one != row.full) row.label->setToolTip(surfaces::plain_tip(row.full));
    if (!row.expanded) apply_reason_row(index);
}

QLabel* OverlayWindow::reason_value(int index) const {
    return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(index)].label : nullptr;
}

QPushButton* OverlayWindow::reason_more(int index) const {
    return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(index)].more : nullptr;
}

// ------------------------------------------------------------- actions

bool OverlayWindow::is_block_warning() const {
    if (!record_.is_object()) return false;
    const auto it = record_.find("block_countdown");
    return it != record_.end() && it->is_object() && text_of(*it, "phase") == "warning";
}

QPushButton* OverlayWindow::make_button(const QString& text, const QString& bg, const QString& fg, bool small) {
    const bool on_accent = bg.compare(theme::BRAND_TEAL(), Qt::CaseInsensitive) == 0;
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    theme::palettes::set_stylesheet(b, 
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: %4; "
                       "font-size: %5px; font-weight: 600; min-width: %6px; min-height: %7px; }"
                       "QPushButton:hover { background: %8; }"
                       "QPushButton:pressed { background: %1; padding-top: %9px; padding-bottom: %10px; }"
                       "QPushButton:disabled { color: %11; }")
            .arg(bg, fg)
            .arg(theme::RADIUS_SM)
            .arg(small ? QStringLiteral("6px 12px") : QStringLiteral("8px 14px"))
            .arg(small ? 12 : 13)
            .arg(small ? 70 : 96)
            .arg(small ? 28 : 32)
            .arg(hover_of(bg))
            .arg(small ? 9 : 11)
            .arg(small ? 7 : 9)
            // On the accent fill (the primary while it is locked) the text
            // keeps the dark ink: a light disabled text there cannot be read.
            .arg(on_accent ? fg : QStringLiteral("rgba(255, 255, 255, 0.45)")));
    b->setFont(pixel_font(small ? 12 : 13, 600));
    return b;
}

QPushButton* OverlayWindow::add_numbered(QPushButton* b) {
    numbered_.push_back(b);
    auto* number = new QLabel(QString::number(numbered_.size()), b);
    number->setFont(pixel_font(10, 700));
    // On the accent fill the number takes the button's dark ink; elsewhere a
    // quiet light grey.
    const bool on_accent = b->objectName() == QLatin1String("nudgePrimary");
    theme::palettes::set_stylesheet(
        number, QStringLiteral("color: %1; background: transparent;")
                    .arg(on_accent ? QString::fromLatin1(theme::TEXT_ON_BRAND)
                                   : QStringLiteral("rgba(255, 255, 255, 0.50)")) +
                    theme::font_css(number->font()));
    number->setAttribute(Qt::WA_TransparentForMouseEvents);
    number->move(7, 5);
    number->adjustSize();
    b->setEnabled(!locked_);
    return b;
}

QLabel* OverlayWindow::quiet_line(const QString& text, Qt::Alignment align) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    l->setFont(pixel_font(12, 400));
    theme::palettes::set_stylesheet(l, QStringLiteral("color: rgba(255, 255, 255, 0.56); background: transparent;") +
                                           theme::font_css(l->font()));
    const int width = inner_width_ > 0 ? inner_width_ : PACK_WIDTH;
    const QFontMetrics fm(l->font());
    if (fm.horizontalAdvance(text) > width) {
        l->setWordWrap(true);
        l->setFixedHeight(fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() + 4);
    } else {
        l->setFixedHeight(fm.height() + 4);
    }
    return l;
}

void OverlayWindow::clear_actions() {
    std::function<void(QLayout*)> empty = [&](QLayout* l) {
        while (QLayoutItem* item = l->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            if (QLayout* child = item->layout()) empty(child);
            delete item;
        }
    };
    empty(actions_layout_);
    numbered_.clear();
    primary_ = nullptr;
    reply_field_ = nullptr;
    send_ = nullptr;
    action_rows_ = 0;
}

void OverlayWindow::build_action_row() {
    clear_actions();
    if (reasons_) reasons_->show();

    bool snooze_ok = true, amnesty = false;
    try {
        snooze_ok = nudge_reasoning().allows_snooze(text_of(record_, "kind"));
        amnesty = nudge_reasoning().offers_amnesty(record_.is_object() ? record_ : json::object(), ss(severity_));
    } catch (...) {
        log::infof("overlay reasoning questions failed: %s", os::current_exception_type());
        snooze_ok = true;
        amnesty = false;
    }
    const bool warning = is_block_warning();
    if (warning) snooze_ok = amnesty = false;
    const bool engine = static_cast<bool>(in_.read_reply);
    const QString bg_card = QString::fromLatin1(theme::BG_CARD);
    const QString bg_input = QString::fromLatin1(theme::BG_INPUT);
    const QString fg = QString::fromLatin1(theme::TEXT_SECONDARY);
    const int min_h = budget_.compact ? 34 : 40;

    std::vector<QPushButton*> secondary;
    const auto add = [&](QPushButton* b, std::function<void()> on_click) {
        b->setMinimumHeight(min_h);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, std::move(on_click));
        secondary.push_back(add_numbered(b));
    };
    if (severity_ == QLatin1String("warn") && snooze_ok)
        add(make_button(QStringLiteral("%1 more minutes").arg(in_.snooze_minutes), bg_card, fg),
            [this] { close_with(QStringLiteral("snooze")); });
    if (engine)
        add(make_button(QStringLiteral("Talk about it"), bg_input, theme::TEXT_BRAND()), [this] {
            if (in_.open_chat) in_.open_chat();
            else log::info("overlay chat is not available here");
        });
    const bool site = warning && flag_of(record_.value("block_countdown", json::object()), "is_site");
    if (warning)
        add(make_button(site ? QStringLiteral("Block it now") : QStringLiteral("Close it now"), bg_card, fg),
            [this] { close_with(QStringLiteral("block_close_now")); });
    if (engine && !warning)
        add(make_button(QString::fromUtf8(REPLY_LABEL), bg_input, fg), [this] { enter_reply_mode(); });
    if (amnesty)
        add(make_button(QStringLiteral("I meant to do this"), bg_card, fg), [this] { mark_intentional(); });

    // Packing: one row when all fit in 580 px, else two to a row.
    int want = 0;
    for (auto* b : secondary) want += b->sizeHint().width();
    want += 10 * std::max(0, static_cast<int>(secondary.size()) - 1);
    const std::size_t per_row = want <= PACK_WIDTH ? std::max<std::size_t>(1, secondary.size()) : 2;
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (std::size_t i = 0; i < secondary.size(); i += per_row) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        for (std::size_t j = i; j < std::min(secondary.size(), i + per_row); ++j) row->addWidget(secondary[j], 1);
        rows->addLayout(row);
        ++action_rows_;
    }
    if (!secondary.empty()) actions_layout_->addLayout(rows);
    else delete rows;

    primary_label_ = QString::fromLatin1(warning ? PRIMARY_LABEL_BLOCK_WARNING
                                         : text_of(record_, "kind") == "mission_drift" ? PRIMARY_LABEL_DRIFT
                                                                                       : PRIMARY_LABEL_DEFAULT);
    primary_answer_ = warning ? QStringLiteral("ack") : QStringLiteral("stop");
    primary_ = make_button(primary_label_, theme::BRAND_TEAL(), QString::fromLatin1(theme::TEXT_ON_BRAND));
    primary_->setObjectName(QStringLiteral("nudgePrimary"));
    primary_->setMinimumHeight(budget_.compact ? 38 : 44);
    primary_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QString answer_kind = primary_answer_;
    connect(primary_, &QPushButton::clicked, this, [this, answer_kind] { close_with(answer_kind); });
    add_numbered(primary_);
    if (locked_) primary_->setText(QStringLiteral("Take it in\u2026  (%1s)").arg(lock_left_));
    actions_layout_->addWidget(primary_);

    if (warning) {
        std::string note;
        try {
            note = block_modes::warning_footnote(site, engine);
        } catch (...) {
            log::infof("overlay footnote failed: %s", os::current_exception_type());
        }
        if (!note.empty()) actions_layout_->addWidget(quiet_line(qs(note)));
    }
    reply_active_ = false;
    apply_fit();
}

// --------------------------------------------------------------- fitting

void OverlayWindow::apply_fit() {
    if (fitting_ || !scroll_) return;
    fitting_ = true;
    try {
        const bool any = (reasons_ && !reasons_->isHidden()) || (message_ && !message_->isHidden());
        if (!any) {
            scroll_->hide();
            scroll_->setFixedHeight(0);
        } else {
            if (scroll_->isHidden()) scroll_->show();
            // What was shown or hidden in the body counts at once.
            if (QLayout* l = body_->layout()) {
                l->invalidate();
                l->activate();
            }
            int header_h = header_ ? header_->sizeHint().height() : 0;
            if (header_h <= 0) header_h = 24;
            int actions_h = actions_ ? actions_layout_->sizeHint().height() : 0;
            if (actions_h <= 0) actions_h = 104;
            const int chrome = pad_top_ + pad_bottom_ + spacing_ * 2 + header_h + actions_h;
            fit::fit_scroll(scroll_, body_, inner_width_, chrome, budget_);
        }
    } catch (...) {
        log::infof("overlay _apply_fit failed: %s", os::current_exception_type());
    }
    fitting_ = false;
}

void OverlayWindow::fit_to_target_screen() {
    if (!takeover_) return;
    const QMargins before = outer_->contentsMargins();
    if (!unconfined_) takeover_->confine(outer_);
    else fit::unconfine(outer_);
    if (outer_->contentsMargins() != before) outer_->activate();
    if (budget_fixed_) return;
    const int avail = takeover_->rect() ? takeover_->rect()->height() : fit::available_height(takeover_->screen());
    const fit::Budget b = fit::budget(avail);
    if (b.max_card_h != budget_.max_card_h) {
        budget_ = b;
        card_->setMaximumHeight(budget_.max_card_h);
        apply_fit();
    }
}

void OverlayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!unconfined_ && takeover_) takeover_->confine(outer_);
}

// -------------------------------------------------------------- answers

void OverlayWindow::answer(const QString& kind) { close_with(kind); }

QVBoxLayout* OverlayWindow::take_action_area() {
    clear_actions();
    reply_active_ = false;
    return actions_layout_;
}

void OverlayWindow::set_primary(QPushButton* button) { primary_ = button; }

void OverlayWindow::close_with(const QString& kind) {
    if (locked_) return;
    emit dismissed(kind);
    fade_close();
}

void OverlayWindow::mark_intentional() {
    if (locked_) return;
    if (flag_of(record_, "preview")) {
        surfaces::CapsuleOptions o;
        o.duration_ms = 5000;
        ui_.capsule(QString::fromLatin1(PREVIEW_INTENT_TEXT), o);
        close_with(QStringLiteral("intent"));
        return;
    }
    int minutes = 0;
    try {
        minutes = in_.hold_drift ? in_.hold_drift(amnesty_target(record_)) : 0;
    } catch (...) {
        log::infof("overlay mark_intentional failed: %s", os::current_exception_type());
        minutes = 0;
    }
    if (minutes > 0) {
        std::string label;
        try {
            label = trim(nudge_reasoning().amnesty_label(record_));
        } catch (...) {
            log::infof("overlay amnesty label failed: %s", os::current_exception_type());
        }
        const QString where = label.empty() ? QStringLiteral(" about this one") : QStringLiteral(" about ") + qs(label);
        surfaces::CapsuleOptions o;
        o.duration_ms = 6000;
        ui_.capsule(QStringLiteral("Got it, that was on purpose. I'll stay quiet%1 for the next %2 minutes.")
                        .arg(where)
                        .arg(minutes),
                    o);
    }
    close_with(QStringLiteral("intent"));
}

void OverlayWindow::allow_this(const QString& scope) {
    if (locked_) return;
    std::string pattern = to_lower_ascii(trim(text_of(record_, "pattern")));
    if (pattern.empty()) pattern = to_lower_ascii(trim(text_of(record_, "app")));
    if (pattern.empty() || flag_of(record_, "preview")) {
        close_with(QStringLiteral("stop"));
        return;
    }
    const std::string source = first_code_points(text_of(record_, "headline"), 240);
    try {
        if (scope == QLatin1String("always") && in_.profile)
            in_.profile->add_permanent_allowlist(pattern, source, ALLOW_RATIONALE);
        else if (in_.missions)
            in_.missions->add_today_allowlist(pattern, source, ALLOW_RATIONALE);
    } catch (...) {
        log::infof("overlay allow_this failed: %s", os::current_exception_type());
    }
    close_with(QStringLiteral("stop"));
}

// ---------------------------------------------------------------- keys

void OverlayWindow::keyPressEvent(QKeyEvent* event) {
    if (locked_) {
        event->accept();
        return;
    }
    try {
        const int key = event->key();
        if (key == Qt::Key_Escape) {
            if (reply_active_) build_action_row();
            else if (primary_ && primary_->isEnabled()) primary_->click();
            else close_with(QStringLiteral("stop"));
            event->accept();
            return;
        }
        QWidget* focus = QApplication::focusWidget();
        if (focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                      qobject_cast<QPlainTextEdit*>(focus)) &&
            isAncestorOf(focus)) {
            QWidget::keyPressEvent(event);
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && primary_ && primary_->isVisibleTo(this)) {
            primary_->click();
            event->accept();
            return;
        }
        if (key >= Qt::Key_1 && key <= Qt::Key_9) {
            const std::size_t n = static_cast<std::size_t>(key - Qt::Key_1);
            if (n < numbered_.size() && numbered_[n]->isVisibleTo(this)) {
                numbered_[n]->click();
                event->accept();
                return;
            }
        }
    } catch (...) {
        log::infof("overlay key handling failed: %s", os::current_exception_type());
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- lock

void OverlayWindow::start_lock() {
    lock_left_ = lock_seconds_;
    locked_ = true;
    for (auto* b : numbered_) b->setEnabled(false);
    if (primary_) primary_->setText(QStringLiteral("Take it in\u2026  (%1s)").arg(lock_left_));
    set_hint();
    lock_timer_ = new QTimer(this);
    lock_timer_->setInterval(1000);
    connect(lock_timer_, &QTimer::timeout, this, &OverlayWindow::lock_tick);
    lock_timer_->start();
}

void OverlayWindow::lock_tick() {
    if (!locked_) return;
    lock_left_ = std::max(0, lock_left_ - 1);
    if (lock_left_ <= 0) {
        end_lock();
        return;
    }
    if (primary_) primary_->setText(QStringLiteral("Take it in\u2026  (%1s)").arg(lock_left_));
    set_hint();
}

void OverlayWindow::end_lock() {
    locked_ = false;
    lock_left_ = 0;
    if (lock_timer_) lock_timer_->stop();
    for (auto* b : numbered_) b->setEnabled(true);
    if (primary_) primary_->setText(primary_label_);
    set_hint();
}

void OverlayWindow::set_hint() {
    if (!hint_) return;
    hint_->setText(locked_ ? QStringLiteral("I'll unlock this in %1s").arg(std::max(0, lock_left_))
                           : QString::fromLatin1(kHintDefault));
}

// ---------------------------------------------------------------- reply

void OverlayWindow::enter_reply_mode() {
    if (reasons_) reasons_->hide();
    clear_actions();
    reply_active_ = true;
    actions_layout_->addWidget(quiet_line(QString::fromLatin1(REPLY_HELPER), Qt::AlignLeft | Qt::AlignVCenter));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    reply_field_ = new QLineEdit;
    reply_field_->setPlaceholderText(QString::fromLatin1(REPLY_PLACEHOLDER));
    reply_field_->setMinimumHeight(28);
    reply_field_->setFont(pixel_font(14, 400));
    theme::palettes::set_stylesheet(reply_field_, QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                               "border-radius: %4px; padding: 10px 14px; font-size: 14px; }"
                                               "QLineEdit:focus { border: 1px solid %5; }")
                                    .arg(QLatin1String(theme::BG_INPUT), QLatin1String(theme::TEXT_PRIMARY),
                                         QLatin1String(theme::BORDER_DEFAULT))
                                    .arg(theme::RADIUS_SM)
                                    .arg(theme::BORDER_BRAND_STRONG()));
    auto* cancel = make_button(QStringLiteral("Cancel"), QString::fromLatin1(theme::BG_CARD),
                               QString::fromLatin1(theme::TEXT_MUTED));
    send_ = make_button(QStringLiteral("Send"), theme::BRAND_TEAL(), QString::fromLatin1(theme::TEXT_ON_BRAND));
    connect(cancel, &QPushButton::clicked, this, [this] { build_action_row(); });
    connect(send_, &QPushButton::clicked, this, &OverlayWindow::submit_reply);
    connect(reply_field_, &QLineEdit::returnPressed, this, &OverlayWindow::submit_reply);
    // The field spans the card's content width on a line of its own, so a
    // reply of a sentence shows from its start; the buttons sit below it.
    actions_layout_->addWidget(reply_field_);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(send_);
    actions_layout_->addLayout(row);
    apply_fit();
    reply_field_->setFocus(Qt::OtherFocusReason);
}

void OverlayWindow::submit_reply() {
    if (!in_.read_reply) {
        close_with(QStringLiteral("stop"));
        return;
    }
    if (!reply_field_ || reply_field_->isReadOnly()) return;
    const std::string text = trim(ss(reply_field_->text()));
    if (text.empty()) return;
    reply_field_->setReadOnly(true);
    if (send_) {
        send_->setEnabled(false);
        send_->setText(QStringLiteral("\u2026"));
    }
    json context = json::object();
    context["text"] = text;
    context["app"] = text_of(record_, "app");
    context["window_title"] = text_of(record_, "window_title");
    context["mission_goal"] = "";
    context["mission_why"] = "";
    if (in_.missions) {
        try {
            if (const auto m = in_.missions->today_mission()) {
                context["mission_goal"] = m->main_goal;
                context["mission_why"] = m->why;
            }
        } catch (...) {
            log::infof("overlay mission read failed: %s", os::current_exception_type());
        }
    }
    ++pending_readings_;
    log::infof("overlay reply sent for reading: chars=%d", static_cast<int>(text.size()));
    std::shared_ptr<ReplyTicket> ticket = ticket_;
    const QPointer<OverlayWindow> guard(this);
    ReplyReader reader = in_.read_reply;
    start_on(*QThreadPool::globalInstance(), [ticket, guard, reader, context, text] {
        QThread::currentThread()->setObjectName(QStringLiteral("overlay-response-parse"));
        std::optional<json> result;
        try {
            result = reader(context);
        } catch (...) {
            log::infof("overlay reply reading failed: %s", os::current_exception_type());
            result.reset();
        }
        std::lock_guard<std::mutex> lock(ticket->mu);
        if (!ticket->card) return;
        emit ticket->card->run_on_main([guard, text, result] {
            if (guard) guard->finish_reply(text, result);
        });
    });
}

void OverlayWindow::exec_on_main(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        log::infof("overlay marshalled callback failed: %s", os::current_exception_type());
    }
}

void OverlayWindow::finish_reply(const std::string& text, const std::optional<json>& result) {
    const ReplyResult r = normalise_reply(text, result);
    log::infof("overlay reply read: snooze=%d scope=%s", r.snooze_minutes, r.rule_scope);
    emit responded(qs(text), r.snooze_minutes, qs(r.reasoning), r.honors_mission, qs(r.rule_scope),
                   qs(r.rule_pattern), qs(r.rule_rationale));
    emit dismissed(r.snooze_minutes > 0 ? QStringLiteral("snooze") : QStringLiteral("stop"));
    // A locked card still goes: the person answered it.
    if (locked_) end_lock();
    fade_close();
    reading_returned();
}

void OverlayWindow::reading_returned() {
    pending_readings_ = std::max(0, pending_readings_ - 1);
    if (pending_readings_ == 0 && delete_when_read_) deleteLater();
}

// ------------------------------------------------------- show and exit

void OverlayWindow::note_construct_ms(double ms) {
    construct_ms_ = ms;
    if (ms > CONSTRUCT_BUDGET_MS)
        log::warningf("overlay construction took %sms (budget %dms), so the entrance animation is skipped and input "
                      "is live immediately",
                      std::to_string(static_cast<long long>(std::lround(ms))), CONSTRUCT_BUDGET_MS);
}

void OverlayWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit_to_target_screen();
    const bool entrance = !entrance_played_ && construct_ms_ <= CONSTRUCT_BUDGET_MS;
    takeover_->shown(entrance ? std::optional<int>() : std::optional<int>(SETTLE_WITHOUT_ENTRANCE_MS));
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    QTimer::singleShot(CLAIM_FOREGROUND_MS, this, [this] { claim_foreground(); });
    if (!entrance_played_) {
        entrance_played_ = true;
        if (entrance) play_entrance();
    }
}

void OverlayWindow::claim_foreground() {
    if (!isVisible() || closing_) return;
    takeover_->raise_dims();
    raise();
    activateWindow();
}

void OverlayWindow::play_entrance() {
    try {
        auto* fade = new QGraphicsOpacityEffect(card_);
        fade->setOpacity(0.0);
        card_->setGraphicsEffect(fade);  // the glow goes; it is made again at the end
        if (layout()) layout()->activate();
        const QPoint home = card_->pos();
        card_->move(home + QPoint(0, kEntranceRise));
        auto* group = new QParallelAnimationGroup(this);
        auto* a = new QPropertyAnimation(fade, "opacity", group);
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        a->setDuration(theme::MOTION_DELIBERATE);
        a->setEasingCurve(QEasingCurve::OutCubic);
        auto* slide = new QPropertyAnimation(card_, "pos", group);
        slide->setStartValue(home + QPoint(0, kEntranceRise));
        slide->setEndValue(home);
        slide->setDuration(theme::MOTION_DELIBERATE);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        group->addAnimation(a);
        group->addAnimation(slide);
        connect(group, &QAbstractAnimation::finished, this, [this] {
            if (degraded_) card_->setGraphicsEffect(nullptr);
            else restore_glow();
        });
        entrance_ = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
    } catch (...) {
        log::infof("overlay entrance failed: %s", os::current_exception_type());
    }
}

bool OverlayWindow::entrance_running() const {
    return entrance_ && entrance_->state() == QAbstractAnimation::Running;
}

bool OverlayWindow::has_glow() const { return qobject_cast<QGraphicsDropShadowEffect*>(card_->graphicsEffect()) != nullptr; }

void OverlayWindow::restore_glow() {
    if (degraded_) return;
    auto* glow = new QGraphicsDropShadowEffect(card_);
    glow->setBlurRadius(budget_.compact ? 24 : 48);
    glow->setOffset(0, 8);
    QColor c = accent_rgb_;
    c.setAlpha(kGlowAlpha);
    glow->setColor(c);
    card_->setGraphicsEffect(glow);
}

void OverlayWindow::drop_glow() {
    if (has_glow()) card_->setGraphicsEffect(nullptr);
}

void OverlayWindow::fade_close() {
    if (exit_started_) return;
    exit_started_ = true;
    closing_ = true;
    if (theme::motion::reduce_motion_enabled()) {
        close();
        return;
    }
    try {
        if (entrance_) entrance_->stop();
        auto* group = new QParallelAnimationGroup(this);
        auto* slide = new QPropertyAnimation(card_, "pos", group);
        slide->setStartValue(card_->pos());
        slide->setEndValue(card_->pos() + QPoint(0, kExitDrop));
        slide->setDuration(theme::MOTION_NORMAL);
        slide->setEasingCurve(QEasingCurve::InCubic);
        auto* fade = new QVariantAnimation(group);
        fade->setStartValue(windowOpacity());
        fade->setEndValue(0.0);
        fade->setDuration(theme::MOTION_NORMAL);
        fade->setEasingCurve(QEasingCurve::InCubic);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            setWindowOpacity(v.toDouble());
            takeover_->set_opacity(v.toDouble());
        });
        group->addAnimation(slide);
        group->addAnimation(fade);
        connect(group, &QAbstractAnimation::finished, this, [this] { close(); });
        exit_ = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
    } catch (...) {
        log::infof("overlay exit failed: %s", os::current_exception_type());
        close();
    }
}

void OverlayWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    takeover_->hidden();
}

void OverlayWindow::closeEvent(QCloseEvent* event) {
    // While the lock runs no answer closes the card (the safety net's
    // fallback ends the lock first).
    if (locked_ && !closing_) {
        event->ignore();
        return;
    }
    closing_ = true;
    takeover_->hidden();
    QWidget::closeEvent(event);
    if (pending_readings_ > 0) delete_when_read_ = true;
    else deleteLater();
}

// ---------------------------------------------------------------- paint

void OverlayWindow::paint_backdrop(QPainter& p, const QRect& r) const {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const auto mid = [&](int edge, int accent) { return static_cast<int>(edge * 0.85 + accent * 0.15); };
    const QColor middle(mid(kBackdropEdge.red(), accent_rgb_.red()), mid(kBackdropEdge.green(), accent_rgb_.green()),
                        mid(kBackdropEdge.blue(), accent_rgb_.blue()), 215);
    g.setColorAt(0.0, kBackdropEdge);
    g.setColorAt(0.45, middle);
    g.setColorAt(0.55, middle);
    g.setColorAt(1.0, kBackdropEdge);
    p.fillRect(r, g);
}

void OverlayWindow::paintEvent(QPaintEvent*) {
    QElapsedTimer t;
    t.start();
    QPainter p(this);
    try {
        const double dpr = std::round(devicePixelRatioF() * 1000.0) / 1000.0;
        if (backdrop_.isNull() || backdrop_size_ != size() || backdrop_dpr_ != dpr) {
            backdrop_ = QPixmap(size() * dpr);
            backdrop_.setDevicePixelRatio(dpr);
            backdrop_.fill(Qt::transparent);
            QPainter bp(&backdrop_);
            paint_backdrop(bp, rect());
            backdrop_size_ = size();
            backdrop_dpr_ = dpr;
        }
        p.drawPixmap(0, 0, backdrop_);
    } catch (...) {
        paint_backdrop(p, rect());
    }
    note_paint_ms(static_cast<double>(t.nsecsElapsed()) / 1e6);
}

void OverlayWindow::note_paint_ms(double ms) {
    if (ms <= PAINT_BUDGET_MS) {
        slow_paints_ = 0;
        return;
    }
    ++slow_paints_;
    if (slow_paints_ >= SLOW_PAINTS_BEFORE_DEGRADE && !degraded_) {
        degraded_ = true;
        QTimer::singleShot(0, this, [this] {
            if (!entrance_running()) drop_glow();
            log::warningf("overlay repaint is over %dms on this machine, so the card glow is dropped to keep it "
                          "responsive",
                          PAINT_BUDGET_MS);
        });
    }
}

// ------------------------------------------------------------ safety net

void OverlayWindow::finish_entrance() {
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(card_->graphicsEffect());
    if (fade && fade->opacity() < 0.999 && !entrance_running()) fade->setOpacity(1.0);
}

void OverlayWindow::replace_card() {
    unconfined_ = true;
    if (entrance_) entrance_->stop();
    card_->setGraphicsEffect(nullptr);
    fit::unconfine(outer_);
    if (!budget_fixed_) {
        int h = height();
        if (const auto r = takeover_->rect()) h = std::min(h, r->height());
        const fit::Budget b = fit::budget(h);
        if (b.max_card_h != budget_.max_card_h) {
            budget_ = b;
            card_->setMaximumHeight(budget_.max_card_h);
            apply_fit();
        }
    }
    card_->setVisible(true);
    outer_->activate();
}

void OverlayWindow::fall_back_to_capsule(const takeover::PlacementFacts&) {
    if (fell_back_) return;
    fell_back_ = true;
    locked_ = false;
    if (lock_timer_) lock_timer_->stop();
    closing_ = true;
    exit_started_ = true;
    emit dismissed(QStringLiteral("fallback"));
    hide();
    close();
    bool shown = false;
    const QString text = message_text_.trimmed();
    if (!text.isEmpty()) {
        surfaces::CapsuleOptions o;
        o.accent = accent_;
        o.duration_ms = FALLBACK_CAPSULE_MS;
        shown = ui_.capsule(text, o) != nullptr;
    }
    log::warningf("overlay fell back to a capsule: chars=%d severity=%s capsule_shown=%s",
                  static_cast<int>(message_text_.size()), ss(severity_), shown);
}

// --------------------------------------------------------------- takeover

std::vector<QWidget*> OverlayWindow::takeover_windows() const {
    try {
        return takeover_->windows();
    } catch (...) {
        log::infof("overlay takeover windows failed: %s", os::current_exception_type());
        return {const_cast<OverlayWindow*>(this)};
    }
}

void OverlayWindow::hide_dims_from_capture() { takeover_->hide_from_capture(); }

}  // namespace orvane::gui::overlay
