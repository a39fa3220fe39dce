// The form that starts a co-working session: what the person works on, for
// how long, and whether the companion may suggest next steps on the way.
// It only hands the answers back; the caller starts the session (and
// nothing when the form is cancelled or the intent is empty).
#pragma once

#include <QDialog>
#include <vector>

#include "gui/companion_chat/cowork_forms/duration_picker.h"

class QCheckBox;
class QLineEdit;

namespace orvane::gui::cowork_forms {

inline constexpr int kCoworkDefaultMinutes = 50;
inline const std::vector<DurationChoice> kCoworkChoices{{25, "25 min"}, {50, "50 min"}, {90, "90 min"}};

inline constexpr char kCoworkTitle[] = "Start co-working";
inline constexpr char kCoworkHeading[] = "What are you working on?";
inline constexpr char kCoworkLine[] =
    "I'll be here with you for the block.  No interruptions, just presence.  You can end the session any time.";
inline constexpr char kCoworkPlaceholder[] =
    "e.g. finish the launch email \u00b7 review the design draft \u00b7 outline the chapter";
inline constexpr char kCoworkHowLong[] = "How long?";
inline constexpr char kCoworkSuggest[] = "Suggest next steps along the way";
inline constexpr char kCoworkCancel[] = "Cancel";
inline constexpr char kCoworkAccept[] = "Start co-working";

class CoworkStartDialog : public QDialog {
    Q_OBJECT
public:
    // A default duration of 0 stands for the form's own 50.
    explicit CoworkStartDialog(QWidget* parent = nullptr, const QString& default_intent = {},
                               int default_duration = kCoworkDefaultMinutes, bool default_suggestions = false);

    // Read after an accepted run.
    QString selected_intent() const;  // trimmed
    int selected_duration() const;    // at least 1
    bool selected_suggestions_enabled() const;

    QLineEdit* intent_input() const { return intent_; }
    DurationPicker* duration() const { return picker_; }
    QCheckBox* suggestions_box() const { return suggest_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* intent_ = nullptr;
    DurationPicker* picker_ = nullptr;
    QCheckBox* suggest_ = nullptr;
};

}  // namespace orvane::gui::cowork_forms
