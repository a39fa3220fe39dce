// The weekly review: a read-only look at today and the six days before it,
// with four figures (missions completed, the rate, focused time, the streak
// or the best focus day) and one card per day that has a record.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "data/mission_store.h"

class QLabel;

namespace orvane::gui::looking_back {

// The four tiles' values as shown.
struct WeekFigures {
    QString missions;  // "3/5"
    QString rate;      // "60%"
    QString focused;   // a duration
    QString last;      // the streak or the best focus day ("—")
    bool streak = false;
};

// entries newest first, as the store's history answers; streak from
// compute_streak (a failure reads as 0).
WeekFigures week_figures(const std::vector<HistoryEntry>& entries, int streak);

class WeeklyReviewDialog : public QDialog {
    Q_OBJECT
public:
    WeeklyReviewDialog(const MissionStore* missions, QWidget* parent = nullptr);

    const WeekFigures& figures() const { return figures_; }
    bool empty_week() const { return empty_; }
    // The day cards' (date label, status, focus, goal line) texts, newest first.
    struct CardText {
        QString date, status, focus, goal;
    };
    const std::vector<CardText>& cards() const { return cards_; }

private:
    WeekFigures figures_;
    bool empty_ = true;
    std::vector<CardText> cards_;
};

}  // namespace orvane::gui::looking_back
