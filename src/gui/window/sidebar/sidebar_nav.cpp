#include "gui/window/sidebar/sidebar_nav.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "gui/window/sidebar/help_dot.h"
#include "gui/theme/badges.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::sidebar {

namespace {

constexpr char kIconColour[] = "#ACB4C2";
constexpr int kPad = 17;  // (62 - 28) / 2: centres the fold control in the folded strip
constexpr int kHeadRightOpen = 8;
constexpr int kTourLinkHeight = 40;

struct SectionRuleDef {
    const char* name;
    std::vector<const char*> substrings;
};

const std::vector<SectionRuleDef>& section_rules_table() {
    static const std::vector<SectionRuleDef> rules = {
        {"MAIN", {"today", "calendar", "brain", "reminders"}},
        {"INSIGHTS", {"insights", "rhythm", "history"}},
        {"WORKSPACE", {"about me", "goals", "apps", "schedules", "companion"}},
        {"YOU", {"settings", "account"}},
    };
    return rules;
}

int round_px(double v) { return static_cast<int>(std::lround(v)); }

// What a button shows for a label: Qt's own text keeps "&&" (it draws one
// ampersand); tooltips and accessible names show the one ampersand.
QString shown(const QString& label) {
    QString s = label.trimmed();
    s.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return s;
}

void repolish(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

QString rail_stylesheet() {
    using namespace theme::stylesheets;
    return theme::stylesheets::sidebar(QStringLiteral("navSidebar")) + QLatin1Char('\n') + sidebar_item(QStringLiteral("navItem")) +
           QLatin1Char('\n') + sidebar_section_label(QStringLiteral("navSectionLabel")) + QLatin1Char('\n') +
           sidebar_item(QStringLiteral("navTourLink")) + QLatin1Char('\n') +
           QStringLiteral(
               "QPushButton#navMarkAllRead { background: transparent; border: none; color: #6E7686; "
               "font-size: 11px; text-align: left; padding: 6px 18px 2px 18px; }\n"
               "QPushButton#navMarkAllRead:hover { color: #AEB6C4; }\n"
               "QScrollArea#navScroll, QWidget#navBody, QWidget#navRailHead { background: transparent; }");
}

QString fold_stylesheet() {
    return QStringLiteral(
        "QPushButton#navFold { background: transparent; border: none; border-radius: 8px; padding: 0px; "
        "min-width: 28px; max-width: 28px; min-height: 28px; max-height: 28px; }\n"
        "QPushButton#navFold:hover { background: rgba(255,255,255,0.08); }\n"
        "QPushButton#navFold:disabled { background: transparent; }");
}

}  // namespace

QString assign_section(const QString& label) {
    const QString l = label.trimmed().toLower();
    for (const auto& rule : section_rules_table())
        for (const char* sub : rule.substrings)
            if (l.contains(QLatin1String(sub))) return QString::fromLatin1(rule.name);
    return QStringLiteral("MAIN");
}

const QStringList& section_order() {
    static const QStringList order = {QStringLiteral("MAIN"), QStringLiteral("INSIGHTS"), QStringLiteral("WORKSPACE"),
                                      QStringLiteral("YOU")};
    return order;
}

// ------------------------------------------------------------------ button

NavButton::NavButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("navItem"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(SidebarNav::ICON, SidebarNav::ICON));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(40);
}

void NavButton::set_label(const QString& label) {
    label_ = label;
    updateGeometry();
}

QSize NavButton::sizeHint() const {
    QSize s = QPushButton::sizeHint();
    if (!text().isEmpty() || label_.isEmpty()) return s;
    // The folded row is as tall as the labelled one, so nothing moves when
    // the names come and go.
    ensurePolished();
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = label_;
    const QSize t = fontMetrics().size(Qt::TextShowMnemonic, label_);
    const QSize content(iconSize().width() + 4 + t.width(), std::max(iconSize().height(), t.height()));
    s.setHeight(std::max(s.height(), style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, this).height()));
    return s;
}

void NavButton::set_slide(std::optional<double> openness, int folded_width) {
    openness_ = openness;
    folded_width_ = folded_width;
    update();
}

int NavButton::glyph_x(double o) const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    const int fw = folded_width_ > 0 ? folded_width_ : width();
    const int x_folded = 16 + (fw - 32 - iconSize().width()) / 2;
    const int x_named = contents.left();
    return round_px(x_folded + (x_named - x_folded) * o);
}

void NavButton::paintEvent(QPaintEvent* event) {
    if (!openness_) {
        QPushButton::paintEvent(event);
        return;
    }
    const double o = *openness_;
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString label = opt.text;
    const QIcon icon = opt.icon;
    opt.text.clear();
    opt.icon = QIcon();
    // The face exactly as at rest: the stylesheet's chip with its states.
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    const QSize isz = opt.iconSize;
    const int x = glyph_x(o);
    const int y = contents.top() + (contents.height() - isz.height()) / 2;
    QIcon::Mode mode = QIcon::Normal;
    if (!(opt.state & QStyle::State_Enabled)) mode = QIcon::Disabled;
    else if (opt.state & QStyle::State_HasFocus) mode = QIcon::Active;
    const QPixmap pm = icon.pixmap(isz, p.device()->devicePixelRatio(), mode, QIcon::Off);
    const int pw = static_cast<int>(pm.width() / pm.devicePixelRatio());
    const int ph = static_cast<int>(pm.height() / pm.devicePixelRatio());
    p.drawPixmap(QRect(x, y, pw, ph), pm);
    if (!label.isEmpty() && o > 0) {
        // The style draws the words as the labelled row does, in the place
        // the glyph leaves for them.
        QStyleOptionButton text_opt = opt;
        text_opt.text = label;
        text_opt.rect = QRect(QPoint(x + pw + 4, contents.top()), QPoint(contents.right(), contents.bottom()));
        if (text_opt.rect.width() < 0) text_opt.rect.setWidth(0);
        p.setOpacity(o * o);
        style()->drawControl(QStyle::CE_PushButtonLabel, &text_opt, &p, this);
        p.setOpacity(1.0);
    }
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect fr;
        fr.QStyleOption::operator=(opt);
        fr.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &opt, this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
    }
}

void NavButton::set_corner(QWidget* corner) {
    if (corner_ && corner_ != corner) delete corner_.data();
    corner_ = corner;
    hover_effect_ = nullptr;
    place_corner();
}

void NavButton::place_corner() {
    if (!corner_) return;
    corner_->adjustSize();
    const int x = std::max(0, width() - corner_->width() - 12);
    const int y = std::max(0, (height() - corner_->height()) / 2);
    corner_->move(x, y);
    corner_->raise();
}

void NavButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    place_corner();
}

void NavButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    if (hover_effect_) hover_effect_->setOpacity(1.0);
}

void NavButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (hover_effect_) hover_effect_->setOpacity(0.0);
}

// ---------------------------------------------------------- section parts

SectionLabel::SectionLabel(const QString& name, QWidget* parent) : QLabel(name, parent) {
    setObjectName(QStringLiteral("navSectionLabel"));
    setTextFormat(Qt::PlainText);
}

void SectionLabel::set_sliding(bool sliding, int natural_height) {
    sliding_ = sliding;
    natural_height_ = natural_height;
    update();
}

void SectionLabel::paintEvent(QPaintEvent* event) {
    if (!sliding_) {
        QLabel::paintEvent(event);
        return;
    }
    // The box a plain label would draw in at its natural height, kept at
    // the bottom edge: the space above goes first as the row collapses, and
    // only the widget's own edge clips the letters.
    QPainter p(this);
    drawFrame(&p);
    const QRect cr = contentsRect();
    const int left = cr.left();
    const int right = width() - 1 - cr.right();
    const int top = cr.top();
    const int bottom = height() - 1 - cr.bottom();
    const int inner = std::max(0, natural_height_ - top - bottom);
    QRect box(left, height() - bottom - inner, width() - left - right, inner);
    box.adjust(margin(), margin(), -margin(), -margin());
    const int align = QStyle::visualAlignment(layoutDirection(), alignment());
    int m = indent();
    if (m < 0 && frameWidth()) m = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (m > 0) {
        if (align & Qt::AlignLeft) box.setLeft(box.left() + m);
        if (align & Qt::AlignRight) box.setRight(box.right() - m);
        if (align & Qt::AlignTop) box.setTop(box.top() + m);
        if (align & Qt::AlignBottom) box.setBottom(box.bottom() - m);
    }
    style()->drawItemText(&p, box, align | Qt::TextForceLeftToRight, palette(), isEnabled(), text(),
                          foregroundRole());
}

SectionRule::SectionRule(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navSectionRule"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SectionRule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(16, 8, std::max(0, width() - 32), 1), QColor(255, 255, 255, 31));
}

// -------------------------------------------------------------------- rail

SidebarNav::SidebarNav(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("navSidebar"));
    setFixedWidth(NAV_WIDTH);
    theme::palettes::set_stylesheet(this, rail_stylesheet());

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 8, 0, 16);
    column_->setSpacing(0);

    tour_row_ = new QWidget(this);
    tour_row_->setObjectName(QStringLiteral("navTourRow"));
    auto* tour_layout = new QHBoxLayout(tour_row_);
    tour_layout->setContentsMargins(0, 0, 0, 8);
    tour_layout->setSpacing(0);
    // The row may be squeezed to nothing while the rail slides.
    tour_layout->setSizeConstraint(QLayout::SetNoConstraint);
    tour_link_ = new QPushButton(QString::fromLatin1(kTourLinkText), tour_row_);
    tour_link_->setObjectName(QStringLiteral("navTourLink"));
    tour_link_->setIcon(theme::icons::icon_roadmap(QString::fromLatin1(kIconColour)));
    tour_link_->setIconSize(QSize(ICON, ICON));
    tour_link_->setMinimumHeight(kTourLinkHeight);
    tour_link_->setCursor(Qt::PointingHandCursor);
    tour_link_->setFocusPolicy(Qt::NoFocus);
    tour_link_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tour_layout->addWidget(tour_link_);
    tour_row_->hide();
    connect(tour_link_, &QPushButton::clicked, this, [this] { emit tourRequested(); });
    column_->addWidget(tour_row_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("navScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar would cover the icons and the chosen entry's highlight
    // in the folded strip, and one that came and went with the look would
    // shift the entries mid-slide: the rail scrolls by wheel, keeps the
    // chosen entry in view and draws no bar.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("navBody"));
    body_col_ = new QVBoxLayout(body_);
    body_col_->setContentsMargins(0, 0, 0, 0);
    body_col_->setSpacing(0);
    scroll_->setWidget(body_);
    column_->addWidget(scroll_, 1);

    mark_all_ = new QPushButton(QString::fromLatin1(kMarkAllReadText), this);
    mark_all_->setObjectName(QStringLiteral("navMarkAllRead"));
    mark_all_->setFlat(true);
    mark_all_->setCursor(Qt::PointingHandCursor);
    mark_all_->setFocusPolicy(Qt::NoFocus);
    mark_all_->hide();
    connect(mark_all_, &QPushButton::clicked, this, [this] { emit markAllReadRequested(); });
    column_->addWidget(mark_all_);

    fold_ = new QPushButton(this);
    fold_->setObjectName(QStringLiteral("navFold"));
    fold_->setCursor(Qt::PointingHandCursor);
    fold_->setFocusPolicy(Qt::NoFocus);
    fold_->setIconSize(QSize(ICON, ICON));
    fold_->setFixedSize(FOLD_CONTROL, FOLD_CONTROL);
    theme::palettes::set_stylesheet(fold_, fold_stylesheet());
    fold_->hide();
    connect(fold_, &QPushButton::clicked, this, [this] { emit foldRequested(!user_folded_); });
    refresh_fold_control();
}

SidebarNav::~SidebarNav() {
    if (anim_) anim_->disconnect(this);
}

int SidebarNav::add_entry(const QString& label, const QIcon& icon, QWidget* page) {
    Entry e;
    e.label = label;
    e.icon = icon;
    e.page = page;
    e.section = assign_section(label);
    entries_.push_back(std::move(e));
    rebuild();
    return static_cast<int>(entries_.size()) - 1;
}

void SidebarNav::rebuild() {
    if (prepared_ || anim_) end_slide(true);
    fold_->setParent(this);
    fold_->hide();
    rail_head_ = nullptr;
    head_row_ = nullptr;
    head_label_ = nullptr;
    while (QLayoutItem* item = body_col_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (auto& e : entries_) {
        e.button = nullptr;
        e.help_dot = nullptr;
    }
    labels_.clear();
    rules_.clear();

    bool first = true;
    for (const QString& section : section_order()) {
        std::vector<int> members;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].section == section) members.push_back(static_cast<int>(i));
        if (members.empty()) continue;
        auto* label = new SectionLabel(section, body_);
        labels_.push_back(label);
        if (first) {
            label->setProperty("first", true);
            auto* head = new QWidget(body_);
            head->setObjectName(QStringLiteral("navRailHead"));
            head_row_ = new QHBoxLayout(head);
            head_row_->setSpacing(0);
            head_row_->addWidget(label, 0, Qt::AlignVCenter);
            head_row_->addStretch(1);
            fold_->setParent(head);
            head_row_->addWidget(fold_, 0, Qt::AlignVCenter);
            fold_->show();
            body_col_->addWidget(head);
            rail_head_ = head;
            head_label_ = label;
            first = false;
        } else {
            auto* rule = new SectionRule(body_);
            rules_.push_back(rule);
            body_col_->addWidget(rule);
            body_col_->addWidget(label);
        }
        for (int idx : members) {
            NavButton* b = make_button(idx);
            body_col_->addWidget(b);
            if (help_.count(idx) || beta_.count(idx)) build_corner(idx);
            if (idx == active_) apply_active(idx, true);
        }
    }
    body_col_->addStretch(1);
    // The new parts take the resting look at once.
    apply_resting();
}

NavButton* SidebarNav::make_button(int idx) {
    auto& e = entries_[static_cast<std::size_t>(idx)];
    auto* b = new NavButton(body_);
    b->setIcon(e.icon);
    b->set_label(e.label.trimmed());
    e.button = b;
    connect(b, &QPushButton::clicked, this, [this, b] {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].button == b) {
                emit itemActivated(static_cast<int>(i));
                return;
            }
    });
    return b;
}

void SidebarNav::build_corner(int idx) {
    if (idx < 0 || idx >= static_cast<int>(entries_.size())) return;
    auto& e = entries_[static_cast<std::size_t>(idx)];
    if (!e.button) return;
    e.help_dot = nullptr;
    const bool has_help = help_.count(idx) > 0;
    const bool has_beta = beta_.count(idx) > 0;
    if (!has_help && !has_beta) {
        e.button->set_corner(nullptr);
        return;
    }
    auto* corner = new QWidget(e.button);
    corner->setObjectName(QStringLiteral("navCorner"));
    corner->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    if (has_beta) {
        if (QLabel* pill = theme::badges::beta_pill(QStringLiteral("BETA"), true, corner))
            row->addWidget(pill, 0, Qt::AlignTop);
    }
    if (has_help) {
        auto* dot = new HelpDot(16, QString::fromLatin1(kEntryHelpTooltip), corner);
        dot->set_seen(help_[idx]);
        connect(dot, &QPushButton::clicked, this, [this, idx] { emit helpRequested(idx); });
        row->addWidget(dot);
        e.help_dot = dot;
    }
    e.button->set_corner(corner);
    if (e.help_dot && help_[idx]) {
        auto* fx = new QGraphicsOpacityEffect(e.help_dot);
        fx->setOpacity(e.button->underMouse() ? 1.0 : 0.0);
        e.help_dot->setGraphicsEffect(fx);
        e.button->hover_effect_ = fx;
    }
    corner->setVisible(!compact_);
}

QIcon SidebarNav::active_icon(int idx) {
    auto& e = entries_[static_cast<std::size_t>(idx)];
    // Made again after an accent change.
    const QString accent_now = theme::BRAND_TEAL();
    if (!e.active_icon.isNull() && e.active_icon_accent == accent_now) return e.active_icon;
    // The glyph keeps its shape and alpha, in the accent as it is now.
    const QColor accent(accent_now);
    QIcon out;
    for (const qreal dpr : {1.0, 1.5, 2.0, 3.0}) {
        QPixmap pm = e.icon.pixmap(QSize(ICON, ICON), dpr);
        if (pm.isNull()) continue;
        QPainter p(&pm);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), pm.deviceIndependentSize()), accent);
        p.end();
        out.addPixmap(pm);
    }
    e.active_icon = out.isNull() ? e.icon : out;
    e.active_icon_accent = accent_now;
    return e.active_icon;
}

void SidebarNav::apply_active(int idx, bool active) {
    if (idx < 0 || idx >= static_cast<int>(entries_.size())) return;
    auto& e = entries_[static_cast<std::size_t>(idx)];
    if (!e.button) return;
    e.button->setProperty("active", active);
    e.button->setIcon(active ? active_icon(idx) : e.icon);
    repolish(e.button);
}

void SidebarNav::setActiveIndex(int idx) {
    if (idx == active_) return;
    const int old = active_;
    active_ = idx;
    apply_active(old, false);
    apply_active(idx, true);
    // A rail that scrolls keeps the chosen entry in view.
    if (idx >= 0 && idx < static_cast<int>(entries_.size()))
        if (NavButton* b = entries_[static_cast<std::size_t>(idx)].button) scroll_->ensureWidgetVisible(b, 0, 0);
}

QRect SidebarNav::tabRect(int idx) const {
    if (idx < 0 || idx >= static_cast<int>(entries_.size())) return {};
    const auto& b = entries_[static_cast<std::size_t>(idx)].button;
    if (!b) return {};
    return QRect(b->mapTo(this, QPoint(0, 0)), b->size());
}

QString SidebarNav::entry_label(int idx) const {
    if (idx < 0 || idx >= static_cast<int>(entries_.size())) return {};
    return entries_[static_cast<std::size_t>(idx)].label;
}

QWidget* SidebarNav::corner(int idx) const {
    if (idx < 0 || idx >= static_cast<int>(entries_.size())) return nullptr;
    const auto& b = entries_[static_cast<std::size_t>(idx)].button;
    return b ? b->corner() : nullptr;
}

std::vector<SectionLabel*> SidebarNav::section_labels() const {
    std::vector<SectionLabel*> out;
    for (const auto& l : labels_)
        if (l) out.push_back(l);
    return out;
}

std::vector<SectionRule*> SidebarNav::section_rules() const {
    std::vector<SectionRule*> out;
    for (const auto& r : rules_)
        if (r) out.push_back(r);
    return out;
}

// ------------------------------------------------------------ help and links

void SidebarNav::set_help(int idx, bool seen) {
    help_[idx] = seen;
    build_corner(idx);
}

void SidebarNav::set_help_seen(int idx, bool seen) {
    auto it = help_.find(idx);
    if (it == help_.end()) return;
    it->second = seen;
    if (idx >= static_cast<int>(entries_.size())) return;
    auto& e = entries_[static_cast<std::size_t>(idx)];
    if (!e.help_dot || !e.button) return;
    e.help_dot->set_seen(seen);
    if (seen) {
        if (!e.button->hover_effect_) {
            auto* fx = new QGraphicsOpacityEffect(e.help_dot);
            e.help_dot->setGraphicsEffect(fx);
            e.button->hover_effect_ = fx;
        }
        e.button->hover_effect_->setOpacity(e.button->underMouse() ? 1.0 : 0.0);
    } else {
        e.help_dot->setGraphicsEffect(nullptr);
        e.button->hover_effect_ = nullptr;
    }
}

bool SidebarNav::all_help_seen() const {
    return std::all_of(help_.begin(), help_.end(), [](const auto& kv) { return kv.second; });
}

void SidebarNav::set_mark_all_visible(bool visible) {
    mark_all_wanted_ = visible;
    if (!prepared_) mark_all_->setVisible(visible && !compact_);
}

void SidebarNav::set_tour_link(const QString& text, bool visible) {
    if (!text.isEmpty()) tour_link_->setText(text);
    tour_wanted_ = visible;
    if (!prepared_) tour_row_->setVisible(visible && !compact_);
}

void SidebarNav::set_tab_beta(int idx) {
    beta_.insert(idx);
    build_corner(idx);
}

// ---------------------------------------------------------------- folding

bool SidebarNav::is_sliding() const { return anim_ && anim_->state() == QAbstractAnimation::Running; }

bool SidebarNav::slide_allowed() const { return isVisible() && !theme::motion::reduce_motion_enabled(); }

void SidebarNav::set_folded(bool user_folded, bool narrow, bool animate) {
    user_folded_ = user_folded;
    narrow_ = narrow;
    const bool target = user_folded || narrow;
    if (animate && slide_allowed() && (target != compact_ || prepared_)) slide_to(target);
    else set_compact(target);
    refresh_fold_control();
}

void SidebarNav::set_compact(bool on) {
    if (prepared_ || anim_) {
        end_slide(false);
        compact_ = on;
        apply_resting();
        return;
    }
    if (on == compact_) return;
    compact_ = on;
    apply_resting();
}

void SidebarNav::refresh_fold_control() {
    const bool folded_look = user_folded_ || narrow_;
    fold_->setIcon(theme::icons::icon_sidebar_fold(QString::fromLatin1(kIconColour), folded_look));
    const bool narrow_only = narrow_ && !user_folded_;
    fold_->setEnabled(!narrow_only);
    if (narrow_only) {
        fold_->setToolTip(QString::fromLatin1(kFoldNarrowTooltip));
        fold_->setAccessibleName(QString::fromLatin1(kFoldWidenName));
    } else if (user_folded_) {
        fold_->setToolTip(QString::fromLatin1(kFoldWidenTooltip));
        fold_->setAccessibleName(QString::fromLatin1(kFoldWidenName));
    } else {
        fold_->setToolTip(QString::fromLatin1(kFoldNarrowToIconsTooltip));
        fold_->setAccessibleName(QString::fromLatin1(kFoldNarrowName));
    }
}

// The one definition of both resting looks; a slide ends through it.
void SidebarNav::apply_resting() {
    setFixedWidth(compact_ ? NAV_WIDTH_COMPACT : NAV_WIDTH);
    for (auto& e : entries_) {
        if (!e.button) continue;
        const QString text = compact_ ? QString() : e.label.trimmed();
        if (e.button->text() != text) e.button->setText(text);
        e.button->setToolTip(compact_ ? shown(e.label) : QString());
        e.button->setAccessibleName(shown(e.label));
        if (e.button->property("compact").toBool() != compact_ || !e.button->property("compact").isValid()) {
            e.button->setProperty("compact", compact_);
            repolish(e.button);
        }
        if (QWidget* c = e.button->corner()) c->setVisible(!compact_);
    }
    for (auto& l : labels_)
        if (l) l->setVisible(!compact_);
    for (auto& r : rules_)
        if (r) r->setVisible(compact_);
    tour_row_->setVisible(tour_wanted_ && !compact_);
    mark_all_->setVisible(mark_all_wanted_ && !compact_);
    if (head_row_) {
        if (compact_) head_row_->setContentsMargins(kPad, 0, kPad, 0);
        else head_row_->setContentsMargins(0, 0, kHeadRightOpen, 0);
    }
}

void SidebarNav::slide_to(bool compact) {
    const double start = openness_ ? *openness_ : (compact_ ? 0.0 : 1.0);
    const double end = compact ? 0.0 : 1.0;
    emit slideBegins(width(), compact ? NAV_WIDTH_COMPACT : NAV_WIDTH);
    if (prepared_) {
        // Turning back: the parts stay as they are and the slide reverses
        // from the openness reached.
        if (anim_) {
            anim_->disconnect(this);
            anim_->stop();
            anim_->deleteLater();
            anim_ = nullptr;
        }
    } else {
        openness_ = start;
        prepare_slide();
    }
    leg_start_ = start;
    leg_end_ = end;
    compact_ = compact;
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(start);
    anim->setEndValue(end);
    anim->setDuration(std::max(1, round_px(FOLD_MS * std::abs(end - start))));
    anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply_openness(v.toDouble()); });
    connect(anim, &QVariantAnimation::finished, this, [this] { end_slide(true); });
    anim_ = anim;
    apply_openness(start);
    anim->start();
}

void SidebarNav::prepare_slide() {
    prepared_ = true;
    faded_.clear();
    const auto fade = [this](QWidget* w, FadeKind kind) {
        if (!w) return;
        w->ensurePolished();
        const int natural = (kind == FadeKind::NameRow || kind == FadeKind::RuleRow) ? w->sizeHint().height() : 0;
        auto* fx = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(fx);
        w->setVisible(true);
        faded_.push_back({w, fx, kind, natural});
        return;
    };
    for (auto& l : labels_) {
        if (!l) continue;
        if (l == head_label_) {
            fade(l, FadeKind::Name);
        } else {
            fade(l, FadeKind::NameRow);
            l->set_sliding(true, faded_.back().natural_height);
        }
    }
    for (auto& r : rules_) fade(r, FadeKind::RuleRow);
    if (tour_wanted_) {
        fade(tour_row_, FadeKind::NameRow);
        // The link shrinks with its row, so its words never spill over the
        // heading below while the row closes.
        tour_link_->setMinimumHeight(0);
    }
    if (mark_all_wanted_) fade(mark_all_, FadeKind::NameRow);
    const double o = openness_.value_or(compact_ ? 0.0 : 1.0);
    for (auto& e : entries_) {
        if (!e.button) continue;
        if (QWidget* c = e.button->corner()) fade(c, FadeKind::Corner);
        e.button->setText(e.label.trimmed());
        e.button->setToolTip(QString());
        e.button->setProperty("compact", false);
        repolish(e.button);
        e.button->set_slide(o, folded_body_);
    }
    side_ = width() - scroll_->viewport()->width();
    folded_body_ = std::max(NAV_WIDTH_COMPACT - side_, 2 * kPad + FOLD_CONTROL);
    open_body_ = std::max(NAV_WIDTH - side_, body_->minimumSizeHint().width());
    for (auto& e : entries_)
        if (e.button) e.button->set_slide(o, folded_body_);
    if (head_label_) head_label_->setMinimumWidth(1);
    body_->setMinimumWidth(o >= 1.0 ? open_body_ : folded_body_);
}

void SidebarNav::apply_openness(double o) {
    if (!prepared_) return;
    o = std::clamp(o, 0.0, 1.0);
    openness_ = o;
    const int w = round_px(NAV_WIDTH_COMPACT + (NAV_WIDTH - NAV_WIDTH_COMPACT) * o);
    setFixedWidth(w);
    const double names = o * o;
    const double rules = (1 - o) * (1 - o);
    const double c = std::max(0.0, (o - 0.4) / 0.6);
    const double corners = c * c;
    for (auto& f : faded_) {
        if (!f.widget || !f.effect) continue;
        switch (f.kind) {
        case FadeKind::Name:
            f.effect->setOpacity(names);
            break;
        case FadeKind::NameRow:
            f.effect->setOpacity(names);
            f.widget->setMaximumHeight(round_px(f.natural_height * o));
            break;
        case FadeKind::RuleRow:
            f.effect->setOpacity(rules);
            f.widget->setMaximumHeight(round_px(f.natural_height * (1 - o)));
            break;
        case FadeKind::Corner:
            f.effect->setOpacity(corners);
            break;
        }
    }
    for (auto& e : entries_)
        if (e.button) e.button->set_slide(o, folded_body_);
    const int body_min = round_px(folded_body_ + (open_body_ - folded_body_) * o);
    body_->setMinimumWidth(body_min);
    set_head_margins(o, std::max(w - side_, body_min));
    const double p = leg_end_ == leg_start_ ? 1.0 : (o - leg_start_) / (leg_end_ - leg_start_);
    emit slideStep(p);
}

void SidebarNav::set_head_margins(double o, int available) {
    if (!head_row_) return;
    const int right = round_px(kPad + (kHeadRightOpen - kPad) * o);
    int left = round_px(kPad * (1 - o));
    const bool show_label = o >= 0.1;
    if (head_label_) head_label_->setVisible(show_label);
    if (show_label) left = std::max(0, std::min(left, available - right - FOLD_CONTROL - 1));
    head_row_->setContentsMargins(left, 0, right, 0);
}

void SidebarNav::end_slide(bool natural) {
    const bool was_on = prepared_ || anim_;
    if (anim_) {
        anim_->disconnect(this);
        anim_->stop();
        anim_->deleteLater();
        anim_ = nullptr;
    }
    openness_.reset();
    for (auto& f : faded_) {
        if (!f.widget) continue;
        f.widget->setGraphicsEffect(nullptr);
        if (f.kind == FadeKind::NameRow || f.kind == FadeKind::RuleRow) f.widget->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    faded_.clear();
    tour_link_->setMinimumHeight(kTourLinkHeight);
    if (head_label_) head_label_->setMinimumWidth(0);
    for (auto& l : labels_)
        if (l) l->set_sliding(false);
    for (auto& e : entries_)
        if (e.button) e.button->set_slide(std::nullopt, 0);
    body_->setMinimumWidth(0);
    prepared_ = false;
    if (was_on) emit slideEnded();
    if (natural) apply_resting();
}

}  // namespace orvane::gui::sidebar
