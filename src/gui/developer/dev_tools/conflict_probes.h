// The developer buttons that make every disagreement mark visible: a real
// rule clash written into Apps & Sites, a preview that paints every setting
// note from made-up settings (the person's own neither read nor changed), a
// real seed clash written into the settings with its undo, and a listing of
// what disagrees in the real settings now.
//
// The undo record of the seed write lives in the configuration's `state`
// (state.sc_dev_before), so a restart between the write and the undo still
// puts back what the write replaced.  The preview lives on the window's
// setting notes (their sc_preview) and ends with the program.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "monitor/setting_conflicts.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::dev_tools {

class DevTools;

inline constexpr char RULE_CLASH_APP[] = "questforge";
inline constexpr char SC_RECORD_KEY[] = "sc_dev_before";

// The three made-up configurations the preview finds its notes in: all
// fourteen kinds between them, the first set's conflict of a kind winning.
std::vector<json> dev_setting_conflict_fixtures();
// A configuration answering lookups from `tree` alone (every other key
// missing, so each reader falls back to its own default); kept in memory,
// never saved.
std::unique_ptr<ConfigManager> lookup_only(const json& tree);
// What the preview paints: each kind once, conflicts first, then in the
// finder's order of kinds (an unknown kind last).
std::vector<setting_conflicts::SettingConflict> preview_conflicts();
// A stored value as the reports write it: True or False, 'text', None for
// nothing, numbers and lists as JSON.
std::string value_words(const json& value);

// The buttons.
void make_rule_conflict(DevTools& dev);
void preview_setting_conflicts(DevTools& dev);
void end_setting_conflict_preview(DevTools& dev);
void write_setting_conflict(DevTools& dev);
void undo_setting_conflict(DevTools& dev);
void list_setting_conflicts(DevTools& dev);
// Brings the Auto-enforce check box and the block behaviour card in line
// with the configuration without saving anything from them.
void sync_seed_controls(DevTools& dev);

}  // namespace orvane::gui::dev_tools
