// TaskLog: one entry for every task ever written on any day, and what
// became of it (done, not done, removed, brought forward, let go), kept on
// task_log.json until the person clears it.  The mission store keeps only
// 60 days, so the log is its own store.
//
// It learns everything from the mission store: the whole day map when it
// is attached (catch_up), after every save (observe) and when a whole day
// is dropped (note_day_removed).  Those calls come with the store's lock
// held; the log then takes its own lock (always in that order) and never
// calls back into the store.  Its file is written by its own background
// writer, never under the store's lock, encrypted at rest like missions.json.
// No task title ever goes to the application log.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "data/mission_store.h"
#include "data/task_log_reads.h"

namespace orvane {

inline constexpr std::string_view TASK_LOG_FILE = "task_log.json";
inline constexpr std::string_view STATE_OPEN = "open";
inline constexpr std::string_view STATE_DONE = "done";
inline constexpr std::string_view STATE_SKIPPED = "skipped";
inline constexpr std::string_view STATE_REMOVED = "removed";
inline constexpr std::string_view TASK_LOG_UNREADABLE = "Task log unreadable (%s); setting it aside";

// "completed"/"done" -> done, "skipped" -> skipped, anything else -> open.
std::string state_for_status(std::string_view status);
// The row label of an entry on `today` (empty: the local date).
std::string outcome_label(const json& entry, const std::string& today = {});
// "brought forward", "let go" or empty text.
std::string outcome_note(const json& entry);
// White space runs made one blank, trimmed, lower-cased.
std::string title_key(std::string_view title);
// The unfinished tasks of days before `today` among entries read from the
// log (the newest entry of each title that is still open or skipped, not
// let go, brought forward or recurring), newest day first: what
// TaskLog::unfinished_earlier answers, for a reader that already holds the
// entries.
std::vector<json> unfinished_earlier_in(const std::vector<json>& entries, const std::string& today);

class TaskLog : public TaskLogObserver, public TaskLogReader {
public:
    explicit TaskLog(std::string path);
    ~TaskLog() override;
    TaskLog(const TaskLog&) = delete;
    TaskLog& operator=(const TaskLog&) = delete;

    const std::string& path() const { return path_; }

    std::vector<json> entries() const override;
    // Under the log's lock: `fn` must not call the log or the mission store.
    void visit_entries(const std::function<void(const json&)>& fn) const override;
    std::optional<json> get(const std::string& id) const;
    std::size_t size() const;
    // Day groups, newest date first (undated last): {date, entries, done,
    // counted, removed, hidden}.
    std::vector<json> days(bool include_removed = false) const;
    std::vector<json> unfinished_earlier(const std::string& today) const;
    json unfinished_earlier() override;
    std::vector<json> waiting_older_than(int days = 7, const std::string& today = {}) const;
    // {tasks, done, days, removed}.
    json totals() const;
    // {tasks, days}: what a clear would take.
    json before(const std::string& today = {}) const;
    double cleared_at() const;

    bool mark_brought_forward(const std::string& earlier_id, const std::string& copy_id);
    bool let_go(const std::string& id);
    std::vector<std::string> let_go_many(const std::vector<std::string>& ids, const std::string& how = {});
    std::vector<std::string> undo_let_go(const std::vector<std::string>& ids);
    std::optional<json> clear_before(const std::string& today = {});
    int undo_clear(const json& record);

    int catch_up(const DayMap& days) override;
    void observe(const DayMap& days, int keep_days) override;
    // observe, answering whether the log changed.
    bool look(const DayMap& days, int keep_days = KEEP_DAYS);
    void note_day_removed(const std::string& date, const std::vector<std::string>& task_ids) override;

    // A number that moves at every change of the log: a reader that keeps
    // what it read may keep it while this stays the same.
    std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

    // Waits until every change so far is written.
    void flush();
    StoreWriter& writer() { return writer_; }

private:
    struct Seen {
        std::string date, title, state;
        bool recurring = false;
        // The walk that last met this id, and where its entry sat in the log
        // when last looked up (valid while `entry_epoch` is the log's index
        // epoch); neither is part of what is compared.
        mutable std::uint64_t met = 0;
        mutable std::size_t entry = 0;
        mutable std::uint64_t entry_epoch = 0;
        bool operator==(const Seen& o) const {
            return date == o.date && title == o.title && state == o.state && recurring == o.recurring;
        }
    };
    using Snapshot = std::unordered_map<std::string, Seen>;
    using Node = Snapshot::value_type;

    static Snapshot snapshot_of(const DayMap& days);
    // Whether `seen` is what snapshot_of gives for the task held on `date`,
    // compared without building it.
    static bool seen_as(const Seen& seen, const std::string& date, const Task& t);
    // The day map walked against the last snapshot, which must exist: every
    // id met gets the walk's number, and `walked_` gets its node (null for an
    // id the snapshot lacks) in the day map's order.  Stops at an id met
    // twice.
    struct Walk {
        std::uint64_t number = 0;
        std::size_t met = 0;
        bool differs = false;
        bool twice = false;
    };
    Walk walk_against_last(const DayMap& days);
    // The look after such a walk found a change and no id held twice: the
    // snapshot is brought up to date in place, over the walk's nodes.
    bool look_in_place(const DayMap& days, int keep_days, std::uint64_t walk);
    // One task held now, against what the last look saw of it (null: not
    // seen then); true when its entry changed.
    bool note_task(const std::string& id, const Seen& seen, const Seen* was, double t);
    // One task the last look saw and the store holds no more.
    bool note_gone(const std::string& id, const Seen& seen, const std::string& cutoff, const DayMap& days, double t);
    void load();
    std::string file_text() const;
    json* find(const std::string& id);
    const json* find(const std::string& id) const;
    // The entry of a snapshot node, through the place it was last found at.
    const json* logged(const Node& node) const;
    // The snapshot's nodes are no longer in a known order (some were erased
    // or the snapshot replaced).
    void forget_order() { order_.clear(); }
    void append(json entry);
    void reindex();
    void changed();

    std::string path_;
    mutable std::recursive_mutex mu_;
    std::vector<json> entries_;
    std::unordered_map<std::string, std::size_t> index_;
    std::optional<Snapshot> last_;
    mutable std::uint64_t walks_ = 0;
    // The snapshot's nodes in the order the last look met them: the next walk
    // meets the same ids in the same order nearly always, and follows this
    // instead of hashing each id.  Empty when not known.
    mutable std::vector<Node*> order_;
    mutable std::vector<Node*> walked_;
    // Bumped whenever an entry may have moved in `entries_`.
    std::uint64_t index_epoch_ = 1;
    double backfilled_at_ = 0.0;
    std::unordered_set<std::string> ignored_;
    double cleared_at_ = 0.0;
    std::atomic<std::uint64_t> changes_{0};
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane
