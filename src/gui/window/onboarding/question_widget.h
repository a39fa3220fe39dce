// One question of the setup's question bank drawn from its record, and the
// answer it gives back in the form in which it is stored; how an answer
// reaches its target (a profile field or list, a configuration key or pair
// of keys, a stanza of the custom instructions); and the card button of
// the privacy pickers.
#pragma once

#include <QFrame>
#include <QPushButton>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/onboarding_questions.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QTimeEdit;

namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class ProfileStore;
}

namespace orvane::gui::onboarding {

// A checkable button whose words are labels in a layout of its own.  It
// expands in width and its height follows its width, so a card on a narrow
// screen grows taller instead of collapsing to the sliver a plain button
// with no text of its own would be.  Without a layout it is a plain button.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrapButton(QWidget* parent = nullptr);
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

class QuestionWidget : public QFrame {
    Q_OBJECT
public:
    QuestionWidget(std::string key, const ::orvane::onboarding::Question& record, QWidget* parent = nullptr);

    const std::string& key() const { return key_; }
    const ::orvane::onboarding::Question& record() const { return record_; }
    const std::string& kind() const { return record_.type; }

    // The answer as it is stored; nothing when there is none.
    std::optional<json> value() const;
    // False for no value, an empty text, list or mapping; a stored false is
    // an answer.
    bool is_answered() const;

    // Starts the input from what is stored now (a privacy card, the hours,
    // the days), as if built that way: not a touch.  A value this kind
    // cannot show is ignored.
    void start_from(const json& stored);

    // Parts, for tests and screenshots (null where the kind has none).
    QLineEdit* line_edit() const { return line_; }
    QPlainTextEdit* text_edit() const { return text_; }
    QSlider* slider() const { return slider_; }
    QLabel* scale_number() const { return scale_number_; }
    QTimeEdit* start_time() const { return start_; }
    QTimeEdit* end_time() const { return end_; }
    QLabel* hint() const { return hint_; }
    const std::vector<std::pair<QAbstractButton*, json>>& choices() const { return choices_; }
    const std::vector<std::pair<QAbstractButton*, int>>& day_buttons() const { return days_; }
    bool touched() const { return touched_; }

private:
    void build();
    void touch();

    std::string key_;
    ::orvane::onboarding::Question record_;
    bool touched_ = false;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* scale_number_ = nullptr;
    QTimeEdit* start_ = nullptr;
    QTimeEdit* end_ = nullptr;
    QLabel* hint_ = nullptr;
    std::vector<std::pair<QAbstractButton*, json>> choices_;
    std::vector<std::pair<QAbstractButton*, int>> days_;
};

// Day numbers, Monday 0 to Sunday 6, from a stored list of numbers or
// English day names (whole or three letters, any case); anything else in
// the list is passed over.  Sorted, each once.
std::vector<int> day_numbers(const json& stored);

// Where answers go: the profile store (always) and the configuration (none
// in a preview, where answers aimed at it are dropped).
struct AnswerTargets {
    ai::ProfileStore* profiles = nullptr;
    ConfigManager* config = nullptr;
};

// Writes one answer to its record's target; nothing without a target or an
// answer.  Writing the same answer again leaves the same stored state.
// Never throws and logs nothing: a failed write is swallowed.
void persist_answer(const QuestionWidget& widget, const AnswerTargets& to);
// The profile's custom instructions, or "" when they cannot be read.
std::string current_custom_instructions(const AnswerTargets& to);

// Whether writing this answer would change what is stored (configuration
// targets compared as they read back, days as sets of day numbers);
// answers aimed elsewhere always count as a change.
bool answer_differs_from_stored(const QuestionWidget& widget, const AnswerTargets& to);

}  // namespace orvane::gui::onboarding
