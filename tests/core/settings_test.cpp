#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/companion_settings.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "fakes/test_util.h"

using orvane::ConfigManager;
using orvane::json;
namespace settings = orvane::settings;

namespace {

struct Config {
    orvane::test::TempDir dir;
    ConfigManager cfg{dir.file("config.json")};
};

// A value placed in the tree exactly as given, as a hand-edited file would hold it.
void store_raw(ConfigManager& cfg, const settings::Entry& e, const json& v) {
    if (e.section().empty())
        cfg.set({e.key()}, v);
    else
        cfg.set({e.section(), e.key()}, v);
}

}  // namespace

TEST(Numbers, ToWholeTruncatesClampsAndNeverCastsOutOfRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    const struct {
        double in;
        long long whole;
        int small;  // held to [-5, 5], NaN giving 7
    } cases[] = {
        {0.9, 0, 0},          {-0.9, 0, 0},         {2.99, 2, 2},           {-2.99, -2, -2},
        {1e10, 10000000000LL, 5}, {-1e10, -10000000000LL, -5}, {1e308, kMax, 5}, {-1e308, kMin, -5},
        {inf, kMax, 5},       {-inf, kMin, -5},     {9.3e18, kMax, 5},      {-9.3e18, kMin, -5},
        {std::nan(""), 0, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvane::to_whole<long long>(c.in), c.whole) << c.in;
        EXPECT_EQ(orvane::to_whole<int>(c.in, -5, 5, 7), c.small) << c.in;
    }
    // Just below 2^63 still fits; 2^63 itself does not.
    EXPECT_EQ(orvane::to_whole<long long>(9223372036854774784.0), 9223372036854774784LL);
    EXPECT_EQ(orvane::to_whole<long long>(9223372036854775808.0), kMax);
    EXPECT_EQ(orvane::to_whole<unsigned>(-3.0), 0u);

    EXPECT_EQ(orvane::number_json(10.0).dump(), "10");
    EXPECT_EQ(orvane::number_json(2.5).dump(), "2.5");
    EXPECT_EQ(orvane::number_json(1e300).dump(), "1e+300");
    EXPECT_EQ(orvane::json_number_or_text(" 7.5 "), 7.5);
    EXPECT_FALSE(orvane::json_number_or_text("7 min"));
    EXPECT_FALSE(orvane::json_number(true));
}

TEST(SettingsRegistry, ListsEveryEntryOnceAndBuildsTheFreshTree) {
    std::set<std::string> paths;
    Config c;
    for (const settings::Entry* e : settings::all()) {
        EXPECT_TRUE(paths.insert(std::string(e->path())).second) << "listed twice: " << e->path();
        EXPECT_EQ(settings::find(e->path()), e);
        // The default reads back as itself: no default is outside its own range.
        const json d = e->default_json();
        EXPECT_TRUE(e->set_json(c.cfg, d)) << e->path();
        EXPECT_EQ(e->get_json(c.cfg), d) << e->path();
        const std::string_view type = e->type_name();
        const bool kind_fits = type == "bool"     ? d.is_boolean()
                               : type == "int"    ? d.is_number_integer()
                               : type == "number" ? d.is_number()
                               : type == "text"   ? d.is_string()
                                                  : true;
        EXPECT_TRUE(kind_fits) << e->path();
    }
    EXPECT_EQ(settings::find("settings.no_such_key"), nullptr);
    EXPECT_EQ(settings::find("check_interval_seconds"), nullptr);  // the section is part of the path

    // Every leaf of the fresh tree is an entry, and no entry a fresh file
    // leaves out is in it.
    std::size_t fresh = 0;
    for (const settings::Entry* e : settings::all()) fresh += e->in_fresh_file() ? 1 : 0;
    std::size_t leaves = 0;
    const json& tree = orvane::default_config();
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (it.value().is_object()) {
            for (auto k = it.value().begin(); k != it.value().end(); ++k, ++leaves) {
                const settings::Entry* e = settings::find(it.key() + "." + k.key());
                ASSERT_NE(e, nullptr) << it.key() << "." << k.key();
                EXPECT_TRUE(e->in_fresh_file());
            }
        } else {
            ++leaves;
            ASSERT_NE(settings::find(it.key()), nullptr) << it.key();
        }
    }
    EXPECT_EQ(leaves, fresh);

    EXPECT_TRUE(settings::api_key.secret());
    EXPECT_TRUE(settings::session_token_fallback.secret());
    EXPECT_FALSE(settings::session_token_fallback.in_fresh_file());
    EXPECT_FALSE(settings::check_interval_seconds.secret());
    EXPECT_EQ(settings::check_interval_seconds.type_name(), "number");
    EXPECT_EQ(settings::mcp_port.section(), "settings");
    EXPECT_EQ(settings::mcp_port.key(), "mcp_port");
}

TEST(SettingsRegistry, ReadsMissingAndWronglyKeptValuesAsTheirFallback) {
    Config c;
    ConfigManager& cfg = c.cfg;
    EXPECT_EQ(settings::check_interval_seconds.get(cfg), 10.0);
    EXPECT_EQ(settings::block_behavior.get(cfg), "warn_first");

    // A switch reads by its truth; a text of another kind reads as the default.
    store_raw(cfg, settings::store_activity_summaries, "");
    EXPECT_FALSE(settings::store_activity_summaries.get(cfg));
    store_raw(cfg, settings::privacy_mode, 3);
    EXPECT_EQ(settings::privacy_mode.get(cfg), "balanced");
    // Only an explicit false turns these off.
    store_raw(cfg, settings::auto_quiet_in_call, 0);
    EXPECT_TRUE(settings::auto_quiet_in_call.get(cfg));
    store_raw(cfg, settings::auto_quiet_in_call, false);
    EXPECT_FALSE(settings::auto_quiet_in_call.get(cfg));
    store_raw(cfg, settings::block_behavior, " Close_Now ");
    EXPECT_EQ(settings::block_behavior.get(cfg), "close_now");

    // With the settings section unreadable every key is missing: the cloud
    // switches fail closed, everything else reads as its default.
    cfg.set({"settings"}, json::array());
    EXPECT_FALSE(settings::cloud_screenshot_analysis_enabled.get(cfg));
    EXPECT_FALSE(settings::vision_chat.get(cfg));
    EXPECT_TRUE(settings::cloud_screenshot_analysis_enabled.default_value());
    EXPECT_TRUE(settings::screenshot_analysis_enabled.get(cfg));
    EXPECT_EQ(settings::check_interval_seconds.get(cfg), 10.0);
    // A write mends the section (over its defaults) and lands.
    settings::check_interval_seconds.set(cfg, 5);
    EXPECT_EQ(settings::check_interval_seconds.get(cfg), 5.0);
    EXPECT_TRUE(cfg.get({"settings"}).is_object());
}

TEST(SettingsRegistry, WritesWhatAReadGivesBack) {
    Config c;
    ConfigManager& cfg = c.cfg;
    settings::check_interval_seconds.set(cfg, 1e10);
    EXPECT_EQ(cfg.get({"settings", "check_interval_seconds"}), json(3600));
    settings::pause_until.set(cfg, 1700000000.0);
    EXPECT_TRUE(cfg.get({"settings", "pause_until"}).is_number_integer());  // whole stays whole
    settings::block_warning_minutes.set(cfg, 3);
    EXPECT_EQ(settings::block_warning_minutes.get(cfg), 2);

    // Generic callers: JSON in, false and nothing stored when it is not of the type.
    const settings::Entry* port = settings::find("settings.mcp_port");
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->set_json(cfg, "eighty"));
    EXPECT_EQ(port->get_json(cfg), json(8377));
    EXPECT_TRUE(port->set_json(cfg, 9000.7));
    EXPECT_EQ(cfg.get({"settings", "mcp_port"}), json(9000));

    // Inside one locked update.
    cfg.update([](json& tree) {
        settings::pause_reason.put(tree, "lunch");
        settings::done_for_day.put(tree, "2026-12-14");  // creates `state`
    });
    EXPECT_EQ(settings::pause_reason.get(cfg), "lunch");
    EXPECT_EQ(cfg.get({"state", "done_for_day"}), "2026-12-14");
    EXPECT_TRUE(settings::done_for_day.is_stored(cfg));
    cfg.update([](json& tree) { settings::done_for_day.erase_in(tree); });
    EXPECT_FALSE(settings::done_for_day.is_stored(cfg));
}

// Hand-edited or damaged numbers never reach a wait, a timer or a cast
// unchecked: each reads as a finite value inside its entry's range.
TEST(SettingsRegistry, ExtremeNumbersReadInsideTheirRange) {
    const std::vector<json> extremes = {1e10, -1e10, "NaN", 1e308, -1e308, "a string", "1e999", "-inf",
                                        true, nullptr, json::array(), 9223372036854775807LL};
    Config c;
    for (const settings::Entry* e : settings::all()) {
        if (e->type_name() != "int" && e->type_name() != "number") continue;
        for (const json& v : extremes) {
            store_raw(c.cfg, *e, v);
            const json got = e->get_json(c.cfg);
            ASSERT_TRUE(got.is_number()) << e->path() << " " << v.dump();
            EXPECT_TRUE(std::isfinite(got.get<double>())) << e->path() << " " << v.dump();
            // Read again it stays the same: the value is inside the range.
            EXPECT_TRUE(e->set_json(c.cfg, got)) << e->path() << " " << v.dump();
            EXPECT_EQ(e->get_json(c.cfg), got) << e->path() << " " << v.dump();
        }
    }

    // The ranges chosen for what the monitor and the blocks read.
    const struct {
        const settings::Setting<double>& s;
        json in;
        double out;
    } numbers[] = {
        {settings::check_interval_seconds, 1e10, 3600},  {settings::check_interval_seconds, -1e10, 1},
        {settings::check_interval_seconds, "NaN", 10},   {settings::check_interval_seconds, 1e308, 3600},
        {settings::check_interval_seconds, "fast", 10},  {settings::check_interval_seconds, 0.5, 1},
        {settings::check_interval_seconds, 2.5, 2.5},    {settings::idle_threshold_seconds, "60", 60},
        {settings::idle_threshold_seconds, 1e308, 86400}, {settings::pause_until, 1e308, 1e11},
        {settings::pause_until, -5, 0},                  {settings::quiet_checkin_hours, 0, 3},
        {settings::quiet_checkin_hours, -2, 3},          {settings::quiet_checkin_hours, 1e10, 168},
        {settings::warn_after_minutes, "7.5", 7.5},      {settings::warn_after_minutes, -1, 5},
        {settings::warn_after_minutes, 1e308, 1440},     {settings::min_seconds_between_nudges, -1e10, 0},
        {settings::intentional_hold_minutes, 0, 15},     {settings::intentional_hold_minutes, -1e10, 1},
        {settings::intentional_hold_minutes, 1e10, 240},
    };
    for (const auto& n : numbers) {
        store_raw(c.cfg, n.s, n.in);
        EXPECT_EQ(n.s.get(c.cfg), n.out) << n.s.path() << " " << n.in.dump();
    }
    const struct {
        const settings::Setting<int>& s;
        json in;
        int out;
    } wholes[] = {
        {settings::block_warning_minutes, 1e10, 10},   {settings::block_warning_minutes, "NaN", 5},
        {settings::block_warning_minutes, -1e10, 5},   {settings::block_wait_max_minutes, 1e308, 120},
        {settings::block_wait_max_minutes, -1e10, 1},  {settings::auto_enforce_level, 1e10, 100},
        {settings::auto_enforce_level, 0.5, 1},        {settings::auto_enforce_level, 0, 2},
        {settings::auto_enforce_reprieves_per_day, -1e10, -1}, {settings::auto_enforce_reprieves_per_day, 1e308, 1000},
        {settings::screenshot_max_dim_px, 1e10, 16384}, {settings::screenshot_max_dim_px, -1e10, 1024},
        {settings::screenshot_jpeg_quality, 1e308, 100}, {settings::screenshot_jpeg_quality, 0, 65},
        {settings::mcp_port, 1e10, 65535},             {settings::mcp_port, 80, 8377},
        {settings::mcp_port, "a string", 8377},        {settings::low_disk_warn_mb, -1e10, -1},
    };
    for (const auto& w : wholes) {
        store_raw(c.cfg, w.s, w.in);
        EXPECT_EQ(w.s.get(c.cfg), w.out) << w.s.path() << " " << w.in.dump();
    }
}

TEST(SettingsRegistry, WhatTheCompanionMaySetAndInWhichForm) {
    // Nothing denied to the companion, and none of the monitor's own cadence.
    for (const settings::Entry* e : settings::all()) {
        if (!settings::companion_settable(*e)) continue;
        EXPECT_EQ(e->section(), "settings") << e->path();
        EXPECT_FALSE(e->secret()) << e->path();
        for (const char* piece : {"api_key", "token", "secret", "password", "credential", "mcp_", "pause", "url",
                                  "endpoint", "local_", "sync", "dev_mode", "encrypt", "auth"})
            EXPECT_EQ(e->key().find(piece), std::string_view::npos) << e->path();
    }
    for (const settings::Entry* e : {static_cast<const settings::Entry*>(&settings::check_interval_seconds),
                                     static_cast<const settings::Entry*>(&settings::min_seconds_between_nudges),
                                     static_cast<const settings::Entry*>(&settings::idle_threshold_seconds),
                                     static_cast<const settings::Entry*>(&settings::monitoring_paused),
                                     static_cast<const settings::Entry*>(&settings::cloud_sync_enabled)})
        EXPECT_FALSE(settings::companion_settable(*e)) << e->path();

    struct Case {
        const settings::Entry* entry;
        json value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {&settings::warn_after_minutes, 12, true},
        {&settings::warn_after_minutes, 12.5, true},
        {&settings::warn_after_minutes, 5000, false},  // would be clamped
        {&settings::warn_after_minutes, 0, false},
        {&settings::warn_after_minutes, "12", false},
        {&settings::snooze_minutes, 7, true},
        {&settings::snooze_minutes, 7.5, false},  // a count takes whole numbers
        {&settings::block_warning_minutes, 5, true},
        {&settings::block_warning_minutes, 3, false},  // not one of its choices
        {&settings::sounds_enabled, true, true},
        {&settings::sounds_enabled, "yes", false},
        {&settings::sounds_enabled, 1, false},
        {&settings::block_behavior, "never_close", true},
        {&settings::block_behavior, "explode", false},
        {&settings::theme, "light", true},
        {&settings::theme, 3, false},
        {&settings::sensitive_app_exclusions, json::array({"bank"}), true},
        {&settings::sensitive_app_exclusions, "bank", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::companion_accepts(*c.entry, c.value), c.accepted) << c.entry->path() << " " << c.value.dump();
}
