#include "data/reminders.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/clock.h"
#include "core/log.h"
#include "core/record.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/conflict_copy.h"
#include "data/store_helpers.h"
#include "data/synced_lists.h"

namespace orvane {

namespace {

constexpr std::string_view kRemindersUnreadable =
    "Reminders file unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kRemindersNotSetAside =
    "Reminders: reminders.json could not be set aside; it is left as it is and changes are kept in memory only "
    "for this run";

double clock_now(double now) { return now != 0 ? now : orvane::now(); }

enum class ReminderFieldKind { Text, Real, Whole };
struct FieldDef {
    const char* key;
    ReminderFieldKind kind;
};
constexpr std::array<FieldDef, 15> kFields = {{
    {"id", ReminderFieldKind::Text},
    {"content", ReminderFieldKind::Text},
    {"fire_at", ReminderFieldKind::Real},
    {"created_at", ReminderFieldKind::Real},
    {"updated_at", ReminderFieldKind::Real},
    {"source", ReminderFieldKind::Text},
    {"repeat", ReminderFieldKind::Text},
    {"status", ReminderFieldKind::Text},
    {"fired_at", ReminderFieldKind::Real},
    {"snoozed_until", ReminderFieldKind::Real},
    {"fire_mode", ReminderFieldKind::Text},
    {"notes", ReminderFieldKind::Text},
    {"appointment_at", ReminderFieldKind::Real},
    {"travel_minutes", ReminderFieldKind::Whole},
    {"prep_buffer_minutes", ReminderFieldKind::Whole},
}};

bool fits_reminder_field(const json& v, ReminderFieldKind k) {
    switch (k) {
        case ReminderFieldKind::Text: return v.is_string();
        case ReminderFieldKind::Real: return v.is_number() && (!v.is_number_float() || std::isfinite(v.get<double>()));
        case ReminderFieldKind::Whole: return v.is_number_integer() || v.is_number_unsigned();
    }
    return false;
}

using synced::time_value;

// The typed member of a field, by key.
template <class R, class F>
void visit_reminder_fields(R& r, F&& f) {
    f("id", r.id);
    f("content", r.content);
    f("fire_at", r.fire_at);
    f("created_at", r.created_at);
    f("updated_at", r.updated_at);
    f("source", r.source);
    f("repeat", r.repeat);
    f("status", r.status);
    f("fired_at", r.fired_at);
    f("snoozed_until", r.snoozed_until);
    f("fire_mode", r.fire_mode);
    f("notes", r.notes);
    f("appointment_at", r.appointment_at);
    f("travel_minutes", r.travel_minutes);
    f("prep_buffer_minutes", r.prep_buffer_minutes);
}

// Monday 0 .. Sunday 6.
int weekday(const QDate& d) { return d.dayOfWeek() - 1; }

double epoch_of(const QDateTime& t) { return static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0; }

// The order key of a finished reminder in the prune: fired_at, else created_at.
double finished_key(const Reminder& r) { return r.fired_at != 0.0 ? r.fired_at : r.created_at; }

double due_key(const Reminder& r) { return r.status == REMINDER_SNOOZED ? r.snoozed_until : r.fire_at; }

}  // namespace

// ------------------------------------------------------------------ rules

std::set<int> parse_repeat_days(std::string_view repeat) {
    static constexpr std::array<std::string_view, 7> names = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    const std::string s = to_lower_ascii(trim(repeat));
    if (s == "daily") return {0, 1, 2, 3, 4, 5, 6};
    std::set<int> out;
    if (!s.starts_with("days:")) return out;
    std::string_view rest(s);
    rest.remove_prefix(5);
    while (true) {
        const auto comma = rest.find(',');
        const std::string name = trim(rest.substr(0, comma));
        const std::string_view head = std::string_view(name).substr(0, 3);
        for (int i = 0; i < 7; ++i)
            if (head == names[static_cast<std::size_t>(i)]) out.insert(i);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

double next_repeat_fire(double fire_at, const std::set<int>& days, double now) {
    if (days.empty() || !std::isfinite(fire_at) || !std::isfinite(now)) return 0.0;
    const QTime at = local_from_epoch(fire_at).time();
    const QTime time_of_day(at.hour(), at.minute(), at.second());
    const QDate start = local_from_epoch(now).date();
    for (int i = 0; i < 9; ++i) {
        const QDate d = start.addDays(i);
        if (!days.count(weekday(d))) continue;
        // Set anew on each day, so a daylight-saving change keeps the wall clock.
        const double t = epoch_of(QDateTime(d, time_of_day, Qt::LocalTime));
        if (t > now) return t;
    }
    return 0.0;
}

std::optional<double> goes_off_on(const Reminder& r, std::string_view day) {
    if (!r.waiting() || !r.times_readable()) return std::nullopt;
    const double first = r.status == REMINDER_SNOOZED ? r.snoozed_until : r.fire_at;
    if (!(first > 0)) return std::nullopt;
    const QDate d = date_of(day);
    const QDateTime first_local = local_from_epoch(first);
    if (!d.isValid() || !first_local.isValid()) return std::nullopt;
    if (d == first_local.date()) return first;
    const std::set<int> days = parse_repeat_days(r.repeat);
    if (days.empty() || d < first_local.date() || !days.count(weekday(d))) return std::nullopt;
    const QTime t = local_from_epoch(r.fire_at > 0 ? r.fire_at : first).time();
    const QDateTime at(d, QTime(t.hour(), t.minute(), t.second()), Qt::LocalTime);
    if (!at.isValid()) return std::nullopt;
    return epoch_of(at);
}

// ------------------------------------------------------------------ record

Reminder::Reminder() : id(fresh_id()) {
    const double t = orvane::now();
    created_at = t;
    updated_at = t;
}

bool Reminder::waiting() const { return status == REMINDER_PENDING || status == REMINDER_SNOOZED; }

bool Reminder::times_readable() const {
    for (const char* k : {"fire_at", "created_at", "updated_at", "fired_at", "snoozed_until", "appointment_at"})
        if (odd.contains(k)) return false;
    return true;
}

bool Reminder::is_due(double now) const {
    return status == REMINDER_PENDING && times_readable() && fire_at <= clock_now(now);
}

bool Reminder::is_snoozed_and_due(double now) const {
    return status == REMINDER_SNOOZED && times_readable() && snoozed_until <= clock_now(now);
}

json Reminder::to_dict() const {
    json out = json::object();
    visit_reminder_fields(*this, [&](const char* key, const auto& member) {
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

Reminder Reminder::from_dict(const json& mapping) {
    if (mapping.is_null()) return Reminder{};
    if (!mapping.is_object()) throw RecordError("a reminder is not a mapping");
    Reminder r;
    std::size_t i = 0;
    std::size_t found = 0;
    visit_reminder_fields(r, [&](const char* key, auto& member) {
        const ReminderFieldKind kind = kFields[i++].kind;
        const auto it = mapping.find(key);
        if (it == mapping.end()) return;  // the default
        ++found;
        using T = std::decay_t<decltype(member)>;
        if (!fits_reminder_field(*it, kind)) {
            if constexpr (std::is_same_v<T, std::string>) {
                if (std::string_view(key) == "id") {
                    member = it->dump();  // an id is always text
                    note_left_out();      // and written back as text
                    return;
                }
            }
            r.odd[key] = *it;
            member = T{};
            return;
        }
        if constexpr (std::is_same_v<T, std::string>) member = it->template get<std::string>();
        else if constexpr (std::is_same_v<T, double>) member = it->template get<double>();
        else member = it->template get<long long>();
    });
    // Keys it does not declare are not kept: the file keeps them in a copy.
    for (; found < mapping.size(); ++found) note_left_out();
    return r;
}

// ------------------------------------------------------------------ store

StoreWriter::Options ReminderStore::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Reminders: saving reminders.json failed (%s); keeping the reminders in memory";
    o.read_only_warning = "Reminders: %s; changes are kept in memory only for this run";
    // Never encrypted: plain text, forced to disk.
    o.write = [](const std::string& path, std::string_view text) { write_file_atomic(path, text); };
    return o;
}

ReminderStore::ReminderStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return document_text(); }, writer_options()) {
    std::lock_guard lk(mu_);
    load_locked();
}

ReminderStore::~ReminderStore() = default;

void ReminderStore::load_locked() {
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    const LeftOutWatch left_out;
    try {
        synced::read_lists(store_document(file), "reminders", Reminder::from_dict,
                           "Reminders: an entry that is not a record was skipped", reminders_, tombstones_);
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        log::warningf(kRemindersUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kRemindersNotSetAside));
        reminders_.clear();
        tombstones_.clear();
        return;
    }
    for (const Reminder& r : reminders_)
        if (!r.times_readable()) log::warningf("Reminders: %s has a time that is not a number; it is never due", r.id);
    prune_locked();
}

void ReminderStore::prune_locked() {
    if (reminders_.size() <= KEEP_REMINDERS) return;
    // Waiting reminders (and any whose times cannot be read) stay in their
    // order; of the finished ones the newest fill what room is left.
    std::vector<Reminder> kept, finished;
    for (Reminder& r : reminders_) (r.waiting() || !r.times_readable() ? kept : finished).push_back(std::move(r));
    std::stable_sort(finished.begin(), finished.end(),
                     [](const Reminder& a, const Reminder& b) { return finished_key(a) > finished_key(b); });
    const std::size_t room = kept.size() >= KEEP_REMINDERS ? 0 : KEEP_REMINDERS - kept.size();
    const std::size_t dropped = finished.size() > room ? finished.size() - room : 0;
    if (finished.size() > room) finished.resize(room);
    for (Reminder& r : finished) kept.push_back(std::move(r));
    reminders_ = std::move(kept);
    if (dropped > 0) log::infof("Reminders: %d finished reminder(s) pruned at load", static_cast<int>(dropped));
}

std::string ReminderStore::document_text() const {
    std::lock_guard lk(mu_);
    json list = json::array();
    for (const Reminder& r : reminders_) list.push_back(r.to_dict());
    return synced::document_text("reminders", std::move(list), tombstones_);
}

Reminder* ReminderStore::find_locked(std::string_view id) {
    for (Reminder& r : reminders_)
        if (r.id == id) return &r;
    return nullptr;
}

void ReminderStore::save_locked(Effects& fx) {
    writer_.changed(SaveUrgency::Soon);
    fx.saved = true;
}

void ReminderStore::finish(Effects& fx) {
    if (fx.saved) notify_sync_listeners();
    for (const json& r : fx.added) emit reminder_added(r);
    for (const json& r : fx.updated) emit reminder_updated(r);
    for (const std::string& id : fx.removed) emit reminder_removed(QString::fromStdString(id));
}

void ReminderStore::save() {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        save_locked(fx);
    }
    finish(fx);
}

void ReminderStore::record_tombstone_locked(const std::string& id, double deleted_at) {
    synced::add_tombstone(tombstones_, id, deleted_at, REMINDER_MAX_TOMBSTONES);
}

bool ReminderStore::drop_tombstones_locked(std::string_view id) { return synced::drop_tombstones(tombstones_, id); }

void ReminderStore::record_tombstone(std::string_view id, std::optional<double> deleted_at) {
    std::lock_guard lk(mu_);
    record_tombstone_locked(std::string(id), deleted_at.value_or(orvane::now()));
}

// --- reading

std::vector<Reminder> ReminderStore::all() const {
    // Newest first.  The order is found over indices and each reminder is
    // copied once into its place: sorting the copies would move every
    // reminder (several strings each) many times over.
    std::vector<Reminder> out;
    std::lock_guard lk(mu_);
    std::vector<std::size_t> order(reminders_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return reminders_[a].created_at > reminders_[b].created_at;
    });
    out.reserve(order.size());
    for (std::size_t i : order) out.push_back(reminders_[i]);
    return out;
}

std::vector<Reminder> ReminderStore::waiting() const {
    std::vector<Reminder> out;
    std::lock_guard lk(mu_);
    for (const Reminder& r : reminders_)
        if (r.waiting()) out.push_back(r);
    return out;
}

std::vector<json> ReminderStore::pending() const {
    std::vector<json> out;
    for (const Reminder& r : waiting()) out.push_back(r.to_dict());
    return out;
}

std::vector<Reminder> ReminderStore::due(double now) const {
    const double t = clock_now(now);
    std::vector<Reminder> out;
    {
        std::lock_guard lk(mu_);
        for (const Reminder& r : reminders_)
            if (r.is_due(t) || r.is_snoozed_and_due(t)) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const Reminder& a, const Reminder& b) { return due_key(a) < due_key(b); });
    return out;
}

std::optional<Reminder> ReminderStore::get(std::string_view id) const {
    std::lock_guard lk(mu_);
    for (const Reminder& r : reminders_)
        if (r.id == id) return r;
    return std::nullopt;
}

std::vector<json> ReminderStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

// --- changes

Reminder ReminderStore::add(const NewReminder& n) {
    Reminder r;
    r.content = trim(n.content);
    r.fire_at = n.fire_at;
    r.source = n.source;
    r.fire_mode = n.fire_mode;
    r.notes = trim(n.notes);
    r.appointment_at = n.appointment_at;
    r.travel_minutes = std::max(0LL, n.travel_minutes);
    r.prep_buffer_minutes = std::max(0LL, n.prep_buffer_minutes);
    r.repeat = to_lower_ascii(trim(n.repeat));
    Effects fx;
    {
        std::lock_guard lk(mu_);
        reminders_.push_back(r);
        save_locked(fx);
        fx.added.push_back(r.to_dict());
    }
    log::infof("Reminder %s added (source=%s)", r.id, r.source);
    finish(fx);
    return r;
}

template <class F>
void ReminderStore::change_one(std::string_view id, F&& fn) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        Reminder* r = find_locked(id);
        if (!r || !fn(*r)) return;
        r->updated_at = orvane::now();
        save_locked(fx);
        fx.updated.push_back(r->to_dict());
    }
    finish(fx);
}

bool ReminderStore::reschedule_repeat(std::string_view id, double now) {
    const double t = clock_now(now);
    bool rolled = false;
    change_one(id, [&](Reminder& r) {
        const std::set<int> days = parse_repeat_days(r.repeat);
        if (days.empty() || !r.times_readable()) return false;
        const double next = next_repeat_fire(r.fire_at, days, t);
        if (!(next > t)) return false;
        r.fire_at = next;
        r.status = REMINDER_PENDING;
        r.snoozed_until = 0.0;
        r.odd.erase("status");
        return rolled = true;
    });
    return rolled;
}

void ReminderStore::mark_fired(std::string_view id) {
    change_one(id, [](Reminder& r) {
        r.status = REMINDER_FIRED;
        r.fired_at = orvane::now();
        r.odd.erase("status");
        r.odd.erase("fired_at");
        return true;
    });
}

void ReminderStore::snooze(std::string_view id, double minutes) {
    const double whole = std::isfinite(minutes) ? std::trunc(minutes) : 1.0;
    change_one(id, [&](Reminder& r) {
        r.status = REMINDER_SNOOZED;
        r.snoozed_until = orvane::now() + std::max(1.0, whole) * 60.0;
        r.odd.erase("status");
        r.odd.erase("snoozed_until");
        return true;
    });
}

void ReminderStore::dismiss(std::string_view id) {
    change_one(id, [](Reminder& r) {
        r.status = REMINDER_DISMISSED;
        r.odd.erase("status");
        return true;
    });
}

std::optional<Reminder> ReminderStore::update(std::string_view id, std::optional<std::string> content,
                                              std::optional<double> fire_at) {
    std::optional<Reminder> out;
    change_one(id, [&](Reminder& r) {
        if (!r.waiting()) return false;
        if (content) {
            const std::string words = trim(*content);
            if (words.empty()) return false;  // not even a new time goes in
            r.content = words;
            r.odd.erase("content");
        }
        if (fire_at) {
            r.fire_at = *fire_at;
            r.status = REMINDER_PENDING;
            r.snoozed_until = 0.0;
            r.odd.erase("fire_at");
            r.odd.erase("snoozed_until");
        }
        out = r;
        return true;
    });
    if (out) out = get(id);
    return out;
}

void ReminderStore::remove(std::string_view id) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const auto it = std::find_if(reminders_.begin(), reminders_.end(), [&](const Reminder& r) { return r.id == id; });
        if (it == reminders_.end()) return;
        reminders_.erase(it);
        record_tombstone_locked(std::string(id), orvane::now());
        save_locked(fx);
        fx.removed.push_back(std::string(id));
    }
    finish(fx);
}

std::size_t ReminderStore::restore(const std::vector<Reminder>& items) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        for (const Reminder& r : items) {
            if (find_locked(r.id)) continue;
            reminders_.push_back(r);
            drop_tombstones_locked(r.id);
            fx.added.push_back(r.to_dict());
        }
        if (!fx.added.empty()) save_locked(fx);
    }
    const std::size_t n = fx.added.size();
    finish(fx);
    return n;
}

std::size_t ReminderStore::restore(const std::vector<json>& items) {
    std::vector<Reminder> decoded;
    for (const json& j : items) {
        try {
            decoded.push_back(Reminder::from_dict(j));
        } catch (const std::exception&) {
            log::info("Reminders: a record to restore is not a mapping; skipped");
        }
    }
    return restore(decoded);
}

// --- sync

bool ReminderStore::sync_upsert(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return false;
    Reminder incoming = Reminder::from_dict(payload);
    incoming.id = id;
    if (!incoming.times_readable()) log::warningf("Reminders: %s came with a time that is not a number", id);
    bool changed = false;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const bool dropped = drop_tombstones_locked(id);
        if (Reminder* local = find_locked(id)) {
            if (local->to_dict() == incoming.to_dict()) {
                if (dropped) save_locked(fx);  // only the tombstone went
            } else {
                *local = incoming;
                save_locked(fx);
                fx.updated.push_back(incoming.to_dict());
                changed = true;
            }
        } else {
            reminders_.push_back(incoming);
            save_locked(fx);
            fx.added.push_back(incoming.to_dict());
            changed = true;
        }
    }
    finish(fx);
    return changed;
}

bool ReminderStore::sync_delete(std::string_view raw_id, double deleted_at) {
    const std::string id = trim(raw_id);
    if (id.empty()) return false;
    const double when = deleted_at != 0.0 ? deleted_at : orvane::now();
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const auto it = std::find_if(reminders_.begin(), reminders_.end(), [&](const Reminder& r) { return r.id == id; });
        const bool removed = it != reminders_.end();
        if (removed) reminders_.erase(it);
        const bool known = synced::has_tombstone(tombstones_, id);
        if (!known) record_tombstone_locked(id, when);
        if (!removed && known) return false;
        save_locked(fx);
        if (removed) fx.removed.push_back(id);
    }
    finish(fx);
    return true;
}

std::optional<std::string> ReminderStore::sync_conflict_copy(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return std::nullopt;
    Reminder copy;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const Reminder* local = find_locked(id);
        if (!local) return std::nullopt;
        const json mine = local->to_dict();
        if (!texts_differ(mine, payload, {"content", "notes"})) return std::nullopt;
        const std::string fresh = copy.id;
        copy = *local;
        copy.id = fresh;
        copy.updated_at = orvane::now();
        copy.content = trim(conflict_label() + " " + get_str(mine, "content"));
        copy.odd.erase("content");
        copy.odd.erase("updated_at");
        reminders_.push_back(copy);
        save_locked(fx);
        fx.added.push_back(copy.to_dict());
    }
    log::infof("Reminders: conflict copy %s made of %s", copy.id, id);
    finish(fx);
    return copy.id;
}

bool ReminderStore::stamp_updated(std::string_view id, double updated_at, std::optional<double> expected) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        Reminder* r = find_locked(id);
        if (!r || (expected && r->updated_at != *expected)) return false;
        r->updated_at = updated_at;
        r->odd.erase("updated_at");
        save_locked(fx);
    }
    finish(fx);
    return true;
}

}  // namespace orvane
