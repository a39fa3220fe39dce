#include "sync/adapters.h"

#include <cmath>

#include "core/caught.h"
#include "core/log.h"
#include "sync/preserve.h"

namespace orvane::sync {

namespace {

constexpr const char* kPushOnly = "sync: %s is push-only, nothing applied";
constexpr const char* kTombstonesUnavailable = "sync: %s tombstones unavailable: %s";
constexpr const char* kKeepFailed = "sync: keeping unknown fields for %s/%s failed: %s";
constexpr const char* kRestoreFailed = "sync: restoring unknown fields for %s/%s failed: %s";
constexpr const char* kDropFailed = "sync: dropping unknown fields for %s/%s failed: %s";
constexpr const char* kCopyFailed = "sync: conflict copy for %s/%s failed: %s";
constexpr const char* kCopyKept = "sync: kept a conflict copy of %s/%s as %s";

// The adapter whose own apply is writing on this thread: the store's save
// hook, called back on this thread by that very write, leaves its index be
// (the apply sets the entry itself).  A save by anyone else drops it.
thread_local const StoreAdapter* t_writing = nullptr;

class OwnWrite {
public:
    explicit OwnWrite(const StoreAdapter* a) : previous_(t_writing) { t_writing = a; }
    ~OwnWrite() { t_writing = previous_; }
    OwnWrite(const OwnWrite&) = delete;
    OwnWrite& operator=(const OwnWrite&) = delete;

private:
    const StoreAdapter* previous_;
};

std::string text_of(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) {
        // A whole number written with a fraction still names the same record.
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
        return v.dump();
    }
    return {};
}

double number_of(const json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? d : 0.0;
    }
    return 0.0;
}

// The process-wide applying counter.
struct ApplyingCounter {
    std::recursive_mutex mu;
    long long open = 0;
};

ApplyingCounter& counter() {
    static ApplyingCounter c;
    return c;
}

}  // namespace

std::string short_id(const std::string& id) { return id.substr(0, 8); }

Applying::Applying() {
    ApplyingCounter& c = counter();
    std::lock_guard lock(c.mu);
    ++c.open;
}

Applying::~Applying() {
    ApplyingCounter& c = counter();
    std::lock_guard lock(c.mu);
    --c.open;
}

bool is_applying() {
    ApplyingCounter& c = counter();
    std::lock_guard lock(c.mu);
    return c.open > 0;
}

// ------------------------------------------------------------------ adapter

StoreAdapter::StoreAdapter(std::string kind, std::shared_ptr<SyncStore> store)
    : kind_(std::move(kind)), store_(std::move(store)) {}

StoreAdapter::~StoreAdapter() = default;

void StoreAdapter::attach() {
    // The store holds the adapter weakly and keeps it alive for the call.
    StoreAdapter* self = this;
    std::weak_ptr<StoreAdapter> weak = weak_from_this();
    try {
        store_->add_listener(std::weak_ptr<const void>(weak), [self] {
            if (t_writing == self) return;
            self->invalidate();
        });
    } catch (...) {
        // Without the hook the index only lives shorter; nothing else depends on it.
        log_caught("sync: listening to a store");
    }
}

bool StoreAdapter::can_apply() const { return store_->can_apply(); }

std::shared_ptr<PreservedFields> StoreAdapter::stash() {
    std::call_once(stash_once_, [this] {
        try {
            stash_ = store_for(store_->path());
        } catch (...) {
            log_caught("sync: finding the kept unknown fields");
        }
    });
    return stash_;
}

std::vector<std::pair<std::string, double>> StoreAdapter::markers() const {
    try {
        return store_->tombstones();
    } catch (...) {
        log::warningf(kTombstonesUnavailable, kind_, caught_kind());
        return {};
    }
}

std::vector<json> StoreAdapter::list_envelopes(double since) {
    std::vector<json> out;
    std::shared_ptr<PreservedFields> kept;
    bool kept_resolved = false;
    store_->list(since, [&](const std::string& id, double updated_at, const std::function<json()>& payload) {
        if (id.empty()) return;
        json body = payload();
        payloads_built_.fetch_add(1, std::memory_order_relaxed);
        if (!kept_resolved) {
            kept = stash();
            kept_resolved = true;
        }
        if (kept) {
            try {
                body = kept->merge_into(kind_, id, std::move(body));
            } catch (...) {
                log::warningf(kRestoreFailed, kind_, short_id(id), caught_kind());
            }
        }
        out.push_back(json{{"kind", kind_}, {"id", id}, {"updated_at", updated_at}, {"deleted", false},
                           {"payload", std::move(body)}});
    });
    return out;
}

std::vector<json> StoreAdapter::tombstone_envelopes(double since) {
    std::vector<json> out;
    for (const auto& [id, deleted_at] : markers()) {
        if (id.empty() || !(deleted_at > since)) continue;
        out.push_back(json{{"kind", kind_}, {"id", id}, {"updated_at", deleted_at}, {"deleted", true},
                           {"payload", json::object()}});
    }
    return out;
}

std::shared_ptr<const StoreAdapter::Index> StoreAdapter::build_index() const {
    auto idx = std::make_shared<Index>();
    store_->list(std::nullopt, [&](const std::string& id, double updated_at, const std::function<json()>&) {
        if (!id.empty()) (*idx)[id] = updated_at;
    });
    // A delete here counts: an older edit from elsewhere must not undo it.
    for (const auto& [id, deleted_at] : markers()) {
        if (id.empty()) continue;
        auto [it, fresh] = idx->emplace(id, deleted_at);
        if (!fresh) it->second = std::max(it->second, deleted_at);
    }
    return idx;
}

std::optional<double> StoreAdapter::local_updated_at(const std::string& record_id) {
    std::shared_ptr<const Index> idx;
    for (int attempt = 0; attempt < 3; ++attempt) {
        unsigned long long generation = 0;
        {
            std::lock_guard lock(index_mu_);
            if (index_) {
                const auto it = index_->find(record_id);
                if (it == index_->end()) return std::nullopt;
                return it->second;
            }
            generation = generation_;
        }
        // Built outside the lock, so a save elsewhere never waits for it.
        auto built = std::const_pointer_cast<Index>(build_index());
        idx = built;
        std::lock_guard lock(index_mu_);
        if (generation_ == generation) {
            index_ = std::move(built);
            break;
        }
        // The store saved while it was being built: that index may miss the
        // save, so it is used for no later lookup.
    }
    const auto it = idx->find(record_id);
    if (it == idx->end()) return std::nullopt;
    return it->second;
}

void StoreAdapter::invalidate() {
    std::lock_guard lock(index_mu_);
    index_.reset();
    ++generation_;
}

void StoreAdapter::prepare(json& payload, const std::string& record_id) const { payload["id"] = record_id; }

bool StoreAdapter::upsert(const json& payload, bool conflict_copy) {
    if (conflict_copy) {
        try {
            const std::optional<std::string> copy = store_->conflict_copy(payload);
            if (copy) {
                log::infof(kCopyKept, kind_, short_id(text_of(payload.value("id", json()))), short_id(*copy));
                // The copy is a record the index does not hold.  Only then:
                // a rebuild per incoming record would make a page quadratic.
                invalidate();
            }
        } catch (...) {
            // A failed copy must never turn into a stuck sync: the write goes ahead.
            log::warningf(kCopyFailed, kind_, short_id(text_of(payload.value("id", json()))), caught_kind());
        }
    }
    return store_->upsert(payload, false);
}

bool StoreAdapter::apply(const json& envelope, bool conflict_copy) {
    if (!store_->can_apply()) {
        log::infof(kPushOnly, kind_);
        return false;
    }
    if (!envelope.is_object()) return false;
    const std::string id = text_of(envelope.value("id", json()));
    if (id.empty()) return false;
    const double at = number_of(envelope.value("updated_at", json()));

    bool changed = false;
    {
        Applying scope;
        OwnWrite own(this);
        if (truthy(envelope.value("deleted", json()))) {
            changed = store_->remove(id, at);
            if (auto kept = stash()) {
                try {
                    kept->forget(kind_, id);
                } catch (...) {
                    log::warningf(kDropFailed, kind_, short_id(id), caught_kind());
                }
            }
        } else {
            const json given = envelope.value("payload", json::object());
            json payload = given.is_object() ? given : json::object();
            const json arrived = payload;
            prepare(payload, id);
            payload["updated_at"] = at;
            changed = upsert(payload, conflict_copy);
            // With no list of fields every key would look unknown: keep nothing.
            const std::set<std::string>& declared = store_->declared_fields();
            if (auto kept = stash(); kept && !declared.empty()) {
                try {
                    json unknown = json::object();
                    for (auto it = arrived.begin(); it != arrived.end(); ++it)
                        if (!declared.count(it.key())) unknown[it.key()] = it.value();
                    kept->remember(kind_, id, unknown);
                } catch (...) {
                    log::warningf(kKeepFailed, kind_, short_id(id), caught_kind());
                }
            }
        }
    }
    {
        std::lock_guard lock(index_mu_);
        if (index_) (*index_)[id] = at;
    }
    return changed;
}

void StoreAdapter::stamp(const std::string& record_id, double server_updated_at, std::optional<double> expected) {
    try {
        store_->stamp(record_id, server_updated_at, expected);
    } catch (...) {
        // The record keeps its local time.
        log_caught("sync: stamping a record");
    }
    invalidate();
}

// ------------------------------------------------------------------ missions

void MissionAdapter::prepare(json& payload, const std::string& record_id) const {
    // The date is the day's identity on every device; its own id is not.
    payload["date"] = record_id;
    payload.erase("id");
}

bool MissionAdapter::upsert(const json& payload, bool conflict_copy) {
    if (store().takes_conflict_flag()) return store().upsert(payload, conflict_copy);
    return StoreAdapter::upsert(payload, conflict_copy);
}

// ------------------------------------------------------------------ building

std::vector<std::shared_ptr<SyncAdapter>> build_adapters(
    const std::vector<std::pair<std::string, std::shared_ptr<SyncStore>>>& stores) {
    std::vector<std::shared_ptr<SyncAdapter>> out;
    for (const auto& [kind, store] : stores) {
        if (!store) continue;
        if (kind == "mission") out.push_back(StoreAdapter::create<MissionAdapter>(kind, store));
        else if (kind == "task") out.push_back(StoreAdapter::create<TaskAdapter>(kind, store));
        else if (kind == "brain_dump") out.push_back(StoreAdapter::create<BrainDumpAdapter>(kind, store));
        else if (kind == "note") out.push_back(StoreAdapter::create<NotesAdapter>(kind, store));
        else if (kind == "timer") out.push_back(StoreAdapter::create<TimerAdapter>(kind, store));
        else out.push_back(StoreAdapter::create<StoreAdapter>(kind, store));
    }
    return out;
}

}  // namespace orvane::sync
