// The sync engine: one cycle of pull, apply and push, the purge, the reset
// after it and the no-session note.  The transport lives in sync_engine.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "sync/adapters.h"
#include "sync/consent.h"
#include "sync/sync_engine.h"

namespace orvane::sync {

namespace {

constexpr const char* kApplyFailed = "sync: apply %s/%s failed: %s";
constexpr const char* kCollectFailed = "sync: collecting %s failed: %s";
constexpr const char* kInvalidateFailed = "sync: invalidating %s failed: %s";
constexpr const char* kPullCap = "sync: pull hit the %d-page cap, more next cycle";
constexpr const char* kQueued = "sync: %d record(s) queued, sending %d this cycle";
constexpr const char* kTooLarge = "sync: record %s/%s rejected as too large";
constexpr const char* kServerSkipped = "sync: server skipped %d record(s): %s";
constexpr const char* kCycleOk = "sync: cycle ok in %.1fs (%d in, %d out, %d skipped)";
constexpr const char* kExpired = "sync: session expired (401), needs a fresh sign-in";
constexpr const char* kRateLimited = "sync: rate limited, backing off %ds";
constexpr const char* kUnavailable = "sync: server side not available (%s), staying quiet until a later cycle";
constexpr const char* kFailed = "sync: cycle failed (%s), will retry later";
constexpr const char* kCancelled = "sync: cycle cancelled, progress kept (%d in, %d out)";
constexpr const char* kPurged = "sync: purge removed %d record(s) from the server";
constexpr const char* kPurgeRefused = "sync: purge refused (401), needs a fresh sign-in";
constexpr const char* kPurgeUnavailable = "sync: purge unavailable (%s)";
constexpr const char* kPurgeFailed = "sync: purge failed (%s)";
constexpr const char* kResetFailed = "sync: resetting state.%s failed: %s";
constexpr const char* kNoSession =
    "sync: cycle skipped, no account session; sync stays paused until the next sign-in (this line repeats at most "
    "hourly)";

// Thrown between pages and chunks when the owner raised the cancel flag.
struct Cancelled {};

// An id as text: a string as it is, a whole number without a fraction.
std::string id_text(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
        return v.dump();
    }
    return {};
}

double time_of(const json& envelope) {
    if (!envelope.is_object()) return 0.0;
    const auto it = envelope.find("updated_at");
    if (it == envelope.end() || !it->is_number()) return 0.0;
    const double d = it->get<double>();
    return std::isfinite(d) ? d : 0.0;
}

std::string kind_of(const json& envelope) {
    if (!envelope.is_object()) return {};
    const auto it = envelope.find("kind");
    return it != envelope.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string envelope_id(const json& envelope) {
    if (!envelope.is_object()) return {};
    const auto it = envelope.find("id");
    return it == envelope.end() ? std::string() : id_text(*it);
}

bool deleted_of(const json& envelope) {
    return envelope.is_object() && truthy(envelope.value("deleted", json()));
}

// The bytes an envelope takes in a push body, as the transport writes it.
std::size_t body_bytes(const json& envelope) {
    try {
        return envelope.dump(-1, ' ', false, json::error_handler_t::replace).size();
    } catch (...) {
        return 1024;
    }
}

// `{"records":[` and `]}` around the envelopes, one comma between two.
constexpr std::size_t kBodyFrame = 14;

// The newest time fully on the server once sorted[0..end) went out.
double prefix_mark(const std::vector<json>& sorted, std::size_t end) {
    if (end == 0) return 0.0;
    const double last = time_of(sorted[end - 1]);
    if (end >= sorted.size() || time_of(sorted[end]) != last) return last;
    // The last time sent is shared with what is still queued.
    std::size_t i = end;
    while (i > 0 && time_of(sorted[i - 1]) == last) --i;
    return i == 0 ? 0.0 : time_of(sorted[i - 1]);
}

// Where to cut `sorted` near `n` so that no group of one time is split;
// a group larger than the budget goes whole.
std::size_t group_cut(const std::vector<json>& sorted, std::size_t n) {
    if (n >= sorted.size()) return sorted.size();
    if (n > 0 && time_of(sorted[n - 1]) != time_of(sorted[n])) return n;
    const double edge = time_of(sorted[n > 0 ? n - 1 : 0]);
    std::size_t i = n;
    while (i > 0 && time_of(sorted[i - 1]) == edge) --i;
    if (i > 0) return i;
    std::size_t j = n;
    while (j < sorted.size() && time_of(sorted[j]) == edge) ++j;
    return j;
}

std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

json object_or_empty(json v) { return v.is_object() ? std::move(v) : json::object(); }

}  // namespace

// ------------------------------------------------------------------ engine

SyncEngine::SyncEngine(ConfigManager& config, std::vector<std::shared_ptr<SyncAdapter>> adapters,
                       std::shared_ptr<SyncTransport> transport, std::optional<std::vector<std::string>> allowed_kinds,
                       bool quiet_when_idle)
    : config_(config), transport_(std::move(transport)), quiet_when_idle_(quiet_when_idle) {
    for (auto& a : adapters) {
        if (!a) continue;
        const std::string kind = a->kind();
        if (!adapters_.count(kind)) order_.push_back(kind);
        adapters_[kind] = std::move(a);
    }
    if (allowed_kinds) {
        allowed_.emplace();
        for (const auto& k : *allowed_kinds)
            if (!k.empty()) allowed_->insert(k);
    }
}

SyncEngine::~SyncEngine() = default;

bool SyncEngine::allowed(const std::string& kind) const { return !allowed_ || allowed_->count(kind) > 0; }

SyncAdapter* SyncEngine::adapter_of(const std::string& kind) const {
    const auto it = adapters_.find(kind);
    return it == adapters_.end() ? nullptr : it->second.get();
}

bool SyncEngine::cancelled() const { return cancel_ && cancel_->load(); }

double SyncEngine::read_state(const char* key) const {
    try {
        const json v = config_.get({"state", key});
        if (v.is_number()) {
            const double d = v.get<double>();
            return std::isfinite(d) ? d : 0.0;
        }
    } catch (...) {
    }
    return 0.0;
}

void SyncEngine::write_state(const char* key, double value) {
    try {
        config_.set({"state", key}, value);
    } catch (...) {
        // A failing write is ignored: the next page or chunk writes again.
    }
}

void SyncEngine::invalidate_all() {
    for (const auto& kind : order_) {
        try {
            adapters_.at(kind)->invalidate();
        } catch (...) {
            log::warningf(kInvalidateFailed, kind, caught_kind());
        }
    }
}

bool SyncEngine::is_echo(const std::string& kind, const std::string& id, double at) const {
    const auto it = applied_.find({kind, id});
    return it != applied_.end() && it->second == at;
}

CycleResult SyncEngine::run_cycle() {
    CycleResult result = blank_result();
    if (in_cycle_.exchange(true)) {
        result.error = "a sync is already running";
        return result;
    }
    const double started = monotonic_now();
    applied_.clear();
    invalidate_all();
    try {
        const auto [pulled, pages] = pull();
        result.pulled = pulled;
        result.pages = pages;
        PushOutcome out = push();
        result.pushed = out.taken;
        result.skipped = std::move(out.skipped);
        result.ok = true;
        write_state(LAST_OK_KEY, orvane::now());
        const int skipped = static_cast<int>(result.skipped.size());
        const std::string line =
            pformat(kCycleOk, seconds_text(monotonic_now() - started), result.pulled, result.pushed, skipped);
        if (quiet_when_idle_ && result.pulled == 0 && result.pushed == 0 && skipped == 0) log::debug(line);
        else log::info(line);
    } catch (const Cancelled&) {
        result.cancelled = true;
        result.error = "cancelled";
        log::infof(kCancelled, result.pulled, result.pushed);
    } catch (const SyncAuthExpired&) {
        result.signed_out = true;
        result.error = "session expired";
        log::info(kExpired);
    } catch (const SyncRateLimited& e) {
        result.rate_limited = true;
        result.retry_after = e.retry_after();
        result.error = "rate limited";
        log::infof(kRateLimited, static_cast<long long>(e.retry_after()));
    } catch (const SyncUnavailable& e) {
        result.unavailable = true;
        result.error = e.what();
        if (!logged_unavailable_) {
            logged_unavailable_ = true;
            log::infof(kUnavailable, e.what());
        }
    } catch (const SyncError& e) {
        result.error = e.what();
        log::warningf(kFailed, e.what());
    } catch (...) {
        // Not the transport's: its message may quote a record, so only its kind.
        result.error = caught_kind();
        log::warningf(kFailed, result.error);
    }
    in_cycle_ = false;
    return result;
}

int SyncEngine::apply_pull_response(const json& answer) {
    if (in_cycle_.exchange(true)) return -1;
    int applied = 0;
    try {
        applied_.clear();
        invalidate_all();
        conflict_mark_ = read_state(LAST_PUSH_KEY);
        const json page = object_or_empty(answer);
        applied = apply_page(page.value("records", json::array()));
        const json cursor = page.value("cursor", json());
        if (cursor.is_number() && std::isfinite(cursor.get<double>()) &&
            cursor.get<double>() > read_state(CURSOR_KEY))
            write_state(CURSOR_KEY, cursor.get<double>());
    } catch (...) {
        log_caught("sync: applying a held answer");
    }
    in_cycle_ = false;
    return applied;
}

std::pair<int, int> SyncEngine::pull() {
    std::vector<std::string> kinds;
    for (const auto& [kind, a] : adapters_)
        if (allowed(kind) && a->can_apply()) kinds.push_back(kind);
    // Pulling a kind that would be dropped moves the cursor past it for good.
    if (kinds.empty()) return {0, 0};
    std::sort(kinds.begin(), kinds.end());
    conflict_mark_ = read_state(LAST_PUSH_KEY);
    double cursor = read_state(CURSOR_KEY);
    int applied = 0, pages = 0;
    bool stopped = false;
    for (int i = 0; i < MAX_PULL_PAGES; ++i) {
        if (cancelled()) throw Cancelled{};
        const json page = object_or_empty(transport_->pull(cursor, kinds));
        ++pages;
        const json records = page.value("records", json::array());
        applied += apply_page(records);
        const json next = page.value("cursor", json());
        if (next.is_number() && std::isfinite(next.get<double>())) {
            cursor = next.get<double>();
            write_state(CURSOR_KEY, cursor);
        }
        if (!truthy(page.value("more", json())) || !records.is_array() || records.empty()) {
            stopped = true;
            break;
        }
    }
    if (!stopped) log::infof(kPullCap, MAX_PULL_PAGES);
    return {applied, pages};
}

int SyncEngine::apply_page(const json& records) {
    if (!records.is_array()) return 0;
    // Tasks after everything else, so a task's day is written first.
    std::vector<const json*> ordered;
    ordered.reserve(records.size());
    for (const json& e : records) ordered.push_back(&e);
    std::stable_sort(ordered.begin(), ordered.end(), [](const json* a, const json* b) {
        return (kind_of(*a) == "task" ? 1 : 0) < (kind_of(*b) == "task" ? 1 : 0);
    });
    int applied = 0;
    for (const json* e : ordered) {
        const std::string kind = kind_of(*e);
        SyncAdapter* a = adapter_of(kind);
        if (!a || !allowed(kind)) continue;
        const std::string id = envelope_id(*e);
        if (id.empty()) continue;
        try {
            const double incoming = time_of(*e);
            const bool deletion = deleted_of(*e);
            const std::optional<double> local = a->local_updated_at(id);
            // Ties go to the incoming record; an older day still merges.
            if (local && incoming < *local && (deletion || !a->merges_fields())) continue;
            const bool conflict = !deletion && local && *local > conflict_mark_;
            const bool changed = a->apply(*e, conflict);
            if (changed) ++applied;
            // Held now exactly as the server has it (also when nothing
            // changed): not sent back.
            applied_[{kind, id}] = incoming;
        } catch (...) {
            log::warningf(kApplyFailed, kind, short_id(id), caught_kind());
        }
    }
    return applied;
}

std::vector<std::vector<json>> SyncEngine::cut_chunks(const std::vector<json>& sorted) {
    std::vector<std::vector<json>> chunks;
    std::size_t bytes = 0;
    for (const json& e : sorted) {
        const std::size_t size = body_bytes(e);
        ++serialised_;
        if (!chunks.empty() && !chunks.back().empty() &&
            (chunks.back().size() >= PUSH_MAX_RECORDS || bytes + 1 + size > PUSH_MAX_BYTES)) {
            chunks.emplace_back();
        }
        if (chunks.empty()) chunks.emplace_back();
        if (chunks.back().empty()) bytes = kBodyFrame + size;
        else bytes += 1 + size;
        chunks.back().push_back(e);
    }
    return chunks;
}

void SyncEngine::raise_push_mark(double mark) {
    mark = std::min(mark, mark_ceiling_);
    if (mark > read_state(LAST_PUSH_KEY)) write_state(LAST_PUSH_KEY, mark);
}

SyncEngine::PushOutcome SyncEngine::push() {
    const double mark = read_state(LAST_PUSH_KEY);
    mark_ceiling_ = orvane::now() - 0.001;
    std::vector<json> taken;
    double highest = 0.0;
    bool complete = true;
    for (const auto& kind : order_) {
        if (!allowed(kind)) continue;
        SyncAdapter* a = adapter_of(kind);
        std::vector<json> listed;
        try {
            listed = a->list_envelopes(mark);
            std::vector<json> gone = a->tombstone_envelopes(mark);
            listed.insert(listed.end(), std::make_move_iterator(gone.begin()), std::make_move_iterator(gone.end()));
        } catch (...) {
            complete = false;
            log::warningf(kCollectFailed, kind, caught_kind());
            continue;
        }
        for (json& e : listed) {
            const double t = time_of(e);
            highest = std::max(highest, t);
            if (t > mark && !is_echo(kind, envelope_id(e), t)) taken.push_back(std::move(e));
        }
    }
    std::stable_sort(taken.begin(), taken.end(), [](const json& x, const json& y) { return time_of(x) < time_of(y); });

    std::vector<std::vector<json>> chunks = cut_chunks(taken);
    bool truncated = false;
    std::size_t sending = taken.size();
    if (chunks.size() > PUSH_MAX_CHUNKS_PER_CYCLE) {
        std::size_t budget = 0;
        for (std::size_t i = 0; i < PUSH_MAX_CHUNKS_PER_CYCLE; ++i) budget += chunks[i].size();
        sending = group_cut(taken, budget);
        truncated = sending < taken.size();
        log::infof(kQueued, taken.size(), sending);
        chunks = cut_chunks(std::vector<json>(taken.begin(), taken.begin() + static_cast<std::ptrdiff_t>(sending)));
    }

    PushOutcome total;
    std::size_t sent = 0;
    for (const auto& chunk : chunks) {
        if (cancelled()) throw Cancelled{};
        sent += chunk.size();
        PushOutcome one = push_chunk(chunk, prefix_mark(taken, sent));
        total.taken += one.taken;
        total.skipped.insert(total.skipped.end(), one.skipped.begin(), one.skipped.end());
    }
    if (complete && total.skipped.empty() && !truncated && highest > mark) raise_push_mark(highest);
    return total;
}

SyncEngine::PushOutcome SyncEngine::push_chunk(const std::vector<json>& chunk, double safe_mark) {
    PushOutcome out;
    json answer;
    try {
        answer = object_or_empty(transport_->push(chunk));
    } catch (const SyncTooLarge&) {
        if (chunk.size() == 1) {
            const std::string id = envelope_id(chunk[0]);
            log::warningf(kTooLarge, kind_of(chunk[0]), short_id(id));
            out.skipped.push_back({id, "too_large"});
            return out;
        }
        const auto half = static_cast<std::ptrdiff_t>(chunk.size() / 2);
        for (auto part : {std::vector<json>(chunk.begin(), chunk.begin() + half),
                          std::vector<json>(chunk.begin() + half, chunk.end())}) {
            PushOutcome one = push_chunk(part, safe_mark);
            out.taken += one.taken;
            out.skipped.insert(out.skipped.end(), one.skipped.begin(), one.skipped.end());
        }
        return out;
    }

    std::set<std::string> skipped_ids;
    const json skipped = answer.value("skipped", json::array());
    if (skipped.is_array()) {
        std::vector<std::string> shown;
        for (const json& s : skipped) {
            if (!s.is_object() || s.empty()) continue;
            const std::string id = id_text(s.value("id", json()));
            const json reason = s.value("reason", json());
            const std::string why = reason.is_string() && !reason.get<std::string>().empty()
                                        ? reason.get<std::string>()
                                        : std::string("?");
            out.skipped.push_back({id, why});
            skipped_ids.insert(id);
            shown.push_back(short_id(id) + ":" + why);
        }
        if (!shown.empty()) {
            std::sort(shown.begin(), shown.end());
            std::string list;
            for (const auto& s : shown) list += (list.empty() ? "" : ", ") + s;
            log::infof(kServerSkipped, shown.size(), list);
        }
    }

    // The server's times, written only into records still as they were sent.
    const json stamped = answer.value("stamped", json::object());
    bool any_stamped = false;
    double highest_stamp = 0.0;
    if (stamped.is_object() && !stamped.empty()) {
        for (const json& e : chunk) {
            if (deleted_of(e)) continue;
            const std::string id = envelope_id(e);
            const auto it = stamped.find(id);
            if (it == stamped.end() || !it->is_number()) continue;
            const double t = it->get<double>();
            if (!std::isfinite(t)) continue;
            any_stamped = true;
            highest_stamp = std::max(highest_stamp, t);
            if (SyncAdapter* a = adapter_of(kind_of(e))) {
                try {
                    a->stamp(id, t, time_of(e));
                } catch (...) {
                    // The record keeps its local time.
                }
            }
        }
    }
    double newest = 0.0;
    for (const json& e : chunk) newest = std::max(newest, time_of(e));
    // Never past what is certainly uploaded, whatever times the server stamped.
    raise_push_mark(std::min(any_stamped ? highest_stamp : newest, safe_mark));
    out.taken = static_cast<int>(chunk.size()) - static_cast<int>(skipped_ids.size());
    return out;
}

// ------------------------------------------------------------------ building

std::unique_ptr<SyncEngine> build_scoped_engine(
    ConfigManager& config, const std::vector<std::pair<std::string, std::shared_ptr<SyncStore>>>& stores,
    std::shared_ptr<SyncTransport> transport, bool quiet_when_idle) {
    const std::vector<std::string> kinds = consented_kinds(config);
    std::vector<std::pair<std::string, std::shared_ptr<SyncStore>>> scoped;
    for (const auto& entry : stores)
        if (std::find(kinds.begin(), kinds.end(), entry.first) != kinds.end()) scoped.push_back(entry);
    return std::make_unique<SyncEngine>(config, build_adapters(scoped), std::move(transport), kinds,
                                        quiet_when_idle);
}

// ------------------------------------------------------------------ purge

PurgeResult run_purge(SyncTransport& transport) {
    PurgeResult r;
    try {
        const json answer = object_or_empty(transport.purge());
        if (answer.contains("ok") && !truthy(answer["ok"])) {
            const json error = answer.value("error", json());
            r.error = error.is_string() && !error.get<std::string>().empty() ? error.get<std::string>()
                                                                              : std::string("the server said no");
            return r;
        }
        r.ok = true;
        const json n = answer.value("deleted", json());
        r.deleted = n.is_number() && std::isfinite(n.get<double>()) ? static_cast<long long>(n.get<double>()) : 0;
        log::infof(kPurged, r.deleted);
    } catch (const SyncAuthExpired&) {
        r.signed_out = true;
        r.error = "session expired";
        log::info(kPurgeRefused);
    } catch (const SyncUnavailable& e) {
        r.unavailable = true;
        r.error = e.what();
        log::infof(kPurgeUnavailable, e.what());
    } catch (const SyncError& e) {
        r.error = e.what();
        log::warningf(kPurgeFailed, e.what());
    } catch (...) {
        r.error = caught_kind();
        log::warningf(kPurgeFailed, r.error);
    }
    return r;
}

double reset_local_sync_state(ConfigManager& config, std::optional<double> now) {
    const double at = now ? *now : orvane::now();
    for (const auto& [key, value] : {std::pair<const char*, double>{CURSOR_KEY, 0.0}, {LAST_PUSH_KEY, at}}) {
        try {
            config.set({"state", key}, value);
        } catch (...) {
            log::warningf(kResetFailed, key, caught_kind());
        }
    }
    return at;
}

bool NoSessionSkipLog::note(std::optional<double> now) {
    const double t = now ? *now : orvane::now();
    std::lock_guard lock(mu_);
    if (written_ && t - last_ < gap_) return false;
    written_ = true;
    last_ = t;
    log::info(kNoSession);
    return true;
}

}  // namespace orvane::sync
