#include "data/timers.h"

#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/clock.h"
#include "core/log.h"
#include "core/record.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/sync_clock.h"
#include "core/text.h"
#include "data/store_helpers.h"
#include "data/synced_lists.h"

namespace orvane {

namespace {

constexpr std::string_view kTimersUnreadable = "Timers file unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kTimersNotSetAside =
    "Timers: timers.json could not be set aside; it is left as it is and changes are kept in memory only for this run";

double shared_now(double now) { return now != 0 ? now : sync_clock().now(); }

enum class TimerFieldKind { Text, Real, Converted };

bool fits_timer_field(const json& v, TimerFieldKind k) {
    switch (k) {
        case TimerFieldKind::Text: return v.is_string();
        case TimerFieldKind::Real: return v.is_number() && (!v.is_number_float() || std::isfinite(v.get<double>()));
        case TimerFieldKind::Converted: return true;
    }
    return false;
}

using synced::time_value;

// A number read the way a real conversion reads it: numbers, and texts that
// hold one; nothing for anything else.
std::optional<double> as_real(const json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    }
    if (v.is_string()) {
        const std::string s = trim(v.get<std::string>());
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

// The program ends a timer (its end came, a newer one took its lane): an
// outcome the timer already carries (a word a newer version or the phone
// wrote, or a value of another kind kept as it came) is what it said and
// stays.
void end_timer(Timer& t, double ended_at, const char* outcome, double at) {
    t.ended_at = ended_at;
    if (t.outcome.empty() && !t.odd.contains("outcome")) t.outcome = outcome;
    t.updated_at = at;
}

long long truncated_whole(const json& v) {
    const auto d = as_real(v);
    if (!d || std::fabs(*d) > 9.0e15) return 0;
    return static_cast<long long>(std::trunc(*d));
}

template <class R, class F>
void visit_timer_fields(R& t, F&& f) {
    f("id", t.id, TimerFieldKind::Text);
    f("preset", t.preset, TimerFieldKind::Text);
    f("mode", t.mode, TimerFieldKind::Text);
    f("label", t.label, TimerFieldKind::Text);
    f("length_sec", t.length_sec, TimerFieldKind::Converted);
    f("started_at", t.started_at, TimerFieldKind::Real);
    f("paused_at", t.paused_at, TimerFieldKind::Real);
    f("paused_total_sec", t.paused_total_sec, TimerFieldKind::Converted);
    f("ended_at", t.ended_at, TimerFieldKind::Real);
    f("outcome", t.outcome, TimerFieldKind::Text);
    f("device", t.device, TimerFieldKind::Text);
    f("lane", t.lane, TimerFieldKind::Converted);
    f("created_at", t.created_at, TimerFieldKind::Real);
    f("updated_at", t.updated_at, TimerFieldKind::Real);
}

// When it started, for the newest-first orders: started_at, else created_at.
double start_key(const Timer& t) { return t.started_at != 0.0 ? t.started_at : t.created_at; }
// The prune's order of an ended timer: ended_at, else created_at.
double ended_key(const Timer& t) { return t.ended_at != 0.0 ? t.ended_at : t.created_at; }

int band(const Timer& t) {
    if (!t.countdown()) return 2;
    return t.paused() ? 1 : 0;
}

std::string clean_word(std::string_view s, const char* fallback) {
    std::string w = to_lower_ascii(trim(s));
    return w.empty() ? std::string(fallback) : w;
}

}  // namespace

// ------------------------------------------------------------------ texts

std::string minutes_label(double minutes) {
    long long n = std::isfinite(minutes) && std::fabs(minutes) < 1e15 ? static_cast<long long>(std::trunc(minutes)) : 1;
    n = std::max(1LL, n);
    return n == 1 ? std::string("1 minute") : std::to_string(n) + " minutes";
}

std::string format_clock(double seconds) {
    long long s = 0;
    if (std::isfinite(seconds) && seconds > 0) s = seconds >= 9.0e15 ? 0 : static_cast<long long>(std::floor(seconds));
    const long long h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
    char buf[48];
    if (h > 0) std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, sec);
    else std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, sec);
    return buf;
}

double stamp() { return orvane::now(); }

std::string timer_title(const Timer& t, bool by_mode) {
    const std::string label = trim(t.label);
    if (t.preset == "cowork") return label.empty() ? std::string("Co-work") : "Co-work: " + label;
    if (!label.empty()) return label;
    return by_mode && !t.countdown() ? "Stopwatch" : "Timer";
}

// ------------------------------------------------------------------ record

Timer::Timer() : id(fresh_id()) {
    const double t = stamp();
    created_at = t;
    updated_at = t;
}

bool Timer::readable() const {
    for (const char* k : {"started_at", "paused_at", "ended_at"})
        if (odd.contains(k)) return false;
    return true;
}

double Timer::elapsed(double now) const { return (paused_at > 0 ? paused_at : now) - started_at - paused_total_sec; }

double Timer::remaining(double now) const { return countdown() ? static_cast<double>(length_sec) - elapsed(now) : 0.0; }

double Timer::final_elapsed(double now) const { return active() ? elapsed(now) : elapsed(ended_at); }

double Timer::true_end() const { return started_at + static_cast<double>(length_sec) + paused_total_sec; }

bool Timer::is_overdue(double now) const {
    return active() && countdown() && !paused() && readable() && remaining(now) <= 0;
}

json Timer::to_dict() const {
    json out = json::object();
    visit_timer_fields(*this, [&](const char* key, const auto& member, TimerFieldKind) {
        if (const auto it = odd.find(key); it != odd.end()) {
            out[key] = *it;
            return;
        }
        using T = std::decay_t<decltype(member)>;
        if constexpr (std::is_same_v<T, double>) out[key] = time_value(member);
        else out[key] = member;
    });
    return out;
}

Timer Timer::from_dict(const json& mapping) {
    if (mapping.is_null()) return Timer{};
    if (!mapping.is_object()) throw RecordError("a timer is not a mapping");
    Timer t;
    std::size_t found = 0;
    visit_timer_fields(t, [&](const char* key, auto& member, TimerFieldKind kind) {
        const auto it = mapping.find(key);
        if (it == mapping.end()) return;  // the default
        ++found;
        using T = std::decay_t<decltype(member)>;
        if (kind == TimerFieldKind::Converted) {
            // A text that holds a number converts; anything else reads as 0
            // and counts as left out.
            if (!it->is_number() && !as_real(*it)) note_left_out();
            if constexpr (std::is_same_v<T, double>) member = as_real(*it).value_or(0.0);
            else if constexpr (std::is_same_v<T, long long>) member = truncated_whole(*it);
            return;
        }
        if (!fits_timer_field(*it, kind)) {
            if constexpr (std::is_same_v<T, std::string>) {
                if (std::string_view(key) == "id") {
                    member = it->dump();  // an id is always text
                    note_left_out();      // and written back as text
                    return;
                }
            }
            t.odd[key] = *it;
            member = T{};
            return;
        }
        if constexpr (std::is_same_v<T, std::string>) member = it->template get<std::string>();
        else if constexpr (std::is_same_v<T, double>) member = it->template get<double>();
    });
    // Keys it does not declare are not kept: the file keeps them in a copy.
    for (; found < mapping.size(); ++found) note_left_out();
    t.lane = std::max(0LL, t.lane);
    return t;
}

// ------------------------------------------------------------------ store

StoreWriter::Options TimerStore::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Timers: saving timers.json failed (%s); keeping the timers in memory";
    o.read_only_warning = "Timers: %s; changes are kept in memory only for this run";
    // Never encrypted: plain text, forced to disk.
    o.write = [](const std::string& path, std::string_view text) { write_file_atomic(path, text); };
    return o;
}

TimerStore::TimerStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return document_text(); }, writer_options()) {
    std::lock_guard lk(mu_);
    if (!path_.empty()) load_locked();
}

TimerStore::~TimerStore() = default;

void TimerStore::load_locked() {
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    const LeftOutWatch left_out;
    try {
        synced::read_lists(store_document(file), "timers", Timer::from_dict,
                           "Timers: an entry that is not a record was skipped", timers_, tombstones_);
        // A running timer that never started (every time 0) has run since
        // 1970: it ends here, keeping the outcome it names, and the file
        // keeps what it said in a copy first.
        bool mended = false;
        for (Timer& t : timers_)
            if (t.active() && t.readable() && t.started_at == 0.0) {
                note_left_out();
                end_timer(t, t.true_end() > 0 ? t.true_end() : stamp(), "finished", stamp());
                mended = true;
            }
        if (left_out.any()) writer_.keep_copy_before_next_write();
        if (mended) writer_.changed(SaveUrgency::Soon);
    } catch (const std::exception& e) {
        log::warningf(kTimersUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kTimersNotSetAside));
        timers_.clear();
        tombstones_.clear();
        return;
    }
    for (const Timer& t : timers_)
        if (!t.readable()) log::warningf("Timers: %s has an instant that is not a number; it is never settled", t.id);
    prune_locked();
}

void TimerStore::prune_locked() {
    if (timers_.size() <= KEEP_TIMERS) return;
    std::vector<Timer> kept, ended;
    for (Timer& t : timers_) (t.active() ? kept : ended).push_back(std::move(t));
    std::stable_sort(ended.begin(), ended.end(), [](const Timer& a, const Timer& b) { return ended_key(a) > ended_key(b); });
    const std::size_t room = kept.size() >= KEEP_TIMERS ? 0 : KEEP_TIMERS - kept.size();
    if (ended.size() > room) ended.resize(room);
    for (Timer& t : ended) kept.push_back(std::move(t));
    timers_ = std::move(kept);
}

std::string TimerStore::document_text() const {
    std::lock_guard lk(mu_);
    json list = json::array();
    for (const Timer& t : timers_) list.push_back(t.to_dict());
    return synced::document_text("timers", std::move(list), tombstones_);
}

Timer* TimerStore::find_locked(std::string_view id) {
    for (Timer& t : timers_)
        if (t.id == id) return &t;
    return nullptr;
}

void TimerStore::save_locked(Effects& fx) {
    if (!path_.empty()) writer_.changed(SaveUrgency::Soon);
    fx.saved = true;
}

void TimerStore::finish(Effects& fx) {
    if (fx.saved) notify_sync_listeners();
    for (const json& t : fx.added) emit timer_added(t);
    for (const json& t : fx.updated) emit timer_updated(t);
    for (const std::string& id : fx.removed) emit timer_removed(QString::fromStdString(id));
}

void TimerStore::save() {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        save_locked(fx);
    }
    finish(fx);
}

void TimerStore::record_tombstone_locked(const std::string& id, double deleted_at) {
    synced::add_tombstone(tombstones_, id, deleted_at, MAX_TOMBSTONES);
}

bool TimerStore::drop_tombstones_locked(std::string_view id) { return synced::drop_tombstones(tombstones_, id); }

void TimerStore::record_tombstone(std::string_view id, std::optional<double> deleted_at) {
    std::lock_guard lk(mu_);
    record_tombstone_locked(std::string(id), deleted_at.value_or(stamp()));
}

// --- reading

std::vector<Timer> TimerStore::all(std::optional<long long> lane) const {
    std::vector<Timer> out;
    {
        std::lock_guard lk(mu_);
        for (const Timer& t : timers_)
            if (!lane || t.lane == *lane) out.push_back(t);
    }
    std::stable_sort(out.begin(), out.end(), [](const Timer& a, const Timer& b) { return start_key(a) > start_key(b); });
    return out;
}

std::optional<Timer> TimerStore::get(std::string_view id) const {
    std::lock_guard lk(mu_);
    for (const Timer& t : timers_)
        if (t.id == id) return t;
    return std::nullopt;
}

namespace {

// The order of the active timers: by band, the one ending next first, then
// the newest start.
bool runs_before(const Timer& a, const Timer& b, double t) {
    const int ba = band(a), bb = band(b);
    if (ba != bb) return ba < bb;
    const double ra = ba == 2 ? 0.0 : a.remaining(t), rb = bb == 2 ? 0.0 : b.remaining(t);
    if (ra != rb) return ra < rb;
    return a.started_at > b.started_at;
}

}  // namespace

std::vector<Timer> TimerStore::active_all(double now) const {
    const double t = shared_now(now);
    std::vector<Timer> out;
    {
        std::lock_guard lk(mu_);
        for (const Timer& x : timers_)
            if (x.active()) out.push_back(x);
    }
    std::stable_sort(out.begin(), out.end(), [t](const Timer& a, const Timer& b) { return runs_before(a, b, t); });
    return out;
}

TimerStore::Lead TimerStore::active_lead(double now) const {
    const double t = shared_now(now);
    Lead lead;
    std::lock_guard lk(mu_);
    const Timer* best = nullptr;
    for (const Timer& x : timers_) {
        if (!x.active()) continue;
        ++lead.count;
        // The first of equals stays, as the stable sort keeps it first.
        if (!best || runs_before(x, *best, t)) best = &x;
    }
    if (best) lead.first = *best;
    return lead;
}

std::optional<Timer> TimerStore::active(double now) const { return active_lead(now).first; }

std::optional<Timer> TimerStore::active_in_lane(long long lane) const {
    std::lock_guard lk(mu_);
    const Timer* best = nullptr;
    for (const Timer& t : timers_)
        if (t.active() && t.lane == lane && (!best || t.started_at > best->started_at)) best = &t;
    if (!best) return std::nullopt;
    return *best;
}

std::optional<Timer> TimerStore::active_by_preset(std::string_view preset) const {
    const std::string want = to_lower_ascii(trim(preset));
    std::lock_guard lk(mu_);
    const Timer* best = nullptr;
    for (const Timer& t : timers_)
        if (t.active() && t.preset == want && (!best || t.started_at > best->started_at)) best = &t;
    if (!best) return std::nullopt;
    return *best;
}

long long TimerStore::free_lane() const {
    std::lock_guard lk(mu_);
    for (long long lane = 0;; ++lane) {
        const bool busy =
            std::any_of(timers_.begin(), timers_.end(), [lane](const Timer& t) { return t.active() && t.lane == lane; });
        if (!busy) return lane;
    }
}

std::vector<Timer> TimerStore::recent_ended(int limit) const {
    std::vector<Timer> out;
    {
        std::lock_guard lk(mu_);
        for (const Timer& t : timers_)
            if (!t.active()) out.push_back(t);
    }
    std::stable_sort(out.begin(), out.end(), [](const Timer& a, const Timer& b) { return a.ended_at > b.ended_at; });
    if (out.size() > static_cast<std::size_t>(std::max(0, limit))) out.resize(static_cast<std::size_t>(std::max(0, limit)));
    return out;
}

std::vector<json> TimerStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

// --- changes

std::vector<std::size_t> TimerStore::sweep_lane_locked(long long lane, double now, double& at_stamp) {
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < timers_.size(); ++i)
        if (timers_[i].active() && timers_[i].readable() && timers_[i].lane == lane) members.push_back(i);
    std::vector<std::size_t> ended;
    if (members.size() < 2) return ended;
    std::size_t keep = members.front();
    for (std::size_t i : members)
        if (timers_[i].started_at > timers_[keep].started_at) keep = i;
    if (at_stamp == 0.0) at_stamp = stamp();
    for (std::size_t i : members) {
        if (i == keep) continue;
        end_timer(timers_[i], now, "replaced", at_stamp);
        ended.push_back(i);
    }
    return ended;
}

Timer TimerStore::start(const NewTimer& n) {
    const double now = sync_clock().now();
    const double at = stamp();
    Timer t;
    t.preset = clean_word(n.preset, "custom");
    t.mode = clean_word(n.mode, "countdown");
    t.label = trim(n.label);
    t.length_sec = t.mode == "countup" ? 0 : std::max(0LL, n.length_sec);
    t.started_at = n.started_at != 0.0 ? n.started_at : now;
    t.device = clean_word(n.device, "desktop");
    t.created_at = at;
    t.updated_at = at;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        t.lane = n.lane ? std::max(0LL, *n.lane) : free_lane();
        for (Timer& old : timers_) {
            if (!old.active() || old.lane != t.lane) continue;
            end_timer(old, now, "replaced", at);
            fx.updated.push_back(old.to_dict());
        }
        timers_.push_back(t);
        prune_locked();
        save_locked(fx);
        fx.added.push_back(t.to_dict());
    }
    log::infof("Timer %s started (preset=%s, mode=%s, lane=%d)", t.id, t.preset, t.mode, static_cast<int>(t.lane));
    finish(fx);
    return t;
}

template <class F>
bool TimerStore::change_one(std::string_view id, F&& fn) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        Timer* t = find_locked(id);
        if (!t || !fn(*t)) return false;
        t->updated_at = stamp();
        save_locked(fx);
        fx.updated.push_back(t->to_dict());
    }
    finish(fx);
    return true;
}

bool TimerStore::pause(std::string_view id, double now) {
    const double t = shared_now(now);
    return change_one(id, [t](Timer& x) {
        if (!x.active() || x.paused() || !x.readable()) return false;
        x.paused_at = t;
        return true;
    });
}

bool TimerStore::resume(std::string_view id, double now) {
    const double t = shared_now(now);
    return change_one(id, [t](Timer& x) {
        if (!x.paused() || !x.readable()) return false;
        x.paused_total_sec += t - x.paused_at;
        x.paused_at = 0.0;
        return true;
    });
}

bool TimerStore::stop(std::string_view id, std::string_view outcome, double now) {
    const double t = shared_now(now);
    std::string word = to_lower_ascii(trim(outcome));
    if (word != "finished" && word != "stopped" && word != "replaced") word = "stopped";
    return change_one(id, [&](Timer& x) {
        if (!x.active()) return false;
        x.ended_at = word == "finished" && x.readable() ? x.true_end() : t;
        x.outcome = word;
        x.odd.erase("outcome");
        return true;
    });
}

std::vector<Timer> TimerStore::settle(double now) {
    const double t = shared_now(now);
    std::vector<Timer> changed;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        std::vector<std::size_t> order;
        double at = 0.0;
        for (std::size_t i = 0; i < timers_.size(); ++i) {
            Timer& x = timers_[i];
            if (!x.is_overdue(t)) continue;
            if (at == 0.0) at = stamp();
            end_timer(x, x.true_end(), "finished", at);
            order.push_back(i);
        }
        // The lane sweep: one active timer per lane, the newest start.
        std::vector<long long> lanes;
        for (const Timer& x : timers_)
            if (x.active() && x.readable()) lanes.push_back(x.lane);
        std::sort(lanes.begin(), lanes.end());
        lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
        for (long long lane : lanes)
            for (std::size_t i : sweep_lane_locked(lane, t, at)) order.push_back(i);
        if (order.empty()) return changed;
        save_locked(fx);
        for (std::size_t i : order) {
            fx.updated.push_back(timers_[i].to_dict());
            changed.push_back(timers_[i]);
        }
    }
    finish(fx);
    return changed;
}

bool TimerStore::remove(std::string_view id) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
        if (it == timers_.end()) return false;
        timers_.erase(it);
        record_tombstone_locked(std::string(id), stamp());
        save_locked(fx);
        fx.removed.push_back(std::string(id));
    }
    finish(fx);
    return true;
}

// --- sync

bool TimerStore::sync_upsert(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return false;
    Timer incoming = Timer::from_dict(payload);
    incoming.id = id;
    if (!incoming.readable()) log::warningf("Timers: %s came with an instant that is not a number", id);
    Effects fx;
    bool same = false;
    {
        std::lock_guard lk(mu_);
        const bool dropped = drop_tombstones_locked(id);
        Timer* local = find_locked(id);
        if (local && local->to_dict() == incoming.to_dict()) {
            same = true;
            if (dropped) save_locked(fx);  // only the tombstone went
        } else if (local) {
            *local = incoming;
            fx.updated.push_back(incoming.to_dict());
        } else {
            timers_.push_back(incoming);
            fx.added.push_back(incoming.to_dict());
        }
        if (!same) {
            save_locked(fx);
            if (incoming.active()) {
                double at = 0.0;
                const std::vector<std::size_t> ended = sweep_lane_locked(incoming.lane, sync_clock().now(), at);
                for (std::size_t i : ended) fx.updated.push_back(timers_[i].to_dict());
            }
        }
    }
    finish(fx);
    return !same;
}

bool TimerStore::sync_delete(std::string_view raw_id, double deleted_at) {
    const std::string id = trim(raw_id);
    if (id.empty()) return false;
    const double when = deleted_at != 0.0 ? deleted_at : stamp();
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
        const bool removed = it != timers_.end();
        if (removed) timers_.erase(it);
        const bool known = synced::has_tombstone(tombstones_, id);
        if (!known) record_tombstone_locked(id, when);
        if (!removed && known) return false;
        save_locked(fx);
        if (removed) fx.removed.push_back(id);
    }
    finish(fx);
    return true;
}

bool TimerStore::stamp_updated(std::string_view id, double updated_at, std::optional<double> expected) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        Timer* t = find_locked(id);
        if (!t || (expected && t->updated_at != *expected)) return false;
        t->updated_at = updated_at;
        t->odd.erase("updated_at");
        save_locked(fx);
    }
    finish(fx);
    return true;
}

}  // namespace orvane
