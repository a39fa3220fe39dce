#include "monitor/day_shape.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "data/day_records.h"
#include "data/time_blocks.h"
#include "monitor/day_state.h"
#include "monitor/tick_steps.h"

namespace orvane {

namespace {

constexpr const char* OVERTIME_MESSAGES[] = {
    "Budget's done. Wrap up the thing in front of you and call it.",
    "You're {over} minutes past the screen time you asked for. Future you set this limit for a reason.",
    "Still here, {over} minutes over. Close it. The day is finished, you said so yourself.",
};

constexpr const char* BREAK_WORDS[] = {"break", "lunch", "rest",      "walk", "dinner",
                                       "breakfast", "nap", "stretch", "gym",  "workout"};

// A number or numeric text; nothing when it cannot be read.
std::optional<double> number_in(const json& v) {
    double d = 0;
    if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        try {
            std::size_t used = 0;
            const std::string t = trim(v.get<std::string>());
            d = std::stod(t, &used);
            if (used != t.size()) return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;  // not a number
        }
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::string decimals(double v, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

// Halves to even, as the notices round their minutes.
long long whole_even(double v) { return to_whole<long long>(std::nearbyint(v)); }

std::string replace_over(std::string text, long long over) {
    const std::string key = "{over}";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), std::to_string(over));
    return text;
}

std::string block_label(const json& block) {
    return block.is_object() && block.value("label", json()).is_string() ? block["label"].get<std::string>()
                                                                          : std::string();
}

double block_minutes(const json& block) {
    if (!block.is_object()) return 0;
    return number_in(block.value("minutes", json())).value_or(0);
}

}  // namespace

DayShape::DayShape(Services services) : s_(std::move(services)), config_(*s_.config) {
    wiring::note("DayShape::Services", s_);
}

void DayShape::run(After& after) {
    for (auto& fn : after) {
        try {
            fn();
        } catch (...) {
            log_caught("day shape: a notice");  // a receiver that is gone
        }
    }
}

// ------------------------------------------------------------------- away

double DayShape::start_away(std::optional<double> minutes, std::optional<double> until_ts) {
    const double t = now();
    double end = 0;
    if (until_ts && std::isfinite(*until_ts)) {
        end = *until_ts;
    } else {
        double m = minutes && std::isfinite(*minutes) ? *minutes : 0.0;
        if (m == 0) m = AWAY_DEFAULT_BUFFER_MIN;
        end = t + m * 60.0;
    }
    {
        std::lock_guard lock(mu_);
        config_.update([&](json& tree) {
            settings::away_active.put(tree, true);
            settings::away_buffer_until.put(tree, end);
            settings::away_started_at.put(tree, t);
        });
    }
    log::infof("away mode ON (buffer ends %s)", local_from_epoch(end).toString("HH:mm:ss").toStdString());
    if (s_.journal) s_.journal("user stepped away (Orvane fully paused)");
    return end;
}

void DayShape::end_away(const std::string& reason) {
    After after;
    {
        std::lock_guard lock(mu_);
        end_away_locked(reason, after);
    }
    run(after);
}

void DayShape::end_away_locked(const std::string& reason, After& after) {
    const double t = now();
    const double started = settings::away_started_at.get(config_);
    const double minutes = started > 0 ? std::max(0.0, (t - started) / 60.0) : 0.0;
    config_.update([&](json& tree) {
        settings::away_active.put(tree, false);
        settings::away_buffer_until.put(tree, 0.0);
        settings::away_started_at.put(tree, 0.0);
    });
    after.push_back([this, reason, minutes] {
        if (s_.forget_last) s_.forget_last();
        log::infof("away mode OFF (%s, away %s min)", reason, decimals(minutes, 1));
        if (s_.journal) s_.journal("user is back (away " + decimals(minutes, 0) + " min, everything resumed)");
        if (s_.sink) s_.sink->away_resumed(minutes);
    });
}

bool DayShape::away_hold() {
    After after;
    bool hold = false;
    {
        std::lock_guard lock(mu_);
        try {
            if (!settings::away_active.get(config_)) return false;
            const double until = settings::away_buffer_until.get(config_);
            if (now() < until) return true;
            if (!settings::idle_tracking_enabled.get(config_)) {
                end_away_locked("buffer elapsed, idle tracking off", after);
            } else {
                double idle = 1e9;
                try {
                    if (s_.idle_seconds) idle = s_.idle_seconds();
                } catch (...) {
                    idle = 1e9;  // a failed read counts as a long idle
                }
                if (idle <= AWAY_MOVEMENT_IDLE_SEC)
                    end_away_locked("movement detected", after);
                else
                    hold = true;
            }
        } catch (...) {
            log_caught("day shape: away hold");
            return false;  // unreadable away state holds nothing
        }
    }
    run(after);
    return hold;
}

// -------------------------------------------------------------- wind-down

int DayShape::start_wind_down(const json& minutes) {
    const double m = std::clamp(number_in(minutes).value_or(60.0), 1.0, 960.0);
    const double t = now();
    {
        std::lock_guard lock(mu_);
        config_.update([&](json& tree) {
            settings::wind_down_active.put(tree, true);
            settings::wind_down_total_sec.put(tree, m * 60.0);
            settings::wind_down_used_sec.put(tree, 0.0);
            settings::wind_down_date.put(tree, today_str());
            settings::wind_down_snoozes.put(tree, 0);
            settings::wind_down_headsup_sent.put(tree, false);
            settings::wind_down_zero_sent.put(tree, false);
            settings::wind_down_last_overtime.put(tree, 0.0);
            settings::wind_down_overtime_count.put(tree, 0);
        });
        wind_unsaved_ = 0;
        wind_saved_at_ = t;
    }
    log::infof("wind-down armed: %s min of screen time left", decimals(m, 0));
    if (s_.journal) s_.journal("wind-down set: " + decimals(m, 0) + " min of screen time left today");
    return to_whole<int>(m);
}

bool DayShape::snooze_wind_down(const json& minutes) {
    double m = 0;
    int used = 0;
    {
        std::lock_guard lock(mu_);
        if (!settings::wind_down_active.get(config_)) return false;
        used = settings::wind_down_snoozes.get(config_);
        if (used >= WIND_DOWN_MAX_SNOOZES) {
            log::infof("wind-down snooze refused (all %d used)", WIND_DOWN_MAX_SNOOZES);
            return false;
        }
        m = std::clamp(number_in(minutes).value_or(15.0), 1.0, 60.0);
        used += 1;
        const double counted = settings::wind_down_used_sec.get(config_) + wind_unsaved_;
        config_.update([&](json& tree) {
            settings::wind_down_total_sec.put(tree, settings::wind_down_total_sec.read(tree) + m * 60.0);
            settings::wind_down_used_sec.put(tree, counted);
            settings::wind_down_snoozes.put(tree, used);
            settings::wind_down_zero_sent.put(tree, false);
            settings::wind_down_overtime_count.put(tree, 0);
        });
        wind_unsaved_ = 0;
        wind_saved_at_ = now();
    }
    log::infof("wind-down snoozed +%s min (%d/%d used)", decimals(m, 0), used, WIND_DOWN_MAX_SNOOZES);
    if (s_.journal) s_.journal("wind-down snoozed +" + decimals(m, 0) + " min");
    return true;
}

void DayShape::cancel_wind_down(const std::string& reason) {
    {
        std::lock_guard lock(mu_);
        if (!settings::wind_down_active.get(config_)) return;
        const double counted = settings::wind_down_used_sec.get(config_) + wind_unsaved_;
        config_.update([&](json& tree) {
            settings::wind_down_active.put(tree, false);
            settings::wind_down_used_sec.put(tree, counted);
        });
        wind_unsaved_ = 0;
    }
    log::infof("wind-down cancelled (%s)", reason);
    if (s_.journal) s_.journal("wind-down cancelled (" + reason + ")");
}

json DayShape::wind_down_status() const {
    std::lock_guard lock(mu_);
    if (!settings::wind_down_active.get(config_)) return json{{"active", false}};
    const double total = settings::wind_down_total_sec.get(config_);
    const double used = settings::wind_down_used_sec.get(config_) + wind_unsaved_;
    const auto minutes = [](double s) { return std::round(s / 60.0 * 10.0) / 10.0; };
    return json{{"active", true},
                {"total_min", minutes(total)},
                {"used_min", minutes(used)},
                {"remaining_min", minutes(total - used)},
                {"snoozes_left", std::max(0, WIND_DOWN_MAX_SNOOZES - settings::wind_down_snoozes.get(config_))}};
}

void DayShape::save_wind_count_locked() {
    if (wind_unsaved_ == 0) return;
    const double add = wind_unsaved_;
    config_.update([&](json& tree) {
        settings::wind_down_used_sec.put(tree, settings::wind_down_used_sec.read(tree) + add);
    });
    wind_unsaved_ = 0;
    wind_saved_at_ = now();
}

void DayShape::wind_down_tick(double interval) {
    After after;
    {
        std::lock_guard lock(mu_);
        if (!settings::wind_down_active.get(config_)) {
            wind_unsaved_ = 0;
            return;
        }
        const std::string date = settings::wind_down_date.get(config_);
        if (date != today_str()) {
            config_.update([&](json& tree) { settings::wind_down_active.put(tree, false); });
            wind_unsaved_ = 0;
            after.push_back([date] { log::infof("wind-down from %s expired at day change", date); });
        } else {
            const double t = now();
            wind_unsaved_ += std::max(0.0, std::isfinite(interval) ? interval : 0.0);
            const double total = settings::wind_down_total_sec.get(config_);
            const double used = settings::wind_down_used_sec.get(config_) + wind_unsaved_;
            const double remaining = total - used;
            const int snoozes = settings::wind_down_snoozes.get(config_);
            if (remaining > 0 && remaining <= WIND_DOWN_HEADSUP_MIN * 60.0 && total > 30.0 * 60.0 &&
                !settings::wind_down_headsup_sent.get(config_)) {
                const long long left = whole_even(remaining / 60.0);
                config_.update([&](json& tree) {
                    settings::wind_down_headsup_sent.put(tree, true);
                    settings::wind_down_used_sec.put(tree, used);
                });
                wind_unsaved_ = 0;
                wind_saved_at_ = t;
                after.push_back([this, left] {
                    if (s_.sink)
                        s_.sink->triggered_nudge_fired("About " + std::to_string(left) +
                                                       " minutes of screen time left in your budget. Start "
                                                       "landing the plane.");
                    if (s_.journal) s_.journal("wind-down heads-up: ~" + std::to_string(left) + " min left");
                });
            } else if (remaining > 0) {
                if (t - wind_saved_at_ >= COUNT_SAVE_EVERY_SEC) save_wind_count_locked();
            } else if (!settings::wind_down_zero_sent.get(config_)) {
                config_.update([&](json& tree) {
                    settings::wind_down_zero_sent.put(tree, true);
                    settings::wind_down_last_overtime.put(tree, t);
                    settings::wind_down_used_sec.put(tree, used);
                });
                wind_unsaved_ = 0;
                wind_saved_at_ = t;
                const int left = std::max(0, WIND_DOWN_MAX_SNOOZES - snoozes);
                after.push_back([this, left] {
                    if (s_.sink) s_.sink->wind_down_finished(left);
                    if (s_.journal) s_.journal("wind-down budget reached zero");
                });
            } else if (t - settings::wind_down_last_overtime.get(config_) < WIND_DOWN_OVERTIME_GAP_MIN * 60.0) {
                if (t - wind_saved_at_ >= COUNT_SAVE_EVERY_SEC) save_wind_count_locked();
            } else {
                const int count = settings::wind_down_overtime_count.get(config_);
                const long long over = whole_even((used - total) / 60.0);
                const std::string text = replace_over(OVERTIME_MESSAGES[std::min(count, 2)], over);
                config_.update([&](json& tree) {
                    settings::wind_down_last_overtime.put(tree, t);
                    settings::wind_down_overtime_count.put(tree, count + 1);
                    settings::wind_down_used_sec.put(tree, used);
                });
                wind_unsaved_ = 0;
                wind_saved_at_ = t;
                after.push_back([this, text, over] {
                    if (s_.sink) s_.sink->triggered_nudge_fired(text);
                    if (s_.journal) s_.journal("wind-down overtime nudge (" + std::to_string(over) + " min over)");
                });
            }
        }
    }
    run(after);
}

// ------------------------------------------------------------ time blocks

bool DayShape::block_is_break(std::string_view label) {
    const std::string l = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())).toLower().toStdString();
    for (const char* w : BREAK_WORDS)
        if (l.find(w) != std::string::npos) return true;
    return false;
}

int DayShape::start_time_blocks(const json& blocks, bool announce) {
    const json cleaned = clean_blocks(blocks);
    if (!cleaned.is_array() || cleaned.empty()) return 0;
    const int count = static_cast<int>(cleaned.size());
    {
        std::lock_guard lock(mu_);
        config_.update([&](json& tree) {
            settings::tb_active.put(tree, true);
            settings::tb_blocks.put(tree, cleaned);
            settings::tb_index.put(tree, 0);
            settings::tb_elapsed_sec.put(tree, 0.0);
            settings::tb_date.put(tree, today_str());
        });
        tb_unsaved_ = 0;
        tb_saved_at_ = now();
    }
    const std::string first = block_label(cleaned[0]);
    const double minutes = block_minutes(cleaned[0]);
    log::infof("time blocks armed: %d blocks", count);
    if (s_.journal)
        s_.journal("day plan started: " + std::to_string(count) + " blocks, first is '" + first + "' (" +
                   decimals(minutes, 0) + " min)");
    if (announce && s_.sink) {
        try {
            s_.sink->triggered_nudge_fired("Block 1 of " + std::to_string(count) + ": " + first + " (" +
                                           std::to_string(to_whole<long long>(minutes)) + " min). Go.");
        } catch (...) {
            log_caught("day shape: the first block's notice");
        }
    }
    return count;
}

bool DayShape::skip_time_block() {
    After after;
    {
        std::lock_guard lock(mu_);
        if (!settings::tb_active.get(config_)) return false;
        advance_time_block_locked(true, after);
    }
    run(after);
    return true;
}

void DayShape::cancel_time_blocks(const std::string& reason) {
    {
        std::lock_guard lock(mu_);
        if (!settings::tb_active.get(config_)) return;
        const double elapsed = settings::tb_elapsed_sec.get(config_) + tb_unsaved_;
        config_.update([&](json& tree) {
            settings::tb_active.put(tree, false);
            settings::tb_elapsed_sec.put(tree, elapsed);
        });
        tb_unsaved_ = 0;
    }
    log::infof("time blocks cancelled (%s)", reason);
    if (s_.journal) s_.journal("day plan cancelled (" + reason + ")");
}

json DayShape::time_blocks_status() const {
    std::lock_guard lock(mu_);
    if (!settings::tb_active.get(config_)) return json{{"active", false}};
    const json blocks = settings::tb_blocks.get(config_);
    const int index = settings::tb_index.get(config_);
    if (!blocks.is_array() || index < 0 || static_cast<std::size_t>(index) >= blocks.size())
        return json{{"active", false}};
    const json& cur = blocks[static_cast<std::size_t>(index)];
    const double elapsed = settings::tb_elapsed_sec.get(config_) + tb_unsaved_;
    const double remaining = std::max(0.0, block_minutes(cur) * 60.0 - elapsed);
    const std::string label = block_label(cur);
    const std::size_t next = static_cast<std::size_t>(index) + 1;
    return json{{"active", true},
                {"label", label},
                {"index", index + 1},
                {"count", static_cast<int>(blocks.size())},
                {"remaining_min", std::round(remaining / 60.0 * 10.0) / 10.0},
                {"is_break", block_is_break(label)},
                {"next_label", next < blocks.size() ? block_label(blocks[next]) : std::string()}};
}

bool DayShape::on_break() const {
    const json st = time_blocks_status();
    return st.value("active", false) && st.value("is_break", false);
}

void DayShape::save_tb_count_locked() {
    if (tb_unsaved_ == 0) return;
    const double add = tb_unsaved_;
    config_.update(
        [&](json& tree) { settings::tb_elapsed_sec.put(tree, settings::tb_elapsed_sec.read(tree) + add); });
    tb_unsaved_ = 0;
    tb_saved_at_ = now();
}

void DayShape::time_blocks_tick(double interval) {
    After after;
    {
        std::lock_guard lock(mu_);
        if (!settings::tb_active.get(config_)) {
            tb_unsaved_ = 0;
            return;
        }
        const std::string date = settings::tb_date.get(config_);
        const json blocks = settings::tb_blocks.get(config_);
        const int index = settings::tb_index.get(config_);
        if (date != today_str()) {
            config_.update([&](json& tree) { settings::tb_active.put(tree, false); });
            tb_unsaved_ = 0;
            after.push_back([date] { log::infof("time blocks from %s expired at day change", date); });
        } else if (!blocks.is_array() || index < 0 || static_cast<std::size_t>(index) >= blocks.size()) {
            config_.update([&](json& tree) { settings::tb_active.put(tree, false); });
            tb_unsaved_ = 0;
        } else {
            tb_unsaved_ += std::max(0.0, std::isfinite(interval) ? interval : 0.0);
            const double elapsed = settings::tb_elapsed_sec.get(config_) + tb_unsaved_;
            if (elapsed >= block_minutes(blocks[static_cast<std::size_t>(index)]) * 60.0)
                advance_time_block_locked(false, after);
            else if (now() - tb_saved_at_ >= COUNT_SAVE_EVERY_SEC)
                save_tb_count_locked();
        }
    }
    run(after);
}

void DayShape::advance_time_block_locked(bool skipped, After& after) {
    const json blocks = settings::tb_blocks.get(config_);
    const int index = settings::tb_index.get(config_);
    const std::size_t n = blocks.is_array() ? blocks.size() : 0;
    const std::string finished =
        index >= 0 && static_cast<std::size_t>(index) < n ? block_label(blocks[static_cast<std::size_t>(index)]) : "?";
    const int next = index + 1;
    const bool follows = next >= 0 && static_cast<std::size_t>(next) < n;
    config_.update([&](json& tree) {
        settings::tb_index.put(tree, next);
        settings::tb_elapsed_sec.put(tree, 0.0);
        if (!follows) settings::tb_active.put(tree, false);
    });
    tb_unsaved_ = 0;
    tb_saved_at_ = now();
    const std::string verb = skipped ? "skipped" : "done";
    if (follows) {
        const json& nb = blocks[static_cast<std::size_t>(next)];
        const std::string label = block_label(nb);
        const long long minutes = to_whole<long long>(block_minutes(nb));
        const std::string text = "'" + finished + "' is " + verb + ". Next up, block " + std::to_string(next + 1) +
                                 " of " + std::to_string(n) + ": " + label + " (" + std::to_string(minutes) +
                                 " min).";
        after.push_back([this, verb, finished, label, text] {
            if (s_.journal) s_.journal("block " + verb + ": '" + finished + "', starting '" + label + "'");
            if (s_.sink) s_.sink->triggered_nudge_fired(text);
        });
    } else {
        after.push_back([this, verb, finished] {
            if (s_.journal) s_.journal("day plan finished (last block '" + finished + "' " + verb + ")");
            if (s_.sink) s_.sink->time_blocks_finished();
        });
    }
}

void DayShape::flush() {
    std::lock_guard lock(mu_);
    try {
        if (settings::wind_down_active.get(config_)) save_wind_count_locked();
        if (settings::tb_active.get(config_)) save_tb_count_locked();
    } catch (...) {
        log_caught("day shape: flush");
    }
}

}  // namespace orvane
