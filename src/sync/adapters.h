// Where sync envelopes meet the stores.
//
// The engine handles envelopes only: {"kind", "id", "updated_at",
// "deleted", "payload"}.  One adapter per kind turns the store's records and
// deletion markers into envelopes, writes incoming envelopes into the store,
// answers how new the local copy of a record is (for last-write-wins) and
// writes the server's time back after a push.  The kinds, in their
// canonical order: brain_dump, note, mission (one day's own fields, keyed by
// its date), task, goal, reminder, learning_card, timer (shared lane only).
//
// Adapters are short-lived: a fresh set per cycle.  Each lives in a
// shared_ptr and registers with its store's save hook through its weak
// owner, so a discarded adapter is never called.  Nothing a person wrote
// reaches the log from here: lines carry kinds, ids cut to 8 characters,
// counts and the kind of a failure.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "sync/sync_store.h"

namespace orvane::sync {

class PreservedFields;

// The kinds in canonical order.
inline constexpr const char* KINDS[] = {"brain_dump", "note", "mission", "task",
                                        "goal",       "reminder", "learning_card", "timer"};

// The interface the engine codes to.
class SyncAdapter {
public:
    virtual ~SyncAdapter() = default;
    virtual const std::string& kind() const = 0;
    // Live records with updated_at strictly above `since`, as envelopes.
    virtual std::vector<json> list_envelopes(double since = 0.0) = 0;
    // One deletion envelope per marker newer than `since`.
    virtual std::vector<json> tombstone_envelopes(double since = 0.0) = 0;
    // Writes one incoming envelope; false when push-only, without an id, or
    // when the store reports no change.
    virtual bool apply(const json& envelope, bool conflict_copy = false) = 0;
    // The newest local time for the id over live records and deletion
    // markers; nothing when the id is unknown here.
    virtual std::optional<double> local_updated_at(const std::string& record_id) = 0;
    virtual void invalidate() = 0;
    // Writes the server's time into the record after a push; with
    // `expected`, only while the record's updated_at still equals it (an
    // edit made during the push keeps its own time and goes out next cycle).
    virtual void stamp(const std::string& record_id, double server_updated_at,
                       std::optional<double> expected = std::nullopt) = 0;
    virtual bool can_apply() const { return true; }
    virtual bool merges_fields() const { return false; }
};

class StoreAdapter : public SyncAdapter, public std::enable_shared_from_this<StoreAdapter> {
public:
    StoreAdapter(std::string kind, std::shared_ptr<SyncStore> store);
    ~StoreAdapter() override;

    // Makes an adapter of the class and registers it with the store's save hook.
    template <class A = StoreAdapter>
    static std::shared_ptr<A> create(std::string kind, std::shared_ptr<SyncStore> store) {
        auto a = std::make_shared<A>(std::move(kind), std::move(store));
        a->attach();
        return a;
    }

    const std::string& kind() const override { return kind_; }
    std::vector<json> list_envelopes(double since = 0.0) override;
    std::vector<json> tombstone_envelopes(double since = 0.0) override;
    bool apply(const json& envelope, bool conflict_copy = false) override;
    std::optional<double> local_updated_at(const std::string& record_id) override;
    void invalidate() override;
    void stamp(const std::string& record_id, double server_updated_at,
               std::optional<double> expected = std::nullopt) override;
    bool can_apply() const override;

    // How many wire payloads list_envelopes has built (benchmarks count them).
    long long payloads_built() const { return payloads_built_.load(); }

protected:
    // Turns an incoming payload into what the store's upsert takes.
    virtual void prepare(json& payload, const std::string& record_id) const;
    virtual bool upsert(const json& payload, bool conflict_copy);

    SyncStore& store() const { return *store_; }

private:
    using Index = std::unordered_map<std::string, double>;

    void attach();
    std::shared_ptr<const Index> build_index() const;
    std::vector<std::pair<std::string, double>> markers() const;
    std::shared_ptr<PreservedFields> stash();

    const std::string kind_;
    const std::shared_ptr<SyncStore> store_;

    // The index of local times: built on the first lookup, dropped by the
    // store's save hook from whichever thread saved; `generation_` moves
    // with every drop, so an index built across a drop is not kept.
    mutable std::mutex index_mu_;
    std::shared_ptr<Index> index_;
    unsigned long long generation_ = 0;

    std::once_flag stash_once_;
    std::shared_ptr<PreservedFields> stash_;
    std::atomic<long long> payloads_built_{0};
};

class BrainDumpAdapter final : public StoreAdapter {
public:
    using StoreAdapter::StoreAdapter;
};

class NotesAdapter final : public StoreAdapter {
public:
    using StoreAdapter::StoreAdapter;
};

class TaskAdapter final : public StoreAdapter {
public:
    using StoreAdapter::StoreAdapter;
};

class TimerAdapter final : public StoreAdapter {
public:
    using StoreAdapter::StoreAdapter;
};

// A day is keyed by its date; its fields are merged one by one, so an older
// day can still carry a newer write of one field and is handed over anyway.
class MissionAdapter final : public StoreAdapter {
public:
    using StoreAdapter::StoreAdapter;
    bool merges_fields() const override { return true; }
    // Days are never stamped.
    void stamp(const std::string&, double, std::optional<double> = std::nullopt) override {}

protected:
    void prepare(json& payload, const std::string& record_id) const override;
    bool upsert(const json& payload, bool conflict_copy) override;
};

// From (kind, store) pairs in order to adapters; pairs without a store are
// skipped.  mission, task, brain_dump, note and timer get their own class,
// every other kind a plain StoreAdapter.
std::vector<std::shared_ptr<SyncAdapter>> build_adapters(
    const std::vector<std::pair<std::string, std::shared_ptr<SyncStore>>>& stores);

// While one of these lives anywhere in the process, sync is writing into
// stores: anything that could start another sync cycle checks is_applying()
// and stands down.  Left also through an exception.
class Applying {
public:
    Applying();
    ~Applying();
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;
};
// The scope as a value: `auto scope = applying();`.
inline Applying applying() { return {}; }
bool is_applying();

// An id as it may be logged: its first 8 characters.
std::string short_id(const std::string& id);

}  // namespace orvane::sync
