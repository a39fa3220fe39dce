// MissionStore: the central day store on missions.json.  It holds every day
// record of the last 60 days and the days planned ahead with their tasks,
// the day's counters, breakdowns and activity lines, and the stamps and
// delete markers that let two devices exchange days and tasks.
//
// Readers get copies.  Every change goes through a locked operation that
// saves once: it settles and stamps the records in memory and hands the
// file to the store's writer (core/store_writer.h), which writes it on its
// own thread.  A change of a day, a task or a rule is on disk within a
// second; the counters and activity lines (what the monitor's tick writes)
// within a minute, or for a file of many full days within the few minutes
// its writer's byte budget allows.  No reader waits on the disk.  Signals are emitted after
// the lock is released, on the calling thread.
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "core/sync_listeners.h"
#include "data/day_records.h"
#include "data/json_metatype.h"

namespace orvane {

inline constexpr int KEEP_DAYS = 60;
inline constexpr std::size_t KEEP_EVENTS_PER_DAY = 200;
inline constexpr int KEEP_BREAKDOWN_DAYS = 7;
inline constexpr std::size_t KEEP_NUDGES_PER_DAY = 300;
inline constexpr std::size_t KEEP_TOMBSTONES = 500;
inline constexpr std::string_view GOAL_NOTE_MISSION = "Mission set: {goal}";
inline constexpr std::string_view GOAL_NOTE_LIST = "Working from today's list";
inline constexpr std::string_view GOAL_LINE_TITLE = "goal_created";
inline constexpr std::string_view FIELD_TIMES = "field_times";
inline constexpr std::string_view FT_AT = "_at";
inline constexpr std::string_view MISSIONS_UNREADABLE =
    "Mission data unreadable (%s); backing up to .bad and starting empty";

// DAY_WRITTEN_FIELDS followed by status and no_goal_day.
inline constexpr std::array<std::string_view, 10> MERGE_FIELDS = {
    "main_goal",         "why", "energy_level", "strictness", "suggested_focus_minutes", "coaching_preferences",
    "distraction_rules", "user_today_allowlist", "status", "no_goal_day"};

// The fields of a day that travel, in this order.
inline constexpr std::array<std::string_view, 14> MISSION_SYNC_FIELDS = {
    "id",       "date",       "main_goal",               "why",                  "energy_level",
    "created_at", "updated_at", "status",                "strictness",           "suggested_focus_minutes",
    "coaching_preferences",   "distraction_rules", "user_today_allowlist", "no_goal_day"};
// The day's own words: the only fields whose loss makes a conflict copy.
inline constexpr std::array<std::string_view, 2> MISSION_TEXT_FIELDS = {"main_goal", "why"};
// A task's own words.
inline constexpr std::array<std::string_view, 2> TASK_TEXT_FIELDS = {"title", "description"};

// A map that keeps insertion order; a key written again keeps its place.
template <class V>
class OrderedMap {
public:
    using Item = std::pair<std::string, V>;
    V* find(std::string_view key) {
        for (auto& it : items_)
            if (it.first == key) return &it.second;
        return nullptr;
    }
    const V* find(std::string_view key) const { return const_cast<OrderedMap*>(this)->find(key); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    V& put(const std::string& key, V value) {
        if (V* v = find(key)) {
            *v = std::move(value);
            return *v;
        }
        items_.emplace_back(key, std::move(value));
        return items_.back().second;
    }
    V& get_or_add(const std::string& key, const std::function<V()>& make) {
        if (V* v = find(key)) return *v;
        items_.emplace_back(key, make());
        return items_.back().second;
    }
    bool erase(std::string_view key) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->first == key) {
                items_.erase(it);
                return true;
            }
        return false;
    }
    template <class Pred>
    void erase_if(Pred pred) {
        std::erase_if(items_, [&](const Item& i) { return pred(i.first, i.second); });
    }
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Item> items_;
};

using DayMap = OrderedMap<DailyMission>;

// A value whose every change goes through edit(), which gives it a fresh
// version (unique among all values of its type): text written from an
// older version is known to be stale without comparing the content.
template <class T>
class Versioned {
public:
    Versioned() = default;
    explicit Versioned(T value) : value_(std::move(value)) {}
    const T& get() const { return value_; }
    T& edit() {
        version_ = next_version();
        return value_;
    }
    std::uint64_t version() const { return version_; }

private:
    static std::uint64_t next_version() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    T value_{};
    std::uint64_t version_ = next_version();
};

struct Tombstone {
    std::string id;
    double deleted_at = 0.0;
    bool operator==(const Tombstone&) const = default;
};

// [written, replaced] per merged field of a day, in the order first dated.
using FieldTime = std::array<double, 2>;
using FieldTimes = std::vector<std::pair<std::string, FieldTime>>;

// Reads one [written, replaced] entry defensively.
// `count_left_out`: a value it cannot read counts as left out (at load).
FieldTime read_field_time(const json& v, bool count_left_out = false);

// The allow list as it travels: object entries only, without the sentence
// the person typed back.
json allowlist_wire_form(const json& allowlist);
// "active" (stripped, any case) reads as "pending"; other statuses unchanged.
std::string task_wire_status(const std::string& status);

// The name-based id of a recurring task's copy on a day: every device gives
// the same id for the same day and title key.
std::string seeded_task_id(const std::string& date, const std::string& title_key);

// The day's own fields as compared between saves (not the id, the stamp,
// the source text or the tasks).  A field added here is added to the
// in-place comparison in mission_store.cpp too (matches_day_fingerprint).
struct DayFingerprint {
    std::string status, date, main_goal, why;
    long long energy_level = 0;
    double created_at = 0.0;
    std::string strictness;
    long long suggested_focus_minutes = 0;
    std::string coaching_preferences;
    std::vector<DistractionRule> distraction_rules;
    json allowlist;
    bool no_goal_day = false;
    bool operator==(const DayFingerprint&) const = default;
};
DayFingerprint day_fingerprint(const DailyMission& d);
// Whether the named merge field differs between two fingerprints.
bool fingerprint_field_differs(const DayFingerprint& a, const DayFingerprint& b, std::string_view field);

// The task log's side of the store: told about the whole day map when it
// is attached, after every save and when a whole day is removed.  The
// default does nothing.  Called with the store lock held; it must never
// call back into the store.
class TaskLogObserver {
public:
    virtual ~TaskLogObserver() = default;
    virtual int catch_up(const DayMap&) { return 0; }
    virtual void observe(const DayMap&, int /*keep_days*/) {}
    virtual void note_day_removed(const std::string& /*date*/, const std::vector<std::string>& /*task_ids*/) {}
    // Unfinished tasks from earlier days, each an object with "title".
    virtual json unfinished_earlier() { return json::array(); }
};

struct HistoryEntry {
    std::string date;
    DailyMission mission;
    DailyStats stats;
};

// One date as the store holds it, copied out under one lock: the day
// record, the activity lines and the counters, each absent when the store
// has none for the date.
struct DayReading {
    std::optional<DailyMission> day;
    std::vector<ActivityEvent> events;
    std::optional<DailyStats> stats;
    // The minutes by source and the nudges, while the store keeps them
    // (KEEP_BREAKDOWN_DAYS); null when it has none.
    json breakdown;
};

// The source the developer section's stat sample gives its minutes and
// nudges: the tag alone, or the tag, ": " and the site it names.  They
// count like any other today; the rhythm analysis leaves them out.
inline constexpr std::string_view SAMPLE_SOURCE = "dev-sample";
bool is_sample_source(std::string_view source);
// The minutes of that kind ("focused", "distracted") a day's breakdown
// holds under sample sources.
double sample_minutes(const json& breakdown, std::string_view kind);

struct DigestRow {
    std::string app;
    long long off_task = 0;
    long long total = 0;
};

struct RecurringRow {
    std::string app;
    long long days = 0;
    long long off_task = 0;
};

class MissionStore;

// The task side of the store under the names the sync adapters use for
// every kind.  Holds nothing but the store; made fresh for each sync cycle.
class TaskView {
public:
    explicit TaskView(MissionStore& store) : store_(&store) {}
    std::vector<Task> all() const;
    std::vector<Tombstone> tombstones() const;
    json sync_payload(const Task& task) const;
    bool sync_upsert(const json& payload);
    bool sync_delete(const std::string& task_id, double deleted_at = 0.0);
    std::optional<std::string> sync_conflict_copy(const json& payload);
    void add_sync_listener(std::weak_ptr<const void> owner, std::function<void()> fn);
    void save();
    const std::string& path() const;
    MissionStore& store() const { return *store_; }

private:
    MissionStore* store_;
};

class MissionStore : public QObject, public SyncListenerMixin {
    Q_OBJECT
public:
    explicit MissionStore(std::string path, QObject* parent = nullptr);
    ~MissionStore() override;

    const std::string& path() const { return path_; }

    // Runs the load again on the live store (the Today page's refresh).
    void reload();

    // Keeps the log (not owned; it must outlive the store or be detached
    // with nullptr) and answers its catch-up count over the whole day map.
    int attach_task_log(TaskLogObserver* log);
    TaskLogObserver* task_log() const;

    // Sync adapters learn of every save through add_sync_listener (from
    // SyncListenerMixin: held weakly through the owner; a listener whose
    // owner is gone is dropped).  Listeners run after the lock is released.

    // Settles the task in hand on today's list; true when a status changed.
    bool settle_now_today();

    // --- Days (copies) -------------------------------------------------
    std::optional<DailyMission> today_mission() const;
    // The same record shared instead of copied, for a reader on another
    // thread that reads a few of its fields (agent access, per request);
    // nothing when today has no record.
    std::shared_ptr<const DailyMission> today_mission_shared() const;
    std::optional<DailyMission> mission_for(const std::string& date) const;
    bool has_mission_for_today() const;
    std::vector<DailyMission> all_missions() const;

    // Writes a day (its fields, its tasks or both) and answers the stored
    // record after the save.
    DailyMission set_mission(DailyMission day);
    // Writes each day only where its date holds no record yet, with its
    // counters only where the date has none (counters already there stay);
    // one save.  Answers how many days were written.
    int add_days_where_empty(const std::vector<std::pair<DailyMission, DailyStats>>& days);
    // Changes the stored day of that date under the lock, then writes it as
    // set_mission does (one save).  Nothing when the date has no record.
    std::optional<DailyMission> update(const std::string& date, const std::function<void(DailyMission&)>& fn);

    // A day gone by written whole, with the focused minutes its counters
    // show when they show none, in one save.  Nothing, and nothing
    // written, when the date is not before today or already holds a day.
    std::optional<DailyMission> add_day_gone_by(DailyMission day, double focused_minutes);
    DailyMission open_day_without_a_mission();
    bool mark_today_complete(bool silent = false);
    bool reopen_today(bool silent = false);
    bool set_status(const std::string& date, const std::string& status, bool silent = false);
    int seed_recurring_into_today(bool silent = false, bool create_day = false);
    std::vector<HistoryEntry> history(int days = 30, bool include_today = true) const;
    void reset_today();
    bool remove_day(const std::string& date, bool emit_always = false);
    std::optional<json> add_today_allowlist(const std::string& pattern, const std::string& source_response = {},
                                            const std::string& rationale = {});
    bool remove_today_allowlist(const std::string& pattern);

    // --- Counters and the activity log ------------------------------------
    // The four writers here are the program's own bookkeeping (the tick
    // calls them every few seconds): their changes reach the file within a
    // minute, or with the next change of a day, whichever comes first.
    DailyStats today_stats();
    DailyStats get_stats(const std::string& date) const;
    void increment(std::initializer_list<std::pair<std::string_view, double>> amounts);
    void add_minutes(std::string_view kind, double minutes, const std::string& source = {});
    // `at` dates the entry (default: now); the count goes up either way.
    void record_nudge(const std::string& said = {}, const std::string& source = {}, const std::string& why = {},
                      const std::string& kind = "nudge", std::optional<double> at = std::nullopt);
    json today_breakdown() const;
    void log_event(const ActivityEvent& event);
    std::vector<ActivityEvent> today_events(int limit = 50) const;
    std::vector<DigestRow> today_distraction_digest(int top_n = 5) const;
    std::vector<RecurringRow> recurring_distractions(int days = 7, int min_days = 3, int per_day_threshold = 2) const;

    // The date's day, activity lines and counters in one copy.
    DayReading read_day(const std::string& date) const;

    // --- Whole-store access ----------------------------------------------
    // Copies of the stats and event maps in map order (the data export).
    std::vector<std::pair<std::string, DailyStats>> all_stats() const;
    std::vector<std::pair<std::string, std::vector<ActivityEvent>>> all_events() const;
    // Settings' delete-all-activity-data: empties the days, the counters and
    // the activity lines, saves (every task that disappeared gets its delete
    // marker, as in any save) and emits mission_changed and stats_changed.
    void delete_all_activity_data();

    // --- Delete markers and field times (copies) ---------------------------
    std::vector<Tombstone> tombstones() const;
    std::vector<Tombstone> task_tombstones() const;
    // Appends a marker (at now when deleted_at is 0) and keeps the newest
    // 500.  Does not save by itself.
    void record_tombstone(const std::string& date, double deleted_at = 0.0);
    void record_task_tombstone(const std::string& task_id, double deleted_at = 0.0);
    FieldTimes field_times(const std::string& date) const;

    // --- Sync: days (the kind "mission") ------------------------------------
    // Incoming records are saved with the applying flag set, so their stamps
    // are kept as they came; a date that is not a real YYYY-MM-DD calendar
    // date, or lies more than 60 days back, is refused with false.
    // Every held day record (placeholders included), copied under the lock.
    std::vector<DailyMission> sync_missions() const;
    // The day as it travels: its own fields (never its tasks, its source
    // text or the sentences behind its allow entries) and its field times.
    json mission_sync_payload(const DailyMission& day) const;
    // Merges an incoming day field by field; true when anything changed here.
    bool sync_upsert(const json& payload, bool conflict_copy = false);
    // Applies another device's delete of a day's own record.
    bool sync_delete(const std::string& date, double deleted_at = 0.0);

    // --- Sync: tasks (the kind "task", through TaskView) --------------------
    // Every task of every day, each with mission_date set to its day.
    std::vector<Task> all_tasks();
    json task_sync_payload(const Task& task) const;
    bool sync_upsert_task(const json& payload);
    bool sync_delete_task(const std::string& task_id, double deleted_at = 0.0);
    // A labelled copy of the local task placed right after it, made before
    // incoming words overwrite it; the copy's id, or nothing when the words
    // are the same or the task is not held.
    std::optional<std::string> sync_task_conflict_copy(const json& payload);
    TaskView task_view() { return TaskView(*this); }

    // The file's content as the next save would write it, and the same
    // content as a JSON tree.
    std::string document_text() const;
    json document() const;
    // Saves the whole store and waits until the file is written.
    void save();
    // Waits until every change made so far is written (or its write failed).
    void flush();
    // The writer of missions.json (its counts, for tests and benchmarks).
    StoreWriter& writer() { return writer_; }

signals:
    void mission_changed();
    void stats_changed();
    void event_logged(const orvane::json& event);

protected:
    // Set only while an incoming sync record is being saved: its stamps are
    // taken as they came.
    void set_applying(bool on);

private:
    struct Effects {
        bool saved = false;
        bool mission_changed = false;
        bool stats_changed = false;
        std::vector<json> events;
        std::optional<DailyMission> goal_note_day;
    };

    void load_locked(Effects& fx);
    void read_fast_locked(std::string_view text, bool& scrubbed);
    void mend_dates_locked();
    void read_tree_locked(const json& data, bool& scrubbed);
    void clear_locked();
    // Settles, stamps, tells the task log and hands the file to the writer.
    void save_locked(Effects& fx, SaveUrgency urgency = SaveUrgency::Soon);
    void finish(Effects& fx);

    bool settle_now_today_locked();
    void reconcile_tasks(double now);
    void reconcile_days(double now);
    void date_the_fields(const std::string& date, const DailyMission& day, const DayFingerprint* base_fp,
                         double old_stamp, double now, bool status_moved);
    void seed_goal_memory();
    void note_goal(const DailyMission& day);
    void put_day_locked(DailyMission& day, Effects& fx);
    void log_event_locked(const ActivityEvent& event, Effects& fx);
    DailyStats& today_stats_locked();
    json& today_breakdown_locked();
    bool has_task_tombstone(const std::string& id) const;
    std::optional<double> newest_day_tombstone(const std::string& date) const;
    json to_document() const;
    // The file's text in pieces, under the lock: the text written now with
    // the places where kept pieces go in.  Joined outside the lock.
    struct DocumentPieces;
    DocumentPieces document_pieces() const;
    // The file's text for the writer: the pieces are taken under the lock
    // and joined after it is released.
    std::string snapshot_text() const;
    // Publishes today's record for today_mission(); called under the lock
    // after every change that may touch a day.
    void publish_today_locked() const;
    static StoreWriter::Options writer_options();
    // Saves an incoming record: the applying flag is set around the save
    // and cleared even when it fails.
    void save_applying_locked(Effects& fx);
    // Tasks of today's closed day older than the close become "skipped".
    void let_go_what_the_wrap_up_left(const std::string& date);
    std::optional<std::string> make_task_conflict_copy(const std::string& id, const json& payload);
    FieldTime times_here_entry(const std::string& date, const DailyMission* local, std::string_view field,
                               std::optional<double> deleted) const;

    std::string path_;
    mutable std::recursive_mutex mu_;
    DayMap days_;
    OrderedMap<DailyStats> stats_;
    OrderedMap<Versioned<std::vector<ActivityEvent>>> events_;
    OrderedMap<Versioned<json>> breakdown_;
    std::vector<Tombstone> tombstones_;
    std::vector<Tombstone> task_tombstones_;
    OrderedMap<FieldTimes> field_times_;
    // Task id -> (holding date, fingerprint) as of the last save, and the
    // last save that met the id.
    struct SnapshotEntry {
        std::string first;
        Task second;
        std::uint64_t met = 0;
    };
    std::unordered_map<std::string, SnapshotEntry> task_snapshot_;
    // The ids in day order as of the last save (each the snapshot's own key)
    // with their snapshot entries, when no id was held twice
    // (task_order_valid_).
    std::vector<std::pair<const std::string*, SnapshotEntry*>> task_order_;
    bool task_order_valid_ = false;
    std::uint64_t task_walks_ = 0;
    std::unordered_map<std::string, std::pair<DayFingerprint, double>> day_snapshot_;
    std::map<std::string, std::string> goal_memory_;
    bool applying_ = false;
    TaskLogObserver* task_log_ = nullptr;
    mutable std::size_t last_size_ = 0;
    // The file's text per date as last written, so a save writes again only
    // what changed: a day's (kept with the record it was written from and
    // compared with it), the activity lines' and the breakdown's (by version).
    using TextPiece = std::shared_ptr<const std::string>;
    mutable std::unordered_map<std::string, std::pair<DailyMission, TextPiece>> day_text_;
    mutable std::unordered_map<std::string, std::pair<std::uint64_t, TextPiece>> event_text_;
    mutable std::unordered_map<std::string, std::pair<std::uint64_t, TextPiece>> breakdown_text_;
    // Today's record as of the last change of a day.  today_mission() is
    // what the main window reads on the GUI thread, so it reads this instead
    // of taking the lock: a thread logging activity back to back, or the
    // writer taking its snapshot, never keeps the window waiting.
    struct TodayView {
        std::string date;
        std::optional<DailyMission> day;
    };
    mutable std::atomic<std::shared_ptr<const TodayView>> today_view_;
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane

