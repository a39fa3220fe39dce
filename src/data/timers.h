// Timers shared with the phone: countdowns and count-ups.  A record holds
// only what defines a timer (preset, start, length, paused time, end and
// outcome), never a running value; this computer and the phone derive the
// clock from those fields with the same formulas.  TimerStore on
// timers.json is the only writer of that file.
//
// Two clocks.  A timer's own instants (started_at, paused_at, ended_at and
// the pause total made of them) are on the shared clock (sync_clock(),
// core/sync_clock.h): both devices must agree on now, or the one with the
// fast clock would ring early.  The bookkeeping stamps (created_at,
// updated_at, a tombstone's deleted_at) are on this machine's clock, like
// every other store's, because sync compares them with its own push mark.
//
// Lanes: timers run side by side, one active timer per lane.  Only lane 0
// (SHARED_LANE) syncs: the phone holds one active timer at a time and
// would end a second one it was sent.
//
// Nothing here ticks: the header pill settles the store once a second,
// which is what ends a countdown that ran out.  Sync lists, applies and
// restamps from its worker thread, so every operation holds the store's one
// re-entrant lock for its whole run, readers get copies and a restamp is a
// store operation (stamp_updated).  Signals and the sync listeners run after
// the lock is released.
//
// The file is plain JSON, never encrypted: {"timers": [...], "tombstones":
// [...]}, indent 2, every non-ASCII character as a \u escape.  A file that
// cannot be read is set aside as ".bad" and never written over.  A stored or
// pulled value of the wrong kind (a start held as text) is kept exactly as
// it came; such a timer is listed but never settled, and is logged by its
// id only.  Labels never reach the log: a co-work label is the person's own
// sentence.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "core/sync_listeners.h"
#include "data/json_metatype.h"

namespace orvane {

inline constexpr std::string_view TIMERS_FILE = "timers.json";
inline constexpr std::size_t KEEP_TIMERS = 60;
inline constexpr std::size_t MAX_TOMBSTONES = 500;
// How long after its true end a countdown that finished here still rings.
inline constexpr double RING_GRACE_S = 90.0;
inline constexpr int SHARED_LANE = 0;
inline constexpr std::array<const char*, 5> PRESETS{"pomodoro", "break", "flow", "custom", "cowork"};
inline constexpr std::array<const char*, 2> MODES{"countdown", "countup"};
inline constexpr std::array<const char*, 4> OUTCOMES{"", "finished", "stopped", "replaced"};

struct QuickPreset {
    const char* preset;
    const char* mode;
    const char* label;
    long long length_sec;
};
// The one-click timers of the pill's menu, in menu order.
inline constexpr std::array<QuickPreset, 4> QUICK_PRESETS{{
    {"pomodoro", "countdown", "Pomodoro", 1500},
    {"break", "countdown", "Break", 300},
    {"flow", "countup", "Flow", 0},
    {"custom", "countdown", "50 minutes", 3000},
}};

// "1 minute", "40 minutes": the whole number of minutes, at least 1.
std::string minutes_label(double minutes);
// "MM:SS" below an hour, "H:MM:SS" from one up; cut to whole seconds, a
// negative or non-finite value reads as 0.
std::string format_clock(double seconds);
// This machine's epoch seconds: the bookkeeping clock.
double stamp();

struct Timer {
    std::string id;
    std::string preset = "custom";
    std::string mode = "countdown";
    std::string label;
    long long length_sec = 0;
    double started_at = 0.0;
    double paused_at = 0.0;
    double paused_total_sec = 0.0;
    double ended_at = 0.0;
    std::string outcome;
    std::string device = "desktop";
    long long lane = 0;
    double created_at = 0.0;
    double updated_at = 0.0;
    // Fields whose stored value was of another kind, kept as they came; the
    // typed member then holds its neutral value.
    json odd = json::object();

    // A fresh record: a new id, created and updated now (this machine).
    Timer();

    bool countdown() const { return mode == "countdown"; }
    bool active() const { return ended_at == 0.0 && !odd.contains("ended_at"); }
    bool paused() const { return active() && paused_at > 0; }
    // Every instant holds a number: only such a timer is settled.
    bool readable() const;
    double elapsed(double now) const;
    double remaining(double now) const;
    double final_elapsed(double now) const;
    double true_end() const;
    bool is_overdue(double now) const;
    // The 14 fields in their order.
    json to_dict() const;
    // Undeclared keys are ignored (and count as left out), missing ones take
    // the defaults;
    // paused_total_sec, length_sec and lane are converted, the rest taken as
    // they are.  Throws RecordError for a value that is no mapping.
    static Timer from_dict(const json& mapping);
};

// What a new timer holds.
struct NewTimer {
    std::string preset = "custom";
    std::string mode = "countdown";
    std::string label;
    long long length_sec = 0;
    std::string device = "desktop";
    double started_at = 0.0;        // 0: now, on the shared clock
    std::optional<long long> lane;  // none: the lowest free lane
};

// The name a timer goes by: "Co-work: {label}" (or "Co-work") for a co-work
// timer, else its trimmed label; without one "Stopwatch" for a count-up and
// "Timer" for a countdown, or "Timer" for both when `by_mode` is false (the
// header pill's word).
std::string timer_title(const Timer& t, bool by_mode = true);

class TimerStore : public QObject, public SyncListenerMixin {
    Q_OBJECT
public:
    // An empty path keeps the timers in memory only.
    explicit TimerStore(std::string path, QObject* parent = nullptr);
    ~TimerStore() override;

    const std::string& path() const { return path_; }

    // --- Reading (copies; `now` 0 is the shared clock's now) ---------------
    // Every timer, or one lane's, newest start first.
    std::vector<Timer> all(std::optional<long long> lane = std::nullopt) const;
    std::optional<Timer> get(std::string_view id) const;
    // The active timers, the one ending next first.
    std::vector<Timer> active_all(double now = 0) const;
    std::optional<Timer> active(double now = 0) const;
    // The first of active_all and how many there are, copying only that
    // one (the header asks every second, whatever the store holds).
    struct Lead {
        std::optional<Timer> first;
        int count = 0;
    };
    Lead active_lead(double now = 0) const;
    std::optional<Timer> active_in_lane(long long lane = SHARED_LANE) const;
    std::optional<Timer> shared() const { return active_in_lane(SHARED_LANE); }
    std::optional<Timer> active_by_preset(std::string_view preset) const;
    long long free_lane() const;
    // The ended timers, newest end first, at most max(0, limit).
    std::vector<Timer> recent_ended(int limit = 5) const;
    std::vector<json> tombstones() const;

    // --- Changes (`now` 0 is the shared clock's now) ------------------------
    Timer start(const NewTimer& fields);
    bool pause(std::string_view id, double now = 0);
    bool resume(std::string_view id, double now = 0);
    bool stop(std::string_view id, std::string_view outcome = "stopped", double now = 0);
    // Ends every countdown that ran out (at its true end) and every timer
    // that shares a lane with a newer one; the changed timers, finished
    // ones first.
    std::vector<Timer> settle(double now = 0);
    // Removes it and records a tombstone.
    bool remove(std::string_view id);
    // Appends a tombstone and keeps the newest 500; does not save.
    void record_tombstone(std::string_view id, std::optional<double> deleted_at = std::nullopt);

    // --- Sync ---------------------------------------------------------------
    bool sync_upsert(const json& payload);
    bool sync_delete(std::string_view id, double deleted_at = 0.0);
    // A timer holds no words worth keeping twice: last write wins.
    std::optional<std::string> sync_conflict_copy(const json&) { return std::nullopt; }
    // Sets updated_at to the server's stamp and saves, in one locked step.
    bool stamp_updated(std::string_view id, double updated_at, std::optional<double> expected = std::nullopt);
    // Saves (and tells the sync listeners), as after a change.
    void save();

    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }
    // The file's content as the next save writes it.
    std::string document_text() const;

signals:
    void timer_added(const orvane::json& timer);
    void timer_updated(const orvane::json& timer);
    void timer_removed(const QString& id);

private:
    struct Effects {
        bool saved = false;
        std::vector<json> added;
        std::vector<json> updated;
        std::vector<std::string> removed;
    };
    void load_locked();
    void prune_locked();
    Timer* find_locked(std::string_view id);
    // Ends all but the newest active timer of the lane; the indexes ended.
    std::vector<std::size_t> sweep_lane_locked(long long lane, double now, double& at_stamp);
    void save_locked(Effects& fx);
    void finish(Effects& fx);
    void record_tombstone_locked(const std::string& id, double deleted_at);
    bool drop_tombstones_locked(std::string_view id);
    template <class F>
    bool change_one(std::string_view id, F&& fn);
    static StoreWriter::Options writer_options();

    const std::string path_;
    mutable std::recursive_mutex mu_;
    std::vector<Timer> timers_;
    std::vector<json> tombstones_;
    StoreWriter writer_;  // last: goes first and writes what is still pending
};

}  // namespace orvane
