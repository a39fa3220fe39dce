// The sync buttons over the real consent record and sync line rules and a
// fake of the sync service (its adapters and its cycle driver): what still
// answers with sync off, a second forced cycle while one runs, the signed
// out and skipped-records reports, a consent that predates scopes, the
// consent resets, the re-ask, the day's field times and the tab-line walk.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>

#include "core/clock.h"
#include "core/config_manager.h"
#include "dev_outlets_rig.h"
#include "fakes/ui_ports.h"
#include "gui/developer/dev_probes/sync_probes.h"
#include "oslayer/fake/fake_os.h"
#include "sync/adapters.h"
#include "sync/consent.h"

namespace orvane::test {
namespace {

using gui::dev_probes::SyncProbes;
using gui::dev_probes::SyncSources;

// One kind's records as the engine would list them.
struct FakeAdapter final : sync::SyncAdapter {
    std::string kind_;
    std::vector<json> live, dead;
    bool broken = false;
    FakeAdapter(std::string k, std::vector<json> l, std::vector<json> d = {})
        : kind_(std::move(k)), live(std::move(l)), dead(std::move(d)) {}
    const std::string& kind() const override { return kind_; }
    std::vector<json> list_envelopes(double) override {
        if (broken) throw std::runtime_error("store locked");
        return live;
    }
    std::vector<json> tombstone_envelopes(double) override { return dead; }
    bool apply(const json&, bool) override { return false; }
    std::optional<double> local_updated_at(const std::string&) override { return std::nullopt; }
    void invalidate() override {}
    void stamp(const std::string&, double, std::optional<double>) override {}
};

json envelope(const std::string& kind, double at, std::size_t bytes) {
    return json{{"kind", kind},
                {"id", "rec-" + std::to_string(at)},
                {"updated_at", at},
                {"deleted", false},
                {"payload", {{"text", std::string(bytes, 'x')}}}};
}

struct SyncProbesTest : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    QTemporaryDir dir;
    ConfigManager config{dir.filePath("config.json").toStdString()};
    OutletRecorder rec;
    std::vector<std::function<void(const json&)>> cycles;  // the finishing calls of started cycles
    bool running = false;
    bool accept_scope = false;
    FakeUiPorts ui;
    // The consent box's button pressed (none: it is closed), and the
    // buttons it offered, in order.
    QString press;
    QStringList offered;
    std::vector<std::shared_ptr<sync::SyncAdapter>> adapters;
    std::optional<json> today;
    std::vector<gui::sync_status_line::SyncLineStatus> painted;
    int lines = 2;
    std::vector<std::string> calls;
    std::unique_ptr<SyncProbes> probes;

    SyncProbesTest() {
        SyncSources s;
        s.config = &config;
        s.clear_backoff = [this] { calls.push_back("clear_backoff"); };
        s.start_cycle = [this](const std::string& reason, std::function<void(const json&)> done) {
            EXPECT_EQ(reason, "dev");
            if (running) return false;
            running = true;
            cycles.push_back(std::move(done));
            return true;
        };
        s.adapters = [this] { return adapters; };
        s.today_day = [this] { return today; };
        s.ask_wider_scope = [this] {
            if (accept_scope) sync::accept_wider_scope(config);
            return accept_scope;
        };
        s.refresh_labels = [this] { calls.push_back("refresh"); };
        s.uncheck_switch = [this] { calls.push_back("uncheck"); };
        s.forget_asked = [this] { calls.push_back("forget_asked"); };
        s.set_state_off = [this] { calls.push_back("state_off"); };
        s.tab_lines = [this] {
            std::vector<std::function<void(const gui::sync_status_line::SyncLineStatus&)>> out;
            for (int i = 0; i < lines; ++i)
                out.push_back([this](const gui::sync_status_line::SyncLineStatus& st) { painted.push_back(st); });
            return out;
        };
        ui.dialog_with = [this](QDialog& d) { return FakeUiPorts::press(d, press, &offered); };
        probes = std::make_unique<SyncProbes>(ui, std::move(s), rec.outlets());
    }
    void switch_on(bool consent = true) {
        config.set({"settings", "sync_enabled"}, true);
        if (consent) sync::record_consent(config, std::string("0.9.0"), 1'700'000'000.0, sync::sync_scope());
    }
    void finish(const json& result) {
        running = false;
        cycles.back()(result);
    }
};

TEST_F(SyncProbesTest, WithSyncOffTheReadoutsAnswerAndTheCycleAndReAskRefuse) {
    adapters.push_back(std::make_shared<FakeAdapter>("note", std::vector<json>{envelope("note", 5, 100)}));
    probes->inventory();
    EXPECT_EQ(rec.last().title, "Sync inventory");
    EXPECT_FALSE(rec.last().error);
    probes->day_field_times();
    EXPECT_EQ(rec.last().text, "Today has no day record yet.");
    EXPECT_FALSE(rec.last().error);
    probes->sync_now();
    EXPECT_TRUE(rec.last().error);
    EXPECT_TRUE(rec.last().text.startsWith("Sync is off, so nothing ran.\n\n"));
    probes->rescope();
    EXPECT_TRUE(rec.last().error);
    EXPECT_TRUE(rec.last().text.startsWith("Sync is off, so there is nothing to re-ask about."));
    EXPECT_TRUE(cycles.empty());

    switch_on(false);
    probes->sync_now();
    EXPECT_TRUE(rec.last().text.startsWith("Sync is on but there's no consent on record, so nothing ran."));
    EXPECT_TRUE(cycles.empty());
}

TEST_F(SyncProbesTest, ASecondCycleWhileOneRunsIsRefusedAndTheReportsSayWhatHappened) {
    switch_on();
    probes->sync_now();
    EXPECT_EQ(rec.last().what, "toast");
    EXPECT_EQ(rec.last().text, "Syncing...");
    probes->sync_now();
    EXPECT_EQ(rec.last().text, "A sync cycle is already running.  Try again in a moment.");
    EXPECT_TRUE(rec.last().error);
    EXPECT_EQ(cycles.size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"clear_backoff", "clear_backoff"}));

    finish(json{{"ok", false}, {"signed_out", true}, {"rate_limited", true}});
    EXPECT_EQ(rec.last().title, "Sync");
    EXPECT_TRUE(rec.last().error);
    EXPECT_TRUE(
        rec.last().text.contains("\n\n  FAILED: signed out (HTTP 401 or no saved session).  Sign in again.\n\n"
                                 "  cursor       0.0\n  last push    0.0"))
        << rec.last().text.toStdString();

    json skipped = json::array();
    for (int i = 0; i < 23; ++i) skipped.push_back({{"id", "abcdefgh-" + std::to_string(i)}, {"reason", "too big"}});
    skipped.push_back({{"id", "12345678zz"}});
    config.set({"state", "sync_cursor"}, 1234.5);
    probes->sync_now();
    finish(json{{"ok", true}, {"pulled", 3}, {"pushed", 2}, {"pages", 1}, {"skipped", skipped}});
    const QString report = rec.last().text;
    EXPECT_FALSE(rec.last().error);
    EXPECT_TRUE(report.contains("  applied in   3\n  pushed out   2\n  pull pages   1\n  skipped      24\n"));
    EXPECT_EQ(report.count("      abcdefgh  too big"), 20);
    EXPECT_FALSE(report.contains("12345678"));
    EXPECT_TRUE(report.contains("  cursor       1234.5"));
}

TEST_F(SyncProbesTest, AConsentWithoutKindsReadsAsTheLegacyTwo) {
    config.set({"settings", "sync_enabled"}, true);
    config.set({"state", "sync_consent_at"}, 1'700'000'000.0);
    config.set({"state", "sync_last_push"}, 10.0);
    for (const auto& kind : sync::sync_scope())
        adapters.push_back(
            std::make_shared<FakeAdapter>(kind, std::vector<json>{envelope(kind, 5, 100), envelope(kind, 20, 3000)},
                                          std::vector<json>{envelope(kind, 30, 0)}));
    probes->inventory();
    const QString text = rec.last().text;
    EXPECT_EQ(text.count("NOT CONSENTED"), 6 + 1) << text.toStdString();  // six rows and the closing note
    EXPECT_TRUE(text.contains("brain_dump          2    1    1   2.9 KB\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("TOTAL (in scope)    4    2    2"));
    EXPECT_TRUE(text.contains("consented kinds:        brain_dump, note"));
    EXPECT_TRUE(text.contains("push high-water mark:   10"));
    EXPECT_TRUE(
        text.endsWith("'new' is what a cycle would send right now.  Nothing was sent by this button, and "
                      "nothing here is content."));

    static_cast<FakeAdapter*>(adapters[0].get())->broken = true;
    probes->inventory();
    EXPECT_TRUE(rec.last().text.contains(" unreadable (store locked)"));
}

TEST_F(SyncProbesTest, TheConsentResetsAndTheReAsk) {
    switch_on();
    probes->consent();  // closed
    EXPECT_TRUE(sync::has_consent(config));
    EXPECT_EQ(ui.dialogs, (std::vector<QString>{"Sync consent"}));
    EXPECT_EQ(offered, (QStringList{"Reset, switch sync off", "Reset, leave sync on", "Close"}));
    press = "Close";
    probes->consent();
    EXPECT_TRUE(sync::has_consent(config));
    press = "Reset, leave sync on";
    probes->consent();
    EXPECT_FALSE(sync::has_consent(config));
    EXPECT_EQ(config.get({"settings", "sync_enabled"}), true);
    EXPECT_TRUE(rec.last().text.startsWith("Consent forgotten, sync left ON."));

    switch_on();
    press = "Reset, switch sync off";
    calls.clear();
    probes->consent();
    EXPECT_EQ(config.get({"settings", "sync_enabled"}), false);
    EXPECT_EQ(calls, (std::vector<std::string>{"forget_asked", "uncheck", "state_off", "refresh"}));
    EXPECT_TRUE(rec.last().text.startsWith("Consent forgotten and sync switched off."));

    switch_on();
    config.set({"state", "sync_cursor"}, 50.0);
    probes->rescope();
    EXPECT_TRUE(rec.last().text.startsWith("Declined."));
    EXPECT_EQ(sync::consent_record(config).kinds, sync::legacy_scope());
    EXPECT_EQ(sync::consent_record(config).at, 1'700'000'000.0);
    EXPECT_EQ(config.get({"state", "sync_cursor"}), 50.0);
    accept_scope = true;
    probes->rescope();
    EXPECT_TRUE(rec.last().text.startsWith("Accepted."));
    EXPECT_EQ(config.get({"state", "sync_cursor"}), 0.0);
}

TEST_F(SyncProbesTest, TheDaysFieldTimesAndAPlaceholderDay) {
    today = json{{"updated_at", 0.0}};
    probes->day_field_times();
    EXPECT_TRUE(rec.last().text.startsWith("day's own stamp: never  (a placeholder: only tasks on it, never sent)"));
    EXPECT_TRUE(rec.last().text.contains("No field times: this day was last written before 0.5.0"));
    today = json{{"updated_at", 1'700'000'000.0}, {"field_times", {{"why", {1'700'000'000.0, 0.0}}}}};
    probes->day_field_times();
    EXPECT_TRUE(rec.last().text.contains("\nmain_goal                  never                never\n"));
    EXPECT_TRUE(rec.last().text.contains("\nwhy                        " +
                                         QDateTime::fromSecsSinceEpoch(1'700'000'000).toString("yyyy-MM-dd HH:mm:ss") +
                                         "  never\n"));
}

TEST_F(SyncProbesTest, TheSeventhPressOfTheTabWalkShowsStepOne) {
    for (int i = 0; i < 7; ++i) probes->cycle_tab_sync_lines();
    EXPECT_TRUE(rec.last().text.startsWith("Tab sync line 1/6: off  ->  \"")) << rec.last().text.toStdString();
    EXPECT_TRUE(rec.last().text.endsWith("on 2 tab(s).  Open Notes or Brain Dump to see it."));
    EXPECT_EQ(painted.size(), 14u);
    EXPECT_EQ(painted[0], painted[12]);
    EXPECT_NE(painted[0], painted[10]);
    lines = 1;
    probes->cycle_tab_sync_lines();
    EXPECT_TRUE(rec.last().text.startsWith("Tab sync line 2/6: on, waiting on consent"));
    EXPECT_TRUE(rec.last().text.contains("on 1 tab(s)."));
    lines = 0;
    probes->cycle_tab_sync_lines();
    EXPECT_TRUE(rec.last().error);
    EXPECT_EQ(rec.last().title, "Tab sync line");
}

}  // namespace
}  // namespace orvane::test
