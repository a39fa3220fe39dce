// PlanProposalStore: the plans connected apps send while they wait for the
// person, and for a while after with their outcome, in plan_proposals.json.
//
// Three limits: a waiting proposal expires once a day (TTL) has passed
// without an answer and every proposal is deleted two days (KEEP) after it
// was made, so an old plan cannot be confirmed days later by accident; a
// client's new plan replaces its own plan still waiting; at most five wait
// at once, whoever sent them.
//
// The file goes through the encrypted-at-rest writer like the person's other
// words.  A file that cannot be read is set aside as ".bad" and never
// written over (an encrypted one whose key is missing reads as empty and is
// moved aside by the writer before the next save), and the store starts
// empty with one warning.  No Qt object and no signals: the planning service
// is its only writer.  One re-entrant lock guards the records; callers get
// copies.  Log lines carry ids, counts and statuses, never plan text.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

class StoreWriter;

inline constexpr const char* PLAN_PROPOSALS_FILE = "plan_proposals.json";

namespace plan_status {
inline constexpr const char* WAITING = "waiting";
inline constexpr const char* APPLIED = "applied";
inline constexpr const char* DECLINED = "declined";
inline constexpr const char* REPLACED = "replaced";
inline constexpr const char* EXPIRED = "expired";
inline constexpr const char* FAILED = "failed";
inline constexpr const char* UNDONE = "undone";
}  // namespace plan_status

class PlanProposalStore {
public:
    static constexpr double TTL = 86400.0;
    static constexpr double KEEP = 2 * TTL;
    static constexpr int MAX_WAITING = 5;

    // An empty path keeps the store in memory only.  `clock` answers epoch
    // seconds (default: the program clock).  Loads the file at once.
    explicit PlanProposalStore(std::string path = {}, std::function<double()> clock = {});
    ~PlanProposalStore();
    PlanProposalStore(const PlanProposalStore&) = delete;
    PlanProposalStore& operator=(const PlanProposalStore&) = delete;

    // Each read prunes first.
    std::optional<json> get(std::string_view id);
    std::vector<json> waiting();  // oldest created first
    std::vector<json> all();      // oldest created first
    // A new waiting proposal; the client's earlier waiting one, and the
    // oldest waiting while five or more wait, become replaced.
    json add(const std::string& client_id, const std::string& client_name, const json& changes,
             const std::string& note = {}, const std::string& span = {}, const std::string& summary = {},
             const json& days = json());
    // Sets each field of `fields` on the record (a status other than waiting
    // stamps decided_at) and saves; nothing for an unknown id.  No prune.
    std::optional<json> update(std::string_view id, const json& fields);

    const std::string& path() const { return path_; }
    // Waits until every change so far is on disk (or its write failed).
    void flush();

private:
    void load();
    // More than MAX_WAITING waiting (a file written by hand or by an older
    // run): the newest wait on, the others become replaced.
    void hold_waiting_to_limit_locked(double now);
    void prune_locked(double now);
    void save_locked();
    std::string document_text() const;
    std::vector<json> sorted(std::vector<json> records) const;

    std::string path_;
    std::function<double()> clock_;
    mutable std::recursive_mutex mu_;
    std::vector<json> records_;  // the store's order
    std::unique_ptr<StoreWriter> writer_;  // none without a path
};

}  // namespace orvane
