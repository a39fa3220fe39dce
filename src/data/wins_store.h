// WinsStore: a quiet timeline of what went right, on wins.json in the data
// folder.  No streaks.  Wins dated more than 400 days before today are
// dropped when the file is loaded, never while the program runs.  The file
// is always plain text (UTF-8 as it is, indented by 2), written whole after
// every change by the store's writer; a failed save is logged and the wins
// stay in memory.  An unreadable file is set aside under a free name and
// the store starts empty.
//
// Used on the GUI thread; one re-entrant lock guards the list and the
// tombstones, and `changed` is emitted after it is released.
#pragma once

#include <QObject>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "data/day_records.h"
#include "data/mission_store.h"

namespace orvane {

inline constexpr std::string_view WINS_FILE = "wins.json";
inline constexpr int WINS_KEEP_DAYS = 400;
inline constexpr std::size_t WIN_MAX_CHARS = 300;
inline constexpr std::size_t WINS_KEEP_TOMBSTONES = 500;

struct Win {
    std::string id = new_uuid4();
    std::string date = today_str();
    std::string text;
    double created_at = Task::fresh_now();
    double updated_at = Task::fresh_now();
    std::string source = "manual";

    template <class F>
    void fields(F& f) {
        f("id", id)("date", date)("text", text)("created_at", created_at)("updated_at", updated_at)("source", source);
    }
    json to_json() const;
    static Win from_json(const json& j);
    bool operator==(const Win&) const = default;
};

class WinsStore : public QObject {
    Q_OBJECT
public:
    explicit WinsStore(std::string path, QObject* parent = nullptr);
    ~WinsStore() override;

    const std::string& path() const { return path_; }

    // The trimmed text cut to 300 characters; nothing for an empty text.
    std::optional<Win> add(std::string_view text, std::string_view source = "manual", std::string_view date = {});
    // True when a win with that id went (a tombstone is recorded).
    bool remove(std::string_view id);
    // Today's wins in the order they were added.
    std::vector<Win> today() const;
    // Wins dated on or after today minus (days - 1) days (days below 1 count
    // as 1), newest first.
    std::vector<Win> recent(int days = 30) const;
    // Every win, newest first: by date, then by creation, both descending.
    std::vector<Win> all() const;
    std::size_t count() const;
    std::vector<Tombstone> tombstones() const;
    void record_tombstone(std::string_view id);

    void flush();
    StoreWriter& writer() { return writer_; }
    std::string document_text() const;

signals:
    void changed();

private:
    void load_locked();
    void tombstone_locked(std::string_view id);

    const std::string path_;
    mutable std::recursive_mutex mu_;
    std::vector<Win> wins_;  // in the order they were added
    std::vector<Tombstone> tombstones_;
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane
