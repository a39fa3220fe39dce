// DictationDictionary: the person's own spoken phrases on
// dictation_dictionary.json.  A row with a replacement expands (the trigger
// heard as a whole phrase is written as the replacement); a row without one
// only primes the transcriber so a name is spelled right.
//
// A fresh transcript is masked before any AI clean-up: every hit becomes an
// opaque slot token (MASK_PREFIX and the slot number) so the clean-up can
// neither reword the trigger nor "correct" the value, and restore() puts the
// values back afterwards.
//
// Privacy: no trigger or replacement is ever logged (counts only); only
// triggers leave the computer, in the priming terms.  The file goes through
// write_text_atomic, so encryption at rest covers it.
//
// Threads: the GUI thread edits, the speech worker reads the priming terms.
// One lock guards the rows, the tombstones and the matcher; apply() holds it
// only to fetch the matcher (compiled outside the lock when a change made it
// stale), which is never changed once built (a save replaces it), and
// matches outside the lock.  The file is written by the store's writer on
// its own thread.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"

namespace orvane {

class ConfigManager;

inline constexpr std::string_view DICTATION_DICTIONARY_FILE = "dictation_dictionary.json";
// The fixed part of a slot token: "ORVNSLOT1", "ORVNSLOT12".
inline constexpr std::string_view MASK_PREFIX = "ORVNSLOT";
inline constexpr int MIN_TRIGGER_LEN = 3;
inline constexpr int PROMPT_BUDGET = 300;
inline constexpr std::size_t DICT_TRIGGER_CHARS = 120;
inline constexpr std::size_t DICT_REPLACEMENT_CHARS = 2000;
inline constexpr std::size_t DICT_MAX_TOMBSTONES = 500;

// What validate_trigger answers.
inline constexpr std::string_view TRIGGER_EMPTY = "Add something to listen for.";
inline constexpr std::string_view TRIGGER_DUPLICATE = "You already have that one. Edit it instead.";
inline constexpr std::string_view TRIGGER_TOO_SHORT =
    "That is too short to be safe. Anything under %d letters turns up inside other words and half of what you say "
    "would be rewritten. Try a couple of words instead, like \"my email\".";
inline constexpr std::string_view TRIGGER_TOO_COMMON =
    "\"%s\" is too common a word. It would be swapped out of almost every sentence you dictate. Pair it with "
    "another word, like \"%s address\".";
inline constexpr std::string_view TRIGGER_ALL_PUNCTUATION = "That is all punctuation. Add a word or two.";

struct DictEntry {
    std::string id;
    std::string trigger;
    std::string replacement;
    bool enabled = true;
    double created_at = 0.0;
    double updated_at = 0.0;

    // A fresh row: a new id, created and updated at the clock's now.
    DictEntry();

    template <class F>
    void fields(F& f) {
        f("id", id)("trigger", trigger)("replacement", replacement)("enabled", enabled)("created_at", created_at)(
            "updated_at", updated_at);
    }

    // True when the trimmed replacement is not empty.
    bool expands() const;
    json to_json() const;
    // A missing or empty id gets a fresh one.
    static DictEntry from_json(const json& j);
    bool operator==(const DictEntry&) const = default;
};

// The phrase as the dictionary compares it: case-folded, every run of
// white space (line breaks included) one blank, no blanks at either end.
std::string normalize_phrase(std::string_view phrase);

// One pass of the dictionary over a transcript.
struct Substitution {
    std::string text;                    // the masked transcript
    std::map<int, std::string> values;   // slot number (from 1) -> replacement
    int hits = 0;                        // the number of slots
    bool fully_resolved = false;         // hits, and no word left besides the slots

    // The text with the real values back in: `cleaned` (the clean-up's
    // output) when given, else the masked text.  Slot tokens are recognised
    // in any letter case, with blanks, underscores or hyphens and leading
    // zeros before the number ("orvnslot 2", "ORVNSLOT_02", "Orvnslot-2");
    // a number that is no slot stays as it is.
    std::string restore(std::optional<std::string_view> cleaned = std::nullopt) const;
};

// A message for a trigger that may not be saved, or nothing.  `expands`:
// the row has a replacement.  `leave_out`: the id of the row being edited.
std::optional<std::string> validate_trigger(std::string_view trigger, bool expands,
                                            const std::vector<DictEntry>& existing, std::string_view leave_out = {});

class DictationDictionary {
public:
    // Loads the file; with a configuration, folds the old comma-separated
    // vocabulary setting in once.
    explicit DictationDictionary(std::string path, ConfigManager* config = nullptr);
    ~DictationDictionary();
    DictationDictionary(const DictationDictionary&) = delete;
    DictationDictionary& operator=(const DictationDictionary&) = delete;

    const std::string& path() const { return path_; }

    // A new row: trigger and replacement trimmed and cut (120 and 2000
    // characters).  Callers validate first.
    DictEntry add(std::string_view trigger, std::string_view replacement = {}, bool enabled = true);
    // Sets the named fields the row has (not id, not created_at) as given,
    // stamps updated_at.  Nothing for an absent id.
    std::optional<DictEntry> update(std::string_view id, const json& fields);
    // Drops the row and leaves a tombstone; the file is saved either way.
    void remove(std::string_view id);
    std::optional<DictEntry> get(std::string_view id) const;
    // Every row, by case-folded trigger (equal keys in store order).
    std::vector<DictEntry> all() const;
    std::size_t size() const;
    std::optional<std::string> validate(std::string_view trigger, bool expands = true,
                                        std::string_view leave_out = {}) const;

    // The priming terms: triggers of enabled rows, shortest first within the
    // budget, then in alphabetical order joined by ", ".
    std::string prompt_terms(int budget = PROMPT_BUDGET) const;
    // Masks every hit of an expanding row.  No I/O; the lock is held only to
    // fetch the matcher.
    Substitution apply(std::string_view text) const;

    // Waits until every change made so far is written (or its write failed).
    void flush();
    StoreWriter& writer() { return writer_; }
    std::string document_text() const;

private:
    struct Matcher {
        QRegularExpression re;
        std::unordered_map<QString, std::string> lookup;  // normalised trigger -> replacement
    };

    void load_locked();
    void save_locked();
    void fold_legacy_vocabulary(ConfigManager& config);
    DictEntry* find_locked(std::string_view id);
    std::shared_ptr<const Matcher> matcher() const;
    std::string write_document_locked() const;
    static StoreWriter::Options writer_options();

    const std::string path_;
    mutable std::mutex mu_;
    std::vector<DictEntry> rows_;  // store order
    json tombstones_ = json::array();
    mutable std::shared_ptr<const Matcher> matcher_;
    mutable bool matcher_built_ = false;
    std::uint64_t generation_ = 0;  // moves with every change of the rows
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane
