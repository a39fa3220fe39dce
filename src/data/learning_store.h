// LearningStore: the person's flashcards on learning.json, their SM-2
// schedules, today's review counters, deck operations and the store side of
// sync (kind "learning_card").
//
// Readers get copies (all, get, due, next_due).  Every change goes through a
// store operation that holds the store's one lock around the cards, the
// tombstones and the counters, and hands the file to the store's writer
// (core/store_writer.h), which writes it on its own thread within a second;
// no caller waits on the disk.  Signals and the sync listeners run after the
// lock is released, on the calling thread (Qt queues them to receivers on
// other threads).
//
// The file is always plain JSON (never encrypted at rest); clips live flat
// in the folder learning_media beside it and cards name them by base name
// only.  The store never deletes a clip.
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
#include "core/settings.h"
#include "core/store_writer.h"
#include "core/sync_listeners.h"
#include "data/json_metatype.h"

namespace orvane {

class ConfigManager;

inline constexpr int GRADE_AGAIN = 1;
inline constexpr int GRADE_GOOD = 4;
inline constexpr int GRADE_EASY = 5;

inline constexpr std::string_view MANUAL_DECK = "manual";
inline constexpr std::string_view MANUAL_DECK_LABEL = "Added by hand";

inline constexpr double LEARNING_AGAIN_RELEARN_SECONDS = 600.0;
inline constexpr double LEARNING_DAY_SECONDS = 86400.0;
inline constexpr double LEARNING_MIN_EASE = 1.3;
inline constexpr std::size_t LEARNING_MAX_ITEMS = 5000;
inline constexpr std::size_t LEARNING_MAX_TOMBSTONES = 500;
inline constexpr std::size_t LEARNING_FRONT_CHARS = 2000;
inline constexpr std::size_t LEARNING_BACK_CHARS = 4000;
inline constexpr std::size_t LEARNING_DECK_CHARS = 80;

// The fields a person writes; only a change in these makes a conflict copy.
inline constexpr std::array<std::string_view, 3> CARD_TEXT_FIELDS = {"front", "back", "deck"};

inline constexpr std::string_view LEARNING_FILE = "learning.json";
inline constexpr std::string_view LEARNING_MEDIA_FOLDER = "learning_media";

// The deck name as a person reads it: trimmed, and the hand-added deck
// "manual" as "Added by hand".
std::string deck_label(std::string_view name);

// Removes sound references ("[sound:x.mp3]", "[anki:...]", any case, blanks
// allowed before the colon) from card text.  Deck import uses it too.
std::string strip_media_tags(std::string_view text);

// The base file name of a clip name given with or without folders (either
// separator); empty for names that are no file ("", ".", "..").
std::string audio_base_name(std::string_view name);

struct LearningItem {
    std::string id;
    std::string front;
    std::string back;
    std::string deck;
    double ease = 2.5;
    double interval_days = 0.0;
    long long repetitions = 0;
    double due_ts = 0.0;
    double created_at = 0.0;
    double updated_at = 0.0;
    double last_reviewed_ts = 0.0;
    long long review_count = 0;
    bool suspended = false;
    std::string audio_front;
    std::string audio_back;

    // A fresh card: a new id, due, created and updated at the clock's now.
    LearningItem();

    template <class F>
    void fields(F& f) {
        f("id", id)("front", front)("back", back)("deck", deck)("ease", ease)("interval_days", interval_days)(
            "repetitions", repetitions)("due_ts", due_ts)("created_at", created_at)("updated_at", updated_at)(
            "last_reviewed_ts", last_reviewed_ts)("review_count", review_count)("suspended", suspended)(
            "audio_front", audio_front)("audio_back", audio_back);
    }

    // The stored and wire form: all 15 fields in order.  A number JSON
    // cannot hold (NaN, infinity) is written as its text form, which reads
    // back as the field's default.
    json to_json() const;
    static LearningItem from_json(const json& j);
    bool operator==(const LearningItem&) const = default;
};

struct LearningTombstone {
    std::string id;
    double deleted_at = 0.0;
    bool operator==(const LearningTombstone&) const = default;
};

struct LearningCounts {
    std::size_t total = 0;
    std::size_t due = 0;
    std::size_t fresh = 0;  // never graded, suspended ones included
};

struct LearningDaily {
    std::string date;  // local "YYYY-MM-DD", or empty before the first use
    long long fresh = 0;
    long long reviews = 0;
    bool operator==(const LearningDaily&) const = default;
};

class LearningStore : public QObject, public SyncListenerMixin {
    Q_OBJECT
public:
    explicit LearningStore(std::string path, QObject* parent = nullptr);
    ~LearningStore() override;

    const std::string& path() const { return path_; }
    // The clip folder beside the store file.
    std::string media_dir() const;
    // The clip's path in the media folder (by its base name) when the file
    // exists; empty otherwise.
    std::string resolve_audio(std::string_view name) const;

    // --- Reading (copies) ---------------------------------------------
    std::vector<LearningItem> all() const;
    std::optional<LearningItem> get(std::string_view id) const;
    std::vector<std::string> decks() const;
    std::vector<LearningItem> due(std::optional<double> now = std::nullopt) const;
    // The one card an ambient review shows: from the given decks (none: every
    // deck), introducing a new card only while today's new cards are below
    // new_per_day, nothing once today's grades reach max_reviews_per_day
    // (0: no cap).
    std::optional<LearningItem> next_due(double now, const std::vector<std::string>& decks = {},
                                         int new_per_day = settings::learning_new_per_day.default_value(),
                                         int max_reviews_per_day = settings::learning_max_reviews_per_day.default_value());
    // Same, over every deck.
    std::optional<LearningItem> next_due(double now, int new_per_day, int max_reviews_per_day);
    // Same, with the decks and the two limits the person set for ambient
    // review.
    std::optional<LearningItem> next_due(double now, const ConfigManager& config);
    LearningCounts counts(std::optional<double> now = std::nullopt) const;
    LearningDaily daily_counts();
    std::vector<LearningTombstone> tombstones() const;
    // Cards that can still be added before the cap pushes old ones out.
    std::size_t room() const;

    // --- Changes --------------------------------------------------------
    std::optional<LearningItem> add(std::string_view front, std::string_view back, std::string_view deck = {},
                                    std::string_view audio_front = {}, std::string_view audio_back = {});
    // Each card is a mapping with front, back, audio_front, audio_back (any
    // may be missing) or a [front, back] pair.  Answers how many were
    // appended (before the cap).  One save and one items_changed.
    std::size_t add_many(const std::vector<json>& cards, std::string_view deck = {});
    std::optional<LearningItem> grade(std::string_view id, int quality, std::optional<double> now = std::nullopt);
    void update_text(std::string_view id, std::string_view front, std::string_view back);
    void set_suspended(std::string_view id, bool on);
    bool remove(std::string_view id);
    std::size_t delete_deck(std::string_view deck);
    // Appends a tombstone (at now when deleted_at is not given), keeps the
    // newest 500.  Does not save by itself.
    void record_tombstone(std::string_view id, std::optional<double> deleted_at = std::nullopt);

    // --- Sync -------------------------------------------------------------
    bool sync_upsert(const json& payload);
    bool sync_delete(std::string_view id, double deleted_at);
    std::optional<std::string> sync_conflict_copy(const json& payload);
    // Sets the card's updated_at to the server's time and saves, in one
    // step under the lock.  False when no card has that id.
    bool stamp(std::string_view id, double updated_at, std::optional<double> expected = std::nullopt);
    // Saves the whole store and waits until the file is written.
    void save();
    // Waits until every change made so far is written (or its write failed).
    void flush();
    // The writer of learning.json (its counts, for tests and benchmarks).
    StoreWriter& writer() { return writer_; }

    // The file's content as the next save writes it.
    std::string document_text() const;

signals:
    void item_added(const orvane::json& card);
    void item_updated(const orvane::json& card);
    void item_removed(const QString& id);
    void items_changed();

private:
    struct Effects {
        bool saved = false;
        std::vector<json> added;
        std::vector<json> updated;
        std::vector<std::string> removed;
        bool bulk = false;
    };

    void load_locked(Effects& fx);
    void save_locked(Effects& fx);
    void finish(Effects& fx);
    void roll_daily_locked();
    void apply_cap_locked();
    void record_tombstone_locked(const std::string& id, double deleted_at);
    LearningItem* find_locked(std::string_view id);
    const LearningItem* find_locked(std::string_view id) const;
    std::string write_document_locked() const;
    static StoreWriter::Options writer_options();

    const std::string path_;
    mutable std::recursive_mutex mu_;
    std::vector<LearningItem> items_;
    std::vector<LearningTombstone> tombstones_;
    LearningDaily daily_;
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane
