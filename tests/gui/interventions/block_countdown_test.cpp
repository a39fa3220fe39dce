// The block countdown driver on the real block controller, with a fake
// clock, a fake process table and a recording close; and the block
// behaviour card.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/nudges/block_behavior_card/block_behavior_card.h"
#include "gui/nudges/block_countdown/block_countdown.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::block_countdown {
namespace {

namespace bm = block_modes;

struct Card {
    QString message, severity;
    json record;
};
struct Said {
    QString text, accent;
    int ms;
};

// A driver over its stand-ins; one per test (or per table row).
struct Rig {
    Rig() : scoped_(clk_) {
        clk_.set_local(QDateTime(QDate(2026, 3, 4), QTime(15, 0)));
        os_.fake.processes.add(100, "steam.exe");
        os_.fake.processes.add(101, "Discord.exe");
        config_.update([](json& t) {
            t["apps"]["blocked"] = json::array({"steam"});
            t["apps"]["moderated"] = json::array({"discord"});
            t["apps"]["thresholds"] = json{{"discord", {{"warn_min", 20}, {"hard_min", 30}}}};
        });
    }

    MonitorView view() {
        MonitorView v;
        v.paused_or_suppressed = [this] { return paused_; };
        v.last_context = [this] { return ctx_; };
        v.idle_seconds = [] { return 0.0; };
        v.state = [this] { return state_; };
        v.update_state = [this](const std::function<void(MonitorAppState&)>& fn) { fn(state_); };
        v.active_rules = [this] { return rules::Scheduler(config_).get_active_rules(); };
        return v;
    }
    DriverParts parts() {
        DriverParts p;
        p.show_card = [this](const QString& m, const QString& s, const json& r) { cards_.push_back({m, s, r}); };
        p.kill = [this](const std::string& target) {
            kills_.push_back(target);
            if (kill_refused_) return KillResult{0, 1, 0};
            for (auto pid : {100, 101})
                if (auto n = os_.fake.processes.name_of(pid);
                    n && QString::fromStdString(*n).toLower().contains(QString::fromStdString(target)))
                    os_.fake.processes.remove(pid);
            return KillResult{1, 0, 0};
        };
        return p;
    }
    BlockCountdownDriver& driver() {
        if (!driver_) driver_ = std::make_unique<BlockCountdownDriver>(ctl_, config_, ui_, view(), parts());
        return *driver_;
    }
    std::string request(const std::string& kind = "blocked_app", int limit_min = 0) {
        bm::BlockRequest r;
        const bool limit = kind == "time_limit";
        r.key = limit ? "discord" : "steam";
        r.app = limit ? "Discord.exe" : "steam.exe";
        r.target = limit ? "discord" : "steam";
        r.kind = kind;
        r.label = limit ? "Discord" : "Steam";
        r.limit_min = limit_min;
        r.settings = bm::settings_from_config(config_);
        return ctl_->request(r);
    }
    void step(double seconds) {
        clk_.advance(seconds);
        driver().tick();
    }

    ManualClock clk_;
    ScopedClock scoped_;
    os::fake::ScopedFakePlatform os_;
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    std::shared_ptr<bm::BlockController> ctl_ = std::make_shared<bm::BlockController>();
    bool paused_ = false;
    ForegroundContext ctx_;
    MonitorAppState state_;
    bool kill_refused_ = false;
    std::vector<Card> cards_;
    std::vector<std::string> kills_;
    test::FakeUiPorts ui_;
    // The capsules the driver showed.
    std::vector<Said> said() const {
        std::vector<Said> out;
        for (const auto& [text, o] : ui_.capsules) out.push_back({text, o.accent, o.duration_ms});
        return out;
    }
    std::unique_ptr<BlockCountdownDriver> driver_;
};

class DriverTest : public ::testing::Test, public Rig {};

TEST_F(DriverTest, WarningOnTheSameTickReminderAndCloseAtTheDeadline) {
    EXPECT_EQ(request(), bm::WARN);
    driver().on_countdown(QStringLiteral("steam"));  // no second needs to pass
    ASSERT_EQ(cards_.size(), 1u);
    EXPECT_EQ(cards_[0].severity, QLatin1String("warn"));
    EXPECT_EQ(cards_[0].message,
              QStringLiteral("Steam is on your blocked list. I'm closing it in 5 minutes, so save anything you need."));
    const json& w = cards_[0].record;
    EXPECT_EQ(w["force"], true);
    EXPECT_EQ(w["allow"], false);
    EXPECT_EQ(w["block_countdown"], (json{{"key", "steam"}, {"phase", "warning"}, {"is_site", false}}));
    EXPECT_EQ(w["block_row"], json::array({"closing", "at 3:05 PM, unless you close it first."}));
    EXPECT_EQ(w["detail"], "at 3:05 PM, unless you close it first.");

    step(239);
    EXPECT_TRUE(said().empty());
    step(1);  // 60 seconds left
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0].text, QStringLiteral("About a minute until I close Steam. Save anything you need."));
    EXPECT_EQ(said()[0].accent, QLatin1String("#F2C230"));
    EXPECT_EQ(said()[0].ms, 9000);
    step(59);
    EXPECT_TRUE(kills_.empty());
    step(1);  // the deadline
    EXPECT_EQ(kills_, std::vector<std::string>{"steam"});
    ASSERT_EQ(cards_.size(), 2u);
    EXPECT_EQ(cards_[1].severity, QLatin1String("block"));
    EXPECT_EQ(cards_[1].message, QStringLiteral("I closed Steam, like I said I would."));
    EXPECT_FALSE(cards_[1].record.contains("force"));
    EXPECT_FALSE(cards_[1].record.contains("block_countdown"));
    EXPECT_EQ(state_.app_timers["steam.exe"], 0);
    EXPECT_TRUE(state_.hard_blocked_apps.count("steam"));
}

TEST(Driver, FourWaysACountdownIsCalledOff) {
    struct Row {
        const char* name;
        std::function<void(Rig&)> change;
        double after;  // seconds after the warning when the change shows
    };
    const std::vector<Row> rows = {
        {"paused", [](Rig& t) { settings::monitoring_paused.set(t.config_, true); }, 1},
        {"paused until later", [](Rig& t) { settings::pause_until.set(t.config_, t.clk_.now() + 600); }, 1},
        {"away", [](Rig& t) { settings::away_active.set(t.config_, true); }, 1},
        {"never close", [](Rig& t) { settings::block_behavior.set(t.config_, "never_close"); }, 1},
        {"closed by hand", [](Rig& t) { t.os_.fake.processes.remove(100); }, 3},
        {"taken off the list", [](Rig& t) { t.config_.update([](json& c) { c["apps"]["blocked"] = json::array(); }); },
         301},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig t;
        t.request();
        t.driver().tick();
        ASSERT_EQ(t.cards_.size(), 1u);
        row.change(t);
        t.step(row.after);
        EXPECT_TRUE(t.ctl_->pending().empty());
        t.step(400);
        EXPECT_TRUE(t.kills_.empty());
        EXPECT_EQ(t.cards_.size(), 1u);
    }
}

TEST(Driver, ARaisedLimitDuringTheWarning) {
    for (const auto& [minutes, closes] : std::vector<std::pair<int, bool>>{{40, false}, {65, true}}) {
        SCOPED_TRACE(minutes);
        Rig t;
        t.request("time_limit", 30);
        t.driver().tick();
        ASSERT_EQ(t.cards_.size(), 1u);
        EXPECT_TRUE(t.cards_[0].message.startsWith(QStringLiteral("You're past the 30 minutes you set for Discord.")));
        t.config_.update([](json& c) { c["apps"]["thresholds"]["discord"]["hard_min"] = 60; });
        t.state_.app_timers["discord.exe"] = minutes * 60.0;
        t.step(301);
        EXPECT_EQ(!t.kills_.empty(), closes);
        if (closes) {
            EXPECT_EQ(t.state_.app_timers["discord.exe"], 0);
        }
    }
}

TEST_F(DriverTest, CloseNowClosesOnceWithACapsule) {
    request();
    driver().tick();
    EXPECT_TRUE(driver().close_now("steam"));
    EXPECT_EQ(kills_, std::vector<std::string>{"steam"});
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0].text, QStringLiteral("Done, I closed Steam."));
    EXPECT_EQ(said()[0].ms, 5000);
    EXPECT_EQ(cards_.size(), 1u);
    EXPECT_FALSE(driver().close_now("steam"));
}

TEST_F(DriverTest, ASiteCloseNowShowsTheClosedCard) {
    bm::BlockRequest r;
    r.key = bm::site_key("chrome.exe");
    r.app = "chrome.exe";
    r.target = "chrome";
    r.kind = "mission_block";
    r.is_site = true;
    r.label = "this site";
    r.settings = bm::settings_from_config(config_);
    ctl_->request(r);
    driver().tick();
    ASSERT_EQ(cards_.size(), 1u);
    EXPECT_TRUE(driver().close_now(r.key));
    EXPECT_TRUE(kills_.empty());
    ASSERT_EQ(cards_.size(), 2u);
    EXPECT_EQ(cards_[1].message, QStringLiteral("Done, the block is up on this site."));
    EXPECT_EQ(cards_[1].severity, QLatin1String("block"));
}

TEST_F(DriverTest, ADryRunShowsBothCardsAndClosesNothing) {
    driver().simulate_warning(15);
    ASSERT_EQ(cards_.size(), 1u);
    EXPECT_EQ(cards_[0].record["preview"], true);
    for (int i = 0; i < 15; ++i) step(1);
    EXPECT_TRUE(said().empty());  // no reminder for a 15 s warning
    EXPECT_TRUE(kills_.empty());
    ASSERT_EQ(cards_.size(), 2u);
    EXPECT_EQ(cards_[1].severity, QLatin1String("block"));
    EXPECT_EQ(cards_[1].record["preview"], true);
}

TEST_F(DriverTest, AFailedCloseIsNotToldAsDone) {
    kill_refused_ = true;
    request();
    driver().tick();
    step(300);
    EXPECT_EQ(kills_, std::vector<std::string>{"steam"});
    EXPECT_EQ(cards_.size(), 1u);  // no closed card
    ASSERT_FALSE(said().empty());
    EXPECT_EQ(said().back().text, QStringLiteral("I tried to close Steam, but it's still running."));
    EXPECT_TRUE(state_.hard_blocked_apps.empty());
}

TEST_F(DriverTest, ProcessRunningMatchesAsTheCloseDoes) {
    EXPECT_TRUE(process_running("STEAM"));
    EXPECT_TRUE(process_running("site:discord.exe"));
    EXPECT_FALSE(process_running("spotify"));
    EXPECT_FALSE(process_running("  "));
    os_.fake.processes.add(300, "orvane");
    EXPECT_FALSE(process_running("orvane"));
    os_.fake.processes.remove(100);
    os_.fake.processes.remove(101);
    os_.fake.processes.remove(300);
    EXPECT_TRUE(process_running("spotify"));  // the list cannot be read: in doubt, running
}

// ------------------------------------------------------------- the card

TEST(BlockBehaviorCard, EnablingWarningLengthsAndRefresh) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    struct Row {
        json mode;
        const char* radio;
        bool combo, wait;
    };
    const Row rows[] = {{"warn_first", "warn_first", true, true},
                        {"close_now", "close_now", false, true},
                        {"never_close", "never_close", false, false},
                        {" Close_Now ", "close_now", false, true},
                        {"junk", "warn_first", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode.dump());
        config.update([&](json& t) { t["settings"]["block_behavior"] = row.mode; });
        std::unique_ptr<block_behavior::BlockBehaviorCard> card(
            block_behavior::build_block_behavior_card(config, {}));
        EXPECT_TRUE(card->radios.at(row.radio)->isChecked());
        EXPECT_EQ(card->warning_combo->isEnabled(), row.combo);
        EXPECT_EQ(card->wait_checkbox->isEnabled(), row.wait);
    }
    for (const auto& [stored, shown] : std::vector<std::pair<json, const char*>>{
             {3, "2 minutes"}, {7.5, "5 minutes"}, {10, "10 minutes"}, {-1, "5 minutes"}}) {
        config.update([&, stored = stored](json& t) { t["settings"]["block_warning_minutes"] = stored; });
        std::unique_ptr<block_behavior::BlockBehaviorCard> card(
            block_behavior::build_block_behavior_card(config, {}));
        EXPECT_EQ(card->warning_combo->currentText(), QLatin1String(shown)) << stored.dump();
    }

    config.update([](json& t) { t["settings"] = json::object(); });
    std::vector<std::pair<std::string, json>> changes;
    std::unique_ptr<block_behavior::BlockBehaviorCard> card(block_behavior::build_block_behavior_card(
        config, [&](const std::string& k, const json& v) { changes.emplace_back(k, v); }));
    card->radios.at("close_now")->click();
    card->warning_combo->setCurrentIndex(0);
    card->wait_checkbox->click();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], std::make_pair(std::string("block_behavior"), json("close_now")));
    EXPECT_EQ(changes[1], std::make_pair(std::string("block_warning_minutes"), json(1)));
    EXPECT_EQ(changes[2], std::make_pair(std::string("block_wait_for_game_break"), json(false)));
    EXPECT_FALSE(card->warning_combo->isEnabled());

    changes.clear();
    const std::string before = config.data().dump();
    config.update([](json& t) {
        t["settings"]["block_behavior"] = "never_close";
        t["settings"]["block_warning_minutes"] = 10;
    });
    card->refresh();
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(card->radios.at("never_close")->isChecked());
    EXPECT_EQ(card->warning_combo->currentText(), QStringLiteral("10 minutes"));
    EXPECT_FALSE(card->wait_checkbox->isEnabled());
    (void)before;
}

}  // namespace
}  // namespace orvane::gui::block_countdown
