// The Calendar's look and its small pieces, shared by the page, its panels
// and the plan review card so that all of them read as one surface: the
// colours and button looks by name, the word-wrapping label, the clickable
// frame of a day, the chip of a schedule, rule window, alarm or reminder,
// and the texts every card and panel builds from a day summary.
//
// Every text here is plain text (a mission, a task or a reminder is never
// read as markup); day and month words are English whatever the locale.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "planning/calendar_days.h"

class QPushButton;

namespace orvane::gui::calendar_view {

// --- Colours
inline constexpr char TEAL[] = "#18C8C8";   // today, done marks, kickers, primary buttons, focused fields
inline constexpr char AMBER[] = "#F2C230";  // goals due, refusal lines
inline constexpr char TEXT[] = "#F5F7FA";   // brightest first
inline constexpr char SOFT[] = "#CFD6E0";
inline constexpr char MUTED[] = "#A7ADB8";
inline constexpr char FAINT[] = "#7C8492";
inline constexpr char GREY[] = "#5c6370";  // a task not done, a day outside the month

// Week cards list this many tasks and one-off reminders and alarms.
inline constexpr int CARD_TASKS = 8;
inline constexpr int CARD_TIMED = 4;
// The reading width of a panel row.
inline constexpr int ROW_MAX = 640;
inline constexpr int MONTH_CELL_MIN = 92;

// --- Button and field looks, by object name; the page's stylesheet
// (calendar_qss) gives each its rules.
inline constexpr char BTN[] = "calBtn";            // ordinary
inline constexpr char PRIMARY[] = "calPrimary";    // teal
inline constexpr char QUIET[] = "calQuiet";        // a borderless word
inline constexpr char QUIET_TIGHT[] = "calQuietTight";  // the same with no padding above or below
inline constexpr char BAR_STATE[] = "calBarState"; // the Claude button as a status word
inline constexpr char SEG_LEFT[] = "calSegLeft";   // Week
inline constexpr char SEG_RIGHT[] = "calSegRight"; // Month
inline constexpr char FIELD[] = "calField";        // line, date, time and number fields
inline constexpr char GOAL_QUIET[] = "calGoalQuiet";   // the goals panel's teal-tinted quiet words
inline constexpr char GOAL_DELETE[] = "calGoalDelete"; // and its red-tinted delete word

// The whole page's rules: the looks above, the text tones and sizes of
// styled labels, day cards and cells, and the panels.
QString calendar_qss();

// Gives a label its size, colour and weight through the page's rules.
void style_text(QWidget* w, int px, const char* color, int weight = 400);

QPushButton* make_button(const QString& text, const char* look, const QString& tip = {}, QWidget* parent = nullptr);

// A plain-text, word-wrapped label aligned top-left.  Its minimum is zero
// wide and one line high, and it takes its height from its width, so a long
// title never forces the week wider than a small window (only a single word
// longer than a whole column is clipped).
class Wrap : public QLabel {
    Q_OBJECT
public:
    explicit Wrap(const QString& text, int px = 12, const char* color = SOFT, int weight = 400,
                  QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // The label's own answer shapes the whole text again on every call, and
    // a layout pass asks each label at several widths several times: the
    // last few answers are kept until the text, font or margins change.
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QString hfw_text_;
    mutable std::array<std::pair<int, int>, 4> hfw_{};
    mutable int hfw_next_ = 0;
    void forget_heights() const;
};

// One timed row of the day panel, drawn by hand: the time in its column,
// the kind in small capitals, the item's words wrapped, an optional faint
// line (its repeat and what happened to it) and its quiet action words at
// the right.  A busy day has forty of these; as labels and buttons each was
// seven widgets to style and shape.  The action words light up under the
// mouse, show their tooltip and act on a click; from the keyboard the row
// takes the focus like any control, Left and Right pick a word and Return,
// Enter or Space presses it.
class TimedLines : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString text;
        QString tip;
        std::function<void()> run;
    };
    TimedLines(const QString& time, const QString& kind, const QString& text, const QString& meta, bool quiet,
               std::vector<Action> actions = {}, QWidget* parent = nullptr);
    // What the row says, in reading order (the meta line only when present).
    QStringList texts() const;
    QStringList action_texts() const;
    // Where an action's word is drawn (empty when the row has no such word).
    QRect action_rect(const QString& text) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Fonts {
        QFont time, kind, text, meta, action;
    };
    Fonts fonts() const;
    int time_width() const;
    int actions_width() const;
    int text_width(int width) const;
    std::vector<QRect> action_rects() const;
    int action_at(const QPoint& p) const;
    void run_action(int i);
    QString time_, kind_, text_, meta_;
    bool quiet_;
    std::vector<Action> actions_;
    int hovered_ = -1;
    int pressed_ = -1;
    mutable std::array<std::pair<int, int>, 4> hfw_{};
    mutable int hfw_next_ = 0;
    mutable int time_width_ = -1;
    mutable int actions_width_ = -1;
};

// A frame that tells of a left press; the press then goes on as usual.
class ClickFrame : public QFrame {
    Q_OBJECT
public:
    explicit ClickFrame(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A block schedule, rule window, or weekly alarm or reminder as a rounded
// word.  A left press is its own: it tells `clicked` and goes no further,
// so a chip on a day card does not also select the day.
class Chip : public Wrap {
    Q_OBJECT
public:
    Chip(const QString& text, const std::string& kind, QWidget* parent = nullptr);
    const std::string& kind() const { return kind_; }
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::string kind_;
};

// "Open it in Apps and Sites, Schedules." and the like; empty for an
// unknown kind.
QString where_sentence(const std::string& kind);

// A kicker in teal capitals (CALENDAR, PLAN, TODAY) and a section heading in
// small faint capitals (or another colour).
QLabel* kicker(const QString& text, QWidget* parent = nullptr);
QLabel* small_caps(const QString& text, const char* color = FAINT, QWidget* parent = nullptr);

// --- Texts built from a day summary
// "✓" for a done task, "○" for any other.
QLabel* mark(const std::string& state);
// The mark and the title (and "for {goal}" under it); with words, "Done" or
// "Not done" at the right.  px is 11 on cards and 12 in the panel.
QWidget* task_line(const planning::DayTask& task, int px, bool words = false);
// Empty without tasks; "{n} planned" on a day to come, else "{done} of {n} done".
QString count_line(const planning::DaySummary& day);
// "Alarm: Standup, weekdays 9:00" and the like.
QString weekly_text(const planning::DayItem& item);
// What happened to a timed item, in words; empty while it is simply to come.
QString state_text(const planning::DayItem& item);
// The day's time blocks in one line; empty without blocks.
QString blocks_line(const planning::DaySummary& day);

// Month and weekday words, English.
QString month_name(int month);  // 1..12
// "December 28 to January 3, 2027", "March 2026".
QString week_range_label(const QDate& first, const QDate& last, const QDate& today);
QString month_range_label(const QDate& anchor);

// The least height of a week card for a visible page height: never under
// 190 px nor over 520, else 42 % of it.
int week_card_floor(int visible_height);

}  // namespace orvane::gui::calendar_view
