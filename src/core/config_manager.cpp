#include "core/config_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/caught.h"
#include "core/config_events.h"
#include "core/credentials.h"
#include "core/defaults.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/plaintext_sweep.h"
#include "core/store_files.h"
#include "core/text.h"

namespace orvane {

namespace {

constexpr const char* kSaveFailed = "Config save failed (%s); changes are only in-memory this session";
constexpr const char* kUnreadable = "Config file unreadable (%s); backing up to .bad and using defaults";
constexpr const char* kNotSetAside =
    "Config file could not be set aside; it is left as it is and settings changes are kept in memory "
    "only for this run";
constexpr const char* kReadOnly =
    "Config file is read-only; it is left as it is and settings changes are kept in memory only for this run";
constexpr const char* kLevelMended =
    "Config level %s held something other than a mapping; it now holds its defaults so the change can be saved";
constexpr const char* kShowAsSkipped = "show_as migration skipped: %s";
constexpr const char* kHotkeyMoved =
    "Dictation hotkey moved from %s to %s (the old default; a custom one would have been left alone)";

// Adds every default key missing from the tree, recursing into mappings that
// are mappings on both sides.  Never removes or overwrites a stored key.
void merge_defaults(json& tree, const json& defaults) {
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        auto found = tree.find(it.key());
        if (found == tree.end()) {
            tree[it.key()] = it.value();
        } else if (found->is_object() && it.value().is_object()) {
            merge_defaults(*found, it.value());
        }
    }
}

// A migration's marker of another kind reads as a migration not done, which
// then writes over it: the file keeps what it said in a copy first.
bool marker_of_another_kind(const json& tree) {
    const auto s = tree.find("settings");
    if (s == tree.end() || !s->is_object()) return false;
    const auto version = s->find(settings::privacy_defaults_version.key());
    const auto hotkey = s->find(settings::dictation_hotkey_migrated.key());
    return (version != s->end() && !version->is_number()) || (hotkey != s->end() && !hotkey->is_boolean());
}


// ------------------------------------------------ small tree readers

// The privacy marker: missing, empty or null read as 0.  Only its order
// against the few versions matters, so far-off values are held to a range
// that a cast can take (a marker from a newer version stays "newer").
long long read_marker(const json& tree) {
    constexpr long long kFar = 1'000'000;
    const json v = settings::privacy_defaults_version.read(tree, nullptr);
    if (v.is_null()) return 0;
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number()) return to_whole<long long>(v.get<double>(), -kFar, kFar, 0);
    if (v.is_string()) {
        const std::string t = trim(v.get<std::string>());
        try {
            return t.empty() ? 0 : std::stoll(t);
        } catch (const std::out_of_range&) {
            return t[0] == '-' ? -kFar : kFar;
        } catch (const std::invalid_argument&) {
            return 0;  // no digits: read as no marker
        }
    }
    return 0;
}

// A switch as the privacy migration reads it: missing counts as its default.
bool truth_of(const json& tree, const settings::Setting<bool>& s) { return s.read(tree, s.default_value()); }

// The settings mapping, created when absent; null when it holds another kind.
json* settings_of(json& tree) {
    const std::string name(settings::privacy_defaults_version.section());
    auto it = tree.find(name);
    if (it == tree.end()) it = tree.emplace(name, json::object()).first;
    return it->is_object() ? &*it : nullptr;
}

}  // namespace

// ------------------------------------------------ save outcomes and change counts

namespace {

struct ManagerEvents {
    std::uint64_t changes = 0;
    std::map<int, SaveListener> listeners;
};

struct EventRegistry {
    std::mutex mu;
    std::map<const ConfigManager*, ManagerEvents> managers;
    std::map<int, const ConfigManager*> owner;
    int next_id = 1;
};

EventRegistry& events() {
    static EventRegistry* r = new EventRegistry;  // outlives every manager
    return *r;
}

void note_change(const ConfigManager* manager) {
    auto& r = events();
    std::lock_guard lock(r.mu);
    ++r.managers[manager].changes;
}

void tell_outcome(const ConfigManager* manager, SaveOutcome outcome) {
    std::vector<SaveListener> told;
    {
        auto& r = events();
        std::lock_guard lock(r.mu);
        auto it = r.managers.find(manager);
        if (it == r.managers.end()) return;
        for (const auto& [id, listener] : it->second.listeners) told.push_back(listener);
    }
    for (const auto& listener : told) {
        try {
            listener(outcome);
        } catch (...) {
            log_caught("config save listener");
        }
    }
}

void forget_manager(const ConfigManager* manager) {
    auto& r = events();
    std::lock_guard lock(r.mu);
    auto it = r.managers.find(manager);
    if (it == r.managers.end()) return;
    for (const auto& [id, listener] : it->second.listeners) r.owner.erase(id);
    r.managers.erase(it);
}

}  // namespace

int add_save_listener(const ConfigManager& config, SaveListener listener) {
    auto& r = events();
    std::lock_guard lock(r.mu);
    const int id = r.next_id++;
    r.managers[&config].listeners.emplace(id, std::move(listener));
    r.owner[id] = &config;
    return id;
}

void remove_save_listener(int id) {
    auto& r = events();
    std::lock_guard lock(r.mu);
    auto it = r.owner.find(id);
    if (it == r.owner.end()) return;
    if (auto m = r.managers.find(it->second); m != r.managers.end()) m->second.listeners.erase(id);
    r.owner.erase(it);
}

std::uint64_t change_count(const ConfigManager& config) {
    auto& r = events();
    std::lock_guard lock(r.mu);
    auto it = r.managers.find(&config);
    return it == r.managers.end() ? 0 : it->second.changes;
}

struct ConfigManager::Impl {
    std::string path;
    json tree = json::object();
    mutable std::recursive_mutex mu;
    bool saves_off = false;
    bool hotkey_moved = false;
    // What a level of another kind is mended to (see set).
    json defaults;

    // The model key, when the credential store refused it or has not
    // answered yet: this run only.
    std::string memory_api_key;
    std::shared_ptr<ConfigManager::Handle::Life> life;
};

struct ConfigManager::Handle::Life {
    std::mutex mu;
    ConfigManager* self = nullptr;
};

bool ConfigManager::Handle::run(const std::function<void(ConfigManager&)>& fn) const {
    if (!life_) return false;
    std::lock_guard lock(life_->mu);
    if (!life_->self) return false;
    fn(*life_->self);
    return true;
}

ConfigManager::Handle ConfigManager::handle() const {
    Handle h;
    h.life_ = d_->life;
    return h;
}

std::string ConfigManager::default_path() { return app_data_root() + "/config.json"; }

ConfigManager::ConfigManager(std::optional<std::string> path)
    : ConfigManager(std::move(path), default_config()) {}

ConfigManager::ConfigManager(std::optional<std::string> path, const json& defaults)
    : ConfigManager(std::move(path), defaults, ConfigDataMigration()) {}

ConfigManager::ConfigManager(std::optional<std::string> path, const json& defaults, const ConfigDataMigration& migrate)
    : d_(new Impl) {
    d_->life = std::make_shared<Handle::Life>();
    d_->life->self = this;
    d_->path = path ? *path : default_path();
    d_->defaults = defaults;
    load(defaults, migrate);
}

ConfigManager::~ConfigManager() {
    {
        std::lock_guard lock(d_->life->mu);
        d_->life->self = nullptr;
    }
    forget_manager(this);
    delete d_;
}

// Runs in the constructor, before the object is shared.
void ConfigManager::load(const json& defaults, const ConfigDataMigration& migrate) {
    bool existed = false;
    if (!d_->path.empty()) {
        // Only a regular file within the size cap is read; a FIFO or a
        // device is refused without being opened.
        const StoreFile f = read_plain_file(d_->path, kConfigFileCap);
        std::string error = f.state == FileState::Unreadable ? f.problem : std::string();
        if (f.state == FileState::Plain && !is_blank(f.text)) {
            // The parser's own message quotes the file, which may hold a
            // secret: not logged.
            std::string why;
            const LeftOutWatch repeated;
            json parsed = parse_checked(f.text, &why);
            if (parsed.is_object()) {
                d_->tree = std::move(parsed);
                existed = true;
                // The tree keeps all it read but the first value of a key
                // written twice: the file keeps it in a copy before a save.
                if ((repeated.any() || marker_of_another_kind(d_->tree)) && !keep_copy_of(d_->path).ok) {
                    log::warning(kNotSetAside);
                    d_->saves_off = true;
                }
            } else {
                error = parsed.is_discarded() ? why : "top level is not an object";
            }
        }
        if (!error.empty()) {
            log::warningf(kUnreadable, error);
            if (set_aside_bad(d_->path).empty()) {
                // Never write over a file that could not be kept.
                log::warning(kNotSetAside);
                d_->saves_off = true;
            }
        }
    }
    if (!existed) d_->tree = defaults;

    bool migrated = false;
    try {
        migrated = migrate && migrate(d_->tree);
    } catch (const std::exception& e) {
        log::warningf(kShowAsSkipped, e.what());
    } catch (...) {
        log::warningf(kShowAsSkipped, caught_kind());
    }
    merge_defaults(d_->tree, defaults);
    if (migrated && existed) save();
    migrate_api_key();
    migrate_privacy_defaults(existed);
    migrate_dictation_hotkey(existed);
    if (!existed) save();
}

json ConfigManager::get(KeyPath path, const json& def) const {
    std::lock_guard lock(d_->mu);
    const json* node = &d_->tree;
    for (std::string_view key : path) {
        if (!node->is_object()) return def;
        auto it = node->find(key);
        if (it == node->end()) return def;
        node = &*it;
    }
    return *node;
}

json ConfigManager::setting(std::string_view key, const json& def) const {
    return get({"settings", key}, def);
}

void ConfigManager::set(KeyPath path, json value) {
    if (path.size() == 0) throw std::invalid_argument("ConfigManager::set needs a key");
    {
        std::lock_guard lock(d_->mu);
        json* node = &d_->tree;
        const json* defaults = &d_->defaults;
        std::size_t i = 0;
        for (std::string_view key : path) {
            if (++i == path.size()) {
                (*node)[std::string(key)] = std::move(value);
                note_change(this);
                break;
            }
            auto it = node->find(key);
            if (it == node->end()) it = node->emplace(std::string(key), json::object()).first;
            const json* level_defaults = nullptr;
            if (defaults) {
                const auto d = defaults->find(key);
                if (d != defaults->end() && d->is_object()) level_defaults = &*d;
            }
            if (!it->is_object()) mend_level(*it, key, level_defaults);
            node = &*it;
            defaults = level_defaults;
        }
    }
    save();
}

// A level that must be a mapping and holds another kind is damage (a flipped
// byte, a hand edit): every write under it would fail.  The file keeps what
// it held in a copy, then the level holds its defaults and the write lands.
// Runs under the lock.
void ConfigManager::mend_level(json& level, std::string_view key, const json* defaults) {
    if (!d_->path.empty() && !d_->saves_off && !keep_copy_of(d_->path).ok) {
        // Never write over what could not be kept.
        log::warning(kNotSetAside);
        d_->saves_off = true;
    }
    log::warningf(kLevelMended, std::string(key));
    level = defaults ? *defaults : json::object();
}

json ConfigManager::data() const {
    std::lock_guard lock(d_->mu);
    return d_->tree;
}

void ConfigManager::update(const std::function<void(json& tree)>& fn) {
    {
        std::lock_guard lock(d_->mu);
        fn(d_->tree);
        note_change(this);
    }
    save();
}

bool ConfigManager::update_if(const std::function<bool(json& tree)>& fn) {
    bool changed = false;
    {
        std::lock_guard lock(d_->mu);
        changed = fn(d_->tree);
        if (changed) note_change(this);
    }
    if (changed) save();
    return changed;
}

void ConfigManager::save() {
    SaveOutcome outcome = SaveOutcome::Written;
    {
        std::lock_guard lock(d_->mu);
        if (d_->path.empty()) return;
        if (d_->saves_off) {
            outcome = SaveOutcome::Stopped;
        } else {
            try {
                const std::string text = dump(d_->tree, 2, true);
                // write_file_atomic serialises writers of one path across managers,
                // creates a missing data root 0700 and writes the file 0600.
                write_file_atomic(d_->path, text);
            } catch (const ReadOnlyFile&) {
                // A person made it read-only: one warning, then no more tries.
                log::warning(kReadOnly);
                d_->saves_off = true;
                outcome = SaveOutcome::Failed;
            } catch (const std::exception& e) {
                log::warningf(kSaveFailed, e.what());
                outcome = SaveOutcome::Failed;
            }
        }
    }
    tell_outcome(this, outcome);
}

void ConfigManager::stop_saving() {
    std::lock_guard lock(d_->mu);
    d_->saves_off = true;
}

// ------------------------------------------------------------ model key slot

std::string ConfigManager::get_api_key() {
    const CredRead stored = cred_read(kApiKeyUser);
    if (stored.ok() && !stored.value.empty()) return stored.value;
    std::lock_guard lock(d_->mu);
    if (!d_->memory_api_key.empty()) return d_->memory_api_key;
    return settings::api_key.read(d_->tree);
}

void ConfigManager::set_api_key(const std::string& key) {
    const std::string k = trim(key);
    if (k.empty()) {
        cred_delete(kApiKeyUser);
        {
            std::lock_guard lock(d_->mu);
            d_->memory_api_key.clear();
        }
        drop_api_fallback();
        note_secret_kept(*this, kApiKeyUser);
        return;
    }
    // Held in memory until the store has it: a write that waits for the
    // keyring (or that it refuses) leaves the key working for this run.
    {
        std::lock_guard lock(d_->mu);
        d_->memory_api_key = k;
    }
    note_secret_not_kept(*this, kApiKeyUser);
    const Handle self = handle();
    cred_write(kApiKeyUser, k, kApiKeyLabel, kVardenneService, [self, k](bool stored) {
        if (!stored) {
            warn_kept_in_memory_once(CredentialKind::ApiKey);
            // Reading consults the store first: a foreign value there would win.
            forget_a_poisoned_entry(kApiKeyUser, k, kApiKeyLabel);
            return;
        }
        self.run([&](ConfigManager& config) {
            bool current = false;
            {
                std::lock_guard lock(config.d_->mu);
                current = config.d_->memory_api_key == k;
                if (current) config.d_->memory_api_key.clear();
            }
            // A newer key typed meanwhile is the one still waiting.
            if (current) note_secret_kept(config, kApiKeyUser);
        });
    });
    drop_api_fallback();
}

bool ConfigManager::api_key_in_memory() const {
    if (cred_writing(kApiKeyUser)) return false;
    std::lock_guard lock(d_->mu);
    return !d_->memory_api_key.empty();
}

SecretPlace ConfigManager::api_key_place() {
    if (cred_writing(kApiKeyUser)) return SecretPlace::Waiting;
    if (api_key_in_memory()) return SecretPlace::MemoryOnly;
    const CredRead stored = cred_read(kApiKeyUser);
    if (stored.ok() && !stored.value.empty()) return SecretPlace::Keyring;
    if (stored.waiting) return SecretPlace::Waiting;
    {
        std::lock_guard lock(d_->mu);
        if (!trim(settings::api_key.read(d_->tree)).empty()) return SecretPlace::ConfigFile;
    }
    // No store at all holds nothing: there is no key to read.
    if (stored.failed() && stored.status != os::CredStatus::Unavailable) return SecretPlace::Unreadable;
    return SecretPlace::Nowhere;
}

void ConfigManager::drop_api_fallback() {
    settings::api_key.set(*this, "");
    sweep_config_copies(d_->path, std::string(settings::api_key.key()), std::string(kApiKeyLabel));
}

// A plain-text key an earlier version left is moved into the store.  In
// every branch get_api_key answers the same key afterwards as before.  It
// calls the store, so it runs on the credential worker when there is one.
void ConfigManager::migrate_api_key() {
    std::string field;
    {
        std::lock_guard lock(d_->mu);
        field = settings::api_key.read(d_->tree);
    }
    if (trim(field).empty()) return;
    cred_in_background([self = handle(), field] {
        const CredRead stored = cred_read(kApiKeyUser);
        if (stored.ok() && !stored.value.empty()) {
            log::info("API key: dropping the unused plaintext copy in config.json, the credential store has one");
            self.run([](ConfigManager& config) { config.drop_api_fallback(); });
            return;
        }
        if (stored.failed()) {
            // What the store holds is unknown: writing could replace a key we
            // could not read.  The plain-text copy stays readable.
            warn_plaintext_stays_once(kApiKeyLabel, true);
            return;
        }
        if (cred_put(kApiKeyUser, field, kApiKeyLabel)) {
            self.run([](ConfigManager& config) { config.drop_api_fallback(); });
            log::info("API key migrated out of config.json into the credential store");
            return;
        }
        warn_plaintext_stays_once(kApiKeyLabel, false);
        forget_a_poisoned_entry(kApiKeyUser, field, kApiKeyLabel);
    });
}

// ------------------------------------------------------------ migrations

void ConfigManager::migrate_privacy_defaults(bool existing) {
    namespace S = settings;
    {
        std::lock_guard lock(d_->mu);
        json& t = d_->tree;
        if (!existing) {
            // The version 4 step runs once, at the second load.
            if (settings_of(t)) S::privacy_defaults_version.put(t, 3);
            return;
        }
        bool invite = false;
        if (settings_of(t)) {
            long long marker = read_marker(t);
            const bool step1_done = S::privacy_migrated_from_vision_chat.read(t) || marker >= 1;
            if (!step1_done) {
                S::cloud_screenshot_analysis_enabled.put(t, truth_of(t, S::vision_chat));
                S::screenshot_analysis_enabled.put(t, truth_of(t, S::screenshot_analysis));
                S::privacy_migrated_from_vision_chat.put(t, true);
                S::privacy_defaults_version.put(t, marker = 1);
            }
            if (marker < 2) S::privacy_defaults_version.put(t, marker = 2);
            if (marker < 3) {
                invite = !truth_of(t, S::cloud_screenshot_analysis_enabled);
                S::privacy_defaults_version.put(t, marker = 3);
            }
            if (marker < PRIVACY_DEFAULTS_VERSION) {
                const bool both = truth_of(t, S::screenshot_analysis) && truth_of(t, S::screenshot_analysis_enabled);
                S::screenshot_analysis.put(t, both);
                S::screenshot_analysis_enabled.put(t, both);
                S::privacy_defaults_version.put(t, marker = PRIVACY_DEFAULTS_VERSION);
            }
        }
        if (invite) S::vision_invite_pending.put(t, true);
    }
    save();
}

void ConfigManager::migrate_dictation_hotkey(bool existing) {
    namespace S = settings;
    {
        std::lock_guard lock(d_->mu);
        json& t = d_->tree;
        d_->hotkey_moved = false;
        if (settings_of(t)) {
            if (S::dictation_hotkey_migrated.read(t)) return;
            S::dictation_hotkey_migrated.put(t, true);
            const std::string stored = to_lower_ascii(trim(S::dictation_hotkey.read(t, "")));
            const std::string current = S::dictation_hotkey.default_value();
            if (stored == OLD_DICTATION_HOTKEY && current != OLD_DICTATION_HOTKEY) {
                S::dictation_hotkey.put(t, current);
                d_->hotkey_moved = existing;
                log::infof(kHotkeyMoved, std::string(OLD_DICTATION_HOTKEY), current);
            }
        }
    }
    if (existing) save();
}

bool ConfigManager::dictation_hotkey_moved() const {
    std::lock_guard lock(d_->mu);
    return d_->hotkey_moved;
}

const std::string& ConfigManager::path() const { return d_->path; }

}  // namespace orvane
