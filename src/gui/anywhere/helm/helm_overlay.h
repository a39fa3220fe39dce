// The Rera: one frameless, always-on-top window over the available area of
// the screen under the pointer, a dark dim with four panels the person can
// drag: the glance bar (the task in hand, the mission, focus minutes, task
// count, the next reminder and the extra counts), the rail of quick chips,
// the input card with instant arithmetic, and today's tasks with waiting
// goal steps.  It reads copies of the stores on the GUI thread and writes
// only a task's status (a click on its row) and the panels' drags.  Esc or
// a press on the dim dismisses it; however it closes, `dismissed` follows.
//
// The host (the anywhere-tool flows) makes one, keeps it, wires its
// signals and usually puts it in chat mode, where the companion chat takes
// the centre and the input card stays hidden.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "gui/anywhere/dictation/mic_services.h"
#include "gui/anywhere/helm/helm_figures.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QAbstractAnimation;

namespace orvane {
class ConfigManager;
class GoalReader;
class MissionStore;
class ReminderStore;
namespace ai {
class SituationService;
}
}  // namespace orvane
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::helm {

struct HelmChip {
    const char* key;
    const char* icon;
    const char* label;
};
// The rail, top to bottom.
extern const HelmChip kHelmChips[9];

// A panel that follows a left-button drag on its own background or a label
// (buttons and inputs keep their presses).  It sits at base plus offset.
class DragFrame : public QFrame {
    Q_OBJECT
public:
    using Moved = std::function<void(const QString& name, int dx, int dy)>;
    DragFrame(QString name, Moved moved, QWidget* parent);
    const QString& name() const { return name_; }
    QPoint base() const { return base_; }
    QPoint offset() const { return offset_; }
    void set_base(QPoint base) { base_ = base; }
    void set_offset(QPoint offset) { offset_ = offset; }
    // Moves to base plus offset.
    void place();
    bool dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString name_;
    Moved moved_;
    QPoint base_, offset_;
    bool dragging_ = false;
    QPointF press_global_;
    QPoint press_pos_;
};

// What the Rera reads; all optional, a missing store hides or blanks its part.
struct HelmStores {
    MissionStore* missions = nullptr;
    ReminderStore* reminders = nullptr;
    const GoalReader* goals = nullptr;
    ai::SituationService* situation = nullptr;
};

class HelmOverlay : public QWidget {
    Q_OBJECT
public:
    using Stores = HelmStores;
    // The input card's microphone records through `mic` and toasts its
    // errors through `ui`; refuses a microphone without a worker factory
    // (std::invalid_argument).
    HelmOverlay(controls::UiPorts& ui, ConfigManager* config, dictation::MicServices mic, Stores stores = {},
                QWidget* parent = nullptr);
    ~HelmOverlay() override;

    // Covers the available area of the screen under the pointer, refreshed
    // and laid out, and brings the panels in.
    void summon();
    // Repopulates the glance bar, the counts, the tasks and the goal steps.
    // Safe while hidden.
    void refresh();
    // True: the input card stays hidden (the companion chat takes the centre).
    void set_chat_mode(bool on);
    bool chat_mode() const { return chat_mode_; }
    // Starts the fade out (Esc, a press on the dim); a second call while it
    // runs does nothing.
    void dismiss();
    bool dismissing() const { return dismissing_; }
    // Lays the panels out again from the window's size and the stored drags.
    void relayout();
    // "⤢ reset layout": forgets every drag.
    void reset_layout();

    // Parts, for the host's tests and the screenshots.
    DragFrame* panel(const QString& name) const;
    QLabel* headline() const { return headline_; }
    QLabel* mission_line() const { return mission_; }
    QLabel* focus_label() const { return focus_; }
    QLabel* count_label() const { return count_; }
    QLabel* reminder_label() const { return reminder_; }
    QLabel* extras_label() const { return extras_; }
    QLabel* tasks_heading() const { return tasks_heading_; }
    QLabel* goals_heading() const { return goals_heading_; }
    QLabel* compute_line() const { return compute_; }
    QLineEdit* input() const { return input_; }
    QPushButton* reset_button() const { return reset_; }
    QPushButton* chip(const QString& key) const;
    // The rows on show: task rows (each with the property "task_id") and
    // goal-step rows (with "goal_id"); an empty-state label is not a row.
    std::vector<QPushButton*> task_rows() const;
    std::vector<QPushButton*> goal_rows() const;
    QWidget* tasks_list() const { return task_box_; }
    QWidget* goals_list() const { return goal_box_; }
    const Offsets& stored_offsets() const { return offsets_; }

signals:
    void submitted(const QString& text);
    void action(const QString& key);
    void roadmap_task_to_today(const QString& title, const QString& goal_id);
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QWidget* build_glance();
    QWidget* build_rail();
    QWidget* build_input();
    QWidget* build_tasks();
    void fill_tasks(const std::vector<Task>& tasks);
    void fill_goals(const DailyMission* today);
    void show_figures(const std::vector<Task>& tasks);
    void show_glance(const Glance& g);
    void toggle_task(const QString& id);
    void style_task_row(QPushButton* row, const Task& task);
    void goal_clicked(QPushButton* row, const QString& title, const QString& id);
    void on_text_changed(const QString& text);
    void fit_input_card();
    void on_enter();
    void on_moved(const QString& name, int dx, int dy);
    void save_offsets();
    void bring_in(DragFrame* p, int delay_ms);
    void stop_motion();
    bool still() const;

    controls::UiPorts& ui_;
    ConfigManager* config_;
    dictation::MicServices mic_;
    Stores stores_;
    DragFrame* top_ = nullptr;
    DragFrame* rail_ = nullptr;
    DragFrame* input_card_ = nullptr;
    DragFrame* tasks_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* mission_ = nullptr;
    QLabel* focus_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* reminder_ = nullptr;
    QLabel* extras_ = nullptr;
    QPushButton* reset_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLabel* compute_ = nullptr;
    QLabel* tasks_heading_ = nullptr;
    QLabel* goals_heading_ = nullptr;
    QWidget* task_box_ = nullptr;
    QVBoxLayout* task_rows_ = nullptr;
    QWidget* goal_box_ = nullptr;
    QVBoxLayout* goal_rows_ = nullptr;
    Offsets offsets_;
    bool chat_mode_ = false;
    bool dismissing_ = false;
    int generation_ = 0;
    std::vector<QPointer<QAbstractAnimation>> motion_;
};

}  // namespace orvane::gui::helm
