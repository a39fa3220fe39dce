// A look over a shown window for what the design system does not draw:
//   - a widget drawn in part by the toolkit's own style (a native button
//     bevel, a menu arrow, a frame, a list's white border): it is rendered
//     alone twice, over two different base styles, and the two pictures
//     differ.  A widget the stylesheet or its own painting draws whole looks
//     the same over either;
//   - a light palette behind a widget that fills its background with it;
//   - a message box of the toolkit's (the program's questions and notices
//     are its own dialogs);
//   - two interactive widgets that cover each other (a button over a
//     button, a corner control over a field), or one that sits on a card's
//     edge (a corner control over a card's border, a button sticking out
//     of its card), at every scroll position of every scroll area of the
//     window (a card as gui/toolkit/controls/card_edges.h tells one).
// Each finding is one line naming the widget and where it is.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/toolkit/controls/card_edges.h"

namespace orvane::test::look {

// "QPushButton#primary 'Save' at 120,40 88x32" — enough to find it.
inline std::string name_of(const QWidget* w) {
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) s += QLatin1Char('#') + w->objectName();
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (text.isEmpty()) text = w->accessibleName();
    if (text.isEmpty() && !w->toolTip().isEmpty()) text = w->toolTip().left(40);
    if (!text.isEmpty()) s += QStringLiteral(" '") + text.left(40) + QLatin1Char('\'');
    const QWidget* top = w->window();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    s += QStringLiteral(" at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
    const QWidget* p = w->parentWidget();
    for (int up = 0; p && up < 3; ++up, p = p->parentWidget())
        if (!p->objectName().isEmpty()) {
            s += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') +
                 p->objectName();
            break;
        }
    return s.toStdString();
}

// Shown in `window`: visible itself and through every parent.
inline std::vector<QWidget*> shown_widgets(QWidget* window) {
    std::vector<QWidget*> out{window};
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible() && w->width() > 0 && w->height() > 0) out.push_back(w);
    return out;
}

// Two base styles that draw their own widgets unlike each other.
inline QStyle* base_style(int which) {
    static std::unique_ptr<QStyle> styles[2];
    if (!styles[which])
        styles[which].reset(QStyleFactory::create(which == 0 ? QStringLiteral("Fusion") : QStringLiteral("Windows")));
    return styles[which].get();
}

// The widget alone (no children), its window background included when it
// is a window.
inline QImage alone(QWidget* w) {
    const qreal dpr = w->devicePixelRatioF();
    QImage image((QSizeF(w->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    w->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    painter.end();
    return image;
}

// Widgets whose picture changes with the base style under them.  The
// style is set on the window, which hands it to every widget inside, once
// for each of the two, and put back after.  The focus frame a style draws
// around the focused widget is not the widget's look: the window's focus
// is moved off it first.
inline std::vector<std::string> native_drawn(QWidget* window) {
    std::vector<std::string> found;
    if (!base_style(0) || !base_style(1)) return found;
    QPointer<QWidget> focused = QApplication::focusWidget();
    if (focused && focused->window() == window) focused->clearFocus();
    const std::vector<QWidget*> widgets = shown_widgets(window);
    std::vector<QImage> over[2];
    for (int which : {0, 1}) {
        window->setStyle(base_style(which));
        for (QWidget* w : widgets) over[which].push_back(alone(w));
    }
    window->setStyle(nullptr);
    std::vector<QWidget*> differ;
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (over[0][i] != over[1][i]) differ.push_back(widgets[i]);
    // A parent whose picture carries a child's (through a graphics effect)
    // differs with it: the deepest is the one drawn that way.
    for (QWidget* w : differ) {
        bool deeper = false;
        for (QWidget* other : differ) deeper = deeper || (other != w && w->isAncestorOf(other));
        if (!deeper) found.push_back("drawn by the toolkit's own style: " + name_of(w));
    }
    if (focused) focused->setFocus(Qt::OtherFocusReason);
    return found;
}

inline bool light(const QColor& c) { return c.alpha() > 128 && c.lightness() > 200; }

// A light colour behind a widget that paints its background: the palette
// the toolkit gives, where the design system's dark surfaces belong.
inline std::vector<std::string> light_palettes(QWidget* window) {
    std::vector<std::string> found;
    for (QWidget* w : shown_widgets(window)) {
        const bool fills =
            w->autoFillBackground() || (w->isWindow() && !w->testAttribute(Qt::WA_TranslucentBackground));
        if (fills && light(w->palette().color(w->backgroundRole())))
            found.push_back("a light background: " + name_of(w));
        if (auto* view = qobject_cast<QAbstractScrollArea*>(w); view && view->viewport()->autoFillBackground() &&
                                                                light(view->viewport()->palette().color(
                                                                    view->viewport()->backgroundRole())))
            found.push_back("a light list or text background: " + name_of(w));
    }
    return found;
}

inline std::vector<std::string> message_boxes() {
    std::vector<std::string> found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(top) && top->isVisible())
            found.push_back("a system message box: " + top->windowTitle().toStdString());
    return found;
}

inline bool interactive(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w))
        return true;
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->isReadOnly();
    return false;
}

// The part of the widget the window shows: its rectangle cut by every
// parent's, in the window's coordinates.
inline QRect shown_rect(const QWidget* w) {
    const QWidget* top = w->window();
    QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    return r;
}

// The widget's whole rectangle in the window's coordinates, uncut.
inline QRect window_rect(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// The cards shown in the window.  A pop-up (a menu, a drop-down's list)
// holds none, and its parts are not to be walked while it rebuilds them.
// Only frames of a card's size are drawn; each is looked at only while it
// still exists.
inline std::vector<QWidget*> shown_cards(QWidget* window) {
    if ((window->windowFlags() & Qt::WindowType_Mask) == Qt::Popup) return {};
    std::vector<QPointer<QWidget>> frames;
    for (QWidget* w : shown_widgets(window))
        if (qobject_cast<QFrame*>(w) && w->width() >= 40 && w->height() >= 30 && !shown_rect(w).isEmpty())
            frames.emplace_back(w);
    std::vector<QPointer<QWidget>> cards;
    for (const QPointer<QWidget>& w : frames)
        if (w && gui::controls::draws_a_card(w)) cards.push_back(w);
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& w : cards)
        if (w && w->window() == window) out.push_back(w);
    return out;
}

// The part of `w` its parents show, the card `but` left out: how far a
// control inside a card reaches, before the card cuts it.
inline QRect shown_rect_but(const QWidget* w, const QWidget* but) {
    const QWidget* top = w->window();
    QRect r = window_rect(w);
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (p != but) r &= window_rect(p);
    return r;
}

// Interactive widgets on a card's edge.  One of the card's own that reaches
// out past the card's rectangle (the card cuts it off); one from elsewhere
// (a control floating over the page) whose shown part meets the card's and
// lies on its one-pixel border or outside it.  A control wholly inside a
// card, or flush with it as a section's header is, is where it belongs.
inline std::vector<std::string> on_card_edges(const std::vector<const QWidget*>& parts,
                                              const std::vector<QWidget*>& cards) {
    std::vector<std::string> found;
    for (const QWidget* card : cards) {
        const QRect whole = window_rect(card);
        const QRect shown = shown_rect(card);
        const QRegion border = QRegion(whole).subtracted(QRegion(whole.adjusted(1, 1, -1, -1)));
        for (const QWidget* c : parts) {
            if (c == card || c->isAncestorOf(card)) continue;
            bool on_edge = false;
            if (card->isAncestorOf(c)) {
                const QRect reach = shown_rect_but(c, card);
                on_edge = reach.intersects(shown) && !whole.contains(reach);
            } else {
                const QRect r = shown_rect(c);
                on_edge = r.intersects(shown) && (!whole.contains(r) || border.intersects(QRegion(r & shown)));
            }
            if (on_edge) found.push_back("on a card's edge: " + name_of(c) + " over " + name_of(card));
        }
    }
    return found;
}

// Pairs of interactive widgets that share pixels; neither inside the other
// (a line edit's clear button is its own); and those on a card's edge.
inline std::vector<std::string> overlaps_now(QWidget* window) {
    const std::vector<QWidget*> cards = shown_cards(window);  // first: drawing them may change the widgets
    std::vector<const QWidget*> parts;
    for (QWidget* w : shown_widgets(window))
        if (w != window && interactive(w) && !shown_rect(w).isEmpty()) parts.push_back(w);
    std::vector<std::string> found = on_card_edges(parts, cards);
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const QWidget* a = parts[i];
            const QWidget* b = parts[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect both = shown_rect(a) & shown_rect(b);
            if (both.width() < 1 || both.height() < 1) continue;
            found.push_back("covers another: " + name_of(a) + " and " + name_of(b));
        }
    return found;
}

// The overlaps at the top of every scroll area and at each third of its
// view further down (and at its end); every scroll bar goes back after.
inline std::vector<std::string> overlaps(QWidget* window) {
    std::set<std::string> seen;
    std::vector<std::string> found;
    const auto note = [&](const std::vector<std::string>& lines, const QString& where) {
        for (const std::string& l : lines)
            if (seen.insert(l).second) found.push_back(l + where.toStdString());
    };
    note(overlaps_now(window), QString());
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible() || qobject_cast<QAbstractItemView*>(area) || qobject_cast<QTextEdit*>(area) ||
            qobject_cast<QPlainTextEdit*>(area))
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        if (!bar || bar->maximum() <= 0) continue;
        const int was = bar->value();
        const int step = std::max(1, area->viewport()->height() / 3);
        for (int v = 0;; v = std::min(v + step, bar->maximum())) {
            bar->setValue(v);
            note(overlaps_now(window), QStringLiteral(" (scrolled to %1 of %2)").arg(v).arg(bar->maximum()));
            if (v >= bar->maximum()) break;
        }
        bar->setValue(was);
    }
    return found;
}

// Everything above for one shown window.
inline std::vector<std::string> faults(QWidget* window) {
    std::vector<std::string> all = message_boxes();
    for (const auto& f : native_drawn(window)) all.push_back(f);
    for (const auto& f : light_palettes(window)) all.push_back(f);
    for (const auto& f : overlaps(window)) all.push_back(f);
    return all;
}

}  // namespace orvane::test::look
