// The Brain Dump's month view: a header (the month, how many captures, the
// arrows and Today), the weekday strip and six rows of seven day cells,
// each with its capture count.  It owns no filtering rule: it only says
// which day was chosen (`day_selected`, a null date when the choice was
// cleared) and the tab decides what that means.
//
// A click chooses a day (or clears a day chosen again); the arrow keys move
// the choice without announcing it, Enter, Return and Space announce it,
// Page Up and Page Down change the month, Escape clears a choice.
#pragma once

#include <QDate>
#include <QFrame>
#include <QWidget>

#include <vector>

#include "gui/notes/capture/month_model.h"

class QLabel;
class QPushButton;

namespace orvane::gui::capture {

// One day of the grid (object name "dayCell").
class DayCell : public QFrame {
    Q_OBJECT
public:
    explicit DayCell(QWidget* parent = nullptr);
    // Draws the day: its number, its count badge, and whether it is in the
    // month shown, today, the chosen day.  A null day draws an empty cell.
    void set_day(const QDate& day, bool in_month, int count, bool is_today, bool selected);
    const QDate& day() const { return day_; }
    QLabel* number_label() const { return number_; }
    QLabel* badge_label() const { return badge_; }

signals:
    void clicked(const QDate& day);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QDate day_;
    QLabel* number_ = nullptr;
    QLabel* badge_ = nullptr;
    // The looks last set: a redraw that changes nothing sets nothing.
    QString number_qss_, badge_qss_, frame_qss_;
};

class MonthGrid : public QWidget {
    Q_OBJECT
public:
    // Opens on the month of the clock's local date; `to_day` empty:
    // local_day.
    explicit MonthGrid(QWidget* parent = nullptr, MonthModel::ToDay to_day = {});
    MonthGrid(const std::vector<BrainDumpItem>& items, QWidget* parent, MonthModel::ToDay to_day = {});

    // Recounts and redraws, on the month shown.
    void set_items(const std::vector<BrainDumpItem>& items);
    QDate selected() const { return selected_; }
    // Moves the choice (a day of another month brings its month first);
    // announces it only when `emit_signal`.
    void set_selected(const QDate& day, bool emit_signal = false);
    void show_month(int year, int month);
    void show_prev_month();
    void show_next_month();
    // Reads today again and shows its month; the choice stays.
    void go_today();
    void refresh();

    const MonthModel& model() const { return model_; }
    QDate today() const { return today_; }
    QLabel* title_label() const { return title_; }
    QLabel* subtitle_label() const { return subtitle_; }
    const std::vector<DayCell*>& cells() const { return cells_; }
    // The cell that shows that day, or null.
    DayCell* cell_for(const QDate& day) const;

signals:
    void day_selected(const QDate& day);
    void month_changed(int year, int month);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void on_cell_clicked(const QDate& day);
    void move_selection(int days);

    QDate today_;
    MonthModel model_;
    QDate selected_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    std::vector<DayCell*> cells_;
};

}  // namespace orvane::gui::capture
