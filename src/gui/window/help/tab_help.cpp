#include "gui/window/help/tab_help.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "gui/toolkit/controls/bubble_popup.h"
#include "gui/toolkit/controls/card_edges.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/help_dot.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::help {

namespace {

constexpr char kGearColour[] = "#828B9C";
constexpr char kGearHover[] = "#AEB6C4";

QString card_qss() {
    const QString amber = QString::fromLatin1(kAmber);
    return QStringLiteral(
               "QFrame#helpCard { background: #2C334A; border: 1px solid %1; border-radius: 14px; }"
               "QLabel#helpKicker { color: %1; font-size: 11px; font-weight: 800; letter-spacing: 2px; "
               "background: transparent; }"
               "QLabel#helpTitle { color: #F5F7FA; font-size: 22px; font-weight: 700; background: transparent; }"
               "QLabel#helpBullet { color: %1; font-size: 14px; background: transparent; }"
               "QLabel#helpPara { color: #c2c9d4; font-size: 13px; background: transparent; }"
               "QPushButton#helpStopTour { background: transparent; border: none; padding: 0px; color: #8A93A3; "
               "font-size: 12px; font-weight: 600; }"
               "QPushButton#helpStopTour:hover { color: #C2C9D4; text-decoration: underline; }"
               "QPushButton#helpStartTour { background: transparent; border: none; padding: 0px; color: %1; "
               "font-size: 12px; font-weight: 700; }"
               "QPushButton#helpStartTour:hover { text-decoration: underline; }"
               "QPushButton#helpPrimary { background: %1; color: #0F1115; border: none; border-radius: 8px; "
               "padding: 7px 18px; font-size: 12px; font-weight: 700; }"
               "QPushButton#helpPrimary:hover { background: #ffd24a; }")
        .arg(amber);
}

QLabel* plain_label(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* flat_link(const QString& text, const char* name, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::NoFocus);
    return link;
}

}  // namespace

// ------------------------------------------------------------ SettingsGear

SettingsGear::SettingsGear(int diameter, QWidget* parent) : QPushButton(parent), diameter_(diameter) {
    setObjectName(QStringLiteral("settingsGear"));
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QString::fromLatin1(kGearTooltip));
    setAccessibleName(QString::fromLatin1(kGearTooltip));
    setAccessibleDescription(QString::fromLatin1(kGearDescription));
    theme::palettes::set_stylesheet(
        this, QStringLiteral("QPushButton#settingsGear { background: transparent; border: none; padding: 0px; "
                             "min-width: %1px; max-width: %1px; min-height: %1px; max-height: %1px; }")
                  .arg(diameter));
    const int glyph = std::max(12, diameter - 2);
    setIconSize(QSize(glyph, glyph));
    setIcon(theme::icons::icon_gear(QString::fromLatin1(kGearColour), glyph));
}

void SettingsGear::enterEvent(QEnterEvent* event) {
    setIcon(theme::icons::icon_gear(QString::fromLatin1(kGearHover), std::max(12, diameter_ - 2)));
    QPushButton::enterEvent(event);
}

void SettingsGear::leaveEvent(QEvent* event) {
    setIcon(theme::icons::icon_gear(QString::fromLatin1(kGearColour), std::max(12, diameter_ - 2)));
    QPushButton::leaveEvent(event);
}

// ------------------------------------------------------------- TabWithHelp

TabWithHelp::TabWithHelp(QWidget* content, const QString& key, const QString& settings_category, bool show_help,
                         QWidget* parent)
    : QWidget(parent), content_(content), key_(key) {
    setObjectName(QStringLiteral("tabWithHelp"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (content_) col->addWidget(content_);
    if (show_help) {
        badge_ = new sidebar::HelpDot(20, QString::fromLatin1(sidebar::kHelpDotTooltip), this);
        connect(badge_, &QPushButton::clicked, this, [this] { emit help_requested(key_); });
    }
    if (!settings_category.isEmpty()) {
        gear_ = new SettingsGear(20, this);
        connect(gear_, &QPushButton::clicked, this, [this, settings_category] { emit settings_requested(settings_category); });
    }
    place_corner();
}

void TabWithHelp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_corner();
    refit_later();
}

void TabWithHelp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watch_scroll_areas();
    place_corner();
    refit_later();
}

bool TabWithHelp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            // A scroll area of a stacked page came or went.
            place_corner();
            refit_later();
            break;
        case QEvent::LayoutRequest:
            if (watched == content_) refit_later();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// The widgets a person clicks or types into: what the corner must not cover.
bool interactive(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w))
        return true;
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->isReadOnly();
    return false;
}

bool scrolls_a_page(const QAbstractScrollArea* a) {
    return !qobject_cast<const QAbstractItemView*>(a) && !qobject_cast<const QTextEdit*>(a) &&
           !qobject_cast<const QPlainTextEdit*>(a);
}

constexpr int kCornerTop = 12;
constexpr int kCornerAir = 6;

}  // namespace

void TabWithHelp::watch_scroll_areas() {
    if (!content_) return;
    // The page itself first when it is the scroll area: later is deeper.
    QList<QAbstractScrollArea*> areas = content_->findChildren<QAbstractScrollArea*>();
    if (auto* self = qobject_cast<QAbstractScrollArea*>(content_)) areas.prepend(self);
    for (QAbstractScrollArea* a : areas) {
        if (!scrolls_a_page(a) || watched_.contains(a)) continue;
        watched_.append(a);
        a->installEventFilter(this);
        connect(a->verticalScrollBar(), &QScrollBar::valueChanged, this, &TabWithHelp::place_corner);
    }
    content_->installEventFilter(this);
}

int TabWithHelp::scrolled_under_corner() const {
    const QPoint corner(width() - 30, kCornerTop + 10);
    int offset = 0;
    for (const QPointer<QAbstractScrollArea>& a : watched_) {
        if (!a || !a->isVisible()) continue;
        const QRect view(a->viewport()->mapTo(this, QPoint(0, 0)), a->viewport()->size());
        // The deepest one holding the corner: later in the list is deeper.
        if (view.contains(corner)) offset = a->verticalScrollBar()->value();
    }
    return offset;
}

void TabWithHelp::place_corner() {
    // The marker 12 px down with its right edge 20 px in; the gear 8 px to
    // its left, or in its place when there is none.  Both go up with the
    // page under them while it is scrolled.
    const int top = kCornerTop - scrolled_under_corner();
    int right = width() - 20;
    if (badge_) {
        badge_->move(right - badge_->width(), top);
        badge_->raise();
        right = badge_->x() - 8;
    }
    if (gear_) {
        gear_->move(right - gear_->width(), top);
        gear_->raise();
    }
}

void TabWithHelp::refit_later() {
    if (refit_queued_) return;
    refit_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        refit_queued_ = false;
        fit_room();
    });
}

void TabWithHelp::fit_room() {
    if (!content_ || !layout() || (!badge_ && !gear_) || !isVisible()) return;
    // The corner at rest with some air around it.
    int left = width();
    int bottom = 0;
    for (QWidget* c : {static_cast<QWidget*>(badge_), static_cast<QWidget*>(gear_)})
        if (c) {
            left = std::min(left, c->x());
            bottom = std::max(bottom, kCornerTop + c->height());
        }
    const QRect corner(left - kCornerAir, 0, width() - left + kCornerAir, bottom + kCornerAir);
    // Every control where it sits with no room given and every scroll area
    // above it at its top; and every card whose edge would run under the
    // corner (a card holding the corner well inside it is no matter).
    int need = 0;
    for (QWidget* w : content_->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const bool control = interactive(w);
        if (!control && !qobject_cast<QFrame*>(w)) continue;
        QPoint at = w->mapTo(this, QPoint(0, 0));
        at.ry() -= room_;
        for (QWidget* p = w->parentWidget(); p && p != this; p = p->parentWidget())
            if (auto* a = qobject_cast<QAbstractScrollArea*>(p); a && scrolls_a_page(a))
                at.ry() += a->verticalScrollBar()->value();
        const QRect r(at, w->size());
        if (!r.intersects(corner)) continue;
        if (!control && (r.adjusted(1, 1, -1, -1).contains(corner) || !controls::draws_a_card(w))) continue;
        need = std::max(need, corner.bottom() + 1 - r.top());
    }
    if (need == room_) return;
    room_ = need;
    layout()->setContentsMargins(0, room_, 0, 0);
    place_corner();
}

// ---------------------------------------------------------------- HelpCard

HelpCard::HelpCard(const QString& key, const HelpText* content, bool in_tour, bool has_next, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), key_(key), in_tour_(in_tour) {
    setObjectName(QStringLiteral("helpCardWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedWidth(kCardWidth);
    setWindowTitle(content ? content->title : key);
    theme::palettes::set_stylesheet(this, card_qss());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("helpCard"));
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(12);

    col->addWidget(plain_label(QStringLiteral("WHAT IS THIS?"), "helpKicker", card));
    auto* title = plain_label(content && !content->title.isEmpty() ? content->title : key, "helpTitle", card);
    title->setWordWrap(true);
    col->addWidget(title);
    if (content) {
        for (const QString& paragraph : content->body) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(plain_label(QStringLiteral("\u2022"), "helpBullet", card), 0, Qt::AlignTop);
            auto* text = plain_label(paragraph, "helpPara", card);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            col->addLayout(row);
        }
    }

    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    const bool last = in_tour && !has_next;
    if (in_tour && !last) {
        link_ = flat_link(QStringLiteral("Stop tour"), "helpStopTour", card);
        connect(link_, &QPushButton::clicked, this, [this] {
            emit dismissed();
            close();
        });
    } else if (!in_tour) {
        link_ = flat_link(QStringLiteral("Start App Tour"), "helpStartTour", card);
        connect(link_, &QPushButton::clicked, this, [this] {
            emit tour_requested();
            close();
        });
    }
    if (link_) foot->addWidget(link_);
    foot->addStretch(1);
    const QString primary_text = in_tour && has_next ? QStringLiteral("Next  \u2192")
                                 : in_tour         ? QStringLiteral("Done")
                                                   : QStringLiteral("Got it");
    primary_ = new QPushButton(primary_text, card);
    primary_->setObjectName(QStringLiteral("helpPrimary"));
    primary_->setCursor(Qt::PointingHandCursor);
    primary_->setDefault(true);
    connect(primary_, &QPushButton::clicked, this, [this, in_tour, has_next] {
        if (in_tour && has_next) emit next_requested();
        else emit dismissed();
        close();
    });
    foot->addWidget(primary_);
    col->addLayout(foot);

    // Closing from the corner (or Escape) only closes: the card was read
    // when it opened.
    close_ = controls::add_corner_close(this, {.target = card});
}

void HelpCard::place(QWidget* anchor) {
    adjustSize();
    if (!anchor) return;
    const QRect a = anchor->isWindow() ? anchor->geometry()
                                       : QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const int x = std::max(a.left() + a.width() - width() - 18, a.left() + 8);
    const int y = std::max(0, a.top() + 60);
    move(x, y);
}

// ----------------------------------------------------------------- TabHelp

TabHelp::TabHelp(dashboard::Dashboard& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("tabHelpState"));
    memory_seen_ = window.tab_help_seen();
}

QStringList TabHelp::seen() const {
    ConfigManager* config = window_.config();
    if (!config) return memory_seen_;
    QStringList out;
    const json stored = settings::tab_help_seen.get(*config);
    if (!stored.is_array()) return out;
    for (const auto& v : stored)
        if (v.is_string()) {
            const QString label = QString::fromStdString(v.get<std::string>());
            if (!out.contains(label)) out.append(label);
        }
    return out;
}

void TabHelp::save_seen(const QStringList& seen) {
    memory_seen_ = seen;
    ConfigManager* config = window_.config();
    if (!config) return;
    json list = json::array();
    for (const QString& label : seen) list.push_back(label.toStdString());
    settings::tab_help_seen.set(*config, list);
}

void TabHelp::set_markers(const QString& label, bool seen) {
    if (TabWithHelp* wrap = wrappers_.value(label); wrap && wrap->badge()) wrap->badge()->set_seen(seen);
    if (auto* tabs = window_.tabs()) {
        const int index = window_.tab_labels().indexOf(label.trimmed());
        if (index >= 0) tabs->set_tab_help_seen(index, seen);
    }
}

QWidget* TabHelp::wrap_page(QWidget* page, const QString& label, const QString& gear, bool help) {
    auto* wrap = new TabWithHelp(page, label, gear, help);
    if (wrap->badge()) wrap->badge()->set_seen(seen().contains(label));
    wrappers_[label] = wrap;
    connect(wrap, &TabWithHelp::help_requested, this, [this](const QString& key) { show_tab_help(key); });
    connect(wrap, &TabWithHelp::settings_requested, this, [this](const QString& category) {
        try {
            window_.open_settings_category(category);
        } catch (...) {
            log_caught("page gear");
        }
    });
    return wrap;
}

void TabHelp::show_tab_help(const QString& label, bool in_tour) {
    const HelpText* content = help_for(label);
    if (!content) return;
    if (card_) card_->close();
    const QStringList order = window_.tab_help_order();
    const bool has_next = in_tour && order.contains(label) && order.last() != label;
    auto* card = new HelpCard(label, content, in_tour, has_next, &window_);
    connect(card, &HelpCard::dismissed, this, [this, label] { mark_tab_help_seen(label); });
    connect(card, &HelpCard::tour_requested, this, [this] { start_tab_tour(false); });
    connect(card, &HelpCard::next_requested, this, [this, label] { tab_help_next(label); });
    card_ = card;
    // Opening counts as reading, however the card is closed.
    mark_tab_help_seen(label);
    card->place(&window_);
    card->show();
    card->raise();
}

void TabHelp::mark_tab_help_seen(const QString& label) {
    try {
        QStringList list = seen();
        if (!list.contains(label)) {
            list.append(label);
            save_seen(list);
        }
        set_markers(label, true);
        refresh_mark_all_link();
        refresh_tour_link();
    } catch (...) {
        log_caught("help marker read");
    }
}

void TabHelp::on_sidebar_help(int index) {
    if (!window_.tabs()) return;
    const QString label = window_.tabs()->tabText(index).trimmed();
    if (label.isEmpty()) return;
    window_.switch_to_tab(label);
    show_tab_help(label);
}

void TabHelp::mark_all_tab_help_read() {
    for (const QString& label : window_.tab_help_order()) mark_tab_help_seen(label);
    refresh_mark_all_link();
    refresh_tour_link();
}

void TabHelp::refresh_mark_all_link() {
    try {
        if (!window_.tabs()) return;
        const QStringList list = seen();
        bool unread = false;
        for (const QString& label : window_.tab_help_order()) unread = unread || !list.contains(label);
        window_.tabs()->set_mark_all_read_visible(unread);
    } catch (...) {
        log_caught("mark-all link");
    }
}

void TabHelp::refresh_tour_link() {
    try {
        if (!window_.tabs()) return;
        const QStringList order = window_.tab_help_order();
        const QStringList list = seen();
        int read = 0;
        for (const QString& label : order) read += list.contains(label) ? 1 : 0;
        if (order.isEmpty() || read == order.size()) {
            window_.tabs()->set_tour_link(QString(), false);
            return;
        }
        window_.tabs()->set_tour_link(
            QString::fromLatin1(read == 0 ? kStartTourLink : kContinueTourLink), true);
    } catch (...) {
        log_caught("tour link");
    }
}

void TabHelp::go_and_show(const QString& label) {
    window_.switch_to_tab(label);
    QTimer::singleShot(kTourStepMs, this, [this, label] { show_tab_help(label, true); });
}

void TabHelp::start_tab_tour(bool resume) {
    const QStringList order = window_.tab_help_order();
    if (order.isEmpty()) return;
    QString first = order.first();
    if (resume) {
        const QStringList list = seen();
        for (const QString& label : order)
            if (!list.contains(label)) {
                first = label;
                break;
            }
    }
    go_and_show(first);
}

void TabHelp::tab_help_next(const QString& label) {
    const QStringList order = window_.tab_help_order();
    const int at = order.indexOf(label);
    if (at < 0 || at + 1 >= order.size()) return;
    go_and_show(order[at + 1]);
}

void TabHelp::reset_read_state() {
    try {
        save_seen({});
    } catch (...) {
        log_caught("help markers reset");
    }
    for (const QString& label : window_.tab_help_order()) set_markers(label, false);
    refresh_mark_all_link();
    refresh_tour_link();
    start_tab_tour(false);
}

// ------------------------------------------------------------------ wiring

TabHelp& tab_help_of(dashboard::Dashboard& window) {
    if (auto* state = window.findChild<TabHelp*>(QStringLiteral("tabHelpState"), Qt::FindDirectChildrenOnly))
        return *state;
    return *new TabHelp(window);
}

// The rail's marker and every other caller: the page comes forward with
// its card.
void show_tab_help(dashboard::Dashboard& window, const QString& label) {
    const QString key = label.trimmed();
    if (key.isEmpty()) return;
    window.switch_to_tab(key);
    tab_help_of(window).show_tab_help(key);
}

void refresh_help_links(dashboard::Dashboard& window) {
    tab_help_of(window).refresh_mark_all_link();
    tab_help_of(window).refresh_tour_link();
}

}  // namespace orvane::gui::help
