// The dialogs of the day's bulk changes: the Delete all tasks question in
// its two wordings, the New tasks choice after it, and the review of a
// task's split into steps.  Each only asks: its result code is the
// answer, and the window's lists act on it.  Titles are plain text.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QLabel;
class QPushButton;

namespace orvane::gui::day_lists {

// The two wordings of the delete question: a day with a mission (or an
// empty goal) and a day opened without one.
struct DeleteAllWords {
    const char* explanation;
    const char* primary;
    const char* primary_tip;
    const char* secondary;
    const char* secondary_tip;
};
const DeleteAllWords& delete_all_words(bool no_goal_day);

class DeleteAllDialog : public QDialog {
    Q_OBJECT
public:
    // Answers a DeleteAllChoice as its result code.
    explicit DeleteAllDialog(bool no_goal_day, QWidget* parent = nullptr);
    QLabel* heading() const { return heading_; }
    QLabel* explanation() const { return explanation_; }
    QPushButton* primary_button() const { return primary_; }
    QPushButton* secondary_button() const { return secondary_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    QLabel* heading_ = nullptr;
    QLabel* explanation_ = nullptr;
    QPushButton* primary_ = nullptr;
    QPushButton* secondary_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class NewTasksDialog : public QDialog {
    Q_OBJECT
public:
    // Answers a NewTasksChoice; "Suggest some for me" only on a day with a
    // mission.
    explicit NewTasksDialog(bool no_goal_day, QWidget* parent = nullptr);
    QLabel* explanation() const { return explanation_; }
    QPushButton* write_button() const { return write_; }
    // Null on a day without a mission.
    QPushButton* suggest_button() const { return suggest_; }

private:
    QLabel* explanation_ = nullptr;
    QPushButton* write_ = nullptr;
    QPushButton* suggest_ = nullptr;
};

class SplitDialog : public QDialog {
    Q_OBJECT
public:
    // Accepted on "Use these steps".
    SplitDialog(const QString& task_title, const QStringList& steps, QWidget* parent = nullptr);
    QLabel* heading() const { return heading_; }
    const std::vector<QLabel*>& step_labels() const { return steps_; }
    QPushButton* use_button() const { return use_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    QLabel* heading_ = nullptr;
    std::vector<QLabel*> steps_;
    QPushButton* use_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvane::gui::day_lists
