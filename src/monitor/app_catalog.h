// Which programs exist on this computer (running now, or in the
// application menu) and what a person calls them, so a rule can be picked
// from a list.  Hands out the rule form: the executable's file name, lower
// case, without ".exe".  Logs and sends nothing of what it finds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::app_catalog {

struct AppEntry {
    std::string pattern;  // what a rule stores
    std::string name;     // the name a person recognises
    std::string path;     // the executable's full path (tooltip)
    bool running = false;
    // Other rule forms the same program runs under (the menu entry's
    // declared names), so a running process finds its menu name.
    std::vector<std::string> aliases = {};

    // The executable's file name: the pattern with this system's ending
    // (".exe" on Windows, none elsewhere); "" for no pattern.
    std::string exe() const;
    std::string label() const;  // "Name  (exe)", or the exe when the name is the pattern
};

// A process as the OS process list gives it.
struct RunningProcess {
    std::string name;
    std::string path;
};

// System processes never offered, in pattern form.
const std::vector<std::string>& SYSTEM_PROCESSES();

std::string normalise(std::string_view raw);
// The executable's own description, "" when it is not a file or has none.
std::string friendly_name(const std::string& path);

// Whether the pattern is this program itself: its own executable's file
// name as it is called now (whatever it was renamed to), or its usual name.
bool is_this_program(const std::string& pattern);

// One entry per pattern, sorted by name (case-insensitive); named by the
// menu, else the executable's description, else the executable's own name.
// Never this program.
std::vector<AppEntry> running_entries(const std::vector<RunningProcess>& processes);
// The application menu's programs; folders default to the platform's menu folders.
std::vector<AppEntry> installed_entries(const std::optional<std::vector<std::string>>& folders = std::nullopt);
// Both, one entry per pattern, running ones first.
std::vector<AppEntry> entries(const std::vector<RunningProcess>& processes,
                              const std::optional<std::vector<std::string>>& folders = std::nullopt);
std::vector<AppEntry> merge(const std::vector<AppEntry>& running, const std::vector<AppEntry>& installed);

// Entries whose pattern contains the normalised pattern; none for an empty one.
std::vector<AppEntry> matches(std::string_view pattern, const std::vector<AppEntry>& pool);
// One sentence for what a typed pattern catches right now.
std::string describe(std::string_view pattern, const std::vector<AppEntry>& pool);

}  // namespace orvane::app_catalog
