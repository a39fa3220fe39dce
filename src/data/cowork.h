// CoworkStore: every co-working session on cowork.json, whatever its
// outcome.  At most one session runs; its intent, target and start are
// fixed when it begins, and its end, length and verdict when it ends; an
// ended session never changes again.  When it loads, the store closes the
// sessions a killed program left running, so a stale one never stands in
// the way of a new start.
//
// Used on the GUI thread.  The writer reads a snapshot from its own thread,
// so the state sits behind one lock all the same; signals go out after it
// is released.  The file is always plain JSON (indent 2), written whole
// through a temporary file; one that cannot be read is set aside as ".bad"
// and never written over.
#pragma once

#include <QObject>
#include <QUuid>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "core/store_writer.h"
#include "data/json_metatype.h"

namespace orvane {

inline constexpr std::string_view COWORK_FILE = "cowork.json";
// A session counts as completed when it ran at least this share of its target.
inline constexpr double COMPLETION_RATIO = 0.8;
// The shortest target that gets a halfway check-in.
inline constexpr int HALFWAY_MIN_TARGET_MINUTES = 30;
// The most sessions the file holds after loading (running ones always stay).
inline constexpr std::size_t KEEP_SESSIONS = 60;
// A running session older than this is taken as left behind by a killed program.
inline constexpr double ORPHAN_MAX_SECONDS = 21600;

inline constexpr const char* COWORK_ACTIVE = "active";
inline constexpr const char* COWORK_COMPLETED = "completed";
inline constexpr const char* COWORK_ABANDONED = "abandoned";

struct CoworkSession {
    std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::string intent;
    long long duration_minutes = 50;  // the target, at least 1
    double started_at = orvane::now();
    double ended_at = 0.0;         // 0 while running
    double elapsed_seconds = 0.0;  // fixed at the end
    std::string status = COWORK_ACTIVE;
    bool halfway_checkin_done = false;
    bool suggestions_enabled = false;
    long long suggestions_fired = 0;
    std::string notes;

    template <class F>
    void fields(F& f) {
        f("id", id)("intent", intent)("duration_minutes", duration_minutes)("started_at", started_at)(
            "ended_at", ended_at)("elapsed_seconds", elapsed_seconds)("status", status)(
            "halfway_checkin_done", halfway_checkin_done)("suggestions_enabled", suggestions_enabled)(
            "suggestions_fired", suggestions_fired)("notes", notes);
    }

    bool running() const { return status == COWORK_ACTIVE; }
    // Seconds since the start against the clock, never below 0.
    double elapsed_now() const;
    // The target minus elapsed_now(); below 0 once the person works past it.
    double remaining_seconds() const;
    // Every field under its own name, in the order above.
    json to_json() const;
    static CoworkSession from_json(const json& j);
};

class CoworkStore : public QObject {
    Q_OBJECT
public:
    explicit CoworkStore(std::string path, QObject* parent = nullptr);
    ~CoworkStore() override;

    const std::string& path() const { return path_; }

    // The running session, or nothing.
    std::optional<CoworkSession> active();
    // The ended sessions, newest first (by ended_at, else started_at).
    std::vector<CoworkSession> history(std::size_t limit = 30) const;
    // Every session in file order.
    std::vector<CoworkSession> all() const;
    // Starts a session, or hands back the running one unchanged: starting
    // never ends a session.  The intent is trimmed, the target held to at
    // least 1 minute.
    CoworkSession start(std::string_view intent, long long duration_minutes, bool suggestions_enabled = false);
    // The new suggestion count; 0 for an id the store does not hold.
    long long bump_suggestion(std::string_view session_id);
    void mark_halfway_done(std::string_view session_id);
    // Ends a running session (completed as given, or by the 80 % rule when
    // not given); an ended session comes back unchanged; nothing for an id
    // the store does not hold.
    std::optional<CoworkSession> end(std::string_view session_id, std::optional<bool> completed = std::nullopt);
    // The running session ended as abandoned whatever its age, or nothing.
    std::optional<CoworkSession> force_abandon_active();

    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }
    std::string document_text() const;

signals:
    void session_started(const orvane::json& session);
    void session_ended(const orvane::json& session);

private:
    void load_locked();
    CoworkSession* find_locked(std::string_view id);
    std::optional<CoworkSession> end_locked(CoworkSession& s, std::optional<bool> completed);
    static StoreWriter::Options writer_options();

    const std::string path_;
    mutable std::mutex mu_;
    std::vector<CoworkSession> sessions_;
    std::string active_id_;
    StoreWriter writer_;  // last: goes first and writes what is still pending
};

}  // namespace orvane
