// BrainDumpStore: the captures of the brain dump on brain_dump.json, their
// category, topic, status and pin, the stale-archive pass, delete markers
// (tombstones) and the store side of sync (kind "brain_dump").
//
// Every capture road (the Brain Dump tab, quick capture, the calm-down
// dialog, agent access) adds here; sync calls in from its worker thread.
// One mutex guards the captures, the tombstones and each change made to
// them; the file is written by the store's writer (core/store_writer.h) on
// its own thread, so no caller waits on the disk.  Readers get copies.
// Signals and the sync listeners run after the lock is released, on the
// calling thread (Qt queues them to receivers on other threads).
//
// The file goes through write_text_atomic, so encryption at rest covers it;
// a file that cannot be decrypted is set aside by the store-file layer
// before the next save, a file that does not parse is set aside as ".bad".
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "core/sync_listeners.h"
#include "data/capture_reads.h"
#include "data/json_metatype.h"

namespace orvane {

inline constexpr std::string_view BRAIN_DUMP_FILE = "brain_dump.json";
inline constexpr std::size_t BRAIN_DUMP_MAX_ITEMS = 2000;
inline constexpr std::size_t BRAIN_DUMP_MAX_TOMBSTONES = 500;
inline constexpr std::string_view BRAIN_DUMP_DEFAULT_CATEGORY = "note";

// The statuses the store writes.
inline constexpr std::string_view CAPTURE_OPEN = "open";
inline constexpr std::string_view CAPTURE_DONE = "done";
inline constexpr std::string_view CAPTURE_ARCHIVED = "archived";

// Logged at start-up when the stale-archive pass archived something.
inline constexpr std::string_view BRAIN_DUMP_AUTO_ARCHIVED = "[brain_dump] auto-archived %d stale item(s)";

// The category as stored: one of the five, else "note".
std::string capture_category(std::string_view category);

struct BrainDumpItem {
    std::string id;
    std::string content;
    std::string category{BRAIN_DUMP_DEFAULT_CATEGORY};
    std::string topic;
    std::string status{CAPTURE_OPEN};
    bool pinned = false;
    double created_at = 0.0;
    double updated_at = 0.0;
    // Facts read out of the capture (when, estimated_minutes, alarm_at_ts,
    // appointment_at_ts, travel_minutes, prep_buffer_minutes) and whatever
    // else an answer carried.  Always a mapping.
    json extra = json::object();

    // A fresh capture: a new id, created and updated at the clock's now.
    BrainDumpItem();

    template <class F>
    void fields(F& f) {
        f("id", id)("content", content)("category", category)("topic", topic)("status", status)("pinned", pinned)(
            "created_at", created_at)("updated_at", updated_at)("extra", extra);
    }

    // The stored and wire form: the nine fields in order.
    json to_json() const;
    // Keys the record does not declare are dropped, missing ones take their
    // defaults; throws RecordError for a value that is no mapping.
    static BrainDumpItem from_json(const json& j);
    // All nine fields equal (mappings in `extra` compared without regard to
    // key order).
    bool operator==(const BrainDumpItem& other) const;
};

struct BrainDumpTombstone {
    std::string id;
    double deleted_at = 0.0;
    bool operator==(const BrainDumpTombstone&) const = default;
};

class BrainDumpStore : public QObject, public BrainDumpReader, public SyncListenerMixin {
    Q_OBJECT
public:
    explicit BrainDumpStore(std::string path, QObject* parent = nullptr);
    ~BrainDumpStore() override;

    // The file's path (sync keeps its own file beside it).
    const std::string& path() const { return path_; }

    // --- Reading (copies) ---------------------------------------------
    // The captures with that status (nothing: every status), in storage order.
    std::vector<BrainDumpItem> all(const std::optional<std::string>& status = std::string(CAPTURE_OPEN)) const;
    std::vector<BrainDumpItem> by_category(std::string_view category,
                                           const std::optional<std::string>& status = std::string(CAPTURE_OPEN)) const;
    // Captures at that status whose content or category contains the
    // trimmed query, without regard to case; a blank query gives them all.
    std::vector<BrainDumpItem> search(std::string_view query,
                                      const std::optional<std::string>& status = std::string(CAPTURE_OPEN)) const;
    std::vector<BrainDumpTombstone> tombstones() const;
    // BrainDumpReader: all() as mappings.
    std::vector<json> records(const std::optional<std::string>& status = std::string(CAPTURE_OPEN)) const override;

    // --- Changes --------------------------------------------------------
    // Appends an open capture (content trimmed, a category outside the five
    // stored as "note").  Past 2000 captures the list is reordered (open
    // first, then the rest; newest first within each) and cut to 2000.  The
    // cut is this computer's own: the captures cut off get no tombstone
    // (sync would delete them on every device), and for the rest of the run
    // sync does not bring back a copy of one that is no newer than the cut.
    BrainDumpItem add(std::string_view content, std::string_view category = BRAIN_DUMP_DEFAULT_CATEGORY,
                      const json& extra = json::object());
    // Sets every given field the record declares (other names are ignored),
    // then stamps updated_at.  Nothing for an absent id.
    std::optional<BrainDumpItem> update(std::string_view id, const json& fields);
    // One step under the lock: sets the given fields (all but `extra`) and
    // merges `extra` into the capture's own (its keys win, the others
    // stay), then stamps updated_at.  Two writers of `extra` (the category
    // answer and a reminder's alarm) land in either order without losing
    // each other's keys.  Nothing for an absent id.
    std::optional<BrainDumpItem> merge_extra(std::string_view id, const json& extra,
                                             const json& fields = json::object());
    std::optional<BrainDumpItem> mark_done(std::string_view id);
    std::optional<BrainDumpItem> archive(std::string_view id);
    std::optional<BrainDumpItem> toggle_pin(std::string_view id);
    // Archives open, unpinned captures last changed more than `days` ago;
    // answers how many.  0 or less does nothing.
    int archive_stale(int days);
    // Removes the capture and leaves a tombstone; false for an absent id.
    bool remove(std::string_view id);
    // Appends a tombstone (at now when deleted_at is not given) and keeps the
    // newest 500.  Does not save by itself.
    void record_tombstone(std::string_view id, std::optional<double> deleted_at = std::nullopt);
    // Puts captures back as they were (the undo of a delete); ids already
    // present are skipped.  Answers how many went in.
    std::size_t restore(const std::vector<BrainDumpItem>& items);
    // The same from mappings (decoded as on load; a value that is no
    // mapping is skipped).
    std::size_t restore(const std::vector<json>& items);
    // Tombstones every capture and empties the list.
    void clear();

    // --- Sync -------------------------------------------------------------
    bool sync_upsert(const json& payload);
    std::optional<std::string> sync_conflict_copy(const json& payload);
    bool sync_delete(std::string_view id, double deleted_at = 0.0);
    // Sets the capture's updated_at to the server's stamp and saves, in one
    // step under the lock.  False when no capture has that id.
    bool stamp_updated(std::string_view id, double updated_at, std::optional<double> expected = std::nullopt);

    // Waits until every change made so far is written (or its write failed).
    void flush();
    // The writer of brain_dump.json (its counts, for tests and benchmarks).
    StoreWriter& writer() { return writer_; }
    // The file's content as the next save writes it.
    std::string document_text() const;

signals:
    void item_added(const orvane::json& capture);
    void item_updated(const orvane::json& capture);
    void item_removed(const QString& id);
    void items_cleared();

private:
    struct Effects {
        bool saved = false;
        std::vector<json> added;
        std::vector<json> updated;
        std::vector<std::string> removed;
        bool bulk = false;
    };

    void load_locked();
    void save_locked(Effects& fx);
    void finish(Effects& fx);
    void record_tombstone_locked(const std::string& id, double deleted_at);
    void drop_tombstones_locked(std::string_view id);
    void apply_cap_locked();
    std::optional<BrainDumpItem> change(std::string_view id, const json& fields, bool flip_pin,
                                        const json& merged = json());
    BrainDumpItem* find_locked(std::string_view id);
    std::size_t restore_decoded(std::vector<BrainDumpItem> items);
    std::string write_document_locked() const;
    static StoreWriter::Options writer_options();

    const std::string path_;
    mutable std::mutex mu_;
    std::vector<BrainDumpItem> items_;
    std::vector<BrainDumpTombstone> tombstones_;
    // The captures the cap cut off this run, with the time of the cut.
    std::vector<BrainDumpTombstone> capped_;
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane
