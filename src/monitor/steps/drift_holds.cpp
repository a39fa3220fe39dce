#include "monitor/steps/drift_holds.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/drift_hold_settings.h"
#include "core/text.h"
#include "data/goal_reads.h"
#include "monitor/ai_seam.h"
#include "monitor/immersion.h"
#include "monitor/presence.h"
#include "oslayer/os.h"

namespace orvane::drift_holds {

const std::vector<std::string> GOAL_STOPWORDS = {
    "and",   "for",   "the",   "days",  "from",   "goal",   "into",  "make",  "more",  "next",
    "plan",  "some",  "task",  "that",  "this",   "todo",   "week",  "with",  "work",  "year",
    "your",  "about", "build", "first", "goals",  "learn",  "month", "start", "stuff", "tasks",
    "their", "thing", "today", "weeks", "write",  "finish", "months", "things"};

const std::vector<std::string> DEFAULT_BUSY_PROCESSES = {
    "cmake", "ninja", "msbuild", "cl.exe", "link.exe", "lib.exe", "gcc",    "g++",     "clang",  "clang++",
    "cc1plus", "cargo", "rustc", "gradle", "javac",  "tsc.exe", "esbuild", "webpack", "rollup", "vite",
    "ld.exe", "mingw32-make", "make.exe"};

const std::vector<std::string> DEFAULT_BUSY_IO_APPS = {"steam.exe", "steamwebhelper.exe"};

const std::vector<std::string> PRODUCTIVE_APPS = {
    "code.exe",  "cursor.exe", "devenv.exe",  "pycharm",   "idea64",       "idea.exe",    "webstorm",
    "clion",     "rider",      "goland",      "sublime_text", "notepad++", "windowsterminal", "wt.exe",
    "powershell", "pwsh",      "cmd.exe",     "wsl",       "obsidian",     "notion",      "typora",
    "winword.exe", "excel.exe", "powerpnt.exe", "onenote", "acrobat",      "figma",       "photoshop",
    "illustrator", "blender",  "unity",       "godot",     "rstudio",      "matlab"};

const std::vector<std::string> PRODUCTIVE_TITLE_WORDS = {
    "claude",      "github",        "gitlab",        "stack overflow", "stackoverflow", "localhost", "jira",
    "confluence",  "overleaf",      "leetcode",      "google docs",    "google sheets", "documentation",
    "pull request", "merge request", "visual studio", "vs code",       "jupyter",       "colab"};

const std::vector<std::string> ENTERTAINMENT_WORDS = {
    "youtube",   "netflix", "twitch",   "hulu",     "disney+", "prime video", "reddit",
    "instagram", "tiktok",  "facebook", "twitter",  "9gag",    "pinterest",   "crunchyroll"};

namespace {

std::string lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

bool contains(std::string_view hay, std::string_view part) { return hay.find(part) != std::string_view::npos; }

std::string_view without_exe(std::string_view name) {
    constexpr std::string_view exe = ".exe";
    if (name.size() >= exe.size() && name.substr(name.size() - exe.size()) == exe)
        name.remove_suffix(exe.size());
    return name;
}

// A list setting's text entries, lower-cased; the defaults when the setting
// is not a non-empty list.
std::vector<std::string> list_or(const json& value, const std::vector<std::string>& defaults) {
    if (!value.is_array() || value.empty()) return defaults;
    std::vector<std::string> out;
    for (const auto& item : value)
        if (item.is_string()) out.push_back(lower(item.get<std::string>()));
    return out;
}

// A profile list, lower-cased and trimmed, empty entries dropped (an empty
// entry would be part of every window).
std::vector<std::string> profile_list(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) {
        std::string p = lower(trim(e));
        if (!p.empty()) out.push_back(std::move(p));
    }
    return out;
}

double one_decimal(double v) { return std::round(v * 10.0) / 10.0; }

template <class Fn>
auto guarded(const char* what, Fn&& fn, decltype(fn()) fallback) -> decltype(fn()) {
    try {
        return fn();
    } catch (...) {
        log::debug(std::string("drift hold failed: ") + what);
    }
    return fallback;
}

}  // namespace

bool name_matches(std::string_view name, std::string_view pattern) {
    if (pattern.empty() || name.empty()) return false;
    if (contains(pattern, ".exe")) {
        const std::string_view whole = without_exe(pattern);
        return !whole.empty() && without_exe(name) == whole;
    }
    return contains(name, pattern);
}

std::set<std::string> goal_words(const std::vector<json>& goals) {
    std::set<std::string> parents;
    for (const auto& g : goals) {
        const std::string parent = get_str(g, "parent_id");
        if (!parent.empty()) parents.insert(parent);
    }
    std::set<std::string> out;
    for (const auto& g : goals) {
        if (!g.is_object()) continue;
        const std::string id = get_str(g, "id");
        if (!id.empty() && parents.count(id)) continue;  // has children
        if (lower(get_str(g, "status")) == "completed") continue;
        const std::string title = lower(get_str(g, "title"));
        std::string run;
        auto flush = [&] {
            if (run.size() >= 5 &&
                std::find(GOAL_STOPWORDS.begin(), GOAL_STOPWORDS.end(), run) == GOAL_STOPWORDS.end())
                out.insert(run);
            run.clear();
        };
        for (const char c : title) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) run.push_back(c);
            else flush();
        }
        flush();
    }
    return out;
}

json ImmersionStatus::to_json() const {
    return json{{"enabled", enabled},       {"immersive", immersive},     {"at_break", at_break},
                {"good_moment", good_moment}, {"pending", pending},       {"pending_app", pending_app},
                {"held_for_s", held_for_s}, {"idle_seconds", idle_seconds}, {"app", app}};
}

DriftHolds::DriftHolds(HoldSources sources) : src_(std::move(sources)) {}

os::Processes& DriftHolds::processes() const {
    return src_.processes ? *src_.processes : *os::platform().processes;
}

// ------------------------------------------------------------------ goal work

std::set<std::string> DriftHolds::roadmap_tokens() {
    const double t = now();
    {
        std::lock_guard lock(mu_);
        if (tokens_ && t - tokens_at_ < GOAL_WORDS_TTL_S) return *tokens_;
    }
    std::set<std::string> words;
    if (src_.goals) words = guarded("goal words", [&] { return goal_words(src_.goals->all()); }, {});
    std::lock_guard lock(mu_);
    tokens_ = words;
    tokens_at_ = t;
    return words;
}

bool DriftHolds::matches_roadmap_work(const ForegroundContext& ctx) {
    if (src_.config && !guarded("goal switch", [&] { return settings::roadmap_aware_focus.get(*src_.config); }, true))
        return false;
    if (ctx.window_title.empty() && ctx.app.empty()) return false;
    const std::set<std::string> words = roadmap_tokens();
    if (words.empty()) return false;
    const std::string hay = lower(ctx.window_title + " " + ctx.app);
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return contains(hay, w); });
}

// -------------------------------------------------------------- busy waiting

std::vector<std::string> DriftHolds::busy_process_patterns() const {
    if (!src_.config) return DEFAULT_BUSY_PROCESSES;
    return list_or(settings::busy_processes.get(*src_.config), DEFAULT_BUSY_PROCESSES);
}

std::vector<std::string> DriftHolds::busy_io_apps() const {
    if (!src_.config) return DEFAULT_BUSY_IO_APPS;
    return list_or(settings::busy_io_apps.get(*src_.config), DEFAULT_BUSY_IO_APPS);
}

double DriftHolds::busy_io_threshold_bps() const {
    const double mbs = src_.config ? settings::busy_io_threshold_mbs.get(*src_.config)
                                   : settings::busy_io_threshold_mbs.default_value();
    return std::max(0.1, mbs) * 1'000'000.0;
}

void DriftHolds::scan_busy_state(bool force) {
    const double t = now();
    {
        std::lock_guard lock(mu_);
        if (!force && busy_last_scan_ > 0 && t - busy_last_scan_ < BUSY_SCAN_INTERVAL_S) return;
        busy_last_scan_ = t;
    }
    if (src_.config && !settings::busy_wait_suppression.get(*src_.config)) {
        std::lock_guard lock(mu_);
        busy_reason_.clear();
        return;
    }
    const double cooldown = src_.config ? settings::busy_cooldown_seconds.get(*src_.config)
                                        : settings::busy_cooldown_seconds.default_value();
    const std::vector<std::string> patterns = busy_process_patterns();
    const std::vector<std::string> downloaders = busy_io_apps();
    const double threshold = busy_io_threshold_bps();

    // The scan itself runs with no lock held.
    os::Processes& table = processes();
    std::string reason;
    std::vector<std::pair<std::string, std::uint64_t>> totals;  // in the order the list gives
    for (const os::ProcessInfo& p : table.list()) {
        const std::string name = lower(p.name);
        if (name.empty()) continue;
        if (reason.empty() &&
            std::any_of(patterns.begin(), patterns.end(), [&](const auto& pat) { return name_matches(name, pat); }))
            reason = "build running (" + name + ")";
        // Only the person's own downloaders are read: a run as root never
        // looks into another user's processes.
        if (!p.same_user ||
            std::none_of(downloaders.begin(), downloaders.end(),
                         [&](const auto& pat) { return name_matches(name, pat); }))
            continue;
        const std::optional<std::uint64_t> bytes = table.io_bytes(p.pid);
        if (!bytes) continue;
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& e) { return e.first == name; });
        if (it == totals.end()) totals.emplace_back(name, *bytes);
        else it->second += *bytes;
    }

    std::lock_guard lock(mu_);
    if (reason.empty() && !totals.empty() && io_prev_set_) {
        const double elapsed = t - io_prev_at_;
        if (elapsed > 0) {
            for (const auto& [name, total] : totals) {
                const auto prev = io_prev_.find(name);
                const double before = prev == io_prev_.end() ? static_cast<double>(total)
                                                             : static_cast<double>(prev->second);
                const double rate = (static_cast<double>(total) - before) / elapsed;
                if (rate >= threshold) {
                    char mbs[32];
                    std::snprintf(mbs, sizeof mbs, "%.1f", rate / 1'000'000.0);
                    reason = name + " busy (" + mbs + " MB/s)";
                    break;
                }
            }
        }
    }
    io_prev_.clear();
    for (const auto& [name, total] : totals) io_prev_[name] = total;
    io_prev_at_ = t;
    io_prev_set_ = true;
    if (!reason.empty()) {
        busy_until_ = t + cooldown;
        busy_reason_ = reason;
    }
}

bool DriftHolds::is_busy_waiting() {
    guarded("busy scan", [&] { scan_busy_state(); return true; }, false);
    std::lock_guard lock(mu_);
    return now() < busy_until_;
}

BusyStatus DriftHolds::busy_status() {
    guarded("busy scan", [&] { scan_busy_state(true); return true; }, false);
    const double t = now();
    std::lock_guard lock(mu_);
    BusyStatus s;
    s.active = t < busy_until_;
    if (s.active) s.reason = busy_reason_;
    s.seconds_left = std::max(0, static_cast<int>(busy_until_ - t));
    return s;
}

// -------------------------------------------------------- productive activity

bool DriftHolds::is_productive_activity(const ForegroundContext& ctx) const {
    return guarded(
        "productive test",
        [&] {
            const std::string app = lower(ctx.app);
            const std::string title = lower(ctx.window_title);
            const std::string hay = app + " " + title;
            if (src_.profiles) {
                for (const auto& p : profile_list(src_.profiles->distracting_apps()))
                    if (contains(hay, p)) return false;
                for (const auto& p : profile_list(src_.profiles->productive_apps()))
                    if (contains(hay, p)) return true;
            }
            for (const auto& w : ENTERTAINMENT_WORDS)
                if (contains(hay, w)) return false;
            for (const auto& p : PRODUCTIVE_APPS)
                if (name_matches(app, p)) return true;
            for (const auto& w : PRODUCTIVE_TITLE_WORDS)
                if (contains(title, w)) return true;
            return false;
        },
        false);
}

// ------------------------------------------------------ the good-moment gate

bool DriftHolds::is_good_moment_to_interrupt(const std::optional<ForegroundContext>& ctx) const {
    if (!src_.config) return true;
    return guarded(
        "good moment",
        [&] {
            const ForegroundContext c = ctx ? *ctx : (src_.last_context ? src_.last_context() : ForegroundContext{});
            return immersion::good_moment(*src_.config, c);
        },
        true);
}

ImmersionStatus DriftHolds::immersion_status() const {
    ImmersionStatus s;
    const ForegroundContext c = src_.last_context ? src_.last_context() : ForegroundContext{};
    s.app = c.app;
    s.idle_seconds = one_decimal(c.idle_seconds.value_or(0.0));
    if (src_.config) {
        s.enabled = settings::immersion_aware_nudges.get(*src_.config);
        s.immersive = immersion::is_immersive(*src_.config, c);
        s.at_break = immersion::is_at_break(*src_.config, c);
    }
    s.good_moment = is_good_moment_to_interrupt(c);
    if (src_.immersion_hold) {
        const auto [app, since] = src_.immersion_hold();
        s.pending_app = app;
        s.pending = !app.empty();
        if (since > 0) s.held_for_s = one_decimal(std::max(0.0, now() - since));
    }
    return s;
}

}  // namespace orvane::drift_holds
