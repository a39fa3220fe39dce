#include "monitor/usage_stats.h"

#include <QDate>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <unordered_map>

#include "core/caught.h"
#include "core/clock.h"
#include "core/fast_json.h"
#include "core/json_parse.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/store_files.h"
#include "core/time_text.h"
#include "monitor/rules.h"

namespace orvane {

namespace {

// The lists as they are, both together: matched with the monitor's own rule.
std::vector<std::string> rule_forms(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

bool listed(const std::string& app, const std::vector<std::string>& patterns) {
    return rules::match_app(app, patterns).has_value();
}

double sum(const StatsManager::AppSeconds& m) {
    double total = 0.0;
    for (const auto& [app, s] : m) total += s;
    return total;
}

void add_to(StatsManager::AppSeconds& m, const std::string& app, double seconds) {
    for (auto& [k, v] : m)
        if (k == app) {
            v += seconds;
            return;
        }
    m.emplace_back(app, seconds);
}

// Sums into `out` keeping the order keys are first met, with an index so a
// day of thousands of applications costs no scan per key.
class Summer {
public:
    explicit Summer(StatsManager::AppSeconds& out) : out_(out) {}
    void add(const std::string& app, double seconds) {
        const auto [it, fresh] = index_.try_emplace(app, out_.size());
        if (fresh) out_.emplace_back(app, seconds);
        else out_[it->second].second += seconds;
    }

private:
    StatsManager::AppSeconds& out_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Reads stats.json as the parser walks it: an object of dates, each an
// object of application to seconds.  A date or a name met twice keeps its
// first place and its last value, as a parsed tree would.  Values that are
// not numbers are passed over (and counted: the save would drop them); a day
// that is not an object makes the file unreadable.
class StatsReader final : public JsonSax {
public:
    using DayMap = std::vector<std::pair<std::string, StatsManager::AppSeconds>>;
    DayMap days;
    std::size_t passed_over = 0;  // values that are not seconds

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t v) override { return number(static_cast<double>(v)); }
    bool number_unsigned(number_unsigned_t v) override { return number(static_cast<double>(v)); }
    bool number_float(number_float_t v, const string_t&) override { return number(v); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override {
        if (depth_ == 1) open_day();
        else if (depth_ == 0) top_is_object_ = true;
        else if (depth_ == 2) ++passed_over;
        ++depth_;
        return depth_ != 1 || top_is_object_;
    }
    bool key(string_t& k) override {
        if (depth_ == 1) day_key_ = k;
        else if (depth_ == 2) app_key_ = k;
        return true;
    }
    bool end_object() override {
        --depth_;
        if (depth_ == 1) day_ = nullptr;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ <= 1) return false;  // the top level, or a day, that is no object
        if (depth_ == 2) ++passed_over;
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // A day or the top level that is no object fails.
    bool scalar() {
        if (depth_ == 2) ++passed_over;
        return depth_ >= 2;
    }
    bool number(double v) {
        if (depth_ < 2) return false;
        if (depth_ == 2 && day_) {
            const auto [it, fresh] = app_index_.try_emplace(app_key_, day_->size());
            if (fresh) day_->emplace_back(app_key_, v);
            else (*day_)[it->second].second = v;
        }
        return true;
    }
    void open_day() {
        const auto [it, fresh] = day_index_.try_emplace(day_key_, days.size());
        if (fresh) days.emplace_back(day_key_, StatsManager::AppSeconds{});
        day_ = &days[it->second].second;
        day_->clear();
        app_index_.clear();
    }

    int depth_ = 0;
    bool top_is_object_ = false;
    std::string day_key_, app_key_;
    StatsManager::AppSeconds* day_ = nullptr;
    std::unordered_map<std::string, std::size_t> day_index_;
    std::unordered_map<std::string, std::size_t> app_index_;
};

// The same reading straight from the text; false when the top level or a
// day is no mapping.  Throws fast::Refused for a text the fast parser does
// not take (the walk above reads that one).
bool read_fast(std::string_view text, StatsReader::DayMap& days, std::size_t& passed_over) {
    using simdjson::dom::element_type;
    const fast::Document doc(text);
    if (doc.root().type() != element_type::OBJECT) return false;
    std::unordered_map<std::string, std::size_t> day_index, app_index;
    for (const auto day : fast::object_of(doc.root())) {
        if (day.value.type() != element_type::OBJECT) return false;
        const auto [at, fresh] = day_index.try_emplace(std::string(day.key), days.size());
        if (fresh) days.emplace_back(std::string(day.key), StatsManager::AppSeconds{});
        StatsManager::AppSeconds& apps = days[at->second].second;
        apps.clear();
        app_index.clear();
        for (const auto app : fast::object_of(day.value)) {
            double seconds = 0.0;
            if (!fast::read_value(app.value, seconds)) {
                ++passed_over;
                continue;
            }
            const auto [it, first] = app_index.try_emplace(std::string(app.key), apps.size());
            if (first) apps.emplace_back(it->first, seconds);
            else apps[it->second].second = seconds;
        }
    }
    return true;
}

}  // namespace

StatsManager::StatsManager(std::optional<std::string> path)
    : path_(path ? *path : app_data_root() + "/stats.json") {
    load();
}

std::string StatsManager::date_text(int days_back) {
    return local_now().date().addDays(-days_back).toString(Qt::ISODate).toStdString();
}

void StatsManager::load() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    const StoreFile file = read_store_file(path_);
    StatsReader reader;
    bool good = file.state == FileState::Plain || file.state == FileState::Decrypted;
    if (good) {
        try {
            good = read_fast(file.text, reader.days, reader.passed_over);
        } catch (const fast::Refused&) {
            StatsReader walk;
            good = parse_sax(file.text, walk);
            reader.days = std::move(walk.days);
            reader.passed_over = walk.passed_over;
        }
    }
    if (!good) {
        if (set_aside_bad(path_).empty()) {
            // The file stays where it is, so nothing may be written over it.
            log::warning("Usage statistics: stats.json could not be set aside; it is left as it is and "
                         "today's usage is kept in memory only for this run");
            read_only_ = true;
        }
        return;
    }
    const std::string cutoff = date_text(KEEP_DAYS);
    const LeftOutWatch left_out;
    std::erase_if(reader.days, [&](const auto& day) { return aged_out(day.first, cutoff); });
    if (left_out.any()) ++reader.passed_over;
    std::lock_guard lock(mu_);
    days_ = std::move(reader.days);
    copy_first_ = reader.passed_over > 0;
}

void StatsManager::record(const std::string& app, double seconds) {
    const std::string today = date_text(0);
    std::lock_guard lock(mu_);
    for (auto& [date, apps] : days_)
        if (date == today) {
            add_to(apps, app, seconds);
            return;
        }
    days_.emplace_back(today, AppSeconds{{app, seconds}});
}

bool StatsManager::save(std::string* error) const {
    std::lock_guard saving(save_mu_);
    if (read_only_) return true;  // said once, at load
    // Streamed record by record (the text dump(tree, 2, ascii) would give):
    // a tree of ordered objects would scan its keys for every insert.
    std::string text;
    {
        std::lock_guard lock(mu_);
        JsonWriter w(text, 2, /*ascii=*/true);
        w.begin_object();
        for (const auto& [date, apps] : days_) {
            w.key(date);
            w.begin_object();
            for (const auto& [app, s] : apps) w.field(app, s);
            w.end_object();
        }
        w.end_object();
    }
    try {
        if (copy_first_) {
            if (!keep_copy_of(path_).ok) {
                read_only_ = true;
                log::warning("Usage statistics: stats.json holds values that are not seconds and could not be kept "
                             "aside; it is left as it is and today's usage is kept in memory only for this run");
                return true;
            }
            copy_first_ = false;
        }
        write_file_atomic(path_, text, /*force_to_disk=*/false);
        return true;
    } catch (const ReadOnlyFile& e) {
        read_only_ = true;
        log::warningf("Usage statistics: %s; today's usage is kept in memory only for this run", e.what());
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    } catch (...) {
        if (error) *error = caught_kind();
    }
    return false;
}

StatsManager::AppSeconds StatsManager::get_today() const { return get_date(date_text(0)); }

StatsManager::AppSeconds StatsManager::get_date(const std::string& date) const {
    std::lock_guard lock(mu_);
    for (const auto& [d, apps] : days_)
        if (d == date) return apps;
    return {};
}

StatsManager::AppSeconds StatsManager::range_locked(int days) const {
    AppSeconds out;
    Summer summer(out);
    for (int back = 0; back < days; ++back) {
        const std::string date = date_text(back);
        for (const auto& [d, apps] : days_)
            if (d == date)
                for (const auto& [app, s] : apps) summer.add(app, s);
    }
    return out;
}

StatsManager::AppSeconds StatsManager::get_range(int days) const {
    std::lock_guard lock(mu_);
    return range_locked(days);
}

StatsManager::AppSeconds StatsManager::top_apps(int days, int limit) const {
    AppSeconds r = get_range(days);
    std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (limit >= 0 && r.size() > static_cast<std::size_t>(limit)) r.resize(static_cast<std::size_t>(limit));
    return r;
}

double StatsManager::total_seconds(int days) const { return sum(get_range(days)); }

double StatsManager::focused_seconds_today(const std::vector<std::string>& blocked,
                                           const std::vector<std::string>& moderated) const {
    const auto patterns = rule_forms(blocked, moderated);
    double total = 0.0;
    for (const auto& [app, s] : get_today())
        if (!listed(app, patterns)) total += s;
    return total;
}

double StatsManager::distracted_seconds_today(const std::vector<std::string>& blocked,
                                              const std::vector<std::string>& moderated) const {
    const auto patterns = rule_forms(blocked, moderated);
    double total = 0.0;
    for (const auto& [app, s] : get_today())
        if (listed(app, patterns)) total += s;
    return total;
}

std::string StatsManager::format_duration(double seconds) {
    const long long whole = to_whole<long long>(seconds);  // a stored count can be any double
    const long long h = whole / 3600;
    const long long m = (whole % 3600) / 60;
    if (h >= 1) return std::to_string(h) + "h " + std::to_string(m) + "m";
    return std::to_string(m) + "m";
}

std::string StatsManager::build_daily_summary(const std::vector<std::string>& blocked,
                                              const std::vector<std::string>& moderated) const {
    const AppSeconds today = get_today();
    if (today.empty()) return "No usage recorded today.";
    std::string out = "Total: " + format_duration(sum(today)) +
                      "  |  Focused: " + format_duration(focused_seconds_today(blocked, moderated)) +
                      "  |  Distracted: " + format_duration(distracted_seconds_today(blocked, moderated)) + "\n";
    const AppSeconds top = top_apps(1, 3);
    for (std::size_t i = 0; i < top.size(); ++i) {
        if (i) out += "  \u2022  ";
        out += top[i].first + " (" + format_duration(top[i].second) + ")";
    }
    return out;
}

std::string StatsManager::build_weekly_summary(const std::vector<std::string>& blocked,
                                               const std::vector<std::string>& moderated) const {
    const AppSeconds week = get_range(7);
    if (week.empty()) return "No usage recorded this week.";
    const auto patterns = rule_forms(blocked, moderated);
    double focused = 0.0;
    for (const auto& [app, s] : week)
        if (!listed(app, patterns)) focused += s;
    std::string out = "This week - Total: " + format_duration(sum(week)) + ", Focused: " + format_duration(focused);
    for (const auto& [app, s] : top_apps(7, 5)) out += "\n  \u2022 " + app + ": " + format_duration(s);
    return out;
}

void StatsManager::clear(bool save_now) {
    {
        std::lock_guard lock(mu_);
        days_.clear();
    }
    if (save_now) save();
}

}  // namespace orvane
