// The calm-down reset for a moment of overwhelm: optionally what is pulling
// at the person, and for how long to stay quiet.  It only hands the answers
// back; the caller pauses the nudges, files the text and posts the
// companion's grounding line.
#pragma once

#include <QDialog>
#include <vector>

#include "gui/companion_chat/cowork_forms/duration_picker.h"

class QPlainTextEdit;

namespace orvane::gui::cowork_forms {

inline constexpr int kCalmDefaultMinutes = 30;
inline const std::vector<DurationChoice> kCalmChoices{{15, "15 min"}, {30, "30 min"}, {60, "1 hr"}};

inline constexpr char kCalmTitle[] = "Calm down";
inline constexpr char kCalmHeading[] = "Take a breath.";
inline constexpr char kCalmLine[] =
    "I'll quiet down for a while.  No nudges, no overlays, nothing in your face.  Whenever you're ready, just come "
    "back.";
inline constexpr char kCalmTextLabel[] = "What's pulling at you right now?  (optional)";
inline constexpr char kCalmPlaceholder[] =
    "Dump it here so you don't have to hold it in your head.  Anything you write goes into your brain dump for later.";
inline constexpr char kCalmHowLong[] = "Quiet me for how long?";
inline constexpr char kCalmCancel[] = "Never mind";
inline constexpr char kCalmAccept[] = "Quiet me down";

class CalmDownDialog : public QDialog {
    Q_OBJECT
public:
    // A default duration of 0 stands for the form's own 30.
    explicit CalmDownDialog(QWidget* parent = nullptr, int default_duration = kCalmDefaultMinutes);

    // Read after an accepted run.
    int selected_duration() const;            // at least 1
    QString selected_overwhelm_text() const;  // trimmed

    QPlainTextEdit* text_input() const { return text_; }
    DurationPicker* duration() const { return picker_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* text_ = nullptr;
    DurationPicker* picker_ = nullptr;
};

}  // namespace orvane::gui::cowork_forms
