// What a configuration manager tells about itself beyond its values: the
// outcome of every save, and a count of the changes its tree has had.
//
// A reader that remembers the count knows cheaply whether anything may have
// moved since it last looked; a listener learns whether what was just
// changed reached config.json.  Kept apart from config_manager.h so that
// the few readers of these pay for them alone.
#pragma once

#include <cstdint>
#include <functional>

namespace orvane {

class ConfigManager;

// What became of one save of the whole configuration.
enum class SaveOutcome {
    Written,  // config.json now holds the tree
    Failed,   // the write failed; the change lives in memory only
    Stopped,  // saving is off (stop_saving, a read-only or unkeepable file): nothing was tried
};

// Told on the thread that saved, outside the manager's lock.  A manager
// without a file tells nothing (it keeps its tree in memory by design).
using SaveListener = std::function<void(SaveOutcome)>;

// Adds a listener to one manager; the answer removes it again.  A manager
// forgets its listeners when it is destroyed.
int add_save_listener(const ConfigManager& config, SaveListener listener);
void remove_save_listener(int id);

// How many changes the manager's tree has had since it was loaded (set,
// update, an update_if that changed something).
std::uint64_t change_count(const ConfigManager& config);

}  // namespace orvane
