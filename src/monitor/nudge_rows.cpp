#include "monitor/nudge_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/app_names.h"
#include "core/prose.h"
#include "core/text.h"
#include "monitor/nudge_reason.h"

namespace orvane::nudge_rows {

namespace {

constexpr const char* kEllipsis = "\u2026";

// Every field is read one way: no value is empty text, anything else its
// text form without the blanks around it.
std::string text_of(const json& v) {
    try {
        if (v.is_null()) return {};
        return trim(app_names::text_of(v));
    } catch (const std::exception&) {
        return {};
    }
}

std::string field(const json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it == record.end() ? std::string() : text_of(*it);
}

bool has_value(const json& record, const char* key) {
    if (!record.is_object()) return false;
    const auto it = record.find(key);
    return it != record.end() && !it->is_null();
}

// A number from a value or its text; nothing when it does not read as one.
std::optional<double> number_of(const json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.is_boolean()) return std::nullopt;
    const std::string t = text_of(v);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

double number_field(const json& record, const char* key) {
    if (!record.is_object()) return 0.0;
    const auto it = record.find(key);
    if (it == record.end()) return 0.0;
    return number_of(*it).value_or(0.0);
}

bool truthy_field(const json& record, const char* key) {
    if (!record.is_object()) return false;
    const auto it = record.find(key);
    if (it == record.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    const std::string t = to_lower_ascii(text_of(*it));
    return t == "true" || t == "1" || t == "yes";
}

bool one_of(const std::string& value, const auto& list) {
    for (const char* k : list)
        if (value == k) return true;
    return false;
}

std::string fmt(const char* pattern, const std::string& a) {
    std::string out = pattern;
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, a);
    return out;
}

// The display name of the record's application, else of its pattern.
std::string shown_app(const json& record) {
    std::string name = friendly_app(field(record, "app"));
    if (name.empty()) name = friendly_app(field(record, "pattern"));
    return name;
}

std::vector<Row> assemble(const json& record, int limit) {
    const int note = limit > 0 ? NOTE_CHARS : 0;
    if (is_legacy(record)) return {verdict_row(record, note)};

    std::vector<Row> rows;
    rows.push_back(mission_row(record, limit));
    if (auto w = window_row(record, limit)) rows.push_back(std::move(*w));
    if (const std::string doing = fresh_doing(record); !doing.empty()) {
        rows.push_back({"on screen", elide(doing, limit)});
    } else if (auto t = time_row(record)) {
        rows.push_back(std::move(*t));
    }
    rows.push_back(verdict_row(record, note));

    if (record.is_object()) {
        const auto it = record.find("block_row");
        if (it != record.end() && it->is_array() && it->size() == 2) {
            const std::string key = to_lower_ascii(text_of((*it)[0]));
            const std::string value = text_of((*it)[1]);
            if (!key.empty() && !value.empty()) {
                if (rows.size() >= static_cast<std::size_t>(MAX_ROWS)) {
                    const bool drift = kind_of(record) == "mission_drift";
                    for (auto r = rows.begin(); r != rows.end(); ++r) {
                        if (drift ? r->key == "time" : one_of(r->key, DAY_ROW_KEYS)) {
                            rows.erase(r);
                            break;
                        }
                    }
                    while (rows.size() >= static_cast<std::size_t>(MAX_ROWS)) rows.erase(rows.end() - 2);
                }
                rows.push_back({key, elide(value, note)});
            }
        }
    }
    if (rows.size() > static_cast<std::size_t>(MAX_ROWS)) rows.resize(MAX_ROWS);
    return rows;
}

}  // namespace

// ----------------------------------------------------------------- texts

std::string elide(std::string_view text, int limit) {
    if (limit <= 1 || char_count(text) <= static_cast<std::size_t>(limit)) return std::string(text);
    std::string head = cut_chars(text, static_cast<std::size_t>(std::max(1, limit - 1)));
    while (!head.empty() && (head.back() == ' ' || head.back() == '\t' || head.back() == '\n' || head.back() == '\r'))
        head.pop_back();
    return head + kEllipsis;
}

std::string human_minutes(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (seconds < 60) return "under a minute";
    if (seconds < 120) return "about a minute";
    char buf[96];
    if (seconds < 3600) {
        std::snprintf(buf, sizeof buf, "about %lld minutes", static_cast<long long>(std::floor(seconds / 60.0 + 0.5)));
        return buf;
    }
    long long hours = static_cast<long long>(std::floor(seconds / 3600.0));
    long long minutes = static_cast<long long>(std::floor((seconds - static_cast<double>(hours) * 3600.0) / 60.0 + 0.5));
    if (minutes >= 60) {
        hours += 1;
        minutes = 0;
    }
    const char* hour_word = hours == 1 ? "hour" : "hours";
    if (minutes == 0) std::snprintf(buf, sizeof buf, "about %lld %s", hours, hour_word);
    else
        std::snprintf(buf, sizeof buf, "about %lld %s and %lld %s", hours, hour_word, minutes,
                      minutes == 1 ? "minute" : "minutes");
    return buf;
}

std::string human_minutes(const json& seconds) { return human_minutes(number_of(seconds).value_or(0.0)); }

std::string friendly_app(std::string_view process) {
    try {
        if (trim(process).empty()) return {};
        return app_names::app_name(process);
    } catch (const std::exception&) {
        return {};
    }
}

// ----------------------------------------------------------------- record

std::string kind_of(const json& record) { return to_lower_ascii(field(record, "kind")); }

bool is_legacy(const json& record) {
    if (!has_value(record, "v")) return true;
    const auto v = number_of(record["v"]);
    return !v || *v != static_cast<double>(REASON_VERSION);
}

std::string fresh_doing(const json& record) {
    std::string doing = field(record, "doing");
    if (doing.empty()) return {};
    if (!has_value(record, "cache_age_s")) return doing;
    const auto age = number_of(record["cache_age_s"]);
    if (!age || !(*age < FRESH_VISION_SECONDS)) return {};
    return doing;
}

bool allows_snooze(const json& record) { return !one_of(kind_of(record), DRIFT_NUDGE_KINDS); }

bool MeasuredReasoning::allows_snooze(const std::string& kind) {
    return nudge_rows::allows_snooze(json{{"kind", kind}});
}

bool offers_amnesty(const json& record, std::string_view severity) {
    if (to_lower_ascii(trim(severity)) == "block") return false;
    return one_of(kind_of(record), AMNESTY_KINDS);
}

std::string amnesty_target(const json& record) {
    std::string target = field(record, "pattern");
    if (target.empty()) target = field(record, "app");
    return to_lower_ascii(target);
}

std::string amnesty_label(const json& record) { return friendly_app(amnesty_target(record)); }

// ----------------------------------------------------------------- rows

Row mission_row(const json& record, int limit) {
    if (std::string m = field(record, "mission"); !m.empty()) return {"mission", elide(m, limit)};
    if (std::string t = field(record, "task_in_hand"); !t.empty()) return {"task", elide(t, limit)};
    const std::string list = to_lower_ascii(field(record, "list_state"));
    if (list == "empty") return {"today", "nothing on your list yet"};
    if (list == "done") return {"today", "everything on your list is done"};
    return {"mission", "nothing set for today"};
}

std::optional<Row> window_row(const json& record, int limit) {
    if (std::string title = field(record, "window_title"); !title.empty()) return Row{"window", elide(title, limit)};
    if (truthy_field(record, "titles_hidden")) return Row{"window", "hidden while window titles are off"};
    if (std::string name = shown_app(record); !name.empty()) return Row{"window", elide(name, limit)};
    return std::nullopt;
}

std::optional<Row> time_row(const json& record) {
    const double seconds = number_field(record, "seconds_today");
    if (field(record, "app").empty() && field(record, "pattern").empty() && seconds <= 0) return std::nullopt;
    if (seconds < 60) return Row{"time", "you just got here"};
    return Row{"time", fmt("%s here today", human_minutes(seconds))};
}

Row verdict_row(const json& record, int limit) {
    const std::string kind = kind_of(record);
    const std::string state = to_lower_ascii(field(record, "state"));
    const auto said = [&](const char* key, const std::string& value) { return Row{key, elide(value, limit)}; };
    if (kind == "mission_drift") {
        if (state == "blocked_activity") return said("related?", "no, and you blocked this one for this task.");
        if (state == "distracted" && number_field(record, "confidence") >= CONFIDENT) return said("related?", "no.");
        return said("related?", "it doesn't look like it.");
    }
    if (kind == "blocked_app") {
        const std::string name = shown_app(record);
        if (!name.empty()) return said("your rule", fmt("you asked me to keep %s closed.", name));
        return said("your rule", "you asked me to keep this one closed.");
    }
    if (kind == "time_limit") {
        const char* word = state == "over_limit" || state == "blocked_activity" ? "hard stop" : "check in";
        const double minutes = number_field(record, "limit_minutes");
        if (minutes > 0) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "you set a %s at %lld minutes.", word,
                          static_cast<long long>(std::trunc(std::min(minutes, 1e15))));
            return said("your limit", buf);
        }
        return said("your limit", fmt("you set a %s for this one.", word));
    }
    if (kind == "reminder") return said("why now", "you scheduled this one.");
    if (kind == "triggered") return said("why now", "you asked me to catch you here.");
    std::string value = field(record, "note");
    if (value.empty()) value = field(record, "headline");
    if (value.empty())
        value = kind == "contextual" ? "a quick check in based on what you are working on." : FALLBACK_VALUE;
    return said("why now", value);
}

// ----------------------------------------------------------------- panel

std::vector<Row> build_rows(const json& record) {
    try {
        std::vector<Row> rows = assemble(record, ROW_CHARS);
        if (!rows.empty()) return rows;
    } catch (...) {
        // A record the assembly cannot read still gets its one true row.
    }
    return {{FALLBACK_KEY, FALLBACK_VALUE}};
}

std::vector<ReasonRow> build_rows_detailed(const json& record) {
    try {
        const std::vector<Row> compact = build_rows(record);
        std::vector<Row> full;
        try {
            full = assemble(record, 0);
        } catch (...) {
            full.clear();
        }
        if (full.size() != compact.size()) full = compact;
        std::vector<ReasonRow> out;
        out.reserve(compact.size());
        for (std::size_t i = 0; i < compact.size(); ++i) {
            const Row& c = compact[i];
            out.push_back({c.key, c.value, full[i].key == c.key ? full[i].value : c.value});
        }
        return out;
    } catch (...) {
        return {{FALLBACK_KEY, FALLBACK_VALUE, FALLBACK_VALUE}};
    }
}

// ----------------------------------------------------------------- samples

json sample_reason(std::string_view kind) {
    const std::string k = std::string(kind);
    NudgeReasonFields f;
    f.mission = "finish the pricing page";
    f.cache_age_s = 0.0;
    f.seconds_today = 372;
    f.confidence = 0.82;
    if (k == "blocked_app") {
        f.app = "steam.exe";
        f.pattern = "steam";
        f.window_title = "Steam";
        f.state = "blocked_activity";
    } else if (k == "time_limit") {
        f.app = "discord.exe";
        f.pattern = "discord";
        f.window_title = "Discord";
        f.allow = true;
        f.seconds_today = 1840;
        f.state = "approaching_limit";
        f.limit_minutes = 5;
    } else if (k == "contextual") {
        f.app = f.pattern = "chrome.exe";
        f.window_title = "Every boss in one sitting, the full playthrough | YouTube";
        f.confidence = 0.0;
        f.note = "you just wrapped a solid focus block.";
    } else if (k == "reminder") {
        f.seconds_today = 0;
        f.confidence = 0.0;
    } else {
        f.app = f.pattern = "chrome.exe";
        f.window_title = "Every boss in one sitting, the full playthrough | YouTube";
        f.allow = true;
        f.state = "distracted";
    }
    return nudge_reason(k, f);
}

}  // namespace orvane::nudge_rows
