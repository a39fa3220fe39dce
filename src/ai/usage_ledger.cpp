#include "ai/usage_ledger.h"

#include <filesystem>

#include <QDate>
#include <algorithm>
#include <mutex>

#include "core/clock.h"
#include "core/log.h"
#include "core/store_files.h"
#include "core/text.h"

namespace orvane::ai::usage_stats {

namespace {

// Every load, change and save of a ledger: the engine and the settings
// page each reach the one file.
std::mutex g_ledger_mu;

json fresh() { return json{{"by_month", json::object()}, {"daily", json::object()}, {"_version", 1}}; }

// The ledger as the file holds it; a fresh one when the file is missing.  An
// unreadable file is set aside first, so the next save cannot destroy what
// is in it; when it cannot be moved, `keep_file` (if given) is set and the
// caller must not save over it.
json load_locked(const std::string& path, bool* keep_file = nullptr) {
    const StoreFile f = read_store_file(path);
    if (f.state == FileState::Missing) return fresh();
    const char* why = nullptr;
    json j;
    if (f.state != FileState::Plain && f.state != FileState::Decrypted) {
        why = "the file could not be read";
    } else if (is_blank(f.text)) {
        return fresh();
    } else {
        j = parse_or_discarded(f.text);
        if (j.is_discarded()) why = "not valid JSON";
        else if (!j.is_object()) why = "not a JSON object";
        else if (j.empty()) return fresh();
        // A ledger without its months lost them: set aside too.
        else if (!j.contains("by_month") || !j["by_month"].is_object() ||
                 (j.contains("daily") && !j["daily"].is_object()))
            why = "unexpected layout";
    }
    if (why) {
        log::infof("usage_stats: load failed (%s) - starting fresh", why);
        if (set_aside_bad(path).empty()) {
            log::warningf("usage_stats: the unreadable ledger %s could not be set aside; it is left as it is and "
                          "nothing is saved over it",
                          FILE_NAME);
            if (keep_file) *keep_file = true;
        } else {
            log::warningf("usage_stats: the unreadable ledger %s was set aside", FILE_NAME);
        }
        return fresh();
    }
    if (!j.contains("daily")) j["daily"] = json::object();
    if (!j.contains("_version")) j["_version"] = 1;
    return j;
}

void save_locked(const std::string& path, json& ledger) {
    json& daily = ledger["daily"];
    if (daily.size() > static_cast<std::size_t>(KEEP_DAYS_OVER)) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : daily.items()) keys.push_back(k);
        std::sort(keys.begin(), keys.end());
        const std::size_t drop = keys.size() - KEEP_DAYS;
        for (std::size_t i = 0; i < drop; ++i) daily.erase(keys[i]);
    }
    write_file_atomic(path, dump(ledger, 2, true));
}

long long count_of(const json& usage, const char* key) {
    const long long v = get_int(usage, key, 0);
    return v;
}

UsageRow row_of(const std::string& model, const json& t) {
    return UsageRow{model, get_int(t, "input_tokens"), get_int(t, "output_tokens"), get_int(t, "cache_read_tokens"),
                    get_int(t, "cache_creation_tokens")};
}

std::string month_key() { return local_now().date().toString(QStringLiteral("yyyy-MM")).toStdString(); }

}  // namespace

const std::map<std::string, Price>& pricing() {
    static const std::map<std::string, Price> table = {
        {"claude-sonnet-5-5", {2.0, 10.0, 0.05}}, {"claude-sonnet-5", {2.0, 10.0, std::nullopt}},
        {"claude-sonnet-4-6", {3.0, 15.0, std::nullopt}}, {"claude-sonnet-4-5", {3.0, 15.0, std::nullopt}},
        {"claude-haiku-5-5", {0.1, 0.5, std::nullopt}},   {"claude-haiku-4-5", {1.0, 5.0, std::nullopt}},
        {"claude-haiku-4-6", {1.0, 5.0, std::nullopt}},   {"_default", {3.0, 15.0, std::nullopt}},
    };
    return table;
}

std::string path_beside(const std::string& config_path) {
    if (config_path.empty()) return app_data_root() + "/" + FILE_NAME;
    return (std::filesystem::path(config_path).parent_path() / FILE_NAME).string();
}

double estimate_cost(const UsageRow& row) {
    const auto& table = pricing();
    auto it = table.find(row.model);
    if (it == table.end()) it = table.find("_default");
    const Price& p = it->second;
    const double read_mult = p.cache_read_mult.value_or(CACHE_READ_MULT);
    return static_cast<double>(row.input_tokens) * p.in / 1'000'000.0 +
           static_cast<double>(row.output_tokens) * p.out / 1'000'000.0 +
           static_cast<double>(row.cache_read_tokens) * p.in * read_mult / 1'000'000.0 +
           static_cast<double>(row.cache_creation_tokens) * p.in * CACHE_WRITE_MULT / 1'000'000.0;
}

void record_usage(const std::string& ledger_path, const std::string& model, const json& usage) {
    try {
        if (model.empty() || !usage.is_object()) return;
        const UsageRow row{model, count_of(usage, "input_tokens"), count_of(usage, "output_tokens"),
                           count_of(usage, "cache_read_input_tokens"), count_of(usage, "cache_creation_input_tokens")};
        if (!row.input_tokens && !row.output_tokens && !row.cache_read_tokens && !row.cache_creation_tokens) return;
        const double cost = estimate_cost(row);

        std::lock_guard lock(g_ledger_mu);
        const std::string& path = ledger_path;
        bool keep_file = false;
        const LeftOutWatch left_out;  // from the parse on: a key written twice
        json ledger = load_locked(path, &keep_file);
        if (keep_file) return;
        const QDate today = local_now().date();
        const std::string month = today.toString(QStringLiteral("yyyy-MM")).toStdString();
        const std::string day = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        // A month, a model's entry or a count of the wrong kind is replaced;
        // the file as it was is kept aside first.
        const auto mapping = [](json& v) {
            if (v.is_object()) return;
            if (!v.is_null()) note_left_out();
            v = json::object();
        };
        json& months = ledger["by_month"];
        mapping(months[month]);
        json& entry = months[month][model];
        mapping(entry);
        auto add = [&](const char* key, long long n) { entry[key] = get_int(entry, key) + n; };
        add("calls", 1);
        add("input_tokens", row.input_tokens);
        add("output_tokens", row.output_tokens);
        add("cache_read_tokens", row.cache_read_tokens);
        add("cache_creation_tokens", row.cache_creation_tokens);
        json& daily = ledger["daily"];
        daily[day] = get_num(daily, day, 0.0) + cost;
        if (left_out.any() && !keep_copy_of(path).ok) {
            log::warningf("usage_stats: %s holds values of the wrong kind and could not be kept aside; "
                          "nothing is saved over it",
                          FILE_NAME);
            return;
        }
        try {
            save_locked(path, ledger);
        } catch (const std::exception& e) {
            log::infof("usage_stats: save failed (%s)", e.what());
        }
    } catch (const std::exception& e) {
        log::infof("usage_stats.record_usage: %s", e.what());
    }
}

MonthSummary current_month_summary(const std::string& ledger_path) {
    MonthSummary s;
    s.month = month_key();
    json ledger;
    {
        std::lock_guard lock(g_ledger_mu);
        ledger = load_locked(ledger_path);
    }
    const json months = ledger.value("by_month", json::object());
    if (!months.contains(s.month) || !months[s.month].is_object()) return s;
    for (const auto& [model, t] : months[s.month].items()) {
        if (!t.is_object()) continue;
        const UsageRow row = row_of(model, t);
        ModelTotals m{get_int(t, "calls"), row.input_tokens, row.output_tokens, row.cache_read_tokens,
                      row.cache_creation_tokens, estimate_cost(row)};
        s.total_cost_usd += m.cost_usd;
        s.by_model[model] = m;
    }
    return s;
}

std::vector<std::pair<std::string, double>> daily_costs(const std::string& ledger_path, int days) {
    json ledger;
    {
        std::lock_guard lock(g_ledger_mu);
        ledger = load_locked(ledger_path);
    }
    const json daily = ledger.value("daily", json::object());
    std::vector<std::pair<std::string, double>> out;
    // Calendar days, so a daylight-saving change never repeats or skips one.
    const QDate today = local_now().date();
    for (int i = days - 1; i >= 0; --i) {
        const std::string d = today.addDays(-i).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        out.emplace_back(d, get_num(daily, d, 0.0));
    }
    return out;
}

}  // namespace orvane::ai::usage_stats
