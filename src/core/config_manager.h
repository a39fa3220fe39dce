// The one configuration object over config.json.
//
// Readers get copies: no caller ever holds a reference into the tree, since
// the monitor thread, workers and the GUI thread all read and write it.
// Whole-section edits go through update(), which runs under the lock and
// saves once.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/defaults.h"
#include "core/secret_place.h"
#include "core/json.h"

namespace orvane {

using KeyPath = std::initializer_list<std::string_view>;

// The dictation chord's earlier default, moved once to the current one.
inline constexpr std::string_view OLD_DICTATION_HOTKEY = "<ctrl>+<alt>+d";
inline constexpr int PRIVACY_DEFAULTS_VERSION = 4;

// A migration of stored data the configuration does not know itself (the
// triggered nudges' presentation), run on the tree as loaded before any
// default is merged.  Answers whether it changed the tree; may throw (the
// load then logs and goes on).
using ConfigDataMigration = std::function<bool(json& tree)>;

class ConfigManager {
public:
    // Loads at once from `path` (default: config.json in the data root).
    explicit ConfigManager(std::optional<std::string> path = std::nullopt);
    // The same over another default tree (tests that must not depend on the
    // full defaults).
    ConfigManager(std::optional<std::string> path, const json& defaults);
    // The same, running `migrate` on the tree as loaded: the program's own
    // configuration hands the triggered nudges' migration here.
    ConfigManager(std::optional<std::string> path, const json& defaults, const ConfigDataMigration& migrate);
    ~ConfigManager();
    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;

    // A copy of the value at the key path, or `def` as soon as a key is
    // missing or a level is not a mapping.  An empty path gives the whole tree.
    json get(KeyPath path, const json& def = nullptr) const;
    // Shorthand for get({"settings", key}, def).
    json setting(std::string_view key, const json& def = nullptr) const;

    // Stores the value, creating missing intermediate mappings, then saves.
    // An intermediate level that holds something other than a mapping is
    // damage: the file is kept as it is in a numbered copy (logged), the
    // level becomes a mapping of its defaults, and the value is stored.
    void set(KeyPath path, json value);

    // A copy of the whole tree.
    json data() const;

    // Runs fn on the live tree under the lock, then saves once.
    void update(const std::function<void(json& tree)>& fn);
    // The same for a change that may turn out to be none: saves only when fn
    // answers true, and answers what fn answered.  Calls that come with every
    // request (stamps) use it so that a no-op rewrites nothing.
    bool update_if(const std::function<bool(json& tree)>& fn);

    // Writes the whole tree (config.json.tmp, then an atomic replace).  A
    // failure is logged; the in-memory tree keeps every change.
    void save();
    // Every later save() of this manager does nothing (after a full wipe).
    void stop_saving();

    // The personal model key: the credential store first, then the key held
    // in memory for this run, then a plain-text copy left in config.json.
    std::string get_api_key();
    // Stores (trimmed) or, with empty text, clears the key.  It never goes
    // into config.json.  On the GUI thread with the credential service the
    // write goes on in the background; the key is held in memory until the
    // store has it.
    void set_api_key(const std::string& key);
    // True while the key lives in memory only: the credential store refused
    // it, so it is gone at the next start.
    bool api_key_in_memory() const;
    // Where the key is now, as the person is told.
    SecretPlace api_key_place();

    // Runs fn with a manager while it still exists, for work of another
    // thread that may end after it (the credential store's worker): the
    // manager's destructor waits for a call under way.
    class Handle {
    public:
        bool run(const std::function<void(ConfigManager&)>& fn) const;

    private:
        friend class ConfigManager;
        struct Life;
        std::shared_ptr<Life> life_;
    };
    Handle handle() const;

    bool dictation_hotkey_moved() const;
    const std::string& path() const;

    // config.json in the per-user data root.
    static std::string default_path();

private:
    struct Impl;
    Impl* d_;

    void load(const json& defaults, const ConfigDataMigration& migrate);
    void mend_level(json& level, std::string_view key, const json* defaults);
    void migrate_api_key();
    void drop_api_fallback();
    void migrate_privacy_defaults(bool existing);
    void migrate_dictation_hotkey(bool existing);
};

}  // namespace orvane
