// The model usage ledger (usage_stats.json): every answered cloud request
// counted by month and model, its cost estimated in US dollars from a price
// table, and a daily cost series.  Process-wide, behind one lock, safe from
// any thread; it never lets a failure reach a request.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane::ai::usage_stats {

inline constexpr double CACHE_READ_MULT = 0.1;
inline constexpr double CACHE_WRITE_MULT = 1.25;
inline constexpr const char* FILE_NAME = "usage_stats.json";
inline constexpr int KEEP_DAYS_OVER = 90;  // more day entries than this ...
inline constexpr int KEEP_DAYS = 60;       // ... fall back to the latest this many

// US dollars per million tokens.
struct Price {
    double in = 0;
    double out = 0;
    std::optional<double> cache_read_mult;  // CACHE_READ_MULT when not given
};
// PRICING, keyed by model identifier; "_default" prices any other model.
const std::map<std::string, Price>& pricing();

struct UsageRow {
    std::string model;
    long long input_tokens = 0;
    long long output_tokens = 0;
    long long cache_read_tokens = 0;
    long long cache_creation_tokens = 0;
};

struct ModelTotals {
    long long calls = 0;
    long long input_tokens = 0;
    long long output_tokens = 0;
    long long cache_read_tokens = 0;
    long long cache_creation_tokens = 0;
    double cost_usd = 0;
};

struct MonthSummary {
    std::string month;  // "YYYY-MM"
    double total_cost_usd = 0;
    std::map<std::string, ModelTotals> by_model;
};

// Where the ledger lives: usage_stats.json beside the configuration's file
// (in the data root when the configuration has none).  Every call below
// takes that path.
std::string path_beside(const std::string& config_path);

// Adds one answered request: `usage` is the answer's usage record
// (input_tokens, output_tokens, cache_read_input_tokens,
// cache_creation_input_tokens; missing or null counts are 0).  Nothing is
// added without a model, without a usage record, or when every count is 0.
void record_usage(const std::string& ledger, const std::string& model, const json& usage);

double estimate_cost(const UsageRow& row);
MonthSummary current_month_summary(const std::string& ledger);
// (date "YYYY-MM-DD", cost) for the last `days` local calendar days, oldest first.
std::vector<std::pair<std::string, double>> daily_costs(const std::string& ledger, int days = 30);

}  // namespace orvane::ai::usage_stats
