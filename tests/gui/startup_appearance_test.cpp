// The launch modes as the person sees them and the start of a day, with a
// recording window, capsule, timer and log-on entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "core/autostart.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "oslayer/fake/fake_logon.h"

namespace orvane::gui::startup_appearance {
namespace {

TEST(StartupAppearance, SplashFollowsTheChoiceThenTheKindOfStart) {
    struct Case {
        std::vector<std::string> args;
        json settings;
        bool shown;
    };
    const Case cases[] = {
        {{}, json::object(), true},
        {{"--logon-start"}, json::object(), false},
        {{"--logon-start"}, json{{"show_launch_splash", true}}, true},
        {{}, json{{"show_launch_splash", false}}, false},
        {{"--quiet-start"}, json{{"show_launch_splash", nullptr}}, false},
        {{}, json(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(should_show_splash(c.args, c.settings), c.shown) << c.settings.dump();
}

TEST(StartupAppearance, SavedModeAndTheLogOnEntry) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    settings::startup_appearance.set(config, " Tray ");
    EXPECT_EQ(saved_mode(&config), "tray");
    settings::startup_appearance.set(config, "sometimes");
    EXPECT_EQ(saved_mode(&config), "window");
    EXPECT_EQ(label_for("sometimes"), QStringLiteral("Open the Orvane window"));

    std::vector<std::string> written;
    const SetEntryMode entry = [&](const std::string& m) {
        written.push_back(m);
        return true;
    };
    EXPECT_EQ(save_mode(config, "HELLO", entry), "hello");
    EXPECT_EQ(written, std::vector<std::string>{"hello"});
    settings::start_on_windows_login.set(config, false);
    EXPECT_EQ(save_mode(config, "tray", entry), "tray");
    EXPECT_EQ(written.size(), 1u);  // the entry is left alone while start at log-on is off
    EXPECT_EQ(settings::startup_appearance.get(config), "tray");

    settings::start_on_windows_login.set(config, true);
    test::LogCapture log;
    EXPECT_EQ(save_mode(config, "window", [](const std::string&) -> bool { throw std::runtime_error("denied"); }),
              "window");
    EXPECT_EQ(log.warnings("startup mode: could not update the Run entry"), 1);
    EXPECT_EQ(settings::startup_appearance.get(config), "window");
}

TEST(StartupAppearance, TheSettingsSwitchAndTheModeReachTheRealEntry) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    os::fake::ScopedFakeLogonEntry fake;
    settings::startup_appearance.set(config, "tray");
    EXPECT_TRUE(save_start_at_logon(config, true));
    EXPECT_TRUE(settings::start_on_windows_login.get(config));
    EXPECT_EQ(fake.entry.peek("Orvane"), autostart::default_command("tray"));
    EXPECT_EQ(save_mode(config, "hello"), "hello");
    EXPECT_EQ(fake.entry.peek("Orvane"), autostart::default_command("hello"));

    test::LogCapture log;
    fake.entry.fail_writes = true;
    EXPECT_FALSE(save_start_at_logon(config, false));
    EXPECT_FALSE(settings::start_on_windows_login.get(config));  // the choice is kept all the same
    EXPECT_EQ(log.warnings("autostart toggle failed: "), 1);
    settings::start_on_windows_login.set(config, true);
    EXPECT_EQ(save_mode(config, "window"), "window");
    EXPECT_EQ(log.warnings("startup mode: could not update the Run entry: "), 1);
    fake.entry.fail_writes = false;
    EXPECT_TRUE(save_start_at_logon(config, false));
    EXPECT_EQ(fake.entry.peek("Orvane"), std::nullopt);
}

class DayBegins : public ::testing::Test {
protected:
    Surfaces surfaces() {
        Surfaces s;
        s.window = &window_;
        s.show_and_raise = [this] {
            ++raised_;
            window_.show();
        };
        s.open_morning = [this] {
            if (morning_fails_) throw std::runtime_error("no form");
            ++mornings_;
        };
        s.morning_waits = [this](bool w) { waits_ = w; };
        s.foreground_fullscreen = [this] { return fullscreen_; };
        s.ui = &ui_;
        return s;
    }
    // The hellos shown, each checked for its look.
    std::vector<QString> capsules() const {
        std::vector<QString> out;
        for (const auto& [text, o] : ui_.capsules) {
            EXPECT_EQ(o.duration_ms, HELLO_DURATION_MS);
            EXPECT_EQ(o.action_label, QStringLiteral("Plan today"));
            out.push_back(text);
        }
        return out;
    }

    QWidget window_;
    int raised_ = 0, mornings_ = 0;
    bool morning_fails_ = false, fullscreen_ = false;
    std::optional<bool> waits_;
    test::FakeUiPorts ui_;
};

TEST_F(DayBegins, OutcomesByModeAndDay) {
    struct Case {
        const char* mode;
        bool started;
        bool needs;
        bool from_logon;
        const char* outcome;
        bool waits;
    };
    const Case cases[] = {
        {"window", true, true, false, "window, Start your day", false},
        {"window", true, false, false, "window", false},
        {"window", true, true, true, "window, Start your day", false},
        {"hello", true, false, true, "hello", false},
        {"hello", false, true, true, "hello", true},
        {"hello", false, false, true, "nothing to say", false},
        {"tray", true, false, true, "tray", false},
        {"tray", false, true, true, "quiet", true},
        {"tray", false, false, true, "nothing to say", false},
        {" Bogus ", true, false, false, "window", false},
    };
    for (const auto& c : cases) {
        window_.hide();
        DayStart day;
        day.started = c.started;
        day.needs_starting = c.needs;
        day.from_logon = c.from_logon;
        EXPECT_EQ(begin_day(c.mode, surfaces(), day), c.outcome) << c.mode << c.started << c.needs;
        EXPECT_EQ(waits_, c.waits) << c.mode << c.started << c.needs;
    }
    EXPECT_EQ(capsules(), (std::vector<QString>{QString::fromLatin1(HELLO_TEXT), QString::fromLatin1(NEW_DAY_TEXT)}));

    // A morning that cannot open: the window all the same, and the morning waits.
    morning_fails_ = true;
    DayStart day;
    day.needs_starting = true;
    EXPECT_EQ(begin_day("window", surfaces(), day), "window");
    EXPECT_EQ(waits_, true);
}

TEST_F(DayBegins, AtLogOnTheWindowComesUpWithoutTakingFocus) {
    DayStart day;
    day.from_logon = true;
    day.needs_starting = false;
    EXPECT_EQ(begin_day("window", surfaces(), day), "window");
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(raised_, 0);  // not through show_and_raise
    EXPECT_FALSE(window_.testAttribute(Qt::WA_ShowWithoutActivating));  // cleared again
}

TEST_F(DayBegins, HelloWaitsOutAFullScreenGame) {
    fullscreen_ = true;
    DayStart day;
    day.needs_starting = true;
    EXPECT_EQ(begin_day("hello", surfaces(), day), "hello-waiting");
    // Attempts at 0, 45, … 450 s: ten waits, then the fallback (no tray here).
    std::vector<int> waits;
    for (int i = 0; i < 20; ++i) {
        const std::vector<int> held = ui_.timer_delays();
        if (held.empty()) break;
        waits.insert(waits.end(), held.begin(), held.end());
        ui_.run_one();
    }
    EXPECT_EQ(waits, std::vector<int>(10, FULLSCREEN_RETRY_MS));
    EXPECT_TRUE(capsules().empty());

    // The game ends before the last look: the hello comes then.
    EXPECT_EQ(begin_day("hello", surfaces(), day), "hello-waiting");
    EXPECT_EQ(ui_.timer_delays(), std::vector<int>{FULLSCREEN_RETRY_MS});
    fullscreen_ = false;
    ui_.run_one();
    EXPECT_EQ(capsules(), std::vector<QString>{QString::fromLatin1(HELLO_TEXT)});

    // No capsule can be made: a new day says nothing.
    ui_.capsule_appears = false;
    day.started = false;
    EXPECT_EQ(begin_day("hello", surfaces(), day), "quiet");
}

}  // namespace
}  // namespace orvane::gui::startup_appearance
