// The sit-down review: a modal dialog that walks through every card due
// when it opens, one at a time (the front, "Show answer", then Again, Good
// or Easy), grading each through the flashcard store.  Text only: no
// timer, no streak, no sound, no keys of its own.
//
// The queue is taken once at opening, so a card graded Again does not come
// back, and a card paused or deleted elsewhere meanwhile is still shown
// (grading a deleted card changes nothing).  Every grade is written at
// once, so closing early loses nothing.  GUI thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <deque>
#include <optional>

#include "data/learning_store.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace orvane::gui::learning {

inline constexpr char REVIEW_TITLE[] = "Review";
inline constexpr int REVIEW_MIN_W = 560;
inline constexpr int REVIEW_MIN_H = 420;
inline constexpr char REVIEW_BLANK_FRONT[] = "(blank)";
inline constexpr char REVIEW_NO_ANSWER[] = "(no answer)";
inline constexpr char REVIEW_ALL_DONE[] = "All caught up";
inline constexpr char REVIEW_NOTHING_DUE[] = "Nothing due right now: your cards are all scheduled. Come back later.";
inline constexpr char GRADE_AGAIN_COLOUR[] = "#FF6B6B";
inline constexpr char GRADE_GOOD_COLOUR[] = "#3DDC97";
inline constexpr char GRADE_EASY_COLOUR[] = "#18C8C8";

// "{done} done · {left} to go".
QString review_progress(int done, int left);

class LearningReviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit LearningReviewDialog(LearningStore* store, QWidget* parent = nullptr);

    // The next card of the queue, or the done state.
    void next_card();
    // Shows the answer side.
    void reveal();
    // Grades the current card (a failure is ignored) and moves on.
    void grade(int quality);

    // What a test reads.
    const std::optional<LearningItem>& current() const { return current_; }
    int graded() const { return graded_; }
    std::size_t remaining() const { return queue_.size(); }
    QLabel* front_label() const { return front_; }
    QLabel* back_label() const { return back_; }
    QLabel* progress_label() const { return progress_; }
    QFrame* divider() const { return divider_; }
    QPushButton* show_answer_button() const { return show_answer_; }
    QWidget* grade_row() const { return grade_row_; }
    QPushButton* again_button() const { return again_; }
    QPushButton* good_button() const { return good_; }
    QPushButton* easy_button() const { return easy_; }
    QPushButton* done_button() const { return done_; }

private:
    void show_done_state();
    void set_answer_visible(bool on);

    LearningStore* store_;
    std::deque<LearningItem> queue_;
    std::optional<LearningItem> current_;
    int graded_ = 0;
    QLabel* progress_ = nullptr;
    QLabel* front_ = nullptr;
    QFrame* divider_ = nullptr;
    QLabel* back_ = nullptr;
    QScrollArea* back_scroll_ = nullptr;
    QPushButton* show_answer_ = nullptr;
    QWidget* grade_row_ = nullptr;
    QPushButton* again_ = nullptr;
    QPushButton* good_ = nullptr;
    QPushButton* easy_ = nullptr;
    QPushButton* done_ = nullptr;
};

}  // namespace orvane::gui::learning
