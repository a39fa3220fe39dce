// The focus profiles dialog: saves the current set-up (today's mission, if
// any, and the whole blocking set-up of the rules page) as a profile under
// a name, and lists the saved profiles, most recently used first, each with
// a summary line, Apply and a delete cross.  Saving and deleting take
// effect at once; Apply closes the dialog with that profile chosen.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "core/json.h"

class QLineEdit;
class QPushButton;

namespace orvane {
class FocusProfileStore;
struct FocusProfile;
}  // namespace orvane

namespace orvane::gui::presets {

class PresetList;

inline constexpr int kProfileGoalChars = 48;
inline constexpr char PROFILES_TITLE[] = "Focus profiles";
inline constexpr char PROFILES_INTRO[] =
    "A profile bundles a mission with a full blocking setup: apps, sites, categories, and their hours.  Applying one "
    "swaps your whole environment in a click (\"Deep work\", \"Admin morning\").";
inline constexpr char PROFILES_EMPTY[] =
    "No profiles yet.  Set up your apps/sites + a mission the way you like for a kind of work, then save it above for "
    "one-click reuse.";
inline constexpr char PROFILE_NAME_PLACEHOLDER[] = "Profile name (e.g. \"Deep work\", \"Admin morning\")";
inline constexpr char PROFILE_NAME_MISSING[] = "Please give the profile a short name first";

// The card's line: "Mission: {first 48 of the goal}" and "Blocks: 3 apps,
// 1 site, 2 categories", joined by three blanks; "No mission or blocks
// captured." when there is neither.
QString profile_summary(const FocusProfile& profile);

class FocusProfilesDialog : public QDialog {
    Q_OBJECT
public:
    // `snapshot` answers the profile's fields for a save (a failure saves
    // a profile with every default).
    FocusProfilesDialog(FocusProfileStore* store, std::function<json()> snapshot, QWidget* parent = nullptr);

    std::optional<QString> selected_profile_id() const { return selected_; }

    void save_profile();
    void refresh_list();

    QLineEdit* name_field() const { return name_; }
    QPushButton* save_button() const { return save_; }
    PresetList* list() const { return list_; }

private:
    FocusProfileStore* store_;
    std::function<json()> snapshot_;
    std::optional<QString> selected_;
    QLineEdit* name_ = nullptr;
    QPushButton* save_ = nullptr;
    PresetList* list_ = nullptr;
};

}  // namespace orvane::gui::presets
