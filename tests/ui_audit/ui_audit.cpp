// The clipping audit harness.  Two entry points, with C linkage so the
// developer section can resolve them after opening this module by path:
//
//   int orvane_ui_audit_expand_all(QWidget* page)
//     opens every collapsible section of the page (its checkable header
//     button "collapsibleHeader" unchecked means closed) and lets the
//     opening settle; answers how many it opened.
//
//   int orvane_ui_audit_view(QWidget* page, const char* label, int width,
//                            OrvaneAuditSink sink, void* context)
//     measures the page as laid out at the window's present width and hands
//     each finding to `sink`; answers how many it found.
//
// What counts as a finding, on the widgets shown on the page:
//   "overflow" x: a widget reaches past its parent's right edge (the
//     content of a scroll area only when the area never scrolls sideways);
//   "squeezed" x: a widget laid out narrower than the least width it can
//     show itself in;
//   "text_cut" x: a one-line label or button whose words need more room
//     than it has.  Labels that shorten their text with an ellipsis and keep
//     the whole in a tooltip are marked `elides`.
// A gap of 2 px or less is `minor`; a widget outside the part of the page
// on screen (scrolled away) is not `primary`.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

extern "C" {
typedef void (*OrvaneAuditSink)(void* context, const char* kind, const char* axis, int px, const char* cls,
                                const char* ident, const char* text, int elides, int primary, int minor);
__attribute__((visibility("default"))) int orvane_ui_audit_expand_all(QWidget* page);
__attribute__((visibility("default"))) int orvane_ui_audit_view(QWidget* page, const char* label, int width,
                                                                OrvaneAuditSink sink, void* context);
}

namespace {

constexpr int kMinorPx = 2;

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool eliding(const QWidget* w) {
    if (w->property("elides").toBool()) return true;
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return cls.endsWith(QLatin1String("ElidedLabel")) || cls.endsWith(QLatin1String("ElidingLabel"));
}

// The widget's place on the page: its named ancestors up to the page, and
// its own name or class.
QString ident_of(const QWidget* w, const QWidget* page) {
    QStringList parts;
    for (const QWidget* p = w; p && p != page; p = p->parentWidget()) {
        const QString name = p->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) parts.prepend(name);
        else if (p == w) parts.prepend(QString::fromLatin1(p->metaObject()->className()));
    }
    return parts.join(QLatin1Char('/'));
}

// The scroll area whose content this widget is, or null.
const QAbstractScrollArea* scroll_content(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent) return nullptr;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return area && area->viewport() == parent ? area : nullptr;
}

// Whether any of the widget shows inside the page's part on screen.
bool on_screen(const QWidget* w, const QWidget* page) {
    QRect r = w->rect();
    for (const QWidget* p = w; p && p != page; p = p->parentWidget()) {
        r.translate(p->pos());
        const QWidget* parent = p->parentWidget();
        if (!parent) break;
        r = r.intersected(parent->rect());
        if (r.isEmpty()) return false;
    }
    return !r.isEmpty();
}

// The room a one-line text needs in this widget, and the text; 0 when the
// widget shows no single line of text.
int text_need(const QWidget* w, QString& text) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText) return 0;
        text = label->text();
        if (text.isEmpty() || text.contains(QLatin1Char('\n')) || Qt::mightBeRichText(text)) return 0;
        const QMargins m = label->contentsMargins();
        return label->fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * label->margin() +
               2 * label->indent() * (label->indent() > 0);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
        text.remove(QLatin1Char('&'));
        if (text.isEmpty() || text.contains(QLatin1Char('\n'))) return 0;
        // What the style itself asks for a button of this text and icon.
        return button->sizeHint().width();
    }
    return 0;
}

}  // namespace

int orvane_ui_audit_expand_all(QWidget* page) {
    if (!page) return 0;
    int opened = 0;
    // Opening one may build more inside it: go round until nothing is left closed.
    for (int round = 0; round < 4; ++round) {
        int now = 0;
        for (QToolButton* header : page->findChildren<QToolButton*>(QStringLiteral("collapsibleHeader"))) {
            if (!header->isCheckable() || header->isChecked()) continue;
            header->click();
            ++now;
        }
        if (now == 0) break;
        opened += now;
        settle(350);
    }
    return opened;
}

int orvane_ui_audit_view(QWidget* page, const char* label, int width, OrvaneAuditSink sink, void* context) {
    (void)label;
    (void)width;
    if (!page || !sink) return 0;
    settle(50);
    int found = 0;
    const auto report = [&](const char* kind, int px, const QWidget* w, const QString& text, bool elides) {
        const QByteArray cls = w->metaObject()->className();
        const QByteArray ident = ident_of(w, page).toUtf8();
        const QByteArray words = text.toUtf8();
        sink(context, kind, "x", px, cls.constData(), ident.constData(), text.isNull() ? nullptr : words.constData(),
             elides ? 1 : 0, on_screen(w, page) ? 1 : 0, px <= kMinorPx ? 1 : 0);
        ++found;
    };
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->isWindow()) continue;
        const QWidget* parent = w->parentWidget();
        const QAbstractScrollArea* area = scroll_content(w);
        // The content of a scroll area may be larger than its view, unless
        // the area never scrolls sideways: then the part past the edge is
        // out of reach.
        if (parent && (!area || area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)) {
            const int past = w->geometry().right() - parent->rect().right();
            if (past > 0) report("overflow", past, w, QString(), false);
        }
        QString text;
        if (const int need = text_need(w, text); need > 0) {
            if (need > w->width()) report("text_cut", need - w->width(), w, text, eliding(w));
            continue;
        }
        const int least = w->minimumSizeHint().width();
        if (least > 0 && w->width() < least) report("squeezed", least - w->width(), w, QString(), false);
    }
    return found;
}
