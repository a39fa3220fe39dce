// DictationHistory: every finished transcript on dictation_history.json,
// newest first, so the person can read back, copy or delete what they said.
// Kept for 30 days or 500 entries, whichever bites first, pruned at load and
// after every add; switched off by dictation_history_enabled (what is kept
// stays readable).  Never synced; the file goes through write_text_atomic,
// so encryption at rest covers it.
//
// One lock guards the list; the file is written by the store's writer on its
// own thread.  Readers get copies.  No transcript text is ever logged.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"

namespace orvane {

class ConfigManager;

inline constexpr std::string_view DICTATION_HISTORY_FILE = "dictation_history.json";
inline constexpr int HISTORY_KEEP_DAYS = 30;
inline constexpr int HISTORY_KEEP_ENTRIES = 500;
inline constexpr int HISTORY_MAX_LEN = 20000;  // characters
inline constexpr double HISTORY_DEDUP_SECONDS = 3.0;

// What became of a dictation's words, as the floating card's messages are
// told: kept in the history, history switched off, or the field looked
// private so nothing was kept.  Any other value means not kept.
inline constexpr std::string_view HISTORY_KEPT = "kept";
inline constexpr std::string_view HISTORY_OFF = "off";
inline constexpr std::string_view HISTORY_PRIVATE = "private";

struct DictationEntry {
    std::string id;
    std::string text;
    double at = 0.0;  // when it was said
    json to_json() const;
    bool operator==(const DictationEntry&) const = default;
};

class DictationHistory {
public:
    // Loads the file.  A keep-days or cap of 0 or less switches that limit off.
    explicit DictationHistory(std::string path, const ConfigManager* config = nullptr,
                              int keep_days = HISTORY_KEEP_DAYS, int cap = HISTORY_KEEP_ENTRIES,
                              int max_len = HISTORY_MAX_LEN);
    ~DictationHistory();
    DictationHistory(const DictationHistory&) = delete;
    DictationHistory& operator=(const DictationHistory&) = delete;

    const std::string& path() const { return path_; }

    // Whether new dictations are kept (true without a configuration).
    bool enabled() const;
    // Keeps the trimmed text.  Nothing when history is off, the text is empty
    // or too long, or it repeats the newest entry within 3 s.  `at`
    // backdates the entry (sample seeding only); it then lands in its place
    // by time.
    std::optional<DictationEntry> add(std::string_view text, std::optional<double> at = std::nullopt);
    // True when an entry went.
    bool remove(std::string_view id);
    // Answers how many went; saves even when there were none.
    std::size_t clear();
    // Newest first; a limit keeps the first max(0, limit).
    std::vector<DictationEntry> items(std::optional<int> limit = std::nullopt) const;
    // Entries whose text contains the trimmed query without regard to case
    // (a blank query gives them all), newest first.
    std::vector<DictationEntry> search(std::string_view query) const;
    std::size_t count() const;

    // Waits until every change made so far is written (or its write failed).
    void flush();
    StoreWriter& writer() { return writer_; }
    std::string document_text() const;

    // Keeps one transcript in `history`; nothing without one or when
    // anything fails.  Never throws.
    static std::optional<DictationEntry> record(DictationHistory* history, std::string_view text) noexcept;

private:
    void load_locked();
    std::size_t prune_locked();
    std::string write_document_locked() const;
    static StoreWriter::Options writer_options();

    const std::string path_;
    const ConfigManager* const config_;
    const int keep_days_;
    const int cap_;
    const int max_len_;
    mutable std::mutex mu_;
    std::vector<DictationEntry> entries_;  // newest first
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane
