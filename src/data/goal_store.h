// GoalStore: the person's goals on goals.json, a tree by horizon (year down
// to day) whose progress rolls up from the leaves, with delete markers
// (tombstones) and the store side of sync (kind "goal").
//
// The GUI thread reads and edits the goals while the sync worker calls the
// sync contract on its own thread: one mutex guards the goals and the
// tombstones, every operation (readers included) holds it for its whole run,
// and readers get copies.  `changed` and the sync listeners run after the
// lock is released, on the calling thread.  The file is written by the
// store's writer (core/store_writer.h) on its own thread: plain UTF-8 with
// non-ASCII as it is, indented by 2, never encrypted at rest.
//
// Parent links may loop (a synced record, or an edit made elsewhere): every
// walk keeps the goals it has visited and ends.  A goal on a loop is neither
// a root nor anyone's child, like a goal whose parent is missing.
#pragma once

#include <QObject>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "core/sync_listeners.h"
#include "data/goal_reads.h"

namespace orvane {

inline constexpr std::string_view GOALS_FILE = "goals.json";
inline constexpr std::size_t GOAL_MAX_TOMBSTONES = 500;
inline constexpr std::size_t GOAL_TITLE_CHARS = 200;
inline constexpr std::size_t GOAL_NOTES_CHARS = 1000;
inline constexpr std::size_t GOAL_LABEL_CHARS = 40;
inline constexpr int ROADMAP_DIGEST_ROOTS = 6;

// Coarse to fine; VALID_HORIZONS (goal_reads.h) adds "custom".
inline constexpr const char* HORIZONS[] = {"year", "half_year", "quarter", "month", "week", "day"};
inline constexpr const char* DEFAULT_HORIZON = "month";
inline constexpr const char* GOAL_ACTIVE = "active";
inline constexpr const char* GOAL_COMPLETED = "completed";
// The words of a goal: only they decide whether a sync conflict keeps a copy.
inline constexpr const char* GOAL_TEXT_FIELDS[] = {"title", "notes"};

// The next finer horizon; nothing after "day", for "custom" or unknown text.
std::optional<std::string> next_horizon(std::string_view horizon);

struct Goal {
    std::string id;
    std::string title;
    std::string horizon = DEFAULT_HORIZON;
    std::optional<std::string> parent_id;
    std::string status = GOAL_ACTIVE;
    std::string notes;
    std::string target_date;
    std::string custom_label;
    long long order = 0;
    double created_at = 0.0;
    double updated_at = 0.0;

    // A fresh goal: a new id, created and updated at the clock's now.
    Goal();

    template <class F>
    void fields(F& f) {
        f("id", id)("title", title)("horizon", horizon)("parent_id", parent_id)("status", status)("notes", notes)(
            "target_date", target_date)("custom_label", custom_label)("order", order)("created_at", created_at)(
            "updated_at", updated_at);
    }

    // The stored and wire form: the eleven fields in order.
    json to_json() const;
    // Unknown keys are ignored, missing ones take their defaults (a fresh id
    // when there is none); throws RecordError for a value that is no mapping.
    static Goal from_json(const json& j);
    bool operator==(const Goal&) const = default;
};

struct GoalTombstone {
    std::string id;
    double deleted_at = 0.0;
    bool operator==(const GoalTombstone&) const = default;
};

// What `add` takes besides the title.
struct NewGoal {
    std::string horizon = DEFAULT_HORIZON;
    std::optional<std::string> parent_id;
    std::string notes;
    std::string target_date;
    std::string custom_label;
};

class GoalStore : public QObject, public GoalReader, public SyncListenerMixin {
    Q_OBJECT
public:
    explicit GoalStore(std::string path, QObject* parent = nullptr);
    ~GoalStore() override;

    const std::string& path() const { return path_; }

    // --- Reading (copies) -------------------------------------------------
    std::optional<Goal> get(std::string_view id) const;
    // Every goal in store order.
    std::vector<Goal> goals() const;
    // The children of a goal (of nothing: the roots), by (order, created_at).
    std::vector<Goal> children_of(const std::optional<std::string>& parent_id) const;
    // True when every leaf below is completed (a leaf: its own status).
    bool is_complete(std::string_view id) const;
    // 0.0 to 1.0: a leaf scores 1 when completed, a parent the plain mean of
    // its children's scores.
    double progress_of(std::string_view id) const;
    // One line for prompts: the first `max_roots` unfinished root goals.
    std::string roadmap_digest(int max_roots) const;
    // How many ancestors the goal has (0 for a root).
    int depth(std::string_view id) const;
    std::vector<GoalTombstone> tombstones() const;

    // GoalReader (and the sync contract's `all`): the record forms.
    std::vector<json> all() const override;
    std::vector<json> roots() const override;
    std::vector<json> children(const std::string& goal_id) const override;
    double progress(const std::string& goal_id) const override { return progress_of(goal_id); }
    std::string roadmap_digest() const override { return roadmap_digest(ROADMAP_DIGEST_ROOTS); }

    // --- Changes ------------------------------------------------------------
    // Title trimmed and cut to 200 characters, notes cut to 1000, the custom
    // label trimmed and cut to 40; an unknown horizon becomes "month"; the
    // goal goes last among its siblings.  The parent is not checked.
    Goal add(std::string_view title, const NewGoal& more = {});
    // Sets each named field the record has (other names are ignored; the id
    // never changes), then stamps updated_at.  A parent_id that would close
    // a loop is refused (logged with the goal id) and the old parent kept.
    // Nothing for an unknown id.
    std::optional<Goal> update(std::string_view id, const json& fields);
    // Sets the status (with `cascade`, of every goal below too) in one save.
    void set_status(std::string_view id, std::string_view status, bool cascade = false);
    // Removes the goal and everything below it, each with a tombstone.
    void remove(std::string_view id);
    // Appends a tombstone (at now when not given), keeping the newest 500.
    void record_tombstone(std::string_view id, std::optional<double> deleted_at = std::nullopt);

    // --- Sync -----------------------------------------------------------------
    bool sync_upsert(const json& payload);
    bool sync_delete(std::string_view id, double deleted_at = 0.0);
    std::optional<std::string> sync_conflict_copy(const json& payload);
    // After a push: updated_at becomes the server's stamp and the file is
    // saved, in one locked step; with `expected`, only while updated_at
    // still equals it.  False for an unknown id or a moved time.
    bool stamp_updated(std::string_view id, double updated_at, std::optional<double> expected = std::nullopt);

    // Waits until every change made so far is written (or its write failed).
    void flush();
    StoreWriter& writer() { return writer_; }
    // The file's content as the next save writes it.
    std::string document_text() const;

signals:
    void changed();

private:
    struct Tree;

    void load_locked();
    void save_locked();
    void finish(bool saved, bool emit_changed);
    // The links as they are now, built once after each change.
    const Tree& tree_locked() const;
    std::vector<std::size_t> subtree_locked(std::string_view id) const;
    void record_tombstone_locked(const std::string& id, double deleted_at);
    Goal* find_locked(std::string_view id);
    const Goal* find_locked(std::string_view id) const;
    bool closes_loop_locked(const std::string& id, const std::string& parent) const;
    std::string write_document_locked() const;

    const std::string path_;
    mutable std::mutex mu_;
    std::vector<Goal> goals_;
    std::vector<GoalTombstone> tombstones_;
    mutable std::shared_ptr<const Tree> tree_;  // null: build again
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane
