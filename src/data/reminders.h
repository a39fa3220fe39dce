// Reminders: time-anchored prompts on this computer's clock, optionally
// repeating on chosen weekdays, optionally travel-aware.  ReminderStore on
// reminders.json is the only writer of that file.
//
// The store fires nothing itself: the application takes due() once a
// minute and hands it to the firing side, which shows each reminder and
// then rolls a repeating one forward (reschedule_repeat) or marks a
// one-shot fired.  Sync (kind "reminder") lists, applies and restamps
// records from its worker thread, so every operation holds the store's one
// re-entrant lock for its whole run, readers get copies and a restamp is a
// store operation (stamp_updated).  Signals and the sync listeners run
// after the lock is released.
//
// The file is plain JSON, never encrypted: {"reminders": [...],
// "tombstones": [...]}, indent 2, every non-ASCII character as a \u escape.
// A file that cannot be read is set aside as ".bad" and never written over.
// A stored or pulled value of the wrong kind (a time held as text, a null
// time) is kept exactly as it came; such a reminder is never due and never
// pruned, and is logged by its id only.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "core/sync_listeners.h"
#include "data/json_metatype.h"
#include "data/planning_reads.h"

namespace orvane {

inline constexpr std::string_view REMINDERS_FILE = "reminders.json";
// After a load, at most this many finished reminders stay beside the waiting ones.
inline constexpr std::size_t KEEP_REMINDERS = 60;
inline constexpr std::size_t REMINDER_MAX_TOMBSTONES = 500;

inline constexpr const char* REMINDER_PENDING = "pending";
inline constexpr const char* REMINDER_SNOOZED = "snoozed";
inline constexpr const char* REMINDER_FIRED = "fired";
inline constexpr const char* REMINDER_DISMISSED = "dismissed";

// The weekdays (Monday 0 .. Sunday 6) a repeat rule fires on: "daily" gives
// all seven, "days:mon,wed" the named ones (each name read by its first three
// letters; unknown names ignored).  Anything else, and a "days:" list of only
// unknown names, gives none: a one-shot item.
std::set<int> parse_repeat_days(std::string_view repeat);

// The first moment strictly after `now` on one of `days` at the local time
// of day of `fire_at` (the wall-clock time holds across a change of daylight
// saving time); 0.0 when none of the nine days from now's date qualifies.
double next_repeat_fire(double fire_at, const std::set<int>& days, double now);

struct Reminder {
    std::string id;
    std::string content;
    double fire_at = 0.0;
    double created_at = 0.0;
    double updated_at = 0.0;
    std::string source = "manual";
    std::string repeat;
    std::string status = REMINDER_PENDING;
    double fired_at = 0.0;
    double snoozed_until = 0.0;
    std::string fire_mode = "default";
    std::string notes;
    double appointment_at = 0.0;
    long long travel_minutes = 0;
    long long prep_buffer_minutes = 0;
    // Fields whose stored value was of another kind, kept as they came; the
    // typed member then holds a neutral value (0, empty text).
    json odd = json::object();

    // A fresh record: a new id, created and updated now.
    Reminder();

    // Pending or snoozed.
    bool waiting() const;
    // Every time field holds a number.
    bool times_readable() const;
    bool is_travel_aware() const { return appointment_at > 0 && travel_minutes > 0; }
    bool is_due(double now) const;
    bool is_snoozed_and_due(double now) const;
    // The 15 fields in their order.
    json to_dict() const;
    // Undeclared keys are ignored (and count as left out), missing ones take the defaults (a missing
    // id a fresh one); values are taken over without conversion.  Throws
    // RecordError for a value that is no mapping.
    static Reminder from_dict(const json& mapping);
};

// When the reminder goes off on the local date `day` ("YYYY-MM-DD"), or
// nothing: a waiting reminder on the date of its first time (its snooze for
// a snoozed one), and a repeating one on later matching weekdays at the
// time of day of its fire_at.
std::optional<double> goes_off_on(const Reminder& r, std::string_view day);

// What a new reminder holds besides its defaults.
struct NewReminder {
    std::string content;
    double fire_at = 0.0;
    std::string source = "manual";
    std::string fire_mode = "default";
    std::string notes;
    double appointment_at = 0.0;
    long long travel_minutes = 0;
    long long prep_buffer_minutes = 0;
    std::string repeat;
};

class ReminderStore : public QObject, public ReminderReader, public SyncListenerMixin {
    Q_OBJECT
public:
    explicit ReminderStore(std::string path, QObject* parent = nullptr);
    ~ReminderStore() override;

    const std::string& path() const { return path_; }

    // --- Reading (copies) -------------------------------------------------
    // Every reminder, newest created_at first.
    std::vector<Reminder> all() const;
    // The waiting reminders in store order.
    std::vector<Reminder> waiting() const;
    // ReminderReader: the waiting reminders as mappings.
    std::vector<json> pending() const override;
    // The reminders to fire now, earliest first (fire_at, or snoozed_until
    // for a snoozed one); `now` 0 is the clock's now.
    std::vector<Reminder> due(double now = 0) const;
    std::optional<Reminder> get(std::string_view id) const;
    std::vector<json> tombstones() const;

    // --- Changes ------------------------------------------------------------
    // Refuses nothing: empty words and past times are the callers' to refuse.
    Reminder add(const NewReminder& fields);
    // Rolls a repeating reminder to its next matching day after now; false
    // for a one-shot, an unknown id, or no next time.
    bool reschedule_repeat(std::string_view id, double now = 0);
    void mark_fired(std::string_view id);
    // Snoozes for at least one minute, whatever the status.
    void snooze(std::string_view id, double minutes);
    void dismiss(std::string_view id);
    // Only a waiting reminder; new content is trimmed and must not be empty
    // (else nothing changes).  A new time makes it pending again.
    std::optional<Reminder> update(std::string_view id, std::optional<std::string> content = std::nullopt,
                                   std::optional<double> fire_at = std::nullopt);
    // Removes it and records a tombstone; an unknown id changes nothing.
    void remove(std::string_view id);
    // Puts reminders back exactly as passed (the undo of a remove); ids the
    // store holds are skipped.  Answers how many came back.
    std::size_t restore(const std::vector<Reminder>& items);
    std::size_t restore(const std::vector<json>& items);
    // Appends a tombstone and keeps the newest 500; does not save.
    void record_tombstone(std::string_view id, std::optional<double> deleted_at = std::nullopt);

    // --- Sync ---------------------------------------------------------------
    bool sync_upsert(const json& payload);
    bool sync_delete(std::string_view id, double deleted_at = 0.0);
    std::optional<std::string> sync_conflict_copy(const json& payload);
    // Sets updated_at to the server's stamp and saves, in one locked step.
    bool stamp_updated(std::string_view id, double updated_at, std::optional<double> expected = std::nullopt);
    // Saves (and tells the sync listeners), as after a change.
    void save();

    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }
    // The file's content as the next save writes it.
    std::string document_text() const;

signals:
    void reminder_added(const orvane::json& reminder);
    void reminder_updated(const orvane::json& reminder);
    void reminder_removed(const QString& id);

private:
    struct Effects {
        bool saved = false;
        std::vector<json> added;
        std::vector<json> updated;
        std::vector<std::string> removed;
    };
    void load_locked();
    void prune_locked();
    Reminder* find_locked(std::string_view id);
    void save_locked(Effects& fx);
    void finish(Effects& fx);
    void record_tombstone_locked(const std::string& id, double deleted_at);
    bool drop_tombstones_locked(std::string_view id);
    template <class F>
    void change_one(std::string_view id, F&& fn);
    static StoreWriter::Options writer_options();

    const std::string path_;
    mutable std::recursive_mutex mu_;
    std::vector<Reminder> reminders_;
    std::vector<json> tombstones_;
    StoreWriter writer_;  // last: goes first and writes what is still pending
};

}  // namespace orvane
