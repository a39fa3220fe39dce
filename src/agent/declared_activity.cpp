#include "agent/declared_activity.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/prose.h"
#include "core/rounding.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "core/time_text.h"

namespace orvane::agent {

namespace {

constexpr const char* kUnreadable = "Declared activity unreadable (%s); backing up to .bad and starting empty";
constexpr const char* kNotSetAside = "Declared activity could not be set aside; it is kept as it is and not saved this run";
constexpr double kClaimDropAfter = 4 * CURRENT_MAX_AGE;

StoreWriter::Options writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Saving declared activity failed (%s); keeping it in memory";
    o.read_only_warning = "Declared activity is not saved (%s); changes are kept in memory only for this run";
    return o;  // the default write goes through the secure store
}

std::string local_date(double t) { return local_from_epoch(t).date().toString(Qt::ISODate).toStdString(); }
std::string today() { return local_date(orvane::now()); }
std::string date_or_today(const std::string& date) { return date.empty() ? today() : date; }

double one_decimal(double v) { return round_half_even(v, 1); }

// A stored number; anything else but a missing value counts as left out.
std::optional<double> finite_number(const json& v) {
    const std::optional<double> n = json_number(v);
    if (!n || !std::isfinite(*n)) {
        if (!v.is_null()) note_left_out();
        return std::nullopt;
    }
    return n;
}

// A list under `key`; one of another kind counts as left out.
const json* rows_under(const json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) return nullptr;
    if (it->is_array()) return &*it;
    note_left_out();
    return nullptr;
}

// A text of a stored row in its clean form; one the cleaning changed
// counts as left out, since the save writes the clean form.
std::string cleaned(const json& row, const char* key, std::string (*clean)(std::string_view)) {
    const std::string stored = get_str(row, key);
    std::string out = clean(stored);
    if (!out.empty() && out != stored && row.contains(key)) note_left_out();
    return out;
}

bool same_identity(const ActivityBucket& a, const ActivityBucket& b) {
    return a.date == b.date && a.source == b.source && a.kind == b.kind && a.label == b.label;
}

}  // namespace

// ------------------------------------------------------------------ cleaning

bool looks_like_a_url(std::string_view label) {
    const std::string t = trim(label);
    if (t.empty()) return false;
    if (t.find("://") != std::string::npos) return true;
    return t.find_first_of("/?#\\ \t\n\r") != std::string::npos;
}

std::string clean_label(std::string_view label) {
    std::string t = trim(label);
    const std::size_t a = t.find_first_not_of('.');
    if (a == std::string::npos) return {};
    const std::size_t b = t.find_last_not_of('.');
    t = t.substr(a, b - a + 1);
    if (t.empty() || char_count(t) > ACTIVITY_MAX_LABEL || looks_like_a_url(t)) return {};
    // White space inside (other than the ASCII kinds above) is refused too.
    const QString q = QString::fromStdString(t);
    for (QChar c : q)
        if (c.isSpace()) return {};
    return t;
}

std::string clean_activity_source(std::string_view source) {
    const QString lower = QString::fromUtf8(source.data(), static_cast<qsizetype>(source.size())).trimmed().toLower();
    QString out;
    std::size_t n = 0;
    for (char32_t ch : lower.toUcs4()) {
        if (!(QChar::isLetterOrNumber(ch) || ch == U'.' || ch == U'_' || ch == U'-')) continue;
        if (n++ >= ACTIVITY_MAX_SOURCE) break;
        out += QString::fromUcs4(&ch, 1);
    }
    return out.toStdString();
}

std::string clean_activity_kind(std::string_view kind) {
    const std::string k = to_lower_ascii(trim(kind));
    for (std::string_view known : ACTIVITY_KINDS)
        if (k == known) return k;
    return ACTIVITY_DEFAULT_KIND;
}

std::string humanize_seconds(double seconds) {
    if (!std::isfinite(seconds)) return "0 min";
    const long long s = seconds < 0 ? 0 : static_cast<long long>(seconds);
    if (s < 60) return std::to_string(s) + " sec";
    if (s < 3600) return std::to_string(s / 60) + " min";
    const long long hours = s / 3600;
    const long long minutes = (s % 3600) / 60;
    std::string out = hours == 1 ? std::string("1 hour") : std::to_string(hours) + " hours";
    if (minutes > 0) out += " " + std::to_string(minutes) + " min";
    return out;
}

std::string humanize_seconds(const json& seconds) {
    const std::optional<double> v = json_number(seconds);
    if (!v) return "0 min";
    return humanize_seconds(*v);
}

json ActivityBucket::to_json() const {
    return json{{"date", date},         {"source", source},         {"kind", kind},
                {"label", label},       {"seconds", one_decimal(seconds)}, {"first_seen", first_seen},
                {"last_seen", last_seen}, {"reports", reports}};
}

json CurrentClaim::to_json() const {
    return json{{"source", source}, {"kind", kind}, {"label", label}, {"at", at}};
}

// ------------------------------------------------------------------ the store

DeclaredActivityStore::DeclaredActivityStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return document_text(); }, writer_options()) {
    load();
}

DeclaredActivityStore::~DeclaredActivityStore() = default;

void DeclaredActivityStore::load() {
    std::lock_guard lock(mu_);
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        const std::string day = today();
        note_unknown_members(data, {"buckets", "current", "last_report"});
        for (const json& row : records_member(data, "buckets", json::value_t::array)) {
            if (!row.is_object()) {
                note_left_out();
                continue;
            }
            note_unknown_members(row,
                                 {"date", "source", "kind", "label", "seconds", "first_seen", "last_seen", "reports"});
            ActivityBucket b;
            b.label = cleaned(row, "label", clean_label);
            b.source = cleaned(row, "source", clean_activity_source);
            if (b.label.empty() || b.source.empty()) {
                note_left_out();
                continue;
            }
            b.kind = cleaned(row, "kind", clean_activity_kind);
            b.date = get_str(row, "date");
            if (b.date.empty()) b.date = day;
            if (b.date.size() > 10) {
                b.date = b.date.substr(0, 10);
                note_left_out();
            }
            b.seconds = std::max(0.0, finite_number(row.value("seconds", json())).value_or(0));
            b.first_seen = finite_number(row.value("first_seen", json())).value_or(0);
            b.last_seen = finite_number(row.value("last_seen", json())).value_or(0);
            b.reports = to_whole<long long>(finite_number(row.value("reports", json())).value_or(0));
            auto same = std::find_if(buckets_.begin(), buckets_.end(),
                                     [&](const ActivityBucket& o) { return same_identity(o, b); });
            if (same != buckets_.end()) {
                *same = std::move(b);
                note_left_out();
            } else {
                buckets_.push_back(std::move(b));
            }
        }
        if (const json* rows = rows_under(data, "current")) {
            for (const json& row : *rows) {
                if (!row.is_object()) {
                    note_left_out();
                    continue;
                }
                note_unknown_members(row, {"source", "kind", "label", "at"});
                CurrentClaim c;
                c.source = cleaned(row, "source", clean_activity_source);
                c.label = cleaned(row, "label", clean_label);
                if (c.source.empty() || c.label.empty()) {
                    note_left_out();
                    continue;
                }
                c.kind = cleaned(row, "kind", clean_activity_kind);
                c.at = finite_number(row.value("at", json())).value_or(0);
                const std::size_t before = claims_.size();
                claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                             [&](const CurrentClaim& o) { return o.source == c.source; }),
                              claims_.end());
                if (claims_.size() != before) note_left_out();  // a second claim of one source
                claims_.push_back(std::move(c));
            }
        }
        if (auto it = data.find("last_report"); it != data.end() && !it->is_null()) {
            if (!it->is_object()) note_left_out();
            else
                for (auto e = it->begin(); e != it->end(); ++e) {
                    const std::string source = clean_activity_source(e.key());
                    const std::optional<double> at = finite_number(e.value());
                    if (!source.empty() && at) last_report_[source] = *at;
                    if (source != e.key() || !at) note_left_out();
                }
        }
    } catch (const std::exception& e) {
        log::warningf(kUnreadable, e.what());
        writer_.set_aside_unreadable(kNotSetAside);
        by_day_stale_ = true;
        buckets_.clear();
        claims_.clear();
        last_report_ = json::object();
        return;
    }
    const std::size_t pruned = prune_locked(orvane::now());
    if (left_out.any()) writer_.keep_copy_before_next_write();
    if (pruned > 0) writer_.changed(SaveUrgency::Soon);
}

std::size_t DeclaredActivityStore::prune_locked(double now) {
    const std::string oldest =
        local_from_epoch(now).date().addDays(-ACTIVITY_KEEP_DAYS).toString(Qt::ISODate).toStdString();
    const std::size_t before = buckets_.size();
    by_day_stale_ = true;
    buckets_.erase(std::remove_if(buckets_.begin(), buckets_.end(),
                                  [&](const ActivityBucket& b) { return aged_out(b.date, oldest); }),
                   buckets_.end());
    claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                 [&](const CurrentClaim& c) { return now - c.at > kClaimDropAfter; }),
                  claims_.end());
    return before - buckets_.size();
}

std::string DeclaredActivityStore::document_text() const {
    json doc = json::object();
    {
        std::lock_guard lock(mu_);
        json buckets = json::array();
        for (const ActivityBucket& b : buckets_) buckets.push_back(b.to_json());
        json claims = json::array();
        for (const CurrentClaim& c : claims_) claims.push_back(c.to_json());
        doc["buckets"] = std::move(buckets);
        doc["current"] = std::move(claims);
        doc["last_report"] = last_report_;
    }
    return dump(doc, 2, false);
}

json DeclaredActivityStore::record(const std::string& source, const json& entries, const std::string& kind,
                                   double started, double ended, const json& current, double now) {
    const std::string src = clean_activity_source(source);
    if (src.empty())
        return json{{"ok", false}, {"reason", "source is required"}, {"accepted", 0}, {"refused", 0}, {"seconds", 0.0}};
    const double t = now > 0 ? now : orvane::now();
    double end = std::isfinite(ended) && ended != 0 ? ended : t;
    double start = std::isfinite(started) && started != 0 ? started : end;
    if (start > end) std::swap(start, end);
    const std::string day = local_date(end);
    const std::string default_kind = clean_activity_kind(kind);

    long long accepted = 0, refused = 0;
    double added = 0;
    double day_total = 0;
    {
        std::lock_guard lock(mu_);
        by_day_stale_ = true;
        if (entries.is_array()) {
            std::size_t index = 0;
            for (const json& entry : entries) {
                if (index++ >= MAX_ENTRIES_PER_REPORT) {
                    ++refused;
                    continue;
                }
                if (!entry.is_object()) {
                    ++refused;
                    continue;
                }
                const std::string label = clean_label(get_str(entry, "label"));
                const auto seconds_it = entry.find("seconds");
                const std::optional<double> seconds =
                    seconds_it == entry.end() ? std::nullopt : finite_number(*seconds_it);
                if (label.empty() || !seconds || *seconds <= 0) {
                    ++refused;
                    continue;
                }
                const double s = std::min(*seconds, MAX_SECONDS_PER_ENTRY);
                const auto kind_it = entry.find("kind");
                const std::string k = kind_it != entry.end() && kind_it->is_string()
                                          ? clean_activity_kind(kind_it->get<std::string>())
                                          : default_kind;
                ActivityBucket key{day, src, k, label};
                auto it = std::find_if(buckets_.begin(), buckets_.end(),
                                       [&](const ActivityBucket& b) { return same_identity(b, key); });
                if (it == buckets_.end()) {
                    key.first_seen = start;
                    buckets_.push_back(std::move(key));
                    it = buckets_.end() - 1;
                }
                it->seconds += s;
                it->reports += 1;
                if (it->first_seen == 0 || start < it->first_seen) it->first_seen = start;
                if (end > it->last_seen) it->last_seen = end;
                added += s;
                ++accepted;
            }
        }
        if (current.is_object()) {
            const std::string label = clean_label(get_str(current, "label"));
            if (!label.empty()) {
                const auto kind_it = current.find("kind");
                const std::string k = kind_it != current.end() && kind_it->is_string()
                                          ? clean_activity_kind(kind_it->get<std::string>())
                                          : default_kind;
                claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                             [&](const CurrentClaim& c) { return c.source == src; }),
                              claims_.end());
                claims_.push_back(CurrentClaim{src, k, label, t});
            }
        }
        last_report_[src] = t;
        // Trim the day to its cap: the buckets with the fewest seconds go.
        std::size_t on_day = std::count_if(buckets_.begin(), buckets_.end(),
                                           [&](const ActivityBucket& b) { return b.date == day; });
        while (on_day > MAX_BUCKETS_PER_DAY) {
            auto smallest = buckets_.end();
            for (auto it = buckets_.begin(); it != buckets_.end(); ++it)
                if (it->date == day && (smallest == buckets_.end() || it->seconds < smallest->seconds)) smallest = it;
            buckets_.erase(smallest);
            --on_day;
        }
        prune_locked(t);
        for (const ActivityBucket& b : buckets_)
            if (b.date == day && b.source == src) day_total += b.seconds;
        writer_.changed(SaveUrgency::Soon);
    }
    const long long window = static_cast<long long>(end - start);
    log::infof("declared activity from %s: %d entr(ies), %d refused, %d second(s) over a %d second window", src,
               accepted, refused, static_cast<long long>(added), window);
    emit changed();
    return json{{"ok", true},
                {"source", src},
                {"date", day},
                {"accepted", accepted},
                {"refused", refused},
                {"seconds", one_decimal(added)},
                {"window_seconds", window},
                {"day_total_seconds", one_decimal(day_total)}};
}

std::size_t DeclaredActivityStore::forget_all() {
    std::size_t n = 0;
    {
        std::lock_guard lock(mu_);
        n = buckets_.size();
        by_day_stale_ = true;
        buckets_.clear();
        claims_.clear();
        last_report_ = json::object();
        writer_.changed(SaveUrgency::Soon);
    }
    log::infof("declared activity forgotten: %d bucket(s)", static_cast<long long>(n));
    emit changed();
    return n;
}

std::size_t DeclaredActivityStore::forget_source(const std::string& source) {
    const std::string src = clean_activity_source(source);
    std::size_t removed = 0;
    {
        std::lock_guard lock(mu_);
        const std::size_t before = buckets_.size();
        by_day_stale_ = true;
        buckets_.erase(std::remove_if(buckets_.begin(), buckets_.end(),
                                      [&](const ActivityBucket& b) { return b.source == src; }),
                       buckets_.end());
        removed = before - buckets_.size();
        claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                     [&](const CurrentClaim& c) { return c.source == src; }),
                      claims_.end());
        if (!src.empty()) last_report_.erase(src);
        if (removed > 0) writer_.changed(SaveUrgency::Soon);
    }
    if (removed > 0) {
        log::infof("declared activity of %s forgotten: %d bucket(s)", src, static_cast<long long>(removed));
        emit changed();
    }
    return removed;
}

std::vector<ActivityBucket> DeclaredActivityStore::top_locked(const std::string& date, const std::string& source,
                                                              const std::string& kind, int limit) const {
    const std::string d = date_or_today(date);
    const std::string src = clean_activity_source(source);
    std::vector<ActivityBucket> out;
    for (const ActivityBucket& b : buckets_)
        if (b.date == d && (src.empty() || b.source == src) && (kind.empty() || b.kind == kind)) out.push_back(b);
    std::stable_sort(out.begin(), out.end(), [](const ActivityBucket& a, const ActivityBucket& b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.label < b.label;
    });
    const std::size_t n = limit <= 0 ? 10 : static_cast<std::size_t>(limit);
    if (out.size() > n) out.resize(n);
    return out;
}

std::vector<ActivityBucket> DeclaredActivityStore::top(const std::string& date, const std::string& source,
                                                       const std::string& kind, int limit) const {
    std::lock_guard lock(mu_);
    return top_locked(date, source, kind, limit);
}

double DeclaredActivityStore::seconds_for(const std::string& label, const std::string& date,
                                          const std::string& source, const std::string& kind) const {
    const std::string l = clean_label(label);
    if (l.empty()) return 0;
    const std::string d = date_or_today(date);
    const std::string src = clean_activity_source(source);
    double total = 0;
    std::lock_guard lock(mu_);
    for (const std::size_t i : day_locked(d)) {
        const ActivityBucket& b = buckets_[i];
        if (b.label == l && (src.empty() || b.source == src) && (kind.empty() || b.kind == kind)) total += b.seconds;
    }
    return total;
}

const std::vector<std::size_t>& DeclaredActivityStore::day_locked(const std::string& date) const {
    if (by_day_stale_) {
        by_day_.clear();
        for (std::size_t i = 0; i < buckets_.size(); ++i) by_day_[buckets_[i].date].push_back(i);
        by_day_stale_ = false;
    }
    static const std::vector<std::size_t> none;
    const auto it = by_day_.find(date);
    return it == by_day_.end() ? none : it->second;
}

double DeclaredActivityStore::total_seconds(const std::string& date, const std::string& source) const {
    const std::string d = date_or_today(date);
    const std::string src = clean_activity_source(source);
    double total = 0;
    std::lock_guard lock(mu_);
    for (const std::size_t i : day_locked(d))
        if (src.empty() || buckets_[i].source == src) total += buckets_[i].seconds;
    return total;
}

std::size_t DeclaredActivityStore::count(const std::string& date) const {
    const std::string d = date_or_today(date);
    std::lock_guard lock(mu_);
    return std::count_if(buckets_.begin(), buckets_.end(), [&](const ActivityBucket& b) { return b.date == d; });
}

std::vector<std::string> DeclaredActivityStore::sources() const {
    std::vector<std::string> out;
    {
        std::lock_guard lock(mu_);
        for (const ActivityBucket& b : buckets_)
            if (std::find(out.begin(), out.end(), b.source) == out.end()) out.push_back(b.source);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> DeclaredActivityStore::days() const {
    std::vector<std::string> out;
    {
        std::lock_guard lock(mu_);
        for (const ActivityBucket& b : buckets_)
            if (std::find(out.begin(), out.end(), b.date) == out.end()) out.push_back(b.date);
    }
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

std::vector<CurrentClaim> DeclaredActivityStore::current(double max_age, double now) const {
    const double t = now > 0 ? now : orvane::now();
    std::vector<CurrentClaim> out;
    {
        std::lock_guard lock(mu_);
        for (const CurrentClaim& c : claims_)
            if (t - c.at <= max_age) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const CurrentClaim& a, const CurrentClaim& b) { return a.at > b.at; });
    return out;
}

double DeclaredActivityStore::last_report_at(const std::string& source) const {
    const std::string src = clean_activity_source(source);
    std::lock_guard lock(mu_);
    if (!src.empty()) return get_num(last_report_, src, 0.0);
    double latest = 0;
    for (auto it = last_report_.begin(); it != last_report_.end(); ++it)
        latest = std::max(latest, json_number(it.value()).value_or(0));
    return latest;
}

json DeclaredActivityStore::summary(const std::string& date, const std::string& source, int limit) const {
    std::lock_guard lock(mu_);
    const std::string d = date_or_today(date);
    const std::string src = clean_activity_source(source);
    json rows = json::array();
    for (const ActivityBucket& b : top_locked(d, src, {}, limit)) rows.push_back(b.to_json());
    return json{{"date", d},
                {"source", src},
                {"total_seconds", one_decimal(total_seconds(d, src))},
                {"distinct", static_cast<long long>(count(d))},
                {"last_report_at", last_report_at(src)},
                {"rows", std::move(rows)}};
}

}  // namespace orvane::agent
