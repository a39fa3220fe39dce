// The question asked before the person's data leaves the program as a
// file: whether the text of what they dictated goes in.  The box starts
// ticked every time and no setting keeps the answer; it reaches the
// exporter only as an argument of the call.
#pragma once

#include <QString>
#include <optional>

#include "gui/toolkit/controls/modals.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

inline constexpr char kExportOptionsTitle[] = "Export your data";
inline constexpr char kExportOptionsBody[] =
    "This gathers up everything Orvane keeps about you on this computer: your missions, notes, brain dump, "
    "reminders, chat history and settings, with your keys and sign in tokens stripped out.<br><br>Building this "
    "sends nothing anywhere.  The file is yours.";
inline constexpr char kIncludeDictationText[] = "Include the text of what I dictated";
inline constexpr char kIncludeDictationHint[] =
    "Your dictations are your own words, and an export is easy to pass on to someone.  Untick this and they stay "
    "on this computer.";

class ExportOptionsDialog : public controls::ZuveveModal {
    Q_OBJECT
public:
    explicit ExportOptionsDialog(QWidget* parent = nullptr);

    bool include_dictation() const;
    void set_include_dictation(bool value);
    QCheckBox* dictation_box() const { return box_; }
    QLabel* hint_label() const { return hint_; }

private:
    QCheckBox* box_ = nullptr;
    QLabel* hint_ = nullptr;
};

// True: put the transcripts in; false: leave them out; nothing: cancelled,
// closed or escaped (export nothing at all).  The question runs through
// `ui`; a dialog that cannot be shown counts as cancelled.
std::optional<bool> ask_include_dictation(controls::UiPorts& ui, QWidget* parent);

}  // namespace orvane::gui::settings_page
