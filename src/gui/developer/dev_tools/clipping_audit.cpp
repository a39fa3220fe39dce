#include "gui/developer/dev_tools/clipping_audit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace orvane::gui::dev_tools {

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

int audit_expand_all(QWidget* page) {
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

std::vector<AuditFinding> audit_view(QWidget* page) {
    std::vector<AuditFinding> found;
    if (!page) return found;
    settle(50);
    const auto report = [&](const char* kind, int px, const QWidget* w, const QString& text, bool elides) {
        AuditFinding f;
        f.kind = QString::fromLatin1(kind);
        f.axis = QStringLiteral("x");
        f.px = px;
        f.cls = QString::fromLatin1(w->metaObject()->className());
        f.ident = ident_of(w, page);
        if (!text.isNull()) f.text = text;
        f.elides = elides;
        f.primary = on_screen(w, page);
        f.minor = px <= kMinorPx;
        found.push_back(std::move(f));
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

}  // namespace orvane::gui::dev_tools
