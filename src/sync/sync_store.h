// The one small interface through which the sync adapters reach a store.
//
// Each store type keeps its own API; a thin wrapper per type (made by the
// `sync_store` overloads below) answers these few questions in the store's
// own terms.  The wrappers hold a reference to their store, which must
// outlive them; they hold no state of their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane {
class BrainDumpStore;
class NotesStore;
class MissionStore;
class GoalStore;
class ReminderStore;
class LearningStore;
class TimerStore;
}  // namespace orvane

namespace orvane::sync {

class SyncStore {
public:
    virtual ~SyncStore() = default;

    // One listed record: its sync id, its updated_at (missing reads as 0)
    // and a way to build its wire form, called only for records that go out.
    using Visit = std::function<void(const std::string& id, double updated_at, const std::function<json()>& payload)>;
    // Visits the live records in the store's listing order, only those whose
    // updated_at is strictly above `since` (every one without it).
    virtual void list(std::optional<double> since, const Visit& visit) const = 0;
    // The deletion markers as (id, deleted_at).  A store without any answers none.
    virtual std::vector<std::pair<std::string, double>> tombstones() const { return {}; }

    // Whether the store can write incoming records (upsert and delete); a
    // store that cannot is push-only.
    virtual bool can_apply() const { return false; }
    // Writes one incoming record, keeping its updated_at as given; true when
    // anything changed.  `conflict_copy` reaches only a store that merges a
    // record field by field (takes_conflict_flag); the others get their
    // copy asked for first through conflict_copy().
    virtual bool upsert(const json& payload, bool conflict_copy) {
        (void)payload;
        (void)conflict_copy;
        return false;
    }
    virtual bool takes_conflict_flag() const { return false; }
    // Applies another device's delete at the remote time; true when removed or marked.
    virtual bool remove(const std::string& id, double deleted_at) {
        (void)id;
        (void)deleted_at;
        return false;
    }
    // Keeps the local version as a labelled copy when the person's words
    // differ; the copy's id, or nothing.
    virtual std::optional<std::string> conflict_copy(const json& payload) {
        (void)payload;
        return std::nullopt;
    }
    // Calls `fn` after every save of the store while `owner` lives.  False
    // when the store offers no such hook.
    virtual bool add_listener(std::weak_ptr<const void> owner, std::function<void()> fn) {
        (void)owner;
        (void)fn;
        return false;
    }
    // Sets the record's updated_at to the server's time and saves, in one
    // step under the store's lock; with `expected`, only while updated_at
    // still equals it.  False when not held, not matching, or the store
    // cannot stamp.
    virtual bool stamp(const std::string& id, double updated_at, std::optional<double> expected) {
        (void)id;
        (void)updated_at;
        (void)expected;
        return false;
    }
    // The store's file (its folder holds the kept unknown fields); empty: none.
    virtual std::string path() const { return {}; }
    // The field names the record type declares.
    virtual const std::set<std::string>& declared_fields() const = 0;
};

// The wrappers, one per store type.  The task wrapper is the `task` kind
// over the mission store (TaskView).
std::shared_ptr<SyncStore> sync_store(BrainDumpStore& store);
std::shared_ptr<SyncStore> sync_store(NotesStore& store);
std::shared_ptr<SyncStore> sync_store(MissionStore& store);
std::shared_ptr<SyncStore> task_sync_store(MissionStore& store);
std::shared_ptr<SyncStore> sync_store(GoalStore& store);
std::shared_ptr<SyncStore> sync_store(ReminderStore& store);
std::shared_ptr<SyncStore> sync_store(LearningStore& store);
std::shared_ptr<SyncStore> sync_store(TimerStore& store);

}  // namespace orvane::sync
