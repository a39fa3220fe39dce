#include "agent/browser_nudges.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/prose.h"
#include "core/secure_random.h"
#include "core/settings.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "monitor/presence.h"
#include "monitor/quieting.h"

namespace orvane::agent {

namespace {

constexpr const char* kUnreadable = "Browser nudge queue unreadable (%s); backing up to .bad and starting empty";
constexpr const char* kNotSetAside = "Browser nudge queue could not be set aside; it is kept as it is and not saved this run";

constexpr std::array<std::string_view, 5> kStatuses{NUDGE_PENDING, NUDGE_DELIVERED, NUDGE_SHOWN, NUDGE_DISMISSED,
                                                    NUDGE_EXPIRED};

StoreWriter::Options writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Saving the browser nudge queue failed (%s); keeping it in memory";
    o.read_only_warning = "The browser nudge queue is not saved (%s); changes are kept in memory only for this run";
    return o;  // the default write goes through the secure store
}

std::string required_source(std::string_view raw) {
    std::string s = clean_nudge_source(raw);
    return s.empty() ? std::string(NUDGE_DEFAULT_SOURCE) : s;
}

bool not_expired(const BrowserNudge& n, double now) { return n.expires == 0 || n.expires > now; }

bool deliverable(const BrowserNudge& n, double now) {
    if (!not_expired(n, now)) return false;
    if (n.status == NUDGE_PENDING) return true;
    return n.status == NUDGE_DELIVERED && n.deliveries < NUDGE_MAX_DELIVERIES &&
           now - n.delivered_at >= NUDGE_REDELIVER_AFTER;
}

bool adoptable(const BrowserNudge& n, const std::string& source, double now) {
    return !source.empty() && source != n.source && n.status == NUDGE_PENDING && not_expired(n, now) &&
           now - n.created >= NUDGE_REROUTE_AFTER;
}

// Up to 20 ids, each text trimmed and cut to 40 characters, no empties, no repeats.
std::vector<std::string> ack_ids(const json& raw) {
    std::vector<std::string> out;
    json list = raw.is_string() ? json::array({raw}) : raw;
    if (!list.is_array()) return out;
    std::size_t read = 0;
    for (const json& v : list) {
        if (read++ >= NUDGE_MAX_ACK_IDS) break;
        std::string id = trim(v.is_string() ? v.get<std::string>() : v.dump());
        id = trim(cut_chars(id, NUDGE_MAX_ACK_ID_CHARS));
        if (id.empty() || std::find(out.begin(), out.end(), id) != out.end()) continue;
        out.push_back(std::move(id));
    }
    return out;
}

double number_or_zero(const json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return 0;
    const std::optional<double> v = json_number(*it);
    if (!(v && std::isfinite(*v)) && !it->is_null()) note_left_out();
    return v && std::isfinite(*v) ? *v : 0;
}

}  // namespace

// ------------------------------------------------------------------ records

bool BrowserNudge::open() const { return status == NUDGE_PENDING || status == NUDGE_DELIVERED; }

json BrowserNudge::to_json() const {
    return json{{"id", id},
                {"source", source},
                {"kind", kind},
                {"text", text},
                {"created", created},
                {"expires", expires},
                {"status", status},
                {"deliveries", deliveries},
                {"delivered_at", delivered_at},
                {"shown_at", shown_at},
                {"dismissed_at", dismissed_at}};
}

json BrowserNudge::for_client() const {
    return json{{"id", id},
                {"kind", kind},
                {"text", text},
                {"created", to_whole<long long>(created)},
                {"expires", expires > 0 ? to_whole<long long>(expires) : 0LL}};
}

// ------------------------------------------------------------------ cleaning

std::string clean_nudge_source(std::string_view raw) {
    const QString lower = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).trimmed().toLower();
    QString out;
    std::size_t n = 0;
    for (char32_t ch : lower.toUcs4()) {
        if (!(QChar::isLetterOrNumber(ch) || ch == U'.' || ch == U'_' || ch == U'-')) continue;
        if (n++ >= NUDGE_MAX_SOURCE) break;
        out += QString::fromUcs4(&ch, 1);
    }
    return out.toStdString();
}

std::string clean_nudge_kind(std::string_view raw) {
    const std::string k = to_lower_ascii(trim(raw));
    return k == "reminder" ? k : std::string("nudge");
}

std::string clean_nudge_text(std::string_view raw) {
    const std::string collapsed =
        QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).simplified().toStdString();
    if (collapsed.empty()) return {};
    std::string scrubbed;
    try {
        scrubbed = scrub_prose_dashes(collapsed);
    } catch (const std::exception&) {
        log_caught("browser nudge: dash scrubber");
    }
    if (trim(scrubbed).empty()) scrubbed = collapsed;
    return trim(cut_chars(scrubbed, NUDGE_MAX_TEXT));
}

std::string clean_presentation(const json& raw) {
    const std::string v = raw.is_string() ? to_lower_ascii(trim(raw.get<std::string>())) : std::string();
    if (v == "center" || v == "middle" || v == "centre") return "centre";
    if (v == "corner") return v;
    return "escalate";
}

int clean_escalate_seconds(const json& raw) {
    const std::optional<double> v = json_number_or_text(raw);
    if (!v || !std::isfinite(*v)) return DEFAULT_ESCALATE_SECONDS;
    const long long whole = to_whole<long long>(*v);
    if (whole <= 0) return DEFAULT_ESCALATE_SECONDS;
    return static_cast<int>(std::clamp<long long>(whole, MIN_ESCALATE_SECONDS, MAX_ESCALATE_SECONDS));
}

json presentation_for(ConfigManager* config) {
    json out = json{{"present", "escalate"}, {"escalate_after", DEFAULT_ESCALATE_SECONDS}};
    if (!config) return out;
    try {
        out["present"] = clean_presentation(settings::browser_nudge_presentation.get(*config));
    } catch (const std::exception&) {
        log_caught("browser nudge presentation");
    }
    try {
        out["escalate_after"] = clean_escalate_seconds(settings::browser_nudge_escalate_seconds.get(*config));
    } catch (const std::exception&) {
        log_caught("browser nudge escalation");
    }
    return out;
}

std::string hold_reason(ConfigManager* config, std::string_view kind, double now) {
    if (!config) return {};
    const double t = now > 0 ? now : orvane::now();
    try {
        if (settings::away_active.get(*config)) return "away";
    } catch (const std::exception&) {
        log::warning("browser nudge held: away state unreadable");
        return "away";
    }
    try {
        if (settings::monitoring_paused.get(*config) || settings::pause_until.get(*config) > t) return "paused";
    } catch (const std::exception&) {
        log::warning("browser nudge held: pause state unreadable");
        return "paused";
    }
    try {
        if (quiet::is_muted(*config, clean_nudge_kind(kind) == "reminder" ? "reminders" : "nudges", t)) return "quiet";
    } catch (const std::exception&) {
        log_caught("browser nudge quiet check");  // fails open
    }
    try {
        if (!nudge_cooldown::can_fire(settings::min_seconds_between_nudges.get(*config))) return "cooldown";
    } catch (const std::exception&) {
        log_caught("browser nudge gap check");  // fails open
    }
    return {};
}

int poll_after(std::string_view holding, bool waiting) {
    if (holding == "away" || holding == "paused" || holding == "quiet") return POLL_QUIET;
    return waiting ? POLL_SOON : POLL_IDLE;
}

// ------------------------------------------------------------------ the store

BrowserNudgeStore::BrowserNudgeStore(std::string path, ConfigManager* config, QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      config_(config),
      writer_(path_, [this] { return document_text(); }, writer_options()) {
    load();
}

BrowserNudgeStore::~BrowserNudgeStore() = default;

double BrowserNudgeStore::when(double now) { return now > 0 ? now : orvane::now(); }

void BrowserNudgeStore::load() {
    std::lock_guard lock(mu_);
    const StoreFile file = read_store_file(path_);
    // Missing, or encrypted with a key this machine no longer has: an empty
    // queue (the secure store sets an undecryptable file aside at the next save).
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    const double t = orvane::now();
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        note_unknown_members(data, {"nudges"});
        for (const json& row : records_member(data, "nudges", json::value_t::array)) {
            if (!row.is_object()) {
                note_left_out();
                continue;
            }
            note_unknown_members(row, {"id", "source", "kind", "text", "created", "expires", "status", "deliveries",
                                       "delivered_at", "shown_at", "dismissed_at"});
            // A text the cleaning changes is written back clean: it counts
            // as left out, as does a status this version does not know.
            const auto stored = [&](const char* key, std::string clean) {
                if (row.contains(key) && clean != get_str(row, key)) note_left_out();
                return clean;
            };
            BrowserNudge n;
            n.id = stored("id", trim(get_str(row, "id")));
            n.text = stored("text", clean_nudge_text(get_str(row, "text")));
            if (n.id.empty() || n.text.empty()) {
                note_left_out();
                continue;
            }
            n.source = stored("source", required_source(get_str(row, "source")));
            n.kind = stored("kind", clean_nudge_kind(get_str(row, "kind")));
            n.created = number_or_zero(row, "created");
            if (n.created == 0) n.created = t;
            n.expires = number_or_zero(row, "expires");
            n.status = get_str(row, "status");
            if (std::find(kStatuses.begin(), kStatuses.end(), n.status) == kStatuses.end()) {
                if (row.contains("status")) note_left_out();
                n.status = NUDGE_PENDING;
            }
            n.deliveries = to_whole<long long>(number_or_zero(row, "deliveries"));
            n.delivered_at = number_or_zero(row, "delivered_at");
            n.shown_at = number_or_zero(row, "shown_at");
            n.dismissed_at = number_or_zero(row, "dismissed_at");
            nudges_.push_back(std::move(n));
        }
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        log::warningf(kUnreadable, e.what());
        writer_.set_aside_unreadable(kNotSetAside);
        nudges_.clear();
        return;
    }
    // A queued nudge does not outlive the run that queued it.
    for (BrowserNudge& n : nudges_)
        if (n.open()) n.status = NUDGE_EXPIRED;
    if (prune_locked(t) > 0) save_locked();
}

void BrowserNudgeStore::expire_locked(double now) {
    for (BrowserNudge& n : nudges_) {
        if (!n.open()) continue;
        const bool lapsed = n.expires != 0 && n.expires <= now;
        const bool unanswered = n.status == NUDGE_DELIVERED && n.deliveries >= NUDGE_MAX_DELIVERIES &&
                                now - n.delivered_at >= NUDGE_REDELIVER_AFTER;
        if (lapsed || unanswered) n.status = NUDGE_EXPIRED;
    }
}

std::size_t BrowserNudgeStore::prune_locked(double now) {
    std::vector<BrowserNudge> kept;
    for (BrowserNudge& n : nudges_)
        if (n.open() || now - n.created < NUDGE_HISTORY_SECONDS) kept.push_back(std::move(n));
    std::stable_sort(kept.begin(), kept.end(),
                     [](const BrowserNudge& a, const BrowserNudge& b) { return a.created < b.created; });
    std::size_t closed = std::count_if(kept.begin(), kept.end(), [](const BrowserNudge& n) { return !n.open(); });
    std::vector<BrowserNudge> out;
    for (BrowserNudge& n : kept) {
        if (!n.open() && closed > NUDGE_HISTORY_MAX) {
            --closed;
            continue;
        }
        out.push_back(std::move(n));
    }
    const std::size_t dropped = nudges_.size() - out.size();
    nudges_ = std::move(out);
    return dropped;
}

void BrowserNudgeStore::save_locked() { writer_.changed(SaveUrgency::Soon); }

std::string BrowserNudgeStore::document_text() const {
    json list = json::array();
    {
        std::lock_guard lock(mu_);
        for (const BrowserNudge& n : nudges_) list.push_back(n.to_json());
    }
    return dump(json{{"nudges", std::move(list)}}, 2, false);
}

std::optional<json> BrowserNudgeStore::enqueue(const std::string& text, const std::string& source) {
    std::optional<BrowserNudge> n = enqueue(text, source, "nudge");
    if (!n) return std::nullopt;
    return n->to_json();
}

std::optional<BrowserNudge> BrowserNudgeStore::enqueue(const std::string& text, const std::string& source,
                                                       const std::string& kind, double ttl, double now) {
    const std::string clean = clean_nudge_text(text);
    if (clean.empty()) return std::nullopt;
    const std::string src = required_source(source);
    const std::string k = clean_nudge_kind(kind);
    double life = std::isfinite(ttl) && ttl != 0 ? ttl : NUDGE_PENDING_TTL;
    life = std::max(life, NUDGE_MIN_TTL);
    const double t = when(now);
    BrowserNudge queued;
    {
        std::lock_guard lock(mu_);
        expire_locked(t);
        for (BrowserNudge& n : nudges_) {
            if (n.status == NUDGE_PENDING && n.source == src && n.text == clean) {
                n.expires = std::max(n.expires, t + life);
                save_locked();
                return n;  // a fold: no signal, no log line
            }
        }
        queued.id = "bn_" + secure_random_hex(8);
        queued.source = src;
        queued.kind = k;
        queued.text = clean;
        queued.created = t;
        queued.expires = t + life;
        nudges_.push_back(queued);
        std::size_t pending = 0;
        for (const BrowserNudge& n : nudges_)
            if (n.source == src && n.status == NUDGE_PENDING) ++pending;
        for (BrowserNudge& n : nudges_) {
            if (pending <= NUDGE_MAX_PENDING) break;
            if (n.source == src && n.status == NUDGE_PENDING) {
                n.status = NUDGE_EXPIRED;
                --pending;
            }
        }
        prune_locked(t);
        save_locked();
    }
    log::infof("browser nudge queued: %s (source=%s, kind=%s)", queued.id, queued.source, queued.kind);
    emit changed();
    return queued;
}

std::string BrowserNudgeStore::hold_reason(const std::string& kind, double now) const {
    return agent::hold_reason(config_, kind, now);
}

json BrowserNudgeStore::presentation() const { return presentation_for(config_); }

bool BrowserNudgeStore::has_work(const std::string& source, double now, bool adopt) const {
    const std::string src = clean_nudge_source(source);
    const double t = when(now);
    std::lock_guard lock(mu_);
    for (const BrowserNudge& n : nudges_) {
        if (src.empty() || n.source == src) {
            if (deliverable(n, t)) return true;
        } else if (adopt && adoptable(n, src, t)) {
            return true;
        }
    }
    return false;
}

std::pair<std::optional<BrowserNudge>, std::string> BrowserNudgeStore::deliver(const std::string& source, double now,
                                                                               bool adopt) {
    const std::string src = required_source(source);
    const double t = when(now);
    BrowserNudge out;
    std::string moved_from;
    {
        std::lock_guard lock(mu_);
        expire_locked(t);
        std::vector<BrowserNudge*> found;
        for (BrowserNudge& n : nudges_)
            if (n.source == src && deliverable(n, t)) found.push_back(&n);
        bool adoption = false;
        if (found.empty() && adopt) {
            for (BrowserNudge& n : nudges_)
                if (adoptable(n, src, t)) found.push_back(&n);
            adoption = !found.empty();
        }
        if (found.empty()) return {std::nullopt, std::string()};
        BrowserNudge* first = *std::min_element(found.begin(), found.end(), [](const BrowserNudge* a, const BrowserNudge* b) {
            return a->created != b->created ? a->created < b->created : a->id < b->id;
        });
        std::string held = agent::hold_reason(config_, first->kind, t);
        if (!held.empty()) return {std::nullopt, held};
        if (adoption) {
            moved_from = first->source;
            first->source = src;
        }
        first->status = NUDGE_DELIVERED;
        ++first->deliveries;
        first->delivered_at = t;
        save_locked();
        out = *first;
    }
    if (!moved_from.empty()) log::infof("browser nudge moved from %s to %s: %s", moved_from, src, out.id);
    // The same gap as the desktop surfaces: a browser nudge and a desktop
    // nudge never land in the same moment.
    try {
        nudge_cooldown::note_fired();
    } catch (const std::exception&) {
        log_caught("browser nudge: noting the nudge gap");
    }
    log::infof("browser nudge delivered: %s (attempt %d, source=%s)", out.id, static_cast<int>(out.deliveries), src);
    emit changed();
    return {out, std::string()};
}

json BrowserNudgeStore::acknowledge(const std::string& source, const json& shown, const json& dismissed, double now) {
    const std::string src = required_source(source);
    const std::vector<std::string> shown_ids = ack_ids(shown);
    const std::vector<std::string> dismissed_ids = ack_ids(dismissed);
    json counts = json{{"shown", 0}, {"dismissed", 0}, {"unknown", 0}};
    if (shown_ids.empty() && dismissed_ids.empty()) return counts;
    const double t = when(now);
    int n_shown = 0, n_dismissed = 0, n_unknown = 0;
    {
        std::lock_guard lock(mu_);
        const auto find = [&](const std::string& id) -> BrowserNudge* {
            for (BrowserNudge& n : nudges_)
                if (n.id == id && n.source == src) return &n;
            return nullptr;
        };
        for (const std::string& id : shown_ids) {
            BrowserNudge* n = find(id);
            if (!n) {
                ++n_unknown;
                continue;
            }
            if (n->shown_at == 0) n->shown_at = t;
            if (n->status == NUDGE_DELIVERED) n->status = NUDGE_SHOWN;
            ++n_shown;
        }
        for (const std::string& id : dismissed_ids) {
            BrowserNudge* n = find(id);
            if (!n) {
                ++n_unknown;
                continue;
            }
            if (n->shown_at == 0) n->shown_at = t;
            n->dismissed_at = t;
            n->status = NUDGE_DISMISSED;
            ++n_dismissed;
        }
        prune_locked(t);
        save_locked();
    }
    log::infof("browser nudge acknowledged: %d shown, %d dismissed, %d unknown (source=%s)", n_shown, n_dismissed,
               n_unknown, src);
    emit changed();
    counts["shown"] = n_shown;
    counts["dismissed"] = n_dismissed;
    counts["unknown"] = n_unknown;
    return counts;
}

json BrowserNudgeStore::exchange(const std::string& source, const json& shown, const json& dismissed, double now,
                                 bool adopt) {
    const double t = when(now);
    json acknowledged = acknowledge(source, shown, dismissed, t);
    auto [nudge, holding] = deliver(source, t, adopt);
    const bool waiting = has_work(required_source(source), t, adopt);
    if (!nudge && holding.empty()) holding = hold_reason("nudge", t);
    json client = nullptr;
    if (nudge) {
        client = nudge->for_client();
        const json present = presentation();
        client["present"] = present["present"];
        client["escalate_after"] = present["escalate_after"];
    }
    return json{{"nudge", std::move(client)},
                {"holding", holding},
                {"waiting", waiting},
                {"poll_after", poll_after(holding, waiting)},
                {"acknowledged", std::move(acknowledged)}};
}

std::vector<BrowserNudge> BrowserNudgeStore::items(const std::string& source, bool include_closed) const {
    const std::string src = clean_nudge_source(source);
    std::vector<BrowserNudge> out;
    {
        std::lock_guard lock(mu_);
        for (const BrowserNudge& n : nudges_)
            if ((src.empty() || n.source == src) && (include_closed || n.open())) out.push_back(n);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const BrowserNudge& a, const BrowserNudge& b) { return a.created > b.created; });
    return out;
}

std::size_t BrowserNudgeStore::pending_count(const std::string& source) const {
    return items(source, false).size();
}

std::optional<BrowserNudge> BrowserNudgeStore::last_shown(const std::string& source) const {
    std::optional<BrowserNudge> best;
    for (BrowserNudge& n : items(source))
        if (n.shown_at > 0 && (!best || n.shown_at > best->shown_at)) best = std::move(n);
    return best;
}

json BrowserNudgeStore::summary(const std::string& source) const {
    const std::vector<BrowserNudge> all = items(source);
    long long open = 0, shown = 0, dismissed = 0, expired = 0;
    double last = 0;
    json rows = json::array();
    for (const BrowserNudge& n : all) {
        if (n.open()) ++open;
        if (n.shown_at > 0) ++shown;
        if (n.status == NUDGE_DISMISSED) ++dismissed;
        if (n.status == NUDGE_EXPIRED) ++expired;
        last = std::max(last, n.shown_at);
        if (rows.size() < NUDGE_HISTORY_MAX) rows.push_back(n.to_json());
    }
    return json{{"source", clean_nudge_source(source)},
                {"open", open},
                {"total", static_cast<long long>(all.size())},
                {"shown", shown},
                {"dismissed", dismissed},
                {"expired", expired},
                {"last_shown_at", last},
                {"holding", hold_reason("nudge")},
                {"rows", std::move(rows)}};
}

std::size_t BrowserNudgeStore::forget_all() {
    std::size_t n = 0;
    {
        std::lock_guard lock(mu_);
        n = nudges_.size();
        nudges_.clear();
        save_locked();
    }
    log::infof("browser nudge queue forgotten: %d nudge(s)", static_cast<int>(n));
    emit changed();
    return n;
}

}  // namespace orvane::agent
