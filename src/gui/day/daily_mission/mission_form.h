// The Start your day form: the one form in which the person says what a day
// is for and gets the day's task list.  Two steps: the intent step (their
// own words and their energy) and the review step (mission line, why, tone,
// energy, the ordered tasks and the distraction rules).  It stores nothing:
// confirming emits `created` with the mission payload, and going without a
// mission or setting a plan aside emits `skipped`; the host decides what
// follows.
//
// The three AI calls (the parse, the task suggestions and the smaller
// version) run on the workers of mission_workers.h.  Every answer carries
// the generation it was asked in: a parse answer overtaken by the
// write-myself door, by a newer request or by a skip is dropped, and a
// suggestion or smaller version asked for a working mission that has since
// been replaced is dropped too, so a late answer never wipes the person's
// edits.  Model text (goals, titles, reasoning, rule patterns) is shown as
// plain text.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "ai/mission_engine.h"
#include "core/json.h"
#include "data/json_metatype.h"
#include "gui/day/daily_mission/form_rules.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {
class ProfileStore;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::daily_mission {

class FitStack;

struct MissionFormOptions {
    // The engine for the parse, the suggestions and the smaller version;
    // without one the parse falls back to the intent text alone.
    std::shared_ptr<ai::MissionEngine> ai_engine;
    // The person's profile goes along with the parse.
    const ProfileStore* profile_store = nullptr;
    // Put into the intent box when the form opens on the intent step.
    QString prefilled_text;
    // A launch gate: the intent step adds the tray hint line.
    bool is_gate = false;
    // A day's record to edit: opens on the review step.
    std::optional<json> existing_mission;
    // Going without a mission is offered; the mission line is optional.
    bool allow_skip = false;
    // A page inside the main window rather than the content of a window.
    bool embedded = false;
    // Today's record as planned ahead: opens on the review step with the
    // plan summary on top (ignored when editing).
    std::optional<json> planned_mission;
    // A new mission once today's list is done.
    bool next_mission = false;
};

class MissionForm : public QWidget {
    Q_OBJECT
public:
    // Its boxes go through `ui` (the window's).
    MissionForm(controls::UiPorts& ui, MissionFormOptions options, QWidget* parent = nullptr);
    ~MissionForm() override;

    // "morning", "next", "later" or "edit".
    QString form_state() const;
    FormState state() const { return state_; }
    QString window_title() const;
    static QString energy_text(const json& value) { return daily_mission::energy_text(value); }

    // A task put on today's list while the form is open.
    void append_task(const json& task);
    // "I'll write them myself": no AI call of any kind.
    void write_tasks_myself();
    // The primary button on the intent step.
    void suggest_for_me();
    // The primary button on the review step, or the plan summary's.
    void confirm();
    void go_back();
    void skip();
    void suggest_subtasks();
    void offer_downscale();
    void apply_downscale();
    void keep_original();
    void add_task_from_field();
    void remove_selected_task();
    void add_distraction_manual();
    void remove_selected_distraction();
    // Whether fully local mode is on; shows the notice under `title` when it is.
    bool cloud_off(const QString& title);
    // No model is set up: the line under the tasks says so and names both
    // ways to set one up (trying again cannot help); true when it did.
    bool no_model_said();

    // 0 on the intent step, 1 on the review step.
    int current_step() const;
    // The working mission (nothing before the review step was first filled).
    const std::optional<json>& working_mission() const { return parsed_; }
    QString source_text() const { return source_text_; }
    bool gate_holds_confirm() const { return gate_holds_; }
    bool parse_running() const { return parse_running_; }

    // Widgets a host or a test reaches.
    QPlainTextEdit* intent_input() const { return intent_input_; }
    QPlainTextEdit* mission_input() const { return mission_input_; }
    QPlainTextEdit* why_input() const { return why_input_; }
    QLineEdit* new_task_input() const { return new_task_input_; }
    QLineEdit* new_distraction_input() const { return new_distraction_input_; }
    QComboBox* distraction_action() const { return distraction_action_; }
    QComboBox* tone_list() const { return tone_list_; }
    QSlider* intent_energy() const { return energy_first_; }
    QSlider* review_energy() const { return energy_review_; }
    QLabel* intent_energy_words() const { return energy_first_words_; }
    QLabel* review_energy_words() const { return energy_review_words_; }
    QLabel* count_label() const { return count_label_; }
    QLabel* example_label() const { return example_label_; }
    QLabel* gate_hint() const { return gate_hint_; }
    QLabel* review_heading() const { return review_heading_; }
    QLabel* meta_label() const { return meta_label_; }
    QLabel* needs_task_note() const { return needs_task_note_; }
    QLabel* no_new_tasks_note() const { return no_new_note_; }
    QListWidget* task_list() const { return task_list_; }
    QListWidget* rules_list() const { return rules_list_; }
    QPushButton* primary_button() const { return primary_btn_; }
    QPushButton* write_myself_button() const { return write_btn_; }
    QPushButton* back_button() const { return back_btn_; }
    QPushButton* skip_button() const { return skip_btn_; }
    QWidget* create_prompt() const { return create_prompt_; }
    QPushButton* suggest_tasks_button() const { return suggest_btn_; }
    QPushButton* downscale_button() const { return downscale_btn_; }
    QFrame* downscale_card() const { return downscale_card_; }
    QLabel* downscale_goal_label() const { return downscale_goal_; }
    QLabel* downscale_reason_label() const { return downscale_reason_; }
    QFrame* plan_summary_frame() const { return plan_frame_; }
    QLabel* plan_goal_label() const { return plan_goal_; }
    QLabel* plan_why_label() const { return plan_why_; }
    QLabel* plan_tasks_label() const { return plan_tasks_; }
    QLabel* plan_more_label() const { return plan_more_; }
    QPushButton* plan_confirm_button() const { return plan_confirm_btn_; }
    QPushButton* plan_aside_button() const { return plan_aside_btn_; }
    QWidget* review_page() const { return review_page_; }
    QWidget* card() const { return card_; }

signals:
    void created(const orvane::json& mission);
    void skipped();
    // The step changed (0 intent, 1 review).
    void step_changed(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build_intent_page();
    QWidget* build_review_page();
    QWidget* build_footer();
    QWidget* build_plan_summary();
    void show_step(int index);
    void update_footer();
    void sync_confirm_gate();
    void update_count_line();
    void sync_review_heading();
    void refresh_plan_summary();
    void populate_review(const json& mission);
    void draw_tasks();
    void draw_rules();
    void fit_lists();
    void reveal_add_row();
    void carry_energy();
    void take_carried();
    // A new working mission from a parse answer, a failed parse or the
    // write-myself door, then the review step shown.
    void adopt_mission(json mission);
    void on_parsed(const json& mission);
    void on_parse_failed();
    void on_split_done(const json& answer, int mission_gen);
    void on_downscale_done(const json& answer, int mission_gen);
    void set_energy(int value);
    void follow_energy(int value);
    json& tasks_ref();
    json& rules_ref();

    controls::UiPorts& ui_;
    MissionFormOptions options_;
    FormFlags flags_;
    FormState state_ = FormState::Morning;

    std::optional<json> parsed_;
    json carried_ = json::array();
    QString source_text_;
    bool gate_holds_ = false;
    bool gate_disabled_button_ = false;
    bool parse_running_ = false;
    int parse_gen_ = 0;
    int mission_gen_ = 0;
    std::optional<json> downscale_suggestion_;
    QSize row_chrome_{-1, -1};
    int rows_width_ = -1;
    bool rows_resize_queued_ = false;

    FitStack* fit_stack_ = nullptr;
    QStackedWidget* stacked_ = nullptr;
    QScrollArea* review_scroll_ = nullptr;
    QWidget* card_ = nullptr;
    QWidget* intent_page_ = nullptr;
    QWidget* review_page_ = nullptr;

    QPlainTextEdit* intent_input_ = nullptr;
    QLabel* example_label_ = nullptr;
    QLabel* count_label_ = nullptr;
    QSlider* energy_first_ = nullptr;
    QLabel* energy_first_words_ = nullptr;
    QLabel* gate_hint_ = nullptr;

    QLabel* review_kicker_ = nullptr;
    QLabel* review_heading_ = nullptr;
    QFrame* plan_frame_ = nullptr;
    QLabel* plan_goal_ = nullptr;
    QLabel* plan_why_ = nullptr;
    QLabel* plan_tasks_ = nullptr;
    QLabel* plan_more_ = nullptr;
    QPushButton* plan_confirm_btn_ = nullptr;
    QPushButton* plan_aside_btn_ = nullptr;
    QPlainTextEdit* mission_input_ = nullptr;
    QPlainTextEdit* why_input_ = nullptr;
    QComboBox* tone_list_ = nullptr;
    QSlider* energy_review_ = nullptr;
    QLabel* energy_review_words_ = nullptr;
    QPushButton* downscale_btn_ = nullptr;
    QFrame* downscale_card_ = nullptr;
    QLabel* downscale_goal_ = nullptr;
    QLabel* downscale_reason_ = nullptr;
    QPushButton* suggest_btn_ = nullptr;
    QLabel* no_new_note_ = nullptr;
    QListWidget* task_list_ = nullptr;
    QLineEdit* new_task_input_ = nullptr;
    QListWidget* rules_list_ = nullptr;
    QLineEdit* new_distraction_input_ = nullptr;
    QComboBox* distraction_action_ = nullptr;
    QLabel* meta_label_ = nullptr;

    QLabel* needs_task_note_ = nullptr;
    QPushButton* skip_btn_ = nullptr;
    QPushButton* back_btn_ = nullptr;
    QWidget* create_prompt_ = nullptr;
    QPushButton* write_btn_ = nullptr;
    QPushButton* primary_btn_ = nullptr;
};

}  // namespace orvane::gui::daily_mission
