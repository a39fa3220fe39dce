// One of the maker's surveys, taken one question at a time under the
// header's bell: free text, one of a few choices, or a rating from 1 to 5.
// Any question may be skipped, there is no way back, and the answers go
// once, after the last question, through on_submit; the panel then thanks
// in place.  Closing it before the end sends nothing.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/toolkit/surfaces/panel.h"

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace orvane::gui::notifications {

inline constexpr int PANEL_WIDTH = 520;
inline constexpr char THANKS_TITLE[] = "Thank you";
inline constexpr char THANKS_BODY[] =
    "That is with Quennet now. He reads every one, and when something is clearly right it often ships the same week.";
inline constexpr char NOTHING_TO_ANSWER[] = "There is nothing to answer here. Nothing went wrong on your side.";
inline constexpr char TEXT_PLACEHOLDER[] = "However much or little you feel like saying.";
inline constexpr char UNTITLED[] = "A few questions";
inline constexpr char BELL_ANCHOR[] = "_notif_btn";

class SurveyPanel : public surfaces::PanelDialog {
    Q_OBJECT
public:
    using Submit = std::function<void(const std::string& survey_id, const json& answers)>;
    SurveyPanel(json survey, Submit on_submit, QWidget* parent = nullptr);

    // The question on screen; nothing once the survey is done.
    std::optional<json> question() const;
    // What has been answered so far (question id -> answer).
    json answers() const { return answers_; }
    bool was_sent() const { return sent_; }
    // Whether the thank-you shows.
    bool thanked() const { return thanked_; }

    void next();
    void skip();

    QPushButton* next_button() const { return next_; }
    QPushButton* skip_button() const { return skip_; }
    QLabel* intro_label() const { return intro_; }
    QLabel* step_label() const { return step_; }
    QLabel* prompt_label() const { return prompt_; }
    QLabel* thanks_label() const { return thanks_; }
    // The controls of the question on screen (only those of its kind).
    QPlainTextEdit* text_box() const { return text_; }
    const std::vector<QRadioButton*>& choice_buttons() const { return choices_; }
    const std::vector<QPushButton*>& rating_buttons() const { return ratings_; }

private:
    void show_question();
    // The panel takes the height of the question on screen.
    void fit_to_question();
    void clear_answer_area();
    void advance();
    void finish();
    void show_thanks(const QString& words);
    std::optional<json> read_control() const;
    int question_count() const;

    json survey_;
    Submit on_submit_;
    int index_ = 0;
    json answers_ = json::object();
    bool sent_ = false;
    bool thanked_ = false;
    QLabel* intro_ = nullptr;
    QLabel* step_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLabel* thanks_ = nullptr;
    QWidget* area_ = nullptr;
    QVBoxLayout* area_layout_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* next_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    std::vector<QRadioButton*> choices_;
    std::vector<QPushButton*> ratings_;
    QButtonGroup* group_ = nullptr;
};

}  // namespace orvane::gui::notifications
