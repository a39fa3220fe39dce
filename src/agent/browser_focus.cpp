#include "agent/browser_focus.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "agent/browser_character.h"
#include "agent/declared_activity.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/prose.h"
#include "core/rule_words.h"
#include "core/text.h"
#include "monitor/ai_seam.h"
#include "monitor/block_categories.h"

namespace orvane::agent::browser_focus {

namespace character = browser_character;

namespace {

// Words an observation cut short may not end on.
constexpr std::array<std::string_view, 29> DANGLERS{
    "a",    "an",   "as",   "at",   "be",   "by",   "in",   "is",    "of",    "on",
    "or",   "to",   "and",  "are",  "for",  "its",  "the",  "was",   "from",  "into",
    "over", "that", "this", "were", "when", "with", "about", "their", "while"};

// ------------------------------------------------------------ the tallies

using Key = std::pair<std::string, std::string>;  // (local ISO date, host)

// A tally that remembers the order keys first came in, so the oldest go
// first when it grows past its cap.
class Tally {
public:
    const double* find(const Key& k) const {
        auto it = values_.find(k);
        return it == values_.end() ? nullptr : &it->second.value;
    }
    void put(const Key& k, double v) {
        auto [it, fresh] = values_.try_emplace(k, Slot{v, next_});
        if (fresh) ++next_;
        else it->second.value = v;
    }
    void erase(const Key& k) { values_.erase(k); }
    void clear() { values_.clear(); }
    // Keeps today's keys only, and of those the newest MAX_TRACKED_KEYS.
    void trim(const std::string& today) {
        std::erase_if(values_, [&](const auto& kv) { return kv.first.first != today; });
        if (values_.size() <= MAX_TRACKED_KEYS) return;
        std::vector<std::pair<std::uint64_t, Key>> order;
        order.reserve(values_.size());
        for (const auto& [k, slot] : values_) order.emplace_back(slot.order, k);
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i + MAX_TRACKED_KEYS < order.size(); ++i) values_.erase(order[i].second);
    }
    template <typename F>
    void each(F f) const {
        for (const auto& [k, slot] : values_) f(k, slot.value);
    }

private:
    struct Slot {
        double value;
        std::uint64_t order;
    };
    std::map<Key, Slot> values_;
    std::uint64_t next_ = 0;
};

struct State {
    std::recursive_mutex mu;
    Tally idle_credit;    // seconds banked against a host today
    Tally idle_credited;  // the idle reading at the last banking
    Tally notice_at;      // when a notice for a host was last marked
};

State& state() {
    static State s;
    return s;
}

double effective_now(double now) { return now > 0 ? now : orvane::now(); }

std::string local_date(double t) {
    return local_from_epoch(t).date().toString(Qt::ISODate).toStdString();
}

// ------------------------------------------------------------ text helpers

std::u32string u32(std::string_view s) {
    const QVector<uint> ucs = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

std::string utf8(const std::u32string& s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

std::size_t length(std::string_view s) { return u32(s).size(); }

std::string collapse_blanks(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).simplified().toStdString();
}

std::u32string strip_set(std::u32string s, std::u32string_view set, bool left, bool right) {
    if (right)
        while (!s.empty() && set.find(s.back()) != std::u32string_view::npos) s.pop_back();
    if (left) {
        std::size_t i = 0;
        while (i < s.size() && set.find(s[i]) != std::u32string_view::npos) ++i;
        s.erase(0, i);
    }
    return s;
}

std::string strip_chars(std::string_view s, std::u32string_view set, bool left = true, bool right = true) {
    return utf8(strip_set(u32(s), set, left, right));
}

std::string first_chars(std::string_view s, std::size_t n) {
    std::u32string t = u32(s);
    if (t.size() > n) t.resize(n);
    return utf8(t);
}

std::string strip_trailing_stops(std::string s) {
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

bool is_dangler(std::string word) {
    word = to_lower_ascii(strip_chars(word, U",;:."));
    return std::find(DANGLERS.begin(), DANGLERS.end(), word) != DANGLERS.end();
}

// The text cut to `room` characters on a word boundary, never ending on a
// small word that leaves the sentence hanging.
std::string trim_words(std::string_view text, long room) {
    const std::u32string t = u32(trim(text));
    if (room <= 0) return {};
    if (t.size() <= static_cast<std::size_t>(room)) return utf8(t);
    std::u32string cut = strip_set(t.substr(0, static_cast<std::size_t>(room)), U" ", false, true);
    if (const auto blank = cut.rfind(U' '); blank != std::u32string::npos) cut.resize(blank);
    cut = strip_set(cut, U" ,;:", false, true);
    std::vector<std::string> words;
    const QStringList parts = QString::fromStdString(utf8(cut)).split(QChar(' '), Qt::SkipEmptyParts);
    for (const QString& p : parts) words.push_back(p.toStdString());
    while (!words.empty() && is_dangler(words.back())) words.pop_back();
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    return strip_chars(joined, U" ,;:");
}

// ------------------------------------------------------------ reading lists

std::string pattern_text(const json& v) {
    if (v.is_string()) return trim(v.get_ref<const std::string&>());
    if (v.is_number() || v.is_boolean()) return trim(v.dump());
    return {};
}

std::vector<std::string> texts_of(const json& v) {
    std::vector<std::string> out;
    if (!v.is_array()) return out;
    for (const json& item : v) out.push_back(pattern_text(item));
    return out;
}

// The `pattern` of each dictionary entry.
std::vector<std::string> patterns_of(const json& entries) {
    std::vector<std::string> out;
    if (!entries.is_array()) return out;
    for (const json& e : entries)
        if (e.is_object()) out.push_back(pattern_text(e.value("pattern", json())));
    return out;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The first pattern (trimmed) that names the host, else empty.
std::string any_match(const std::vector<std::string>& patterns, std::string_view host) {
    for (const std::string& raw : patterns) {
        const std::string p = trim(raw);
        if (!p.empty() && host_matches(p, host)) return p;
    }
    return {};
}

const json& field(const json& obj, const char* key) {
    static const json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(key);
    return it == obj.end() ? none : *it;
}

// ------------------------------------------------------------ judgments

BrowserFocus unknown_focus(const char* because) {
    BrowserFocus f;
    f.verdict = std::string(character::VERDICT_UNKNOWN);
    f.lean = std::string(character::VERDICT_UNKNOWN);
    f.unknown_because = because;
    return f;
}

std::string reason_for(const std::string& verdict, const std::string& character_) {
    if (character::decided_by_character(verdict, character_)) {
        const std::string r = character::reason_for(character_);
        return r.empty() ? REASON_UNKNOWN : r;
    }
    if (verdict == character::VERDICT_ON_MISSION) return REASON_ON_MISSION;
    if (verdict == character::VERDICT_OFF_MISSION) return REASON_OFF_MISSION;
    return REASON_UNKNOWN;
}

std::string detail_for(const std::string& host, double seconds, const std::string& verdict,
                       const std::string& character_) {
    const std::string spent = humanize_seconds(seconds);
    if (character::decided_by_character(verdict, character_)) {
        std::string d = character::detail_for(character_, host, spent);
        if (!d.empty()) return d;
    }
    if (verdict == character::VERDICT_ON_MISSION)
        return "You are on " + host + ", which your own lists call work, so I am leaving this one alone.";
    if (verdict == character::VERDICT_OFF_MISSION)
        return "You have spent " + spent + " on " + host + " today, and it is one you asked me to keep an eye on.";
    return "You have spent " + spent + " on " + host + " today.";
}

void settle_answers(BrowserFocus& f) {
    f.on_mission = f.known && f.verdict == character::VERDICT_ON_MISSION;
    f.off_mission = f.known && f.verdict == character::VERDICT_OFF_MISSION;
    f.leans_on_mission = f.known && f.lean == character::VERDICT_ON_MISSION;
    f.leans_off_mission = f.known && f.lean == character::VERDICT_OFF_MISSION;
    f.by_character = f.known && character::decided_by_character(f.verdict, f.character);
}

std::vector<CurrentClaim> fresh_claims(const DeclaredActivityStore* store, double t) {
    if (!store) return {};
    try {
        return store->current(FRESH_SECONDS, t);
    } catch (...) {
        return {};
    }
}

std::vector<std::string> sources_of(const DeclaredActivityStore* store) {
    try {
        return store->sources();
    } catch (...) {
        return {};
    }
}

double last_report_of(const DeclaredActivityStore* store, const std::string& source) {
    try {
        return store->last_report_at(source);
    } catch (...) {
        return 0;
    }
}

}  // namespace

// ------------------------------------------------------------ the store

void reset() {
    State& s = state();
    std::lock_guard lock(s.mu);
    s.idle_credit.clear();
    s.idle_credited.clear();
    s.notice_at.clear();
}


// ------------------------------------------------------------ hosts

std::string normalize_host(std::string_view text) {
    std::string h = to_lower_ascii(trim(text));
    if (h.empty()) return {};
    if (auto p = h.find("://"); p != std::string::npos) h = h.substr(p + 3);
    for (char c : {'/', '?', '#'})
        if (auto p = h.find(c); p != std::string::npos) h.resize(p);
    if (auto p = h.rfind('@'); p != std::string::npos) h = h.substr(p + 1);
    if (h.rfind("www.", 0) == 0) h = h.substr(4);
    h = trim(h);
    const auto first = h.find_first_not_of('.');
    if (first == std::string::npos) return {};
    h = h.substr(first, h.find_last_not_of('.') - first + 1);
    return h;
}

bool host_matches(std::string_view pattern, std::string_view host) {
    const std::string p = normalize_host(pattern);
    const std::string h = normalize_host(host);
    if (p.empty() || h.empty()) return false;
    if (h == p) return true;
    if (h.size() > p.size() && h.compare(h.size() - p.size(), p.size(), p) == 0 && h[h.size() - p.size() - 1] == '.')
        return true;
    if (p.find('.') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= h.size()) {
        const std::size_t dot = h.find('.', start);
        const std::size_t end = dot == std::string::npos ? h.size() : dot;
        if (h.compare(start, end - start, p) == 0 && end - start == p.size()) return true;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return false;
}

// ------------------------------------------------------------ judging

Judgment judge(std::string_view host_text, const ConfigManager* config, const json& mission_in,
               const ProfileStore* profiles) {
    const std::string host = normalize_host(host_text);
    if (host.empty()) return {std::string(character::VERDICT_UNKNOWN), {}};
    const json& mission = mission_in.is_object() ? mission_in : json::object();
    const auto on = [](std::string p) { return Judgment{std::string(character::VERDICT_ON_MISSION), std::move(p)}; };
    const auto off = [](std::string p) { return Judgment{std::string(character::VERDICT_OFF_MISSION), std::move(p)}; };

    std::vector<std::string> productive, distracting, permanent;
    if (profiles) {
        try {
            productive = profiles->productive_apps();
            distracting = profiles->distracting_apps();
            permanent = profiles->permanent_allowlist_patterns();
        } catch (...) {
            productive.clear();
            distracting.clear();
            permanent.clear();
        }
    }

    // Taught: fine today, then fine for good.
    std::vector<std::string> taught = patterns_of(field(mission, "user_today_allowlist"));
    append(taught, permanent);
    if (std::string p = any_match(taught, host); !p.empty()) return on(p);

    std::vector<std::string> blocked, allowed;
    if (const json& tasks = field(mission, "tasks"); tasks.is_array())
        for (const json& task : tasks) {
            if (!task.is_object()) continue;
            append(blocked, texts_of(field(task, "blocked_apps")));
            append(blocked, texts_of(field(task, "blocked_keywords")));
            append(allowed, texts_of(field(task, "allowed_apps")));
            append(allowed, texts_of(field(task, "allowed_keywords")));
        }

    // The first distraction rule that names the host decides.
    if (const json& rules = field(mission, "distraction_rules"); rules.is_array())
        for (const json& rule : rules) {
            const std::string pattern = pattern_text(field(rule, "pattern"));
            if (pattern.empty() || !host_matches(pattern, host)) continue;
            if (!any_match(texts_of(field(rule, "allowed_if_keywords")), host).empty()) return on(pattern);
            return off(pattern);
        }

    if (std::string p = any_match(blocked, host); !p.empty()) return off(p);

    if (config) {
        std::vector<std::string> sites;
        for (const char* list : {"blocked", "moderated"}) {
            try {
                append(sites, texts_of(config->get({"websites", list}, json::array())));
            } catch (...) {
            }
        }
        if (std::string p = any_match(sites, host); !p.empty()) return off(p);
        try {
            std::vector<std::string> keys;
            for (const std::string& k : texts_of(config->get({"categories", "blocked"}, json::array())))
                if (!k.empty()) keys.push_back(k);
            if (std::string p = any_match(block_categories::sites_for(keys), host); !p.empty()) return off(p);
        } catch (...) {
        }
    }

    if (std::string p = any_match(allowed, host); !p.empty()) return on(p);
    if (std::string p = any_match(productive, host); !p.empty()) return on(p);
    if (std::string p = any_match(distracting, host); !p.empty()) return off(p);
    return {std::string(character::VERDICT_UNKNOWN), {}};
}

std::string character_for(const std::string& source, const Characters* characters) {
    if (!characters || characters->empty()) return {};
    try {
        auto it = characters->find(source);
        return it == characters->end() ? std::string() : character::clean(std::string_view(it->second));
    } catch (...) {
        return {};
    }
}

// ------------------------------------------------------------ claims and routing

std::optional<CurrentClaim> current_claim(const DeclaredActivityStore* store, double now) {
    if (!store) return std::nullopt;
    for (CurrentClaim& c : fresh_claims(store, effective_now(now)))
        if (c.kind == SITE_KIND && !c.label.empty()) return std::move(c);
    return std::nullopt;
}

std::string route_source(const DeclaredActivityStore* store, double now, const std::string& fallback) {
    if (!store) return fallback;
    for (const CurrentClaim& c : fresh_claims(store, effective_now(now)))
        if (c.kind == SITE_KIND && !c.source.empty()) return c.source;
    std::string best;
    double best_at = 0;
    for (const std::string& source : sources_of(store)) {
        const double at = last_report_of(store, source);
        if (at > best_at) {
            best_at = at;
            best = source;
        }
    }
    return best.empty() ? fallback : best;
}

json routing_snapshot(const DeclaredActivityStore* store, double now, const std::string& fallback) {
    const double t = effective_now(now);
    const std::string chosen = route_source(store, t, fallback);
    json rows = json::array();
    if (store) {
        std::map<std::string, double> claim_at;  // source -> its newest fresh site claim
        for (const CurrentClaim& c : fresh_claims(store, t))
            if (c.kind == SITE_KIND && !c.source.empty()) claim_at.try_emplace(c.source, c.at);
        std::set<std::string> names;
        for (const std::string& s : sources_of(store)) names.insert(s);
        for (const auto& [s, at] : claim_at) names.insert(s);
        const std::string today = local_date(t);
        struct SourceRow {
            std::string source;
            bool in_front;
            json body;
        };
        std::vector<SourceRow> out;
        for (const std::string& s : names) {
            auto claim = claim_at.find(s);
            const bool in_front = claim != claim_at.end();
            const double last = last_report_of(store, s);
            double seconds = 0;
            try {
                seconds = store->total_seconds(today, s);
            } catch (...) {
                seconds = 0;
            }
            out.push_back({s, in_front,
                           json{{"source", s},
                                {"in_front", in_front},
                                {"claim_age", in_front ? t - claim->second : -1.0},
                                {"last_report_age", last > 0 ? t - last : -1.0},
                                {"seconds_today", seconds},
                                {"chosen", s == chosen}}});
        }
        std::stable_sort(out.begin(), out.end(), [&](const SourceRow& a, const SourceRow& b) {
            const bool ac = a.source == chosen, bc = b.source == chosen;
            if (ac != bc) return ac;
            if (a.in_front != b.in_front) return a.in_front;
            return a.source < b.source;
        });
        for (SourceRow& r : out) rows.push_back(std::move(r.body));
    }
    return json{{"chosen", chosen}, {"fresh_seconds", FRESH_SECONDS}, {"rows", std::move(rows)}};
}

// ------------------------------------------------------------ reading the focus

BrowserFocus read(const ConfigManager* config, const json& mission, const ProfileStore* profiles, const Where& where) {
    if (!where.store) return unknown_focus(NEVER_REPORTED);
    const double t = effective_now(where.now);
    const std::optional<CurrentClaim> claim = current_claim(where.store, t);
    if (!claim) return unknown_focus(NOT_RECENTLY);
    const std::string host = normalize_host(claim->label);
    if (host.empty()) return unknown_focus(NOTHING_USABLE);

    const std::string today = local_date(t);
    double reported = 0;
    try {
        reported = where.store->seconds_for(host, today, claim->source);
    } catch (...) {
        reported = 0;
    }
    double credit = 0;
    {
        State& s = state();
        std::lock_guard lock(s.mu);
        if (const double* c = s.idle_credit.find({today, host})) credit = *c;
    }

    BrowserFocus f;
    f.known = true;
    f.hostname = host;
    f.seconds_today = std::max(0.0, reported - credit);
    f.idle_discounted = std::max(0.0, std::min(credit, reported));
    const Judgment j = judge(host, config, mission, profiles);
    f.verdict = j.verdict;
    f.matched = j.matched;
    f.character = character_for(claim->source, where.characters);
    f.lean = character::apply_lean(f.verdict, f.character);
    f.reason = reason_for(f.verdict, f.character);
    f.detail = detail_for(host, f.seconds_today, f.verdict, f.character);
    f.unknown_because.clear();
    settle_answers(f);
    return f;
}

// ------------------------------------------------------------ idle time

double note_idle(std::string_view app, double idle_seconds, double threshold, const Where& where) {
    if (!std::isfinite(idle_seconds) || !std::isfinite(threshold)) return 0;
    const double t = effective_now(where.now);
    const std::optional<CurrentClaim> claim = current_claim(where.store, t);
    const std::string host = claim ? normalize_host(claim->label) : std::string();
    const bool browser = !host.empty() && browsers::is_browser_process(app);
    State& s = state();
    const Key key{local_date(t), host};
    if (!browser) {
        if (!host.empty()) {
            std::lock_guard lock(s.mu);
            s.idle_credited.erase(key);
        }
        return 0;
    }
    std::lock_guard lock(s.mu);
    if (threshold <= 0 || idle_seconds < threshold) {
        s.idle_credited.erase(key);
        return 0;
    }
    const double* last = s.idle_credited.find(key);
    double credit = last && idle_seconds >= *last ? idle_seconds - *last : idle_seconds;
    credit = std::clamp(credit, 0.0, MAX_IDLE_CREDIT);
    if (credit <= 0) return 0;
    s.idle_credited.put(key, idle_seconds);
    const double* banked = s.idle_credit.find(key);
    s.idle_credit.put(key, std::min(MAX_IDLE_CREDIT, (banked ? *banked : 0.0) + credit));
    s.idle_credit.trim(key.first);
    s.idle_credited.trim(key.first);
    return credit;
}

double idle_discount(const std::string& host, const std::string& date) {
    const Key key{date.empty() ? local_date(orvane::now()) : date, normalize_host(host)};
    State& s = state();
    std::lock_guard lock(s.mu);
    const double* c = s.idle_credit.find(key);
    return c ? *c : 0.0;
}

json discount_summary() {
    std::vector<std::pair<double, Key>> rows;
    {
        State& s = state();
        std::lock_guard lock(s.mu);
        s.idle_credit.each([&](const Key& k, double v) { rows.emplace_back(v, k); });
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    json out = json::array();
    for (const auto& [seconds, key] : rows)
        out.push_back(json{{"date", key.first}, {"hostname", key.second}, {"seconds", seconds}});
    return out;
}

// ------------------------------------------------------------ notices

std::string clean_observation(std::string_view text) {
    std::string s = collapse_blanks(text);
    if (s.empty()) return {};
    s = strip_chars(s, U" \"'\u201c\u201d\u2018\u2019");
    if (s.find("://") != std::string::npos) return {};
    try {
        std::string scrubbed = scrub_prose_dashes(s);
        if (!scrubbed.empty()) s = std::move(scrubbed);
    } catch (...) {
    }
    s = trim_words(s, static_cast<long>(MAX_OBSERVATION_CHARS));
    if (length(s) < 4) return {};
    const char last = s.back();
    if (last != '.' && last != '!' && last != '?') s += '.';
    return s;
}

std::string compose_notice(const BrowserFocus& focus, const std::string& goal_in, const std::string& observation,
                           const std::string& task_in) {
    if (!focus.known || focus.hostname.empty()) return {};
    const std::string spent = humanize_seconds(focus.seconds_today);
    const auto tidy = [](const std::string& s) { return strip_trailing_stops(trim(first_chars(collapse_blanks(s), 70))); };
    const std::string goal = tidy(goal_in);
    const std::string task = tidy(task_in);
    const std::string opening = "You have spent " + spent + " on " + focus.hostname + " today.";
    std::string closing;
    if (!task.empty()) closing = " The task in hand is " + task + ". Want to head back to it?";
    else if (!goal.empty()) closing = " Today's mission is " + goal + ". Want to head back to it?";
    else closing = " Is that where you want to be right now?";

    const std::string seen = clean_observation(observation);
    if (!seen.empty()) {
        static const std::string lead = " What I can see right now: ";
        const long room = static_cast<long>(NOTICE_MAX_CHARS) - static_cast<long>(length(opening)) -
                          static_cast<long>(length(closing)) - static_cast<long>(length(lead));
        const std::string fitted = clean_observation(trim_words(strip_trailing_stops(seen), room - 1));
        if (!fitted.empty()) return opening + lead + fitted + closing;
    }
    return opening + closing;
}

int notice_minutes(const ConfigManager* config) {
    if (!config) return DEFAULT_NOTICE_MINUTES;
    return rule_words::site_notice_minutes(*config);
}

std::optional<BrowserFocus> due_focus(const ConfigManager* config, const json& mission, const ProfileStore* profiles,
                                      const Where& where, bool mark) {
    const int limit = notice_minutes(config);
    if (limit <= 0) return std::nullopt;
    const double t = effective_now(where.now);
    Where at = where;
    at.now = t;
    BrowserFocus f = read(config, mission, profiles, at);
    if (!f.leans_off_mission || f.minutes() < limit) return std::nullopt;
    const Key key{local_date(t), f.hostname};
    State& s = state();
    std::lock_guard lock(s.mu);
    if (const double* last = s.notice_at.find(key); last && t - *last < NOTICE_THROTTLE_SECONDS) return std::nullopt;
    if (mark) {
        s.notice_at.put(key, t);
        s.notice_at.trim(key.first);
    }
    return f;
}

std::string due_notice(const ConfigManager* config, const json& mission, const ProfileStore* profiles,
                       const Where& where, const std::string& goal, const std::string& observation) {
    const std::optional<BrowserFocus> f = due_focus(config, mission, profiles, where, true);
    return f ? compose_notice(*f, goal, observation, {}) : std::string();
}

// ------------------------------------------------------------ the monitor's layer

namespace {

class Layer final : public BrowserFocusLayer {
public:
    explicit Layer(const DeclaredActivityStore* store) : store_(store) {}
    BrowserFocus read(ConfigManager& config, const json& mission, const ProfileStore* profiles,
                      const std::map<std::string, std::string>& characters) override {
        return browser_focus::read(&config, mission, profiles, registered(0, &characters));
    }
    double note_idle(const std::string& app, double idle_seconds, double threshold) override {
        return browser_focus::note_idle(app, idle_seconds, threshold, registered());
    }
    std::optional<BrowserFocus> due_focus(ConfigManager& config, const json& mission, const ProfileStore* profiles,
                                          double now, const std::map<std::string, std::string>& characters) override {
        return browser_focus::due_focus(&config, mission, profiles, registered(now, &characters), true);
    }
    std::string compose_notice(const BrowserFocus& focus, const std::string& goal, const std::string& observation,
                               const std::string& task_in_hand) override {
        return browser_focus::compose_notice(focus, goal, observation, task_in_hand);
    }
    std::string route_source() override { return browser_focus::route_source(store_); }
    json routing_snapshot(double now) override { return browser_focus::routing_snapshot(store_, now); }

private:
    Where registered(double now = 0, const Characters* characters = nullptr) const {
        return Where{store_, now, characters};
    }
    const DeclaredActivityStore* store_;
};

}  // namespace

std::shared_ptr<BrowserFocusLayer> make_layer(const DeclaredActivityStore* store) {
    return std::make_shared<Layer>(store);
}

}  // namespace orvane::agent::browser_focus
