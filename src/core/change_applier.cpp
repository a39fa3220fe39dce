#include "core/change_applier.h"

namespace orvane {

json without_private_keys(const json& change) {
    if (!change.is_object()) return change;
    json out = json::object();
    for (auto it = change.begin(); it != change.end(); ++it)
        if (it.key().empty() || it.key()[0] != '_') out[it.key()] = it.value();
    return out;
}

json incoming_changes(const json& changes) {
    json out = json::array();
    if (!changes.is_array()) return out;
    for (const json& c : changes) out.push_back(without_private_keys(c));
    return out;
}

bool confirmed_by_person(std::string_view source) {
    return source == change_sources::CHAT_CARD || source == change_sources::NUDGE_CARD ||
           source == change_sources::ADAPTIVE_REVIEW || source == change_sources::ACTIVITY_UNDO;
}

void ChangeApplier::submit_ai_changes(const json& changes, const std::string& source,
                                      std::function<void(const ApplyResult&)> done) {
    const ApplyResult r = apply_ai_changes(changes, source);
    if (done) done(r);
}

ApplyResult RecordingChangeApplier::apply_ai_changes(const json& changes, const std::string& source) {
    std::lock_guard lock(mu_);
    calls_.push_back({incoming_changes(changes), source});
    ApplyResult r;
    for (const json& c : changes.is_array() ? changes : json::array())
        if (c.is_object()) ++r.total;
    return r;
}

std::vector<RecordingChangeApplier::Call> RecordingChangeApplier::calls() const {
    std::lock_guard lock(mu_);
    return calls_;
}

}  // namespace orvane
