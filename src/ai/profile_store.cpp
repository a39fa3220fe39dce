#include "ai/profile_store.h"

#include <QRegularExpression>
#include <QString>
#include <QUuid>
#include <array>

#include "ai/utf8_prefix.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/json_parse.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"

namespace orvane::ai {

namespace {

std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

std::string with_reason(std::string pattern, const std::string& reason) {
    const auto at = pattern.find("{reason}");
    if (at != std::string::npos) pattern.replace(at, 8, reason);
    return pattern;
}

// The pattern of an allow entry as compared: stripped and lower-cased.
std::string entry_pattern(const json& entry) {
    return entry.is_object() ? lower(trim(get_str(entry, "pattern"))) : std::string();
}

constexpr std::array<const char*, 19> kSensitiveWords = {
    "bank account", "account number", "routing number", "credit card", "debit card", "card number",
    "password",     "passcode",       "pin code",       "security code", "ssn",       "social security",
    "tax return",   "form 1040",      "1040 form",      "diagnosis:",  "prescription", "rx number",
    "wire transfer"};

StoreWriter::Options writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Profile store: saving profile.json failed (%s); keeping the data in memory";
    return o;
}

// A plan entry's id: text as given; other truthy values cannot name a
// memory but still count as an entry.
std::string plan_id(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

}  // namespace

json UserProfile::default_privacy_preferences() {
    return json{{"screenshot_analysis", true},
                {"store_screenshots", false},
                {"active_app_tracking", true},
                {"window_title_tracking", true},
                {"store_summaries", true}};
}

std::string UserProfile::fresh_id() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

double UserProfile::fresh_now() { return orvane::now(); }

std::string sensitive_reason(const std::string& text) {
    const std::string low = lower(text);
    if (low.empty()) return "empty text";
    static const auto opts = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression card(QStringLiteral(R"(\b\d{4}[- ]?\d{4}[- ]?\d{4}[- ]?\d{4}\b)"), opts);
    static const QRegularExpression ssn(QStringLiteral(R"(\b\d{3}-\d{2}-\d{4}\b)"), opts);
    static const QRegularExpression routing(QStringLiteral(R"(\brouting\s*(?:#|number)?\s*:?\s*\d{9}\b)"),
                                            opts | QRegularExpression::CaseInsensitiveOption);
    const QString q = QString::fromStdString(text);
    if (card.match(q).hasMatch()) return "a credit card number";
    if (ssn.match(q).hasMatch()) return "a Social Security number";
    if (routing.match(q).hasMatch()) return "a bank routing number";
    // Plain substrings, no word boundaries: a longer word holding one of
    // them is refused too.
    for (const char* kw : kSensitiveWords)
        if (low.find(kw) != std::string::npos) return std::string("a '") + kw + "' reference";
    return {};
}

// --- Construction and load

ProfileStore::ProfileStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return snapshot_text(); }, writer_options()) {
    load();
}

ProfileStore::~ProfileStore() = default;

void ProfileStore::load() {
    const StoreFile file = read_store_file(path_);
    // Missing, or a file that cannot be decrypted (the store-file layer
    // moves that aside before the first save): a new profile, no memories.
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    UserProfile profile;
    std::vector<MemoryItem> memory;
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        profile = UserProfile::from_json(records_member(data, "profile", json::value_t::object));
        note_unknown_members(data, {"profile", "memory"});
        const json list = data.value("memory", json());
        if (!list.is_null() && !list.is_array()) throw std::invalid_argument("memory is not a list");
        if (list.is_array()) memory = records_of<MemoryItem>(list, MemoryItem::from_json);
    } catch (const std::exception& e) {
        // Kept aside, so the first change cannot write over what may still
        // be recovered by hand.
        log::warningf(PROFILE_UNREADABLE, e.what());
        writer_.set_aside_unreadable(PROFILE_NOT_SET_ASIDE);
        return;
    }
    if (left_out.any()) writer_.keep_copy_before_next_write();
    std::lock_guard lk(mu_);
    profile_ = std::move(profile);
    memory_ = std::move(memory);
}

json ProfileStore::document_locked() const {
    json doc = json::object();
    doc["profile"] = profile_.to_json();
    json list = json::array();
    for (const auto& m : memory_) list.push_back(m.to_json());
    doc["memory"] = std::move(list);
    return doc;
}

std::string ProfileStore::snapshot_text() const {
    std::lock_guard lk(mu_);
    return dump(document_locked(), 2, false);
}

json ProfileStore::export_mapping() const {
    std::lock_guard lk(mu_);
    return document_locked();
}

// --- Profile

json ProfileStore::profile() const {
    std::lock_guard lk(mu_);
    return profile_.to_json();
}

UserProfile ProfileStore::profile_record() const {
    std::lock_guard lk(mu_);
    return profile_;
}

bool ProfileStore::is_onboarded() const {
    std::lock_guard lk(mu_);
    return profile_.onboarding_completed;
}

void ProfileStore::change_profile(const std::function<void(UserProfile&)>& fn) {
    {
        std::lock_guard lk(mu_);
        fn(profile_);
        profile_.updated_at = orvane::now();
        writer_.changed(SaveUrgency::Soon);
    }
    emit profile_changed();
}

void ProfileStore::update_profile(const json& values) {
    change_profile([&](UserProfile& p) {
        if (!values.is_object()) return;
        FieldReader reader(values);
        p.fields(reader);
    });
}

void ProfileStore::complete_onboarding() {
    change_profile([](UserProfile& p) { p.onboarding_completed = true; });
}

void ProfileStore::reset_onboarding() {
    change_profile([](UserProfile& p) {
        UserProfile fresh;
        fresh.id = p.id;
        fresh.account_id = p.account_id;
        fresh.created_at = p.created_at;
        p = std::move(fresh);
    });
}

// --- Permanent allow list

std::optional<json> ProfileStore::add_permanent_allowlist(const std::string& pattern,
                                                          const std::string& source_response,
                                                          const std::string& rationale) {
    const std::string key = lower(trim(pattern));
    if (key.empty()) return std::nullopt;
    json entry;
    {
        std::lock_guard lk(mu_);
        for (const auto& e : profile_.user_permanent_allowlist)
            if (entry_pattern(e) == key) return std::nullopt;
        entry = json::object();
        entry["id"] = UserProfile::fresh_id();
        entry["pattern"] = key;
        entry["added_at_ts"] = orvane::now();
        entry["source_response"] = utf8_prefix(source_response, 240);
        entry["rationale"] = utf8_prefix(rationale, 120);
        profile_.user_permanent_allowlist.push_back(entry);
        profile_.updated_at = orvane::now();
        writer_.changed(SaveUrgency::Soon);
    }
    emit profile_changed();
    return entry;
}

bool ProfileStore::remove_permanent_allowlist(const std::string& entry_id, const std::string& pattern) {
    const std::string id = trim(entry_id);
    const std::string key = lower(trim(pattern));
    if (id.empty() && key.empty()) return false;
    {
        std::lock_guard lk(mu_);
        auto& list = profile_.user_permanent_allowlist;
        const auto removed = std::erase_if(list, [&](const json& e) {
            const std::string own = e.is_object() ? get_str(e, "id") : std::string();
            if (!own.empty()) return own == id;
            return !key.empty() && entry_pattern(e) == key;
        });
        if (removed == 0) return false;
        profile_.updated_at = orvane::now();
        writer_.changed(SaveUrgency::Soon);
    }
    emit profile_changed();
    return true;
}

std::vector<json> ProfileStore::permanent_allowlist() const {
    std::lock_guard lk(mu_);
    return profile_.user_permanent_allowlist;
}

// --- Memory bank

json ProfileStore::memory(const std::string& status) const {
    json out = json::array();
    for (const auto& m : memory_items(status)) out.push_back(m.to_json());
    return out;
}

std::vector<MemoryItem> ProfileStore::memory_items(const std::optional<std::string>& status) const {
    std::lock_guard lk(mu_);
    std::vector<MemoryItem> out;
    for (const auto& m : memory_)
        if (!status || m.status == *status) out.push_back(m);
    return out;
}

std::vector<MemoryItem> ProfileStore::memory_by_type(const std::string& type, const std::string& status) const {
    std::vector<MemoryItem> out;
    for (auto& m : memory_items(status))
        if (m.type == type) out.push_back(std::move(m));
    return out;
}

MemoryItem ProfileStore::add_memory(const std::string& type, const std::string& content, const std::string& source,
                                    const std::string& confidence, const std::string& status) {
    const std::string text = trim(content);
    if (text.empty()) throw SensitiveMemoryRejected(EMPTY_MEMORY);
    if (const std::string reason = sensitive_reason(content); !reason.empty())
        throw SensitiveMemoryRejected(with_reason(MEMORY_BLOCKED, reason));
    MemoryItem item;
    item.type = type;
    item.content = text;
    item.source = source;
    item.confidence = confidence;
    item.status = status;
    {
        std::lock_guard lk(mu_);
        memory_.push_back(item);
        writer_.changed(SaveUrgency::Soon);
    }
    emit memory_changed();
    return item;
}

std::optional<MemoryItem> ProfileStore::suggest_memory(const std::string& type, const std::string& content,
                                                       const std::string& source) {
    try {
        return add_memory(type, content, source, "inferred", "active");
    } catch (const SensitiveMemoryRejected&) {
        return std::nullopt;
    }
}

bool ProfileStore::update_memory_locked(const std::string& id, const json& values) {
    for (auto& m : memory_) {
        if (m.id != id) continue;
        if (values.is_object()) {
            FieldReader reader(values);
            m.fields(reader);
        }
        m.updated_at = orvane::now();
        writer_.changed(SaveUrgency::Soon);
        return true;
    }
    return false;
}

void ProfileStore::update_memory(const std::string& id, const json& values) {
    bool changed = false;
    {
        std::lock_guard lk(mu_);
        changed = update_memory_locked(id, values);
    }
    if (changed) emit memory_changed();
}

void ProfileStore::approve_memory(const std::string& id) { update_memory(id, {{"confidence", "user_confirmed"}}); }

void ProfileStore::reject_memory(const std::string& id) {
    update_memory(id, {{"confidence", "rejected"}, {"status", "rejected"}});
}

void ProfileStore::update_memory_content(const std::string& id, const std::string& text) {
    const std::string stripped = trim(text);
    if (stripped.empty()) throw SensitiveMemoryRejected(EMPTY_MEMORY);
    if (const std::string reason = sensitive_reason(text); !reason.empty())
        throw SensitiveMemoryRejected(with_reason(EDIT_BLOCKED, reason));
    update_memory(id, {{"content", stripped}});
}

void ProfileStore::delete_memory(const std::string& id) {
    {
        std::lock_guard lk(mu_);
        if (std::erase_if(memory_, [&](const MemoryItem& m) { return m.id == id; }) == 0) return;
        writer_.changed(SaveUrgency::Soon);
    }
    emit memory_changed();
}

void ProfileStore::clear_memory() {
    {
        std::lock_guard lk(mu_);
        memory_.clear();
        writer_.changed(SaveUrgency::Soon);
    }
    emit memory_changed();
}

json ProfileStore::apply_consolidation(const json& plan) {
    json stats{{"merged", 0}, {"retired", 0}, {"refreshed", 0}, {"approved", 0}, {"errors", 0}};
    if (!plan.is_object()) return stats;
    const auto bump = [&](const char* key) { stats[key] = stats[key].get<int>() + 1; };
    const auto list = [&](const char* key) {
        const json v = plan.value(key, json());
        return v.is_array() ? v : json::array();
    };
    const auto known = [&](const std::string& id) {
        std::lock_guard lk(mu_);
        for (const auto& m : memory_)
            if (m.id == id) return true;
        return false;
    };
    // Each entry on its own: one refused or broken entry never stops the
    // others.
    for (const auto& merge : list("merges")) {
        try {
            if (!merge.is_object()) throw std::invalid_argument("merge is not a mapping");
            const std::string keep = plan_id(merge.value("keep_id", json()));
            const std::string text = trim(get_str(merge, "new_content"));
            if (keep.empty() || text.empty() || !known(keep)) continue;
            try {
                update_memory_content(keep, text);
            } catch (const SensitiveMemoryRejected&) {
                bump("errors");  // nothing is dropped for a refused merge
                continue;
            }
            const json drops = merge.value("drop_ids", json::array());
            if (drops.is_array())
                for (const auto& d : drops) {
                    const std::string id = plan_id(d);
                    if (!id.empty() && id != keep) delete_memory(id);
                }
            bump("merged");
        } catch (const std::exception&) {
            bump("errors");
        }
    }
    for (const auto& id : list("retire")) {
        if (!truthy(id)) continue;
        update_memory(plan_id(id), {{"status", "archived"}});
        bump("retired");
    }
    for (const auto& refresh : list("refresh")) {
        try {
            if (!refresh.is_object()) throw std::invalid_argument("refresh is not a mapping");
            const std::string id = plan_id(refresh.value("id", json()));
            const std::string text = trim(get_str(refresh, "new_content"));
            if (id.empty() || text.empty()) continue;
            try {
                update_memory_content(id, text);
                bump("refreshed");
            } catch (const SensitiveMemoryRejected&) {
                bump("errors");
            }
        } catch (const std::exception&) {
            bump("errors");
        }
    }
    for (const auto& id : list("approve")) {
        if (!truthy(id)) continue;
        update_memory(plan_id(id), {{"confidence", "user_confirmed"}});
        bump("approved");
    }
    return stats;
}

}  // namespace orvane::ai
