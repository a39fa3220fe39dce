// The mission templates dialog: saves today's mission as a template under a
// name, and lists the saved templates, most recently used first, each with
// Apply and a delete cross.  Saving and deleting take effect at once;
// Apply closes the dialog with that template chosen, and the caller
// applies it.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "data/day_records.h"

class QLineEdit;
class QPushButton;

namespace orvane {
class MissionTemplateStore;
}

namespace orvane::gui::presets {

class PresetList;

inline constexpr int kTemplateGoalChars = 140;
inline constexpr char TEMPLATES_TITLE[] = "Mission templates";
inline constexpr char TEMPLATES_INTRO[] =
    "Save recurring missions for one-click reuse.  Templates carry forward goal, why, tasks, and coaching prefs - "
    "the date + status reset to today + active when applied.";
inline constexpr char TEMPLATES_EMPTY[] =
    "No templates yet.  Save today's mission above (if you have one) and it'll appear here for one-click reuse.";
inline constexpr char TEMPLATE_NAME_PLACEHOLDER[] = "Template name (e.g. \"Email triage\", \"Friday wrap-up\")";
inline constexpr char TEMPLATE_NAME_MISSING[] = "Please give the template a short name first";

class MissionTemplatesDialog : public QDialog {
    Q_OBJECT
public:
    MissionTemplatesDialog(MissionTemplateStore* store, std::optional<DailyMission> current_mission = std::nullopt,
                           QWidget* parent = nullptr);

    // After the dialog closed: the id whose Apply was pressed, or nothing.
    std::optional<QString> selected_template_id() const { return selected_; }

    // Saves today's mission under the name typed (Return or Save template).
    void save_template();
    void refresh_list();

    // Null when the dialog has no save box.
    QLineEdit* name_field() const { return name_; }
    QPushButton* save_button() const { return save_; }
    PresetList* list() const { return list_; }

private:
    MissionTemplateStore* store_;
    std::optional<DailyMission> current_;
    std::optional<QString> selected_;
    QLineEdit* name_ = nullptr;
    QPushButton* save_ = nullptr;
    PresetList* list_ = nullptr;
};

}  // namespace orvane::gui::presets
