// What other software on this computer reports about where the person's
// time went: the browser extension names the site in front, a companion app
// the open document.  Reports are totals, not a log: one bucket per thing,
// day and source, in which seconds add up.  A label holding more than a bare
// name (a scheme, a path, a query, a fragment, a backslash or white space)
// is refused whole and only counted; no label ever reaches the log.  The
// file is written through the secure store and never leaves the computer.
#pragma once

#include <QObject>
#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"

namespace orvane::agent {

inline constexpr int ACTIVITY_KEEP_DAYS = 30;
inline constexpr std::size_t ACTIVITY_MAX_LABEL = 120;
inline constexpr std::size_t MAX_ENTRIES_PER_REPORT = 300;
inline constexpr std::size_t MAX_BUCKETS_PER_DAY = 600;
inline constexpr double MAX_SECONDS_PER_ENTRY = 86400;
inline constexpr std::size_t ACTIVITY_MAX_SOURCE = 40;
inline constexpr double CURRENT_MAX_AGE = 300;
inline constexpr std::array<std::string_view, 4> ACTIVITY_KINDS{"site", "app", "document", "other"};
inline constexpr const char* ACTIVITY_DEFAULT_KIND = "other";

inline constexpr const char* DECLARED_ACTIVITY_FILE = "declared_activity.json";

bool looks_like_a_url(std::string_view label);
// Trimmed, dots stripped from both ends; empty text when refused.
std::string clean_label(std::string_view label);
std::string clean_activity_source(std::string_view source);  // empty: no source
std::string clean_activity_kind(std::string_view kind);

// "59 sec", "2 min", "1 hour 1 min", "2 hours 5 min"; never a dash or a decimal.
std::string humanize_seconds(const json& seconds);
std::string humanize_seconds(double seconds);

struct ActivityBucket {
    std::string date;  // local YYYY-MM-DD
    std::string source;
    std::string kind;
    std::string label;
    double seconds = 0;
    double first_seen = 0;
    double last_seen = 0;
    long long reports = 0;
    json to_json() const;
};

struct CurrentClaim {
    std::string source;
    std::string kind;
    std::string label;
    double at = 0;
    json to_json() const;
};

class DeclaredActivityStore : public QObject {
    Q_OBJECT
public:
    explicit DeclaredActivityStore(std::string path, QObject* parent = nullptr);
    ~DeclaredActivityStore() override;

    const std::string& path() const { return path_; }

    // Takes one roll-up and answers the result record; never throws for bad
    // input.  `now` 0 is the current time.
    json record(const std::string& source, const json& entries, const std::string& kind = {}, double started = 0,
                double ended = 0, const json& current = json(), double now = 0);
    std::size_t forget_all();
    std::size_t forget_source(const std::string& source);

    // Empty date: today; empty source or kind: all.
    std::vector<ActivityBucket> top(const std::string& date = {}, const std::string& source = {},
                                    const std::string& kind = {}, int limit = 10) const;
    double seconds_for(const std::string& label, const std::string& date = {}, const std::string& source = {},
                       const std::string& kind = {}) const;
    double total_seconds(const std::string& date = {}, const std::string& source = {}) const;
    std::size_t count(const std::string& date = {}) const;
    std::vector<std::string> sources() const;
    std::vector<std::string> days() const;
    std::vector<CurrentClaim> current(double max_age = CURRENT_MAX_AGE, double now = 0) const;
    double last_report_at(const std::string& source = {}) const;
    json summary(const std::string& date = {}, const std::string& source = {}, int limit = 8) const;

    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }

signals:
    void changed();

private:
    void load();
    std::size_t prune_locked(double now);
    std::string document_text() const;
    std::vector<ActivityBucket> top_locked(const std::string& date, const std::string& source,
                                           const std::string& kind, int limit) const;

    // Where each day's buckets sit in buckets_, so the sums the monitor asks
    // for on every tick read one day and not thirty; rebuilt at the first
    // read after the list changed (every change marks it stale).
    const std::vector<std::size_t>& day_locked(const std::string& date) const;

    const std::string path_;
    mutable std::recursive_mutex mu_;
    std::vector<ActivityBucket> buckets_;
    mutable std::map<std::string, std::vector<std::size_t>> by_day_;
    mutable bool by_day_stale_ = true;
    std::vector<CurrentClaim> claims_;  // one per source
    json last_report_ = json::object();  // source -> epoch seconds
    StoreWriter writer_;  // last: goes first and writes what is still pending
};

}  // namespace orvane::agent
