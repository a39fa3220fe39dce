#include "data/cowork.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/json_parse.h"
#include "core/log.h"
#include "core/record.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/store_helpers.h"

namespace orvane {

namespace {

constexpr std::string_view kCoworkUnreadable = "Co-work file unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kCoworkNotSetAside =
    "Co-work: cowork.json could not be set aside; it is left as it is and changes are kept in memory only for "
    "this run";

double target_seconds(const CoworkSession& s) { return static_cast<double>(s.duration_minutes) * 60.0; }

double ended_or_started(const CoworkSession& s) { return s.ended_at != 0.0 ? s.ended_at : s.started_at; }

}  // namespace

double CoworkSession::elapsed_now() const { return std::max(0.0, orvane::now() - started_at); }

double CoworkSession::remaining_seconds() const { return target_seconds(*this) - elapsed_now(); }

json CoworkSession::to_json() const {
    json out = record_to_json(*this);
    finite_only(out);
    return out;
}

CoworkSession CoworkSession::from_json(const json& j) { return from_mapping<CoworkSession>(j); }

StoreWriter::Options CoworkStore::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Co-work: saving cowork.json failed (%s); keeping the sessions in memory";
    o.read_only_warning = "Co-work: %s; changes are kept in memory only for this run";
    // Always plain text, forced to disk.
    o.write = [](const std::string& path, std::string_view text) { write_file_atomic(path, text); };
    return o;
}

CoworkStore::CoworkStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return document_text(); }, writer_options()) {
    std::lock_guard lk(mu_);
    load_locked();
}

CoworkStore::~CoworkStore() = default;

void CoworkStore::load_locked() {
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    const LeftOutWatch left_out;
    try {
        const json data = store_document(file);
        std::vector<CoworkSession> sessions =
            records_of<CoworkSession>(records_member(data, "sessions", json::value_t::array), CoworkSession::from_json);
        note_unknown_members(data, {"active_id", "sessions"});
        std::string active_id;
        if (const auto it = data.find("active_id"); it != data.end() && !it->is_null()) {
            if (it->is_string()) active_id = it->get<std::string>();
            else note_left_out();
        }
        sessions_ = std::move(sessions);
        active_id_ = std::move(active_id);
        // An active id naming no running session is cleared below: the file
        // keeps what it said in a copy first.
        if (CoworkSession* a = find_locked(active_id_); !active_id_.empty() && (!a || !a->running())) note_left_out();
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        log::warningf(kCoworkUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kCoworkNotSetAside));
        sessions_.clear();
        active_id_.clear();
        return;
    }
    // Heal sessions a killed program left running: past twice their target
    // (at least a minute) or six hours, they end as abandoned at the target.
    const double t = orvane::now();
    int healed = 0;
    for (CoworkSession& s : sessions_) {
        if (!s.running()) continue;
        const double target = std::max(60.0, target_seconds(s));
        const double age = t - s.started_at;
        if (age > 2 * target || age > ORPHAN_MAX_SECONDS) {
            const double ran = std::min(target, ORPHAN_MAX_SECONDS);
            s.status = COWORK_ABANDONED;
            s.ended_at = s.started_at + ran;
            s.elapsed_seconds = ran;
            ++healed;
        }
    }
    if (CoworkSession* a = find_locked(active_id_); !a || !a->running()) active_id_.clear();
    if (sessions_.size() > KEEP_SESSIONS) {
        std::vector<CoworkSession> running, ended;
        for (CoworkSession& s : sessions_) (s.running() ? running : ended).push_back(std::move(s));
        std::stable_sort(ended.begin(), ended.end(),
                         [](const CoworkSession& a, const CoworkSession& b) { return ended_or_started(a) > ended_or_started(b); });
        const std::size_t room = running.size() >= KEEP_SESSIONS ? 0 : KEEP_SESSIONS - running.size();
        if (ended.size() > room) ended.resize(room);
        sessions_ = std::move(running);
        for (CoworkSession& s : ended) sessions_.push_back(std::move(s));
    }
    if (healed > 0) log::infof("Co-work: %d session(s) left running were closed as abandoned", healed);
    writer_.changed(SaveUrgency::Soon);
}

std::string CoworkStore::document_text() const {
    std::lock_guard lk(mu_);
    json doc = json::object();
    doc["active_id"] = active_id_.empty() ? json() : json(active_id_);
    json list = json::array();
    for (const CoworkSession& s : sessions_) list.push_back(s.to_json());
    doc["sessions"] = std::move(list);
    return dump(doc, 2, false);
}

CoworkSession* CoworkStore::find_locked(std::string_view id) {
    if (id.empty()) return nullptr;
    for (CoworkSession& s : sessions_)
        if (s.id == id) return &s;
    return nullptr;
}

std::optional<CoworkSession> CoworkStore::active() {
    std::lock_guard lk(mu_);
    CoworkSession* s = find_locked(active_id_);
    if (!s || !s->running()) {
        active_id_.clear();
        return std::nullopt;
    }
    return *s;
}

std::vector<CoworkSession> CoworkStore::history(std::size_t limit) const {
    std::vector<CoworkSession> out;
    {
        std::lock_guard lk(mu_);
        for (const CoworkSession& s : sessions_)
            if (!s.running()) out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CoworkSession& a, const CoworkSession& b) { return ended_or_started(a) > ended_or_started(b); });
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::vector<CoworkSession> CoworkStore::all() const {
    std::lock_guard lk(mu_);
    return sessions_;
}

CoworkSession CoworkStore::start(std::string_view intent, long long duration_minutes, bool suggestions_enabled) {
    CoworkSession s;
    {
        std::lock_guard lk(mu_);
        if (CoworkSession* running = find_locked(active_id_); running && running->running()) return *running;
        s.intent = trim(intent);
        s.duration_minutes = std::max(1LL, duration_minutes);
        s.suggestions_enabled = suggestions_enabled;
        sessions_.push_back(s);
        active_id_ = s.id;
        writer_.changed(SaveUrgency::Soon);
    }
    log::infof("Co-work session %s started (%d min)", s.id, s.duration_minutes);
    emit session_started(s.to_json());
    return s;
}

long long CoworkStore::bump_suggestion(std::string_view session_id) {
    std::lock_guard lk(mu_);
    CoworkSession* s = find_locked(session_id);
    if (!s) return 0;
    ++s->suggestions_fired;
    writer_.changed(SaveUrgency::Soon);
    return s->suggestions_fired;
}

void CoworkStore::mark_halfway_done(std::string_view session_id) {
    std::lock_guard lk(mu_);
    CoworkSession* s = find_locked(session_id);
    if (!s) return;
    s->halfway_checkin_done = true;
    writer_.changed(SaveUrgency::Soon);
}

std::optional<CoworkSession> CoworkStore::end_locked(CoworkSession& s, std::optional<bool> completed) {
    const double t = orvane::now();
    s.ended_at = t;
    s.elapsed_seconds = std::max(0.0, t - s.started_at);
    const bool done = completed.value_or(s.elapsed_seconds >= COMPLETION_RATIO * target_seconds(s));
    s.status = done ? COWORK_COMPLETED : COWORK_ABANDONED;
    if (active_id_ == s.id) active_id_.clear();
    writer_.changed(SaveUrgency::Soon);
    return s;
}

std::optional<CoworkSession> CoworkStore::end(std::string_view session_id, std::optional<bool> completed) {
    std::optional<CoworkSession> ended;
    {
        std::lock_guard lk(mu_);
        CoworkSession* s = find_locked(session_id);
        if (!s) return std::nullopt;
        if (!s->running()) return *s;  // ended sessions never change
        ended = end_locked(*s, completed);
    }
    log::infof("Co-work session %s ended (%s)", ended->id, ended->status);
    emit session_ended(ended->to_json());
    return ended;
}

std::optional<CoworkSession> CoworkStore::force_abandon_active() {
    std::optional<CoworkSession> ended;
    {
        std::lock_guard lk(mu_);
        CoworkSession* s = find_locked(active_id_);
        if (!s || !s->running()) return std::nullopt;
        ended = end_locked(*s, false);
    }
    log::infof("Co-work session %s abandoned by hand", ended->id);
    emit session_ended(ended->to_json());
    return ended;
}

}  // namespace orvane
