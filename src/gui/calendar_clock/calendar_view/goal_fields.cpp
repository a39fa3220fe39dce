#include "gui/calendar_clock/calendar_view/goal_fields.h"

#include <QLocale>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>

#include "gui/calendar_clock/calendar_view/calendar_look.h"

namespace orvane::gui::calendar_view {

namespace {

constexpr int kNotesChars = 1000;
constexpr char kNoDate[] = "No date";

}  // namespace

// ------------------------------------------------------------------ DateField

DateField::DateField(const QDate& earliest, bool allow_none, QWidget* parent)
    : QDateEdit(parent), allow_none_(allow_none) {
    setObjectName(QString::fromLatin1(FIELD));
    // Weekday and month words are English whatever the system says.
    setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    setDisplayFormat(QStringLiteral("ddd d MMM yyyy"));
    setCalendarPopup(true);
    setFocusPolicy(Qt::StrongFocus);
    setMaximumDate(QDate(9999, 12, 31));
    const QDate floor = allow_none ? earliest.addDays(-1) : earliest;
    setMinimumDate(floor);
    if (allow_none) setSpecialValueText(QString::fromLatin1(kNoDate));
    setDate(floor);
}

void DateField::set_iso(const QString& text) {
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid()) {
        setDate(minimumDate());
        return;
    }
    if (d <= minimumDate()) {
        // An old date still shows; "No date" stays the day before it.
        const QDate floor = allow_none_ ? d.addDays(-1) : d;
        if (floor < minimumDate()) setMinimumDate(floor);
    }
    setDate(d);
}

QString DateField::iso() const {
    if (allow_none_ && date() == minimumDate()) return {};
    return date().toString(Qt::ISODate);
}

void DateField::wheelEvent(QWheelEvent* event) { event->ignore(); }

// ------------------------------------------------------------------ GrowingNotes

GrowingNotes::GrowingNotes(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QString::fromLatin1(FIELD));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        hold_length();
        fit();
    });
    fit();
}

void GrowingNotes::hold_length() {
    if (holding_) return;
    const QString text = toPlainText();
    const QList<uint> points = text.toUcs4();
    if (points.size() <= kNotesChars) return;
    holding_ = true;
    const QList<uint> kept = points.first(kNotesChars);
    setPlainText(QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size()));
    moveCursor(QTextCursor::End);
    holding_ = false;
}

int GrowingNotes::height_for(int width) const {
    const double margin = document()->documentMargin();
    const QMargins m = contentsMargins();
    const int text_width = std::max(1, width - m.left() - m.right() - static_cast<int>(2 * margin));
    const QFont f = font();
    int lines = 0;
    for (const QString& paragraph : toPlainText().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, f);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int here = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(text_width);
            ++here;
        }
        layout.endLayout();
        lines += std::max(1, here);
    }
    lines = std::max(2, lines);
    return lines * fontMetrics().lineSpacing() + m.top() + m.bottom() + static_cast<int>(2 * margin) + 14;
}

void GrowingNotes::fit() {
    const int h = height_for(width());
    if (h != height()) setFixedHeight(h);
}

void GrowingNotes::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) fit();
}

}  // namespace orvane::gui::calendar_view
