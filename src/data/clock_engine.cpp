#include "data/clock_engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/caught.h"
#include "core/clock.h"
#include "core/clock_settings.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "data/day_records.h"
#include "data/store_helpers.h"

namespace orvane {
namespace {

// A value stored as a whole number (an integral number; never text).
std::optional<long long> stored_whole(const json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<long long>(d);
    }
    return std::nullopt;
}

std::string key_text(const json& rec, const char* key) {
    const auto it = rec.find(key);
    return it != rec.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool truthy_key(const json& rec, const char* key) {
    const auto it = rec.find(key);
    if (it == rec.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    if (it->is_string()) return !it->get<std::string>().empty();
    return !it->is_null();
}

std::string day_text(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }
std::string minute_text(const QTime& t) {
    return QString::asprintf("%02d:%02d", t.hour(), t.minute()).toStdString();
}

// "HH:MM" as a minute of the day.
std::optional<int> read_hhmm(std::string_view s) {
    if (s.size() != 5 || s[2] != ':') return std::nullopt;
    for (std::size_t i : {0u, 1u, 3u, 4u})
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    const int h = (s[0] - '0') * 10 + (s[1] - '0');
    const int m = (s[3] - '0') * 10 + (s[4] - '0');
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

std::string clean_label(const std::string& label) {
    std::string l = trim(label);
    return l.empty() ? std::string("Alarm") : l;
}

std::string clean_tone(const std::string& tone) {
    std::string t = to_lower_ascii(trim(tone));
    return t.empty() ? std::string(DEFAULT_ALARM_TONE) : t;
}

bool known_tone(const std::string& key) {
    return std::any_of(ALARM_TONES.begin(), ALARM_TONES.end(), [&](const AlarmTone& t) { return key == t.key; });
}

void drop_snooze(json& rec) {
    rec.erase("snoozed_to");
    rec.erase("snoozed_on");
}

}  // namespace

std::string tone_label(std::string_view key) {
    const std::string k = to_lower_ascii(trim(key));
    for (const AlarmTone& t : ALARM_TONES)
        if (k == t.key) return t.label;
    return "Bell";
}

std::string tone_sound(std::string_view key) {
    const std::string k = to_lower_ascii(trim(key));
    if (k == "silent") return {};
    return "alarm_" + (known_tone(k) ? k : std::string(DEFAULT_ALARM_TONE));
}

AlarmDue alarm_due(const json& alarm, const QDateTime& now) {
    if (!alarm.is_object()) return {};
    const auto en = alarm.find("enabled");
    if (en == alarm.end() || !en->is_boolean() || !en->get<bool>()) return {};
    const std::string today = day_text(now.date());
    const std::string minute = minute_text(now.time());
    if (key_text(alarm, "last_fired") == today + " " + minute) return {};
    if (key_text(alarm, "snoozed_to") == minute && key_text(alarm, "snoozed_on") == today) return {true, true};
    const std::string on = key_text(alarm, "on");
    if (!truthy_key(alarm, "repeat") && !on.empty() && on != today) return {};
    const auto hh = stored_whole(alarm.value("hh", json()));
    const auto mm = stored_whole(alarm.value("mm", json()));
    if (!hh || !mm) return {};
    return {*hh == now.time().hour() && *mm == now.time().minute(), false};
}

std::optional<QDateTime> next_ring(const json& alarm, const QDateTime& now) {
    if (!alarm.is_object()) return std::nullopt;
    const auto en = alarm.find("enabled");
    if (en == alarm.end() || !en->is_boolean() || !en->get<bool>()) return std::nullopt;
    const QDateTime minute_start(now.date(), QTime(now.time().hour(), now.time().minute()));
    // Every minute alarm_due can hold in is one of these: the snooze's, the
    // alarm's time today or tomorrow, or on its date.  alarm_due decides.
    std::vector<QDateTime> candidates;
    const auto at = [&](const QDate& day, int minute_of_day) {
        if (day.isValid()) candidates.emplace_back(day, QTime(minute_of_day / 60, minute_of_day % 60));
    };
    if (const auto to = read_hhmm(key_text(alarm, "snoozed_to")))
        at(QDate::fromString(QString::fromStdString(key_text(alarm, "snoozed_on")), Qt::ISODate), *to);
    const auto hh = stored_whole(alarm.value("hh", json()));
    const auto mm = stored_whole(alarm.value("mm", json()));
    if (hh && mm && *hh >= 0 && *hh < 24 && *mm >= 0 && *mm < 60) {
        const int minute = static_cast<int>(*hh * 60 + *mm);
        at(now.date(), minute);
        at(now.date().addDays(1), minute);
        at(QDate::fromString(QString::fromStdString(key_text(alarm, "on")), Qt::ISODate), minute);
    }
    std::optional<QDateTime> best;
    for (const QDateTime& c : candidates) {
        // A minute a change to summer time skips moves on; alarm_due then
        // refuses it, as the skipped minute never comes.
        if (!c.isValid() || c < minute_start || (best && c >= *best)) continue;
        if (alarm_due(alarm, c).due) best = c;
    }
    return best;
}

std::optional<AlarmOnDay> alarm_on_day(const json& alarm, std::string_view day, const QDateTime& now) {
    if (!alarm.is_object()) return std::nullopt;
    const auto hh = stored_whole(alarm.value("hh", json()));
    const auto mm = stored_whole(alarm.value("mm", json()));
    if (!hh || !mm) return std::nullopt;
    const int minute = static_cast<int>(*hh * 60 + *mm);
    const std::string today = day_text(now.date());
    const int now_minute = now.time().hour() * 60 + now.time().minute();

    const std::string fired = key_text(alarm, "last_fired");
    if (fired.size() >= 10 && std::string_view(fired).substr(0, 10) == day) {
        const auto at = fired.size() >= 16 ? read_hhmm(std::string_view(fired).substr(11, 5)) : std::nullopt;
        return AlarmOnDay{at ? *at : minute, RANG};
    }
    const bool repeat = truthy_key(alarm, "repeat");
    const std::string on = key_text(alarm, "on");
    if (day < today) {
        if (!repeat && on == day) return AlarmOnDay{minute, MISSED};
        return std::nullopt;
    }
    const auto en = alarm.find("enabled");
    const bool enabled = en != alarm.end() && en->is_boolean() && en->get<bool>();
    if (enabled && key_text(alarm, "snoozed_on") == day) {
        if (const auto to = read_hhmm(key_text(alarm, "snoozed_to"))) return AlarmOnDay{*to, SNOOZED};
    }
    if (!enabled) return std::nullopt;
    if (repeat) {
        if (day == today && minute < now_minute) return AlarmOnDay{minute, PASSED};
        return AlarmOnDay{minute, RINGS};
    }
    if (!on.empty()) {
        if (day != on) return std::nullopt;
        if (on == today && minute < now_minute) return AlarmOnDay{minute, MISSED};
        return AlarmOnDay{minute, RINGS};
    }
    const std::string ring_day = minute >= now_minute ? today : day_text(now.date().addDays(1));
    if (day == ring_day) return AlarmOnDay{minute, RINGS};
    return std::nullopt;
}

ClockEngine::ClockEngine(ConfigManager* config, QObject* parent) : QObject(parent), config_(config) {
    try {
        const json stored = config_ ? config_->get({"clock", "alarms"}, json::array()) : json::array();
        if (stored.is_array()) {
            for (const json& a : stored) {
                if (!a.is_object()) continue;
                json rec = a;
                if (!rec.contains("tone")) rec["tone"] = DEFAULT_ALARM_TONE;
                if (!rec.contains("snooze_minutes")) rec["snooze_minutes"] = 0;
                alarms_.push_back(std::move(rec));
            }
        }
    } catch (...) {
        log_caught("clock engine: read the alarms");
        alarms_ = json::array();
    }
    timer_.setSingleShot(true);
    // A coarse timer may fire some seconds early or late on a long wait.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ClockEngine::wake);
    plan();
}

ClockEngine::~ClockEngine() { timer_.stop(); }

json* ClockEngine::find(const std::string& id) {
    for (json& a : alarms_)
        if (key_text(a, "id") == id) return &a;
    return nullptr;
}

void ClockEngine::save() {
    plan();
    if (!config_) return;
    try {
        config_->set({"clock", "alarms"}, alarms_);
        config_->save();
    } catch (...) {
        // The list stays in memory for this run; the next change tries again.
        log_caught("clock engine: save the alarms");
    }
}

json ClockEngine::add_alarm(const std::string& label, long long hh, long long mm, bool repeat,
                            const std::string& tone, long long snooze_minutes, const std::string& on) {
    json rec = json::object();
    rec["id"] = new_uuid4().substr(0, 8);
    rec["label"] = clean_label(label);
    rec["hh"] = floor_mod(hh, 24);
    rec["mm"] = floor_mod(mm, 60);
    rec["repeat"] = repeat;
    rec["enabled"] = true;
    rec["last_fired"] = "";
    rec["tone"] = clean_tone(tone);
    rec["snooze_minutes"] = std::max(0LL, snooze_minutes);
    const std::string date = QString::fromStdString(on).left(10).toStdString();
    if (!date.empty() && !repeat) rec["on"] = date;
    alarms_.push_back(rec);
    save();
    emit changed();
    return rec;
}

std::optional<json> ClockEngine::update_alarm(const std::string& id, const std::optional<std::string>& label,
                                              std::optional<long long> hh, std::optional<long long> mm) {
    json* rec = find(id);
    if (!rec) return std::nullopt;
    if (label) (*rec)["label"] = clean_label(*label);
    if (hh) (*rec)["hh"] = floor_mod(*hh, 24);
    if (mm) (*rec)["mm"] = floor_mod(*mm, 60);
    (*rec)["enabled"] = true;
    drop_snooze(*rec);
    const json out = *rec;
    save();
    emit changed();
    return out;
}

bool ClockEngine::restore_alarm(const json& record) {
    if (!record.is_object()) return false;
    const std::string id = key_text(record, "id");
    if (id.empty() || find(id)) return false;
    alarms_.push_back(record);
    save();
    emit changed();
    return true;
}

void ClockEngine::toggle_alarm(const std::string& id) {
    json* rec = find(id);
    if (!rec) return;
    (*rec)["enabled"] = !truthy_key(*rec, "enabled");
    save();
    emit changed();
}

void ClockEngine::set_alarm_tone(const std::string& id, const std::string& tone) {
    json* rec = find(id);
    if (!rec) return;
    (*rec)["tone"] = clean_tone(tone);
    save();
    emit changed();
}

void ClockEngine::remove_alarm(const std::string& id) {
    json kept = json::array();
    for (json& a : alarms_)
        if (key_text(a, "id") != id) kept.push_back(std::move(a));
    alarms_ = std::move(kept);
    save();
    emit changed();
}

int ClockEngine::snooze_minutes(const json& record) const {
    if (record.is_object()) {
        if (const auto own = stored_whole(record.value("snooze_minutes", json())); own && *own > 0)
            return static_cast<int>(std::min<long long>(*own, 1440));
    }
    if (config_) {
        try {
            return settings::alarm_snooze_minutes.get(*config_);
        } catch (...) {
            log_caught("clock engine: read the snooze length");
        }
    }
    return DEFAULT_SNOOZE_MINUTES;
}

std::optional<json> ClockEngine::snooze_alarm(const std::string& id, long long minutes) {
    json* rec = find(id);
    if (!rec) return std::nullopt;
    const long long length = std::max(1LL, minutes != 0 ? minutes : snooze_minutes(*rec));
    const QDateTime target = local_now().addSecs(length * 60);
    (*rec)["snoozed_to"] = minute_text(target.time());
    (*rec)["snoozed_on"] = day_text(target.date());
    (*rec)["enabled"] = true;
    const json out = *rec;
    save();
    emit changed();
    return out;
}

void ClockEngine::dismiss_alarm(const std::string& id) {
    json* rec = find(id);
    if (!rec) return;
    drop_snooze(*rec);
    save();
    emit changed();
}

void ClockEngine::shutdown() {
    stopped_ = true;
    look_at_.reset();
    timer_.stop();
}

std::optional<double> ClockEngine::next_look() const {
    if (!look_at_) return std::nullopt;
    return std::max(0.0, *look_at_ - now());
}

void ClockEngine::plan() {
    if (stopped_) return;
    const double t = now();
    const QDateTime local = local_from_epoch(t);
    // Any alarm that is on keeps the cap: one whose next minute cannot be
    // named now (its time skipped by summer time today) still rings later.
    bool any_on = false;
    double wait = WAKE_CAP_SECONDS;
    for (const json& a : alarms_) {
        const auto en = a.is_object() ? a.find("enabled") : a.end();
        if (!a.is_object() || en == a.end() || !en->is_boolean() || !en->get<bool>()) continue;
        any_on = true;
        // A ring due in this minute is looked at now; a minute starts on a
        // whole epoch second, so a wake there reads the new minute.
        if (const auto when = next_ring(a, local))
            wait = std::min(wait, std::max(0.0, static_cast<double>(when->toSecsSinceEpoch()) - t));
    }
    if (!any_on) {
        look_at_.reset();
        timer_.stop();
        return;
    }
    look_at_ = t + wait;
    timer_.start(static_cast<int>(std::ceil(clock().real_wait(wait) * 1000.0)));
}

void ClockEngine::wake() {
    tick();
    plan();
}

void ClockEngine::tick() {
    const QDateTime now = local_now();
    const std::string stamp = day_text(now.date()) + " " + minute_text(now.time());
    bool rang = false;
    // Index walk: a receiver of the signal may change the list.
    for (std::size_t i = 0; i < alarms_.size(); ++i) {
        json& rec = alarms_[i];
        const AlarmDue due = alarm_due(rec, now);
        if (!due.due) continue;
        rec["last_fired"] = stamp;
        if (due.by_snooze) drop_snooze(rec);
        if (!truthy_key(rec, "repeat")) rec["enabled"] = false;
        const json copy = rec;
        // Saved before the signal: a restart in this minute must not ring again.
        save();
        rang = true;
        log::infof("alarm rang: %s", key_text(copy, "id"));
        emit alarm_fired(copy);
    }
    if (rang) emit changed();
}

}  // namespace orvane
