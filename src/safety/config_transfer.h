// Export Config and Import Config, the rules without the windows: the
// exported file's text (every secret replaced), what counts as a
// configuration file, and what an import may take from one.
//
// An import takes only what a shared file should be able to change: the
// block lists, schedules, categories, never-block lists, the goals text,
// the companion window's settings and the settings that are preferences.
// It never takes the program's own state, the sign-in mode, any backend or
// other address, the switches that decide security, identity or consent
// (developer mode, agent access and its port, sync, encryption at rest,
// the usage opt-ins and the install id) or a secret: those keep this
// machine's values.  Every value taken goes through its registry entry;
// one a registry entry cannot read is left out.  The new tree is built
// whole first and written with one save.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane::safety::config_transfer {

inline constexpr char kDefaultFileName[] = "vardenne_config.json";

// The export file's text: the whole tree after scrub_secrets, indent 2,
// every non-ASCII character escaped, no trailing newline.
std::string export_text(const json& config_data);

// A mapping with at least one of the top-level keys apps, settings,
// websites, schedules or chat_widget.
bool is_config_file(const json& file);

// Whether an import may write the entry at this key path ("settings.theme",
// "schedules"); false for keys the registry does not know.
bool importable(std::string_view path);

struct ImportPlan {
    // Top-level key -> new value, in the file's order.  For a section
    // (settings, apps, ...) only the entries taken from the file:
    // apply_import adds this machine's entries an import never touches.
    json values = json::object();
    // Keys of the file that were not taken although they differ from this
    // machine's value (a whole top-level key counts once; secrets, always
    // kept, are not counted).
    int left_out = 0;
};

// What importing `file` (a configuration file) over `current` (the whole
// tree) writes.  Never throws on any shape of input.
ImportPlan plan_import(const json& file, const json& current);

// Puts the plan into the live tree (inside ConfigManager::update): each
// section becomes the entries taken from the file plus the entries of the
// live section that an import never touches.
void apply_import(json& tree, const ImportPlan& plan);

}  // namespace orvane::safety::config_transfer
