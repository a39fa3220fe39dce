// The main window's side of saved mission setups: opening the templates
// and profiles dialogs from the Today page's Presets pill, taking the
// snapshot a profile is saved from, and applying a template (today's
// mission replaced) or a profile (today's mission when it carries one, and
// the whole blocking set-up, with the hosts file brought in line at once).
//
// Applying either pushes one undo entry holding the day's record as it was
// (and for a profile the ten blocking entries): undo puts them back, keeps
// tasks added since, and brings the hosts file in line again.  A profile's
// ten entries are written as one configuration update and one save; when
// that save fails the old set-up is put back, an error toast says so and
// nothing claims the profile was applied.
//
// One Presets lives as a child of the main window (install_presets), which
// fills the Today page's two menu entries, the window's apply-template slot
// (the search palette's entries) and the companion's profile change.  GUI
// thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "data/day_records.h"
#include "gui/window_api/page_links.h"
#include "gui/window_api/page_host.h"

class QDialog;

namespace orvane::gui::today {
class TodayPage;
}

namespace orvane::gui::presets {

inline constexpr char TEMPLATE_STORE_MISSING[] = "Template store not available.";
inline constexpr char TEMPLATE_APPLY_FAILED[] = "Couldn't apply that template just now.  Try again?";
inline constexpr char PROFILES_OPEN_FAILED[] = "Couldn't open your focus profiles just now.  Try again?";
inline constexpr char PROFILE_SAVE_FAILED[] =
    "Couldn't save your blocking setup, so that profile wasn't applied.  Nothing changed.";
inline constexpr char TEMPLATE_UNDO_LABEL[] = "applied a template";
inline constexpr char PROFILE_UNDO_LABEL[] = "applied a focus profile";

// The ten configuration entries a profile carries, in order: the profile's
// field, then the section and key it mirrors.
struct BlockingEntry {
    const char* field;
    const char* section;
    const char* key;
    bool is_list;
};
const std::array<BlockingEntry, 10>& blocking_entries();

// Today's record as a template or profile makes it: the id of today's
// existing record when there is one (the day keeps its identity), today's
// date, the seed's goal, why and settings, its tasks pending with new ids,
// status active, every other field at its default.
DailyMission mission_from_seed(const std::optional<DailyMission>& existing, const std::string& goal,
                               const std::string& why, const std::vector<json>& tasks,
                               const std::string& coaching, const std::string& strictness, long long focus_minutes);

class Presets : public QObject, public dashboard::TemplatesLink {
    Q_OBJECT
public:
    // Its dialogs and toasts go through the window's UI ports.
    Presets(dashboard::PageHost& window, today::TodayPage* today);

    void open_mission_templates_dialog();
    // True when the template became today's mission.
    bool apply_mission_template(const QString& id) override;
    void open_focus_profiles_dialog();
    // The current set-up under the profile's field names (the mission's
    // fields only when today has a mission).
    json focus_profile_snapshot() const;
    // True when the profile's blocking set-up is in force (and its mission,
    // when it carries one, is today's).
    bool apply_focus_profile(const QString& id);

private:
    int run_dialog(QDialog& dialog);
    void toast(const QString& kind, const QString& text);
    void refresh_today();
    // Writes the day back as it was, keeping tasks added since that the
    // apply did not make.
    void restore_day(const std::optional<DailyMission>& before, const std::vector<std::string>& applied_ids);

    dashboard::HostPtr window_;
    QPointer<today::TodayPage> today_;
};

Presets* install_presets(dashboard::PageHost& window, today::TodayPage* today);
Presets* presets_of(dashboard::PageHost& window);

}  // namespace orvane::gui::presets
