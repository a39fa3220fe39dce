#include "gui/toolkit/surfaces/panel.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"

namespace orvane::gui::surfaces {

namespace tk = theme;

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }

// The default teal family, so the recolouring setter follows the accent.
const QString kTeal = QStringLiteral("#18C8C8");
const QString kTealHover = QStringLiteral("#2ED8D8");

QScreen* screen_of(QWidget* w) {
    QScreen* s = nullptr;
    if (w) {
        s = QGuiApplication::screenAt(w->mapToGlobal(w->rect().center()));
        if (!s) s = w->screen();
    }
    return s ? s : QGuiApplication::primaryScreen();
}

QPoint clamped(int x, int y, int w, int h, const QRect& area) {
    x = std::clamp(x, area.left(), std::max(area.left(), area.left() + area.width() - w));
    y = std::clamp(y, area.top(), std::max(area.top(), area.top() + area.height() - h));
    return {x, y};
}

}  // namespace

QString panel_card_qss(const QString& object_name, bool accent, std::optional<int> radius) {
    return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }\n")
        .arg(object_name, L(tk::PANEL_BG), accent ? L(tk::DEFAULT_BORDER_BRAND) : L(tk::PANEL_BORDER))
        .arg(radius.value_or(tk::PANEL_RADIUS));
}

QString panel_window_qss() {
    return QStringLiteral(
        "QDialog#panelWindow { background: transparent; border: none; }\n"
        "QWidget#panelWindow { background: transparent; border: none; }\n");
}

QString panel_content_qss() {
    const QString font = tk::typography::css_font_stack();
    QString q;
    q += QStringLiteral("QLabel { background: transparent; border: none; color: %1; font-family: %2; }\n")
             .arg(L(tk::TEXT_SECONDARY), font);
    q += QStringLiteral("QLabel#panelTitle { color: %1; font-size: 17px; font-weight: 700; letter-spacing: -0.2px; }\n")
             .arg(L(tk::TEXT_PRIMARY));
    q += QStringLiteral("QLabel#panelSub { color: %1; font-size: 12px; }\n").arg(L(tk::TEXT_MUTED));
    q += QStringLiteral("QLabel#panelLabel { color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.4px; }\n")
             .arg(L(tk::TEXT_MUTED));
    q += QStringLiteral("QFrame#panelDivider { background: %1; border: none; }\n").arg(L(tk::PANEL_DIVIDER));
    // The size is pinned in the rules too: a minimum size from a rule
    // replaces the widget's fixed size, and the application's button padding
    // would squeeze the glyph out of a button this small.
    q += QStringLiteral(
             "QPushButton#panelClose { background: rgba(255, 255, 255, 0.06); color: %1; border: none; "
             "font-size: 14px; font-weight: 700; padding: 0px; min-width: 24px; max-width: 24px; min-height: 24px; "
             "max-height: 24px; border-radius: 12px; }\n"
             "QPushButton#panelClose:hover { background: rgba(255, 255, 255, 0.16); color: %2; }\n")
             .arg(L(tk::TEXT_SECONDARY), L(tk::TEXT_PRIMARY));
    q += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: %3px; "
             "color: %4; padding: 8px 12px; font-size: 13px; font-family: %5; selection-background-color: %6; "
             "selection-color: %7; }\n"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1px solid %6; }\n")
             .arg(L(tk::PANEL_INPUT_BG), L(tk::PANEL_ROW_BORDER))
             .arg(tk::PANEL_ROW_RADIUS)
             .arg(L(tk::TEXT_PRIMARY), font, kTeal, L(tk::TEXT_ON_BRAND));
    q += QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget, QAbstractScrollArea::viewport { background: transparent; "
        "border: none; }\n"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0px; }\n"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.16); border-radius: 3px; min-height: 24px; }\n"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }\n"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }\n");
    return q;
}

QString panel_row_qss(const QString& selector) {
    return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: %4px; }\n"
                          "%1:hover { background: %5; }\n")
        .arg(selector, L(tk::PANEL_ROW_BG), L(tk::PANEL_ROW_BORDER))
        .arg(tk::PANEL_ROW_RADIUS)
        .arg(L(tk::PANEL_ROW_BG_HOVER));
}

QString panel_button_qss(const QString& primary, const QString& ghost) {
    const QString r = QString::number(tk::PANEL_ROW_RADIUS);
    QString q;
    q += QStringLiteral(
             "QPushButton%1 { background: %2; color: %3; border: none; border-radius: %4px; padding: 9px 22px; "
             "font-weight: 700; font-size: 13px; min-width: 100px; }\n"
             "QPushButton%1:hover { background: %5; }\n"
             "QPushButton%1:disabled { background: rgba(255, 255, 255, 0.08); color: %6; }\n")
             .arg(primary, kTeal, L(tk::TEXT_ON_BRAND), r, kTealHover, L(tk::TEXT_MUTED));
    q += QStringLiteral(
             "QPushButton%1 { background: %2; color: %3; border: 1px solid %4; border-radius: %5px; "
             "padding: 9px 22px; font-size: 13px; min-width: 90px; }\n"
             "QPushButton%1:hover { background: %6; color: %7; }\n")
             .arg(ghost, L(tk::PANEL_ROW_BG), L(tk::TEXT_SECONDARY), L(tk::PANEL_ROW_BORDER), r,
                  L(tk::PANEL_ROW_BG_HOVER), L(tk::TEXT_PRIMARY));
    return q;
}

QString menu_qss() {
    return QStringLiteral(
               "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: 6px; }\n"
               "QMenu::item { background: transparent; color: %2; padding: 7px 18px 7px 14px; margin: 1px 4px; "
               "border-radius: %5px; }\n"
               "QMenu::item:selected { background: rgba(24, 200, 200, 0.16); color: %6; }\n"
               "QMenu::item:disabled { color: %7; }\n"
               "QMenu::separator { height: 1px; background: %8; margin: 5px 10px; }\n"
               "QMenu::indicator { width: 14px; height: 14px; }\n")
        .arg(L(tk::PANEL_BG), L(tk::TEXT_SECONDARY), L(tk::PANEL_BORDER))
        .arg(tk::PANEL_RADIUS)
        .arg(tk::PANEL_ROW_RADIUS)
        .arg(L(tk::TEXT_PRIMARY), L(tk::TEXT_FAINT), L(tk::PANEL_DIVIDER));
}

QMenu* style_menu(QMenu* menu) {
    if (!menu) return menu;
    try {
        tk::palettes::set_stylesheet(menu, menu_qss());
    } catch (...) {
        // The application's menu look stays.
    }
    return menu;
}

QGraphicsDropShadowEffect* panel_shadow(QWidget* widget) {
    if (!widget) return nullptr;
    QGraphicsDropShadowEffect* effect = tk::motion::glow_effect({0, 0, 0, 165, 34, 0, 10});
    widget->setGraphicsEffect(effect);
    return effect;
}

PanelShell panel_shell(QWidget* host, const PanelShellOptions& options) {
    host->setAttribute(Qt::WA_TranslucentBackground);
    host->setContentsMargins(0, 0, 0, 0);
    host->setObjectName(L(PANEL_WINDOW_OBJECT_NAME));
    tk::palettes::set_stylesheet(host, panel_window_qss());
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(PANEL_SHADOW_PAD, PANEL_SHADOW_PAD, PANEL_SHADOW_PAD, PANEL_SHADOW_PAD);
    outer->setSpacing(0);
    auto* card = new QFrame(host);
    card->setObjectName(L(PANEL_OBJECT_NAME));
    tk::palettes::set_stylesheet(card, panel_card_qss(L(PANEL_OBJECT_NAME), options.accent, options.radius) +
                                           panel_content_qss());
    if (options.card_width) {
        card->setFixedWidth(*options.card_width);
        host->setFixedWidth(*options.card_width + 2 * PANEL_SHADOW_PAD);
    }
    outer->addWidget(card);
    panel_shadow(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(options.pad, options.pad - 2, options.pad, options.pad - 2);
    layout->setSpacing(tk::SPACE_3);
    return {card, layout};
}

void seal_card_style(QWidget* card) {
    if (!card) return;
    try {
        // The same text again, already in the accent: the raw setter, so it
        // is not recoloured twice.
        tk::palettes::set_raw_stylesheet(card, card->styleSheet());
    } catch (...) {
    }
}

QPushButton* close_button(QWidget* parent, std::function<void()> on_close, int size) {
    auto* b = new QPushButton(QStringLiteral("\u2715"), parent);
    b->setObjectName(QStringLiteral("panelClose"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(size, size);
    b->setToolTip(QStringLiteral("Close  (Esc)"));
    b->setAccessibleName(QStringLiteral("Close"));
    b->setAutoDefault(false);
    b->setDefault(false);
    if (on_close) QObject::connect(b, &QPushButton::clicked, b, [on_close] { on_close(); });
    return b;
}

TitleRow title_row(const QString& title, QWidget* parent, std::function<void()> on_close) {
    TitleRow r;
    r.row = new QHBoxLayout;
    r.row->setContentsMargins(0, 0, 0, 0);
    r.row->setSpacing(tk::SPACE_2);
    r.title = new QLabel(title, parent);
    r.title->setObjectName(QStringLiteral("panelTitle"));
    r.title->setTextFormat(Qt::PlainText);
    r.close = close_button(parent, std::move(on_close));
    r.row->addWidget(r.title);
    r.row->addStretch(1);
    r.row->addWidget(r.close, 0, Qt::AlignTop);
    return r;
}

QFrame* divider(QWidget* parent) {
    auto* d = new QFrame(parent);
    d->setObjectName(QStringLiteral("panelDivider"));
    d->setFrameShape(QFrame::NoFrame);
    d->setFixedHeight(1);
    return d;
}

void place_under(QWidget* window, QWidget* anchor) {
    if (!window) return;
    try {
        if (!anchor) {
            place_centered(window, nullptr);
            return;
        }
        const int w = window->width();
        const int h = window->height();
        const QPoint top_left = anchor->mapToGlobal(QPoint(0, 0));
        // Edges just past the anchor, so the card's right edge meets the
        // anchor's and the gap is exactly PANEL_GAP.
        const int right = top_left.x() + anchor->width();
        const int bottom = top_left.y() + anchor->height();
        int x = right - w + PANEL_SHADOW_PAD;
        int y = bottom - PANEL_SHADOW_PAD + PANEL_GAP;
        QScreen* screen = screen_of(anchor);
        if (screen) {
            const QRect area = screen->availableGeometry();
            const int area_bottom = area.top() + area.height() - 1;
            if (y + h > area_bottom + 1) {
                const int flipped = top_left.y() - h + PANEL_SHADOW_PAD - PANEL_GAP;
                if (flipped >= area.top()) y = flipped;
            }
            const QPoint p = clamped(x, y, w, h, area);
            x = p.x();
            y = p.y();
        }
        window->move(x, y);
    } catch (...) {
        // Left where Qt put it.
    }
}

void place_centered(QWidget* window, QWidget* over) {
    if (!window) return;
    try {
        QScreen* screen = screen_of(over);
        QRect box;
        if (over && over->window()->isVisible()) box = over->window()->frameGeometry();
        else if (screen) box = screen->availableGeometry();
        if (!box.isValid()) return;
        const int w = window->width();
        const int h = window->height();
        int x = box.x() + (box.width() - w) / 2;
        int y = box.y() + (box.height() - h) / 2;
        if (screen) {
            const QPoint p = clamped(x, y, w, h, screen->availableGeometry());
            x = p.x();
            y = p.y();
        }
        window->move(x, y);
    } catch (...) {
    }
}

QWidget* resolve_anchor(QWidget* host, const QString& name) {
    if (!host || name.isEmpty()) return nullptr;
    try {
        QWidget* found = host->window()->findChild<QWidget*>(name);
        return found && found->isVisible() ? found : nullptr;
    } catch (...) {
        return nullptr;
    }
}

PanelDialog::PanelDialog(const QString& title, const PanelOptions& options) : QDialog(options.parent) {
    if (options.anchor_attr) anchor_attr_ = *options.anchor_attr;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | options.extra_flags);
    setModal(options.modal);
    if (!title.isEmpty()) setWindowTitle(title);
    PanelShellOptions shell;
    shell.accent = options.accent;
    shell.radius = options.radius;
    shell.card_width = options.card_width;
    shell.pad = options.pad;
    const PanelShell s = panel_shell(this, shell);
    card_ = s.card;
    card_layout_ = s.layout;
    card_qss_ = panel_card_qss(L(PANEL_OBJECT_NAME), options.accent, options.radius) + panel_content_qss();
    const TitleRow row = title_row(title, card_, [this] { reject(); });
    title_row_ = row.row;
    title_ = row.title;
    close_ = row.close;
    card_layout_->addLayout(title_row_);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(12);
    card_layout_->addLayout(body_, 1);
}

QHBoxLayout* PanelDialog::footer() {
    if (!footer_) {
        footer_ = new QHBoxLayout;
        footer_->setContentsMargins(0, 0, 0, 0);
        footer_->setSpacing(8);
        card_layout_->addLayout(footer_);
    }
    return footer_;
}

void PanelDialog::set_panel_title(const QString& text) {
    title_->setText(text);
    if (!text.isEmpty()) setWindowTitle(text);
}

void PanelDialog::title_row_insert(QWidget* widget) {
    if (!widget) return;
    title_row_->insertWidget(title_row_->indexOf(close_), widget, 0, Qt::AlignTop);
}

void PanelDialog::add_card_qss(const QString& extra) {
    card_qss_ += QLatin1Char('\n') + extra;
    tk::palettes::set_stylesheet(card_, card_qss_);
}

QWidget* PanelDialog::anchor() const {
    if (anchor_) return anchor_;
    return resolve_anchor(parentWidget(), anchor_attr_);
}

void PanelDialog::open_under(QWidget* anchor_widget) {
    if (!anchor_widget) {
        open_centered();
        return;
    }
    place_under(this, anchor_widget);
}

void PanelDialog::open_centered() { place_centered(this, parentWidget()); }

void PanelDialog::setVisible(bool visible) {
    if (visible && !sealed_) {
        // Rules resolve once per widget: rows a subclass built inside a
        // scroll area after add_card_qss would otherwise never see them.
        sealed_ = true;
        seal_card_style(card_);
    }
    QDialog::setVisible(visible);
    if (visible && place_on_show_) {
        try {
            open_under(anchor());
        } catch (...) {
        }
    }
}

}  // namespace orvane::gui::surfaces
