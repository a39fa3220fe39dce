// The one configuration object over config.json.
//
// Readers get copies: no caller ever holds a reference into the tree, since
// the monitor thread, workers and the GUI thread all read and write it.
// Whole-section edits go through update(), which runs under the lock and
// saves once.
#pragma once

#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {

using KeyPath = std::initializer_list<std::string_view>;

class ConfigManager {
public:
    // Loads at once from `path` (default: config.json in the data root).
    explicit ConfigManager(std::optional<std::string> path = std::nullopt);
    ~ConfigManager();
    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;

    // A copy of the value at the key path, or `def` as soon as a key is
    // missing or a level is not a mapping.  An empty path gives the whole tree.
    json get(KeyPath path, const json& def = nullptr) const;
    // Shorthand for get({"settings", key}, def).
    json setting(std::string_view key, const json& def = nullptr) const;

    // Stores the value, creating missing intermediate mappings, then saves.
    // Throws std::runtime_error (and saves nothing) when an intermediate
    // level holds something that is not a mapping.
    void set(KeyPath path, json value);

    // A copy of the whole tree.
    json data() const;

    // Runs fn on the live tree under the lock, then saves once.
    void update(const std::function<void(json& tree)>& fn);

    void save();
    void stop_saving();

    std::string get_api_key();
    void set_api_key(const std::string& key);

    bool dictation_hotkey_moved() const;
    const std::string& path() const;

private:
    struct Impl;
    Impl* d_;
};

}  // namespace orvane
