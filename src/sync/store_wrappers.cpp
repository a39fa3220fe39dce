// The thin wrappers that let the sync adapters reach each store type
// through SyncStore, in the store's own terms.  No store API is changed.
#include <algorithm>

#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "sync/sync_store.h"

namespace orvane::sync {

namespace {

std::set<std::string> keys_of(const json& record) {
    std::set<std::string> out;
    for (auto it = record.begin(); it != record.end(); ++it) out.insert(it.key());
    return out;
}

// Visits the records, filtering on updated_at before any payload is built.
template <class R, class Id, class Updated, class Payload>
void visit_all(const std::vector<R>& records, std::optional<double> since, const SyncStore::Visit& visit, Id id_of,
               Updated updated_of, Payload payload_of) {
    for (const R& r : records) {
        const double updated = updated_of(r);
        if (since && !(updated > *since)) continue;
        visit(id_of(r), updated, [&r, &payload_of] { return payload_of(r); });
    }
}

template <class T>
std::vector<std::pair<std::string, double>> marker_pairs(const std::vector<T>& markers) {
    std::vector<std::pair<std::string, double>> out;
    out.reserve(markers.size());
    for (const T& t : markers) out.emplace_back(t.id, t.deleted_at);
    return out;
}

std::vector<std::pair<std::string, double>> marker_pairs(const std::vector<json>& markers) {
    std::vector<std::pair<std::string, double>> out;
    out.reserve(markers.size());
    for (const json& t : markers) {
        const json& id = t.is_object() ? t.value("id", json()) : json();
        out.emplace_back(id.is_string() ? id.get<std::string>() : (id.is_null() ? std::string() : id.dump()),
                         get_num(t, "deleted_at"));
    }
    return out;
}

// The parts every wrapper of a store with the common sync contract shares.
template <class Store>
class CommonStore : public SyncStore {
public:
    explicit CommonStore(Store& s) : s_(s) {}
    bool can_apply() const override { return true; }
    bool upsert(const json& payload, bool) override { return s_.sync_upsert(payload); }
    bool remove(const std::string& id, double deleted_at) override { return s_.sync_delete(id, deleted_at); }
    std::optional<std::string> conflict_copy(const json& payload) override { return s_.sync_conflict_copy(payload); }
    bool add_listener(std::weak_ptr<const void> owner, std::function<void()> fn) override {
        s_.add_sync_listener(std::move(owner), std::move(fn));
        return true;
    }
    std::string path() const override { return s_.path(); }
    std::vector<std::pair<std::string, double>> tombstones() const override { return marker_pairs(s_.tombstones()); }

protected:
    Store& s_;
};

class BrainDumpSync final : public CommonStore<BrainDumpStore> {
public:
    using CommonStore::CommonStore;
    void list(std::optional<double> since, const Visit& visit) const override {
        // Every status: a finished capture must not come back open elsewhere.
        visit_all(
            s_.all(std::nullopt), since, visit, [](const BrainDumpItem& r) { return r.id; },
            [](const BrainDumpItem& r) { return r.updated_at; }, [](const BrainDumpItem& r) { return r.to_json(); });
    }
    bool stamp(const std::string& id, double t, std::optional<double> expected) override {
        return s_.stamp_updated(id, t, expected);
    }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names = keys_of(BrainDumpItem().to_json());
        return names;
    }
};

class NotesSync final : public CommonStore<NotesStore> {
public:
    using CommonStore::CommonStore;
    void list(std::optional<double> since, const Visit& visit) const override {
        // Live notes only: a soft-deleted note travels as its deletion.
        visit_all(
            s_.all(), since, visit, [](const Note& r) { return r.id; }, [](const Note& r) { return r.updated_at; },
            [](const Note& r) { return r.to_json(); });
    }
    bool stamp(const std::string& id, double t, std::optional<double> expected) override {
        return s_.stamp_updated(id, t, expected);
    }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names(Note::field_names().begin(), Note::field_names().end());
        return names;
    }
};

class MissionSync final : public SyncStore {
public:
    explicit MissionSync(MissionStore& s) : s_(s) {}
    void list(std::optional<double> since, const Visit& visit) const override {
        visit_all(
            s_.sync_missions(), since, visit, [](const DailyMission& d) { return d.date; },
            [](const DailyMission& d) { return d.updated_at; },
            [this](const DailyMission& d) { return s_.mission_sync_payload(d); });
    }
    std::vector<std::pair<std::string, double>> tombstones() const override { return marker_pairs(s_.tombstones()); }
    bool can_apply() const override { return true; }
    bool upsert(const json& payload, bool conflict_copy) override { return s_.sync_upsert(payload, conflict_copy); }
    bool takes_conflict_flag() const override { return true; }
    bool remove(const std::string& id, double deleted_at) override { return s_.sync_delete(id, deleted_at); }
    bool add_listener(std::weak_ptr<const void> owner, std::function<void()> fn) override {
        s_.add_sync_listener(std::move(owner), std::move(fn));
        return true;
    }
    std::string path() const override { return s_.path(); }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names = [] {
            std::set<std::string> n = keys_of(DailyMission().to_json());
            n.insert(std::string(FIELD_TIMES));
            return n;
        }();
        return names;
    }

private:
    MissionStore& s_;
};

class TaskSync final : public SyncStore {
public:
    explicit TaskSync(MissionStore& s) : view_(s) {}
    void list(std::optional<double> since, const Visit& visit) const override {
        visit_all(
            view_.all(), since, visit, [](const Task& t) { return t.id; }, [](const Task& t) { return t.updated_at; },
            [this](const Task& t) { return view_.sync_payload(t); });
    }
    std::vector<std::pair<std::string, double>> tombstones() const override { return marker_pairs(view_.tombstones()); }
    bool can_apply() const override { return true; }
    bool upsert(const json& payload, bool) override { return view_.sync_upsert(payload); }
    bool remove(const std::string& id, double deleted_at) override { return view_.sync_delete(id, deleted_at); }
    std::optional<std::string> conflict_copy(const json& payload) override {
        return view_.sync_conflict_copy(payload);
    }
    bool add_listener(std::weak_ptr<const void> owner, std::function<void()> fn) override {
        view_.add_sync_listener(std::move(owner), std::move(fn));
        return true;
    }
    // No stamp: the mission store offers no one-step stamp of a task, and
    // writing the task back through its upsert would turn the task in hand
    // ("active") into a pending one.  The task keeps its local time.
    std::string path() const override { return view_.path(); }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names = keys_of(Task().to_json());
        return names;
    }

private:
    mutable TaskView view_;
};

class GoalSync final : public CommonStore<GoalStore> {
public:
    using CommonStore::CommonStore;
    void list(std::optional<double> since, const Visit& visit) const override {
        visit_all(
            s_.goals(), since, visit, [](const Goal& g) { return g.id; }, [](const Goal& g) { return g.updated_at; },
            [](const Goal& g) { return g.to_json(); });
    }
    bool stamp(const std::string& id, double t, std::optional<double> expected) override {
        return s_.stamp_updated(id, t, expected);
    }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names = keys_of(Goal().to_json());
        return names;
    }
};

class ReminderSync final : public CommonStore<ReminderStore> {
public:
    using CommonStore::CommonStore;
    void list(std::optional<double> since, const Visit& visit) const override {
        visit_all(
            s_.all(), since, visit, [](const Reminder& r) { return r.id; },
            [](const Reminder& r) { return r.updated_at; }, [](const Reminder& r) { return r.to_dict(); });
    }
    bool stamp(const std::string& id, double t, std::optional<double> expected) override {
        return s_.stamp_updated(id, t, expected);
    }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names = keys_of(Reminder().to_dict());
        return names;
    }
};

class LearningSync final : public CommonStore<LearningStore> {
public:
    using CommonStore::CommonStore;
    void list(std::optional<double> since, const Visit& visit) const override {
        visit_all(
            s_.all(), since, visit, [](const LearningItem& r) { return r.id; },
            [](const LearningItem& r) { return r.updated_at; }, [](const LearningItem& r) { return r.to_json(); });
    }
    bool stamp(const std::string& id, double t, std::optional<double> expected) override {
        return s_.stamp(id, t, expected);
    }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names = keys_of(LearningItem().to_json());
        return names;
    }
};

class TimerSync final : public CommonStore<TimerStore> {
public:
    using CommonStore::CommonStore;
    void list(std::optional<double> since, const Visit& visit) const override {
        // The shared lane only: the phone holds one active timer at a time.
        visit_all(
            s_.all(SHARED_LANE), since, visit, [](const Timer& t) { return t.id; },
            [](const Timer& t) { return t.updated_at; }, [](const Timer& t) { return t.to_dict(); });
    }
    bool stamp(const std::string& id, double t, std::optional<double> expected) override {
        return s_.stamp_updated(id, t, expected);
    }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names = keys_of(Timer().to_dict());
        return names;
    }
};

}  // namespace

std::shared_ptr<SyncStore> sync_store(BrainDumpStore& s) { return std::make_shared<BrainDumpSync>(s); }
std::shared_ptr<SyncStore> sync_store(NotesStore& s) { return std::make_shared<NotesSync>(s); }
std::shared_ptr<SyncStore> sync_store(MissionStore& s) { return std::make_shared<MissionSync>(s); }
std::shared_ptr<SyncStore> task_sync_store(MissionStore& s) { return std::make_shared<TaskSync>(s); }
std::shared_ptr<SyncStore> sync_store(GoalStore& s) { return std::make_shared<GoalSync>(s); }
std::shared_ptr<SyncStore> sync_store(ReminderStore& s) { return std::make_shared<ReminderSync>(s); }
std::shared_ptr<SyncStore> sync_store(LearningStore& s) { return std::make_shared<LearningSync>(s); }
std::shared_ptr<SyncStore> sync_store(TimerStore& s) { return std::make_shared<TimerSync>(s); }

}  // namespace orvane::sync
