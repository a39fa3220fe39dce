// A modal question for a morning whose day has no mission while
// yesterday's is unfinished: "Same as yesterday" (resume) or "New mission"
// (new).  Closing it any other way leaves no choice, which callers read as
// "new".  The developer section previews it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace orvane::gui::start_mission_choice {

inline constexpr char RESUME[] = "resume";
inline constexpr char NEW_MISSION[] = "new";

class StartMissionChoice : public QDialog {
    Q_OBJECT
public:
    StartMissionChoice(const QString& yesterday_goal, QWidget* parent = nullptr);

    // "resume", "new", or empty when the dialog was closed without one.
    const QString& choice() const { return choice_; }

    QLabel* goal_label() const { return goal_; }
    QPushButton* resume_button() const { return resume_; }
    QPushButton* new_button() const { return new_; }

private:
    QString choice_;
    QLabel* goal_ = nullptr;
    QPushButton* resume_ = nullptr;
    QPushButton* new_ = nullptr;
};

}  // namespace orvane::gui::start_mission_choice
