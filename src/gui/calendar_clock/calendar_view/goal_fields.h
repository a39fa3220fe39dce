// The two fields of the goals panel that Qt does not have as such: a date
// box that may say "No date", and a notes box that grows line by line.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QString>

namespace orvane::gui::calendar_view {

// A date box with a calendar pop-up, shown as "Mon 14 Dec 2026" in English
// whatever the locale.  Its lowest value is the earliest date, or, when it
// may say "No date", the day before, which it shows as those words and
// reads as empty.  Setting a date before the lowest value lowers it, so an
// old target date still shows.  The wheel never changes it: the wheel goes
// on to the page, which scrolls.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    DateField(const QDate& earliest, bool allow_none, QWidget* parent = nullptr);

    // From ISO text (its first ten characters); empty or unreadable text
    // shows the lowest value.
    void set_iso(const QString& text);
    // Empty for "No date", else the ISO date.
    QString iso() const;
    bool allows_none() const { return allow_none_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool allow_none_;
};

// A plain-text notes box without scroll bars that wraps at its width, passes
// Tab on to the next control and is exactly as tall as its lines (at least
// two).  Notes are held to 1000 characters, which bounds its height.
class GrowingNotes : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingNotes(QWidget* parent = nullptr);
    // The height the text needs at a width.
    int height_for(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    void hold_length();
    bool holding_ = false;
};

}  // namespace orvane::gui::calendar_view
