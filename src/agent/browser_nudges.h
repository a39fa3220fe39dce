// The browser nudge queue: short sentences the program wants shown inside a
// web browser, and what became of each one.  The program cannot push to the
// browser extension; the extension polls (the next_nudge tool), collects
// what is waiting for its own browser and reports in its next poll which
// nudges it drew and which the person closed.  Every hand-out passes the
// four gates the desktop nudges share (away, paused, quiet, the gap between
// nudges).  A nudge's text is never logged; the file is written through the
// secure store, so encryption at rest covers it; the queue never leaves the
// computer.
#pragma once

#include <QObject>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "monitor/browser_seam.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {

inline constexpr std::size_t NUDGE_MAX_TEXT = 240;
inline constexpr std::size_t NUDGE_MAX_PENDING = 3;
inline constexpr std::size_t NUDGE_MAX_ACK_IDS = 20;
inline constexpr std::size_t NUDGE_MAX_ACK_ID_CHARS = 40;
inline constexpr double NUDGE_PENDING_TTL = 300;
inline constexpr double NUDGE_MIN_TTL = 30;
inline constexpr double NUDGE_REDELIVER_AFTER = 90;
inline constexpr int NUDGE_MAX_DELIVERIES = 2;
inline constexpr double NUDGE_HISTORY_SECONDS = 86400;
inline constexpr std::size_t NUDGE_HISTORY_MAX = 40;
inline constexpr double NUDGE_REROUTE_AFTER = 45;
inline constexpr int POLL_SOON = 30;
inline constexpr int POLL_IDLE = 60;
inline constexpr int POLL_QUIET = 300;
inline constexpr const char* NUDGE_DEFAULT_SOURCE = "chrome";
inline constexpr std::size_t NUDGE_MAX_SOURCE = 40;
inline constexpr int DEFAULT_ESCALATE_SECONDS = 60;
inline constexpr int MIN_ESCALATE_SECONDS = 10;
inline constexpr int MAX_ESCALATE_SECONDS = 600;

inline constexpr const char* BROWSER_NUDGES_FILE = "browser_nudges.json";

inline constexpr const char* NUDGE_PENDING = "pending";
inline constexpr const char* NUDGE_DELIVERED = "delivered";
inline constexpr const char* NUDGE_SHOWN = "shown";
inline constexpr const char* NUDGE_DISMISSED = "dismissed";
inline constexpr const char* NUDGE_EXPIRED = "expired";

struct BrowserNudge {
    std::string id;
    std::string source = NUDGE_DEFAULT_SOURCE;
    std::string kind = "nudge";
    std::string text;
    double created = 0;
    double expires = 0;  // 0: no end
    std::string status = NUDGE_PENDING;
    long long deliveries = 0;
    double delivered_at = 0;
    double shown_at = 0;
    double dismissed_at = 0;

    bool open() const;
    // The file form: the eleven fields in this order.
    json to_json() const;
    // What the extension receives: id, kind, text, created, expires (whole seconds).
    json for_client() const;
};

// Cleaning, shared with the tools and the diagnostics.
std::string clean_nudge_source(std::string_view raw);  // may be empty
std::string clean_nudge_kind(std::string_view raw);
std::string clean_nudge_text(std::string_view raw);
std::string clean_presentation(const json& raw);
int clean_escalate_seconds(const json& raw);
// {present, escalate_after} from the settings; both defaults without a configuration.
json presentation_for(ConfigManager* config);
// "away", "paused", "quiet", "cooldown" or empty; `now` 0 is the current time.
std::string hold_reason(ConfigManager* config, std::string_view kind = "nudge", double now = 0);
// Seconds the client should wait before asking again.
int poll_after(std::string_view holding, bool waiting);

class BrowserNudgeStore : public QObject, public orvane::BrowserNudgeStore {
    Q_OBJECT
public:
    // Loads the file.  Without a configuration no gate ever holds and the
    // presentation is the default.  Every `now` below: 0 is the current time.
    explicit BrowserNudgeStore(std::string path, ConfigManager* config = nullptr, QObject* parent = nullptr);
    ~BrowserNudgeStore() override;

    const std::string& path() const { return path_; }

    // The monitor's form: the queued (or folded) nudge in file form.
    std::optional<json> enqueue(const std::string& text, const std::string& source) override;
    std::optional<BrowserNudge> enqueue(const std::string& text, const std::string& source, const std::string& kind,
                                        double ttl = 0, double now = 0);

    std::string hold_reason(const std::string& kind = "nudge", double now = 0) const;
    json presentation() const;
    // Cheap and lock-guarded: reads no configuration and writes nothing.
    bool has_work(const std::string& source = {}, double now = 0, bool adopt = true) const;
    // (the nudge handed out, or nothing; the hold reason or empty text).
    std::pair<std::optional<BrowserNudge>, std::string> deliver(const std::string& source = NUDGE_DEFAULT_SOURCE,
                                                                double now = 0, bool adopt = true);
    // {shown, dismissed, unknown}; each list a list of ids or one id.
    json acknowledge(const std::string& source, const json& shown, const json& dismissed, double now = 0);
    // One poll: acknowledgements first, then the next nudge.
    json exchange(const std::string& source, const json& shown, const json& dismissed, double now = 0,
                  bool adopt = true);

    std::vector<BrowserNudge> items(const std::string& source = {}, bool include_closed = true) const;
    std::size_t pending_count(const std::string& source = {}) const;
    std::optional<BrowserNudge> last_shown(const std::string& source = {}) const;
    // Read only on the person's own machine and never logged (it holds texts).
    json summary(const std::string& source = {}) const;
    std::size_t forget_all();

    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }

signals:
    void changed();

private:
    void load();
    void expire_locked(double now);
    std::size_t prune_locked(double now);
    void save_locked();
    std::string document_text() const;
    static double when(double now);

    const std::string path_;
    ConfigManager* const config_;
    mutable std::recursive_mutex mu_;
    std::vector<BrowserNudge> nudges_;
    StoreWriter writer_;  // last: goes first and writes what is still pending
};

}  // namespace orvane::agent
