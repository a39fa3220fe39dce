// Two devices kept in step through the fake backend: a seeded script of
// creates, word and field edits, deletes, edits of one record on both
// devices while one is offline, bulk groups sharing one time beyond the
// push budget, and cycles in random order (some cut off mid-push, one with
// an edit made while its push is under way).  After a quiet round both
// devices and the server must agree, and no person's words may be lost.
//
// ORVANE_SYNC_SEEDS sets how many seeds run (20 unless given, which the
// suite runs as four runs of five; 500 under the label long).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"
#include "sync/adapters.h"
#include "sync/consent.h"
#include "sync/preserve.h"
#include "sync/sync_engine.h"

namespace orvane::test {
namespace {

using namespace sync;

// A store that keeps the sync contract and nothing more (a title and its
// time per record, deletion markers, labelled conflict copies): the notes
// and timers of this simulation.
class ContractStore final : public SyncStore {
public:
    explicit ContractStore(bool copies) : copies_(copies) {}

    std::string add(const std::string& title) {
        std::lock_guard lock(mu_);
        const std::string id = "c-" + std::to_string(++made_) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this) % 9973);
        records_.push_back(json{{"id", id}, {"title", title}, {"updated_at", now()}});
        return id;
    }
    bool edit(const std::string& id, const std::string& title) {
        std::lock_guard lock(mu_);
        for (json& r : records_)
            if (r["id"] == id) {
                r["title"] = title;
                r["updated_at"] = now();
                return true;
            }
        return false;
    }
    bool erase(const std::string& id) {
        std::lock_guard lock(mu_);
        const auto n = std::erase_if(records_, [&](const json& r) { return r["id"] == id; });
        if (n) mark_locked(id, now());
        return n > 0;
    }
    std::vector<json> records() const {
        std::lock_guard lock(mu_);
        return records_;
    }

    void list(std::optional<double> since, const Visit& visit) const override {
        for (const json& r : records()) {
            const double at = r["updated_at"].get<double>();
            if (since && !(at > *since)) continue;
            visit(r["id"].get<std::string>(), at, [r] { return json{{"id", r["id"]}, {"title", r["title"]}}; });
        }
    }
    std::vector<std::pair<std::string, double>> tombstones() const override {
        std::lock_guard lock(mu_);
        return markers_;
    }
    bool can_apply() const override { return true; }
    bool upsert(const json& payload, bool) override {
        std::lock_guard lock(mu_);
        const std::string id = payload.value("id", "");
        json rec = {{"id", id}, {"title", payload.value("title", "")}, {"updated_at", payload.value("updated_at", 0.0)}};
        std::erase_if(markers_, [&](const auto& m) { return m.first == id; });
        for (json& r : records_)
            if (r["id"] == id) {
                if (r == rec) return false;
                r = rec;
                return true;
            }
        records_.push_back(rec);
        return true;
    }
    bool remove(const std::string& id, double at) override {
        std::lock_guard lock(mu_);
        const auto n = std::erase_if(records_, [&](const json& r) { return r["id"] == id; });
        const bool known = std::any_of(markers_.begin(), markers_.end(), [&](const auto& m) { return m.first == id; });
        if (!known) mark_locked(id, at);
        return n > 0 || !known;
    }
    std::optional<std::string> conflict_copy(const json& payload) override {
        if (!copies_) return std::nullopt;
        std::lock_guard lock(mu_);
        for (const json& r : records_)
            if (r["id"] == payload.value("id", "") && r["title"] != payload.value("title", "")) {
                const std::string id = "copy-" + std::to_string(++made_) + "-" + r["id"].get<std::string>();
                records_.push_back(
                    json{{"id", id}, {"title", "(conflict copy) " + r["title"].get<std::string>()}, {"updated_at", now()}});
                return id;
            }
        return std::nullopt;
    }
    bool stamp(const std::string& id, double t, std::optional<double> expected) override {
        std::lock_guard lock(mu_);
        for (json& r : records_)
            if (r["id"] == id && (!expected || r["updated_at"].get<double>() == *expected)) {
                r["updated_at"] = t;
                return true;
            }
        return false;
    }
    const std::set<std::string>& declared_fields() const override {
        static const std::set<std::string> names = {"id", "title", "updated_at"};
        return names;
    }

private:
    void mark_locked(const std::string& id, double at) {
        std::erase_if(markers_, [&](const auto& m) { return m.first == id; });
        markers_.emplace_back(id, at);
    }
    mutable std::mutex mu_;
    bool copies_;
    long long made_ = 0;
    std::vector<json> records_;
    std::vector<std::pair<std::string, double>> markers_;
};

// The transport of one device: offline, every request goes to a port that
// refuses it; a cut ends
// the cycle after a number of pushes; a hook runs after a push went out.
class DeviceTransport final : public SyncTransport {
public:
    DeviceTransport(std::string base, std::string token)
        : real_(std::move(base), token),
          unreachable_("http://127.0.0.1:" + std::to_string(FakeBackend::closed_port()), token) {}
    bool offline = false;
    int cut_after_pushes = -1;
    std::function<void()> after_push;

    json pull(double since, const std::vector<std::string>& kinds) override {
        json page = (offline ? unreachable_ : real_).pull(since, kinds);
        if (std::getenv("ORVANE_SYNC_TRACE"))
            for (const json& e : page.value("records", json::array()))
                std::fprintf(stderr, "TRACE pulled %s %s@%.3f%s\n", e["kind"].get<std::string>().c_str(),
                             e["id"].get<std::string>().c_str(), e["updated_at"].get<double>(),
                             e.value("deleted", false) ? " deleted" : "");
        return page;
    }
    json push(const std::vector<json>& records) override {
        if (offline) return unreachable_.push(records);
        // The connection lost in the middle of a cycle.
        if (cut_after_pushes == 0) throw SyncUnavailable("offline: connection lost");
        json answer = real_.push(records);
        if (std::getenv("ORVANE_SYNC_TRACE"))
            for (const json& e : records)
                std::fprintf(stderr, "TRACE push %s %s@%.3f%s\n", e["kind"].get<std::string>().c_str(),
                             e["id"].get<std::string>().c_str(), e["updated_at"].get<double>(),
                             e.value("deleted", false) ? " deleted" : "");
        if (cut_after_pushes > 0) --cut_after_pushes;
        if (after_push) {
            auto hook = std::move(after_push);
            after_push = nullptr;
            hook();
        }
        return answer;
    }
    json purge() override { return real_.purge(); }

private:
    WorkerTransport real_;
    WorkerTransport unreachable_;  // a port nobody listens on: refused
};

// A data folder in memory where the machine has one: every state write
// saves config.json with an fsync, hundreds of times a seed.
class MemoryFolder {
public:
    MemoryFolder()
        : dir_(QDir(QStringLiteral("/dev/shm")).exists() && QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                   ? QStringLiteral("/dev/shm/orvane-sync-sim-XXXXXX")
                   : QDir::tempPath() + QStringLiteral("/orvane-sync-sim-XXXXXX")) {}
    std::string file(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

private:
    QTemporaryDir dir_;
};

struct SimDevice {
    std::string name;
    MemoryFolder dir;
    std::string data = dir.file("data");
    ConfigManager config{dir.file("config.json"), json::object()};
    std::unique_ptr<BrainDumpStore> captures;
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<GoalStore> goals;
    std::unique_ptr<ReminderStore> reminders;
    std::unique_ptr<LearningStore> cards;
    ContractStore notes{true};
    ContractStore timers{false};
    std::shared_ptr<DeviceTransport> transport;

    SimDevice(std::string n, FakeBackend& backend) : name(std::move(n)) {
        QDir().mkpath(QString::fromStdString(data));
        captures = std::make_unique<BrainDumpStore>(data + "/brain_dump.json");
        missions = std::make_unique<MissionStore>(data + "/missions.json");
        goals = std::make_unique<GoalStore>(data + "/goals.json");
        reminders = std::make_unique<ReminderStore>(data + "/reminders.json");
        cards = std::make_unique<LearningStore>(data + "/learning.json");
        transport = std::make_shared<DeviceTransport>(backend.base_url(), backend.session_for("one@example.org"));
        record_consent(config, "1", now());
    }
    ~SimDevice() {
        captures->flush();
        missions->flush();
        goals->flush();
        reminders->flush();
        cards->flush();
    }
    std::vector<std::pair<std::string, std::shared_ptr<SyncStore>>> stores() {
        // Non-owning: the device outlives every engine built over it.
        auto contract = [](ContractStore& s) { return std::shared_ptr<SyncStore>(std::shared_ptr<SyncStore>(), &s); };
        return {{"brain_dump", sync_store(*captures)}, {"note", contract(notes)},
                {"mission", sync_store(*missions)},    {"task", task_sync_store(*missions)},
                {"goal", sync_store(*goals)},          {"reminder", sync_store(*reminders)},
                {"learning_card", sync_store(*cards)}, {"timer", contract(timers)}};
    }
    CycleResult cycle(const std::shared_ptr<std::atomic<bool>>& cancel = nullptr) {
        auto engine = build_scoped_engine(config, stores(), transport);
        if (cancel) engine->set_cancel_flag(cancel);
        CycleResult r = engine->run_cycle();
        if (std::getenv("ORVANE_SYNC_TRACE"))
            std::fprintf(stderr, "TRACE cycle %s at %.3f: %d in, %d out, %s mark %.3f\n", name.c_str(), now(), r.pulled,
                         r.pushed, r.ok ? "ok" : r.error.c_str(), config.get({"state", LAST_PUSH_KEY}, 0.0).get<double>());
        return r;
    }
    // Every live record as (kind, id) -> envelope.
    std::map<std::pair<std::string, std::string>, json> holding() {
        std::map<std::pair<std::string, std::string>, json> out;
        for (const auto& a : build_adapters(stores()))
            for (json& e : a->list_envelopes(0.0)) {
                const std::string id = e["id"].get<std::string>();
                out[{a->kind(), id}] = std::move(e);
            }
        return out;
    }
};

// A payload as it is compared between devices: a day's own id is local
// (the date is its identity everywhere), and of its field times only when
// each field was written counts (what each device had seen of the other's
// writes is its own bookkeeping).
json synced(const std::string& kind, json payload) {
    if (kind != "mission") return payload;
    payload.erase("id");
    if (auto it = payload.find("field_times"); it != payload.end() && it->is_object())
        for (auto& [field, times] : it->items())
            if (times.is_array() && !times.empty()) times = times[0];
    return payload;
}

// The words of a record as the script tracks them.
std::string words_of(const std::string& kind, const json& payload) {
    if (kind == "brain_dump") return payload.value("content", "");
    if (kind == "goal") return payload.value("title", "");
    if (kind == "learning_card") return payload.value("front", "");
    if (kind == "note" || kind == "timer") return payload.value("title", "");
    return {};
}

struct Write {
    double at = 0;
    bool deleted = false;
    std::string words;
};

struct Sim {
    std::mt19937 rng;
    ManualClock clock{1'900'000'000.0};
    ScopedClock scoped{clock};
    FakeBackend backend;
    std::unique_ptr<SimDevice> a, b;
    // (kind, id) -> the newest write the script made, by time.
    std::map<std::pair<std::string, std::string>, Write> newest;
    // (kind, words) that lost a concurrent edit and must survive as a copy.
    std::vector<std::pair<std::string, std::string>> losers;
    int counter = 0;

    explicit Sim(unsigned seed) : rng(seed) {
        backend.add_account("one@example.org", "pw");
        sync::reset_cache();
        a = std::make_unique<SimDevice>("A", backend);
        b = std::make_unique<SimDevice>("B", backend);
    }
    ~Sim() { sync::reset_cache(); }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    SimDevice& device(int i) { return i == 0 ? *a : *b; }
    void tick() { clock.advance(0.010); }
    std::string fresh_words(const std::string& what) { return what + " words " + std::to_string(++counter); }
    void wrote(const std::string& kind, const std::string& id, bool deleted, const std::string& words) {
        if (std::getenv("ORVANE_SYNC_TRACE"))
            std::fprintf(stderr, "TRACE wrote %s/%s %s at %.3f %s\n", kind.c_str(), id.c_str(), words.c_str(),
                         clock.now(), deleted ? "deleted" : "");
        newest[{kind, id}] = Write{clock.now(), deleted, words};
    }

    // The ids of a kind held on a device, without the copies and the bulk cards.
    std::vector<std::string> ids(SimDevice& d, const std::string& kind) {
        std::vector<std::string> out;
        const auto copy = [](const std::string& words) { return words.find("(conflict copy") != std::string::npos; };
        if (kind == "learning_card") {
            for (const auto& c : d.cards->all())
                if (c.deck != "imported" && !copy(c.front)) out.push_back(c.id);
        } else if (kind == "brain_dump") {
            for (const auto& c : d.captures->all(std::nullopt))
                if (!copy(c.content)) out.push_back(c.id);
        } else if (kind == "goal") {
            for (const auto& g : d.goals->goals())
                if (!copy(g.title)) out.push_back(g.id);
        } else if (kind == "reminder") {
            for (const auto& r : d.reminders->all()) out.push_back(r.id);
        } else {
            ContractStore& store = kind == "note" ? d.notes : d.timers;
            for (const json& r : store.records())
                if (!copy(r["title"].get<std::string>())) out.push_back(r["id"].get<std::string>());
        }
        return out;
    }

    void create(SimDevice& d) {
        tick();
        switch (pick(8)) {
        case 0: {
            const std::string w = fresh_words("capture");
            wrote("brain_dump", d.captures->add(w).id, false, w);
            break;
        }
        case 1: {
            const std::string w = fresh_words("note");
            wrote("note", d.notes.add(w), false, w);
            break;
        }
        case 2: {
            const std::string w = fresh_words("goal");
            wrote("goal", d.goals->add(w).id, false, w);
            break;
        }
        case 3: {
            const std::string w = fresh_words("card");
            if (auto c = d.cards->add(w, "back", "deck")) wrote("learning_card", c->id, false, w);
            break;
        }
        case 4: {
            NewReminder r;
            r.content = fresh_words("reminder");
            r.fire_at = clock.now() + 3600 + pick(1000);
            d.reminders->add(r);
            break;
        }
        case 5: {
            const std::string w = fresh_words("timer");
            wrote("timer", d.timers.add(w), false, w);
            break;
        }
        case 6: {
            // What this computer noticed stays on it.
            ActivityEvent e;
            e.app_name = "editor";
            e.window_title = d.name + "-private-window-" + std::to_string(++counter);
            d.missions->log_event(e);
            d.missions->increment({{"focused_minutes", 1.0}});
            break;
        }
        default: {
            // A day a few days back, with a task on it.
            const std::string date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(clock.now()))
                                         .date()
                                         .addDays(-pick(5))
                                         .toString(Qt::ISODate)
                                         .toStdString();
            Task t;
            t.title = fresh_words("task");
            t.mission_date = date;
            if (d.missions->mission_for(date)) {
                d.missions->update(date, [&](DailyMission& day) { day.tasks.push_back(t); });
            } else {
                DailyMission day;
                day.date = date;
                day.main_goal = fresh_words("day");
                day.tasks.push_back(t);
                d.missions->set_mission(day);
            }
            break;
        }
        }
    }

    // Changes the words of a record this device holds; answers (kind, id, words) or nothing.
    std::optional<std::tuple<std::string, std::string, std::string>> edit_words(SimDevice& d, std::string kind = {}) {
        static const char* kinds[] = {"brain_dump", "note", "goal", "learning_card", "timer"};
        if (kind.empty()) kind = kinds[pick(5)];
        const auto held = ids(d, kind);
        if (held.empty()) return std::nullopt;
        const std::string id = held[pick(static_cast<int>(held.size()))];
        const std::string w = fresh_words(kind);
        tick();
        if (kind == "brain_dump") d.captures->update(id, json{{"content", w}});
        else if (kind == "note") d.notes.edit(id, w);
        else if (kind == "goal") d.goals->update(id, json{{"title", w}});
        else if (kind == "learning_card") d.cards->update_text(id, w, "back");
        else d.timers.edit(id, w);
        wrote(kind, id, false, w);
        return std::make_tuple(kind, id, w);
    }

    void edit_field(SimDevice& d) {
        tick();
        switch (pick(4)) {
        case 0: {
            const auto held = ids(d, "brain_dump");
            if (!held.empty()) {
                const std::string id = held[pick(static_cast<int>(held.size()))];
                // A field edit is a write of the whole record as this device holds it.
                if (auto done = d.captures->mark_done(id)) wrote("brain_dump", id, false, done->content);
            }
            break;
        }
        case 1: {
            const auto held = ids(d, "reminder");
            if (!held.empty()) d.reminders->snooze(held[pick(static_cast<int>(held.size()))], 5 + pick(30));
            break;
        }
        case 2: {
            const auto held = ids(d, "goal");
            if (!held.empty()) {
                const std::string id = held[pick(static_cast<int>(held.size()))];
                d.goals->set_status(id, "done");
                if (auto g = d.goals->get(id)) wrote("goal", id, false, g->title);
            }
            break;
        }
        default: {
            const auto days = d.missions->all_missions();
            if (!days.empty()) {
                const std::string date = days[pick(static_cast<int>(days.size()))].date;
                const std::string w = fresh_words("day");
                d.missions->update(date, [&](DailyMission& day) { day.main_goal = w; });
            }
            break;
        }
        }
    }

    void remove(SimDevice& d) {
        static const char* kinds[] = {"brain_dump", "note", "goal", "learning_card", "timer", "reminder"};
        const std::string kind = kinds[pick(6)];
        const auto held = ids(d, kind);
        if (held.empty()) return;
        const std::string id = held[pick(static_cast<int>(held.size()))];
        tick();
        if (kind == "brain_dump") d.captures->remove(id);
        else if (kind == "note") d.notes.erase(id);
        else if (kind == "goal") {
            // Only a goal without children: a subtree delete is many writes.
            if (!d.goals->children_of(id).empty()) return;
            d.goals->remove(id);
        } else if (kind == "learning_card") d.cards->remove(id);
        else if (kind == "timer") d.timers.erase(id);
        else d.reminders->remove(id);
        if (kind != "reminder") wrote(kind, id, true, {});
    }

    void bulk(SimDevice& d) {
        tick();
        std::vector<json> many;
        const int n = 2001 + pick(150);
        for (int i = 0; i < n; ++i) many.push_back(json{{"front", fresh_words("bulk")}, {"back", "b"}});
        d.cards->add_many(many, "imported");
    }

    // One record edited on both devices while `off` is offline; the offline
    // edit is the older one, so its words lose and must survive as a copy.
    void concurrent(int off) {
        SimDevice& offline = device(off);
        SimDevice& online = device(1 - off);
        static const char* kinds[] = {"brain_dump", "note", "goal", "learning_card"};
        const std::string kind = kinds[pick(4)];
        // A record both hold: settle first.
        quiet_round();
        const auto held = ids(offline, kind);
        if (held.empty()) return;
        const std::string id = held[pick(static_cast<int>(held.size()))];
        offline.transport->offline = true;
        EXPECT_TRUE(offline.cycle().unavailable);
        const std::string lost = fresh_words(kind);
        tick();
        if (kind == "brain_dump") offline.captures->update(id, json{{"content", lost}});
        else if (kind == "note") offline.notes.edit(id, lost);
        else if (kind == "goal") offline.goals->update(id, json{{"title", lost}});
        else offline.cards->update_text(id, lost, "back");
        tick();
        const auto won = fresh_words(kind);
        if (kind == "brain_dump") online.captures->update(id, json{{"content", won}});
        else if (kind == "note") online.notes.edit(id, won);
        else if (kind == "goal") online.goals->update(id, json{{"title", won}});
        else online.cards->update_text(id, won, "back");
        wrote(kind, id, false, won);
        online.cycle();
        // Back online: the first cycle meets the newer edit.
        offline.transport->offline = false;
        offline.cycle();
        losers.emplace_back(kind, lost);
    }

    void cycle(SimDevice& d) {
        tick();
        switch (pick(6)) {
        case 0: {
            // Cut off after a push or two.
            d.transport->cut_after_pushes = pick(2);
            d.cycle();
            d.transport->cut_after_pushes = -1;
            break;
        }
        case 1: {
            // Cancelled by the owner once the first push went out.
            auto flag = std::make_shared<std::atomic<bool>>(false);
            d.transport->after_push = [flag] { flag->store(true); };
            d.cycle(flag);
            d.transport->after_push = nullptr;
            break;
        }
        case 2: {
            // An edit made while the push is under way goes out next cycle.
            d.transport->after_push = [this, &d] {
                tick();
                edit_words(d);
            };
            d.cycle();
            d.transport->after_push = nullptr;
            break;
        }
        default:
            d.cycle();
        }
    }

    // Cycles on both until nothing moves.
    void quiet_round() {
        for (int round = 0; round < 30; ++round) {
            clock.advance(1.0);
            const CycleResult ra = a->cycle();
            clock.advance(1.0);
            const CycleResult rb = b->cycle();
            ASSERT_TRUE(ra.ok) << ra.error;
            ASSERT_TRUE(rb.ok) << rb.error;
            if (ra.pulled + ra.pushed + rb.pulled + rb.pushed == 0 && ra.skipped.empty() && rb.skipped.empty()) return;
        }
        ADD_FAILURE() << "no quiet round after 30 rounds";
    }

    void run(int steps) {
        const int bulk_at = pick(steps);
        for (int i = 0; i < steps; ++i) {
            if (i == bulk_at) bulk(device(pick(2)));
            const int who = pick(2);
            const int what = pick(100);
            if (what < 30) create(device(who));
            else if (what < 45) edit_words(device(who));
            else if (what < 55) edit_field(device(who));
            else if (what < 63) remove(device(who));
            else if (what < 66) concurrent(who);
            else cycle(device(who));
            if (::testing::Test::HasFatalFailure()) return;
        }
        quiet_round();
    }

    void verify() {
        const auto on_a = a->holding();
        const auto on_b = b->holding();
        // The same records with equal synced fields on both and on the server.
        ASSERT_EQ(on_a.size(), on_b.size());
        for (const auto& [key, e] : on_a) {
            SCOPED_TRACE(key.first + "/" + key.second);
            const auto it = on_b.find(key);
            ASSERT_NE(it, on_b.end());
            EXPECT_EQ(e["updated_at"], it->second["updated_at"]);
            EXPECT_EQ(synced(key.first, e["payload"]), synced(key.first, it->second["payload"]));
        }
        std::map<std::pair<std::string, std::string>, json> server;
        std::set<std::string> scope(sync_scope().begin(), sync_scope().end());
        for (const json& e : backend.sync_records("one@example.org")) {
            EXPECT_TRUE(scope.count(e["kind"].get<std::string>())) << e["kind"];
            if (!e.value("deleted", false)) server[{e["kind"], e["id"]}] = e;
        }
        EXPECT_EQ(server.size(), on_a.size());
        for (const auto& [key, e] : server) {
            SCOPED_TRACE("server " + key.first + "/" + key.second);
            const auto it = on_a.find(key);
            ASSERT_NE(it, on_a.end());
            EXPECT_EQ(e["updated_at"], it->second["updated_at"]);
            EXPECT_EQ(synced(key.first, e["payload"]), synced(key.first, it->second["payload"]));
            // Nothing of a day's statistics, events or task log travels.
            for (const char* local_only : {"stats", "events", "focused_minutes", "task_log"})
                EXPECT_FALSE(e["payload"].contains(local_only)) << local_only;
            EXPECT_EQ(e.dump().find("-private-window-"), std::string::npos);
        }
        // Each folder holds only the activity it noticed itself.
        for (const auto* d : {a.get(), b.get()})
            for (const auto& [date, events] : d->missions->all_events())
                for (const auto& e : events)
                    if (e.window_title.find("-private-window-") != std::string::npos) {
                        EXPECT_EQ(e.window_title.rfind(d->name + "-", 0), 0u) << e.window_title;
                    }
        // Each record holds its newest write; nothing deleted came back.
        for (const auto& [key, w] : newest) {
            SCOPED_TRACE(key.first + "/" + key.second);
            const auto it = on_a.find(key);
            if (w.deleted) {
                EXPECT_EQ(it, on_a.end());
                continue;
            }
            ASSERT_NE(it, on_a.end());
            EXPECT_EQ(words_of(key.first, it->second["payload"]), w.words);
        }
        // Every word that lost a concurrent edit is kept as a labelled copy on both.
        for (const auto& [kind, lost] : losers) {
            SCOPED_TRACE(kind + ": " + lost);
            for (const auto* held : {&on_a, &on_b}) {
                bool found = false;
                for (const auto& [key, e] : *held) {
                    const std::string words = words_of(key.first, e["payload"]);
                    found |= key.first == kind && words.find("(conflict copy") != std::string::npos &&
                             words.find(lost) != std::string::npos;
                }
                EXPECT_TRUE(found);
            }
        }
    }
};

int seeds() {
    if (const char* v = std::getenv("ORVANE_SYNC_SEEDS")) return std::max(1, std::atoi(v));
    return 20;
}

// ORVANE_SYNC_FIRST_SEED starts elsewhere (to run one failing seed again);
// ORVANE_SYNC_TRACE writes every write, pull, push and cycle to stderr.
int first_seed() {
    if (const char* v = std::getenv("ORVANE_SYNC_FIRST_SEED")) return std::max(1, std::atoi(v));
    return 1;
}

TEST(TwoDevices, KeepInStepOverSeededScripts) {
    os::fake::ScopedFakePlatform os;
    LogWatch log;
    std::vector<std::string> texts;
    for (int seed = first_seed(); seed < first_seed() + seeds(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Sim sim(static_cast<unsigned>(seed));
        sim.run(400);
        if (HasFatalFailure()) return;
        sim.verify();
        if (HasFailure()) return;
        for (const auto& [key, w] : sim.newest)
            if (!w.words.empty()) texts.push_back(w.words);
        for (const auto& [kind, lost] : sim.losers) texts.push_back(lost);
    }
    // Nothing a person wrote reached the log.
    for (const auto& t : texts) EXPECT_EQ(log.line_with(t), "") << t;
}

}  // namespace
}  // namespace orvane::test
