// The wins window: one good thing from the day, quick picks from the tasks
// finished today, and the wins of the last 120 days grouped by day, each
// with a way to remove it.  No streaks.
#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QLabel;

namespace orvane {
class MissionStore;
class WinsStore;
}  // namespace orvane

namespace orvane::gui::looking_back {

inline constexpr int kWinsShownDays = 120;
inline constexpr int kQuickPicksMax = 8;
inline constexpr int kQuickPickChars = 42;
inline constexpr char kWinsNotAvailable[] = "Wins aren't available right now.";
inline constexpr char kWinsCouldNotOpen[] = "Couldn't open your wins just now.  Try again?";

// Today's finished task titles (status exactly "completed", not blank), in
// list order; nothing on any failure.
std::vector<QString> quick_pick_titles(const MissionStore* missions);

class WinsDialog : public QDialog {
    Q_OBJECT
public:
    WinsDialog(WinsStore* wins, MissionStore* missions = nullptr, QWidget* parent = nullptr, bool focus_input = false);

    // Adds the input's text as today's win; the text stays on a failure.
    void add_win();
    void remove_win(const QString& id);
    void rebuild_timeline();

    QLineEdit* input() const { return input_; }
    QPushButton* add_button() const { return add_btn_; }
    std::vector<QPushButton*> chips() const { return chips_; }
    // The day labels and the rows' texts as shown, in order.
    std::vector<QLabel*> day_labels() const;
    std::vector<QLabel*> win_texts() const;
    bool showing_empty() const { return showing_empty_; }

private:
    QPointer<WinsStore> wins_;
    MissionStore* missions_ = nullptr;
    QLineEdit* input_ = nullptr;
    QPushButton* add_btn_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<QPushButton*> chips_;
    bool showing_empty_ = false;
};

}  // namespace orvane::gui::looking_back
