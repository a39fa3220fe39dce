// What the companion knows about the person: the profile (who they are,
// what they said in setup, their coaching tone, custom instructions and the
// permanent allow list) and the memory bank of short facts, together in
// data/profile.json.  This store is the file's only writer.
//
// Every memory that is added or edited passes a guard that refuses card,
// social security and routing numbers and words that mark banking,
// password, tax and medical details.
//
// The state sits behind one mutex and readers get copies, so the monitor
// and the AI workers may read while the GUI thread changes it.  The file is
// written by the store's writer on its own thread; signals go out after
// the lock is released, on the calling thread.
#pragma once

#include <QObject>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/record.h"
#include "core/store_writer.h"
#include "monitor/ai_seam.h"

namespace orvane::ai {

inline constexpr const char* PROFILE_FILE = "profile.json";  // in the data folder
inline constexpr const char* PROFILE_UNREADABLE =
    "Profile data unreadable (%s); backing up to .bad and starting with a new profile";
inline constexpr const char* PROFILE_NOT_SET_ASIDE =
    "Profile data: profile.json could not be set aside; it is left as it is and changes are kept in memory only "
    "for this run";
inline constexpr const char* EMPTY_MEMORY = "Empty memory content";
inline constexpr const char* MEMORY_BLOCKED = "Memory blocked: looks like {reason}. Rephrase without that detail.";
inline constexpr const char* EDIT_BLOCKED = "Edit blocked: looks like {reason}. Remove that detail first.";

struct UserProfile {
    std::string id = fresh_id();
    std::optional<std::string> account_id;
    double created_at = fresh_now();
    double updated_at = fresh_now();
    bool onboarding_completed = false;
    std::string display_name;
    std::string primary_purpose;
    std::string long_term_goals;
    std::string computer_goals;
    std::vector<std::string> common_distractions;
    std::vector<std::string> productive_apps;
    std::vector<std::string> distracting_apps;
    std::string preferred_coaching_tone = "gentle";
    std::string strictness_preference = "medium";
    json privacy_preferences = default_privacy_preferences();
    std::string user_custom_instructions;
    std::string heard_from;
    std::string heard_from_detail;
    // Allow entries {id, pattern, added_at_ts, source_response, rationale},
    // in the order they were added; old entries may lack the id.
    std::vector<json> user_permanent_allowlist;

    template <class F>
    void fields(F& f) {
        f("id", id)("account_id", account_id)("created_at", created_at)("updated_at", updated_at)(
            "onboarding_completed", onboarding_completed)("display_name", display_name)("primary_purpose",
                                                                                        primary_purpose)(
            "long_term_goals", long_term_goals)("computer_goals", computer_goals)("common_distractions",
                                                                                  common_distractions)(
            "productive_apps", productive_apps)("distracting_apps", distracting_apps)("preferred_coaching_tone",
                                                                                      preferred_coaching_tone)(
            "strictness_preference", strictness_preference)("privacy_preferences", privacy_preferences)(
            "user_custom_instructions", user_custom_instructions)("heard_from", heard_from)(
            "heard_from_detail", heard_from_detail)("user_permanent_allowlist", user_permanent_allowlist);
    }
    json to_json() const { return record_to_json(*this); }
    static UserProfile from_json(const json& j) { return from_mapping<UserProfile>(j); }

    static json default_privacy_preferences();
    static std::string fresh_id();
    static double fresh_now();
};

struct MemoryItem {
    std::string id = UserProfile::fresh_id();
    double created_at = UserProfile::fresh_now();
    double updated_at = UserProfile::fresh_now();
    std::string type = "preference";
    std::string content;
    std::string source = "user_input";          // or "ai_inferred"
    std::string confidence = "user_confirmed";  // "inferred", "rejected"
    std::string status = "active";              // "rejected", "archived"
    std::optional<double> last_used_at;

    template <class F>
    void fields(F& f) {
        f("id", id)("created_at", created_at)("updated_at", updated_at)("type", type)("content", content)(
            "source", source)("confidence", confidence)("status", status)("last_used_at", last_used_at);
    }
    json to_json() const { return record_to_json(*this); }
    static MemoryItem from_json(const json& j) { return from_mapping<MemoryItem>(j); }
};

// A memory refused for being empty or sensitive; the message is written
// for the person.
class SensitiveMemoryRejected : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// What the text looks like when it should stay out of the memory bank ("a
// credit card number", "a 'password' reference", ...), else empty text.
std::string sensitive_reason(const std::string& text);

class ProfileStore : public QObject, public ::orvane::ProfileStore {
    Q_OBJECT
public:
    explicit ProfileStore(std::string path, QObject* parent = nullptr);
    ~ProfileStore() override;

    // --- Profile -------------------------------------------------------
    // The profile's dictionary form (the monitor's seam).
    json profile() const override;
    UserProfile profile_record() const;
    bool is_onboarded() const;
    // Sets each field of `values` that the profile declares (others and
    // values of the wrong kind are ignored) and stamps updated_at.
    void update_profile(const json& values);
    void complete_onboarding();
    // A fresh profile keeping only id, account_id and created_at; the
    // memories stay.
    void reset_onboarding();

    // --- Permanent allow list ------------------------------------------
    // The new entry, or nothing for an empty or already listed pattern.
    std::optional<json> add_permanent_allowlist(const std::string& pattern, const std::string& source_response = {},
                                                const std::string& rationale = {});
    // An entry with an id goes only by that id; one without an id only by
    // its pattern.  True when something was removed.
    bool remove_permanent_allowlist(const std::string& entry_id, const std::string& pattern = {});
    std::vector<json> permanent_allowlist() const;

    // --- Memory bank -----------------------------------------------------
    // Items with that status in dictionary form (the monitor's seam).
    json memory(const std::string& status) const override;
    // Items with that status (every item for nothing), in store order.
    std::vector<MemoryItem> memory_items(const std::optional<std::string>& status = std::string("active")) const;
    std::vector<MemoryItem> memory_by_type(const std::string& type, const std::string& status = "active") const;
    // Throws SensitiveMemoryRejected for empty or sensitive content.
    MemoryItem add_memory(const std::string& type, const std::string& content, const std::string& source = "user_input",
                          const std::string& confidence = "user_confirmed", const std::string& status = "active");
    // An inferred memory, or nothing when the guard refused it.
    std::optional<MemoryItem> suggest_memory(const std::string& type, const std::string& content,
                                             const std::string& source = "ai_inferred");
    void approve_memory(const std::string& id);
    void reject_memory(const std::string& id);
    // Throws SensitiveMemoryRejected for empty or sensitive text.
    void update_memory_content(const std::string& id, const std::string& text);
    // Sets each field of `values` the item declares on the first item with
    // that id; an unknown id changes, saves and emits nothing.
    void update_memory(const std::string& id, const json& values);
    void delete_memory(const std::string& id);
    void clear_memory();
    // Applies a tidy plan {merges, retire, refresh, approve}, each entry on
    // its own; answers {merged, retired, refreshed, approved, errors}.
    json apply_consolidation(const json& plan);

    // The mapping written to profile.json.
    json export_mapping() const;
    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }

signals:
    void profile_changed();
    void memory_changed();

private:
    void load();
    json document_locked() const;
    std::string snapshot_text() const;
    // Changes the profile under the lock, stamps it, saves and emits.
    void change_profile(const std::function<void(UserProfile&)>& fn);
    bool update_memory_locked(const std::string& id, const json& values);

    std::string path_;
    mutable std::mutex mu_;
    UserProfile profile_;
    std::vector<MemoryItem> memory_;
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane::ai
