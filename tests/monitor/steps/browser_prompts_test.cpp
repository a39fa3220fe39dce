#include <gtest/gtest.h>

#include <QSignalSpy>
#include <set>

#include "core/config_manager.h"
#include "data/mission_store.h"
#include "monitor/browser_seam.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/quieting.h"
#include "monitor/steps/browser_prompts.h"
#include "monitor/steps/program_steps.h"
#include "monitor/steps/steps_fakes.h"

using namespace orvane;
using test::ScriptedAI;
using test::ScriptedProvider;
using test::verdict;

namespace {

constexpr const char* kHost = "youtube.com";

// The browser focus layer as the extension would feed it: one site in
// front, due for a notice when the test says so.
class FakeFocus final : public BrowserFocusLayer {
public:
    BrowserFocus front;
    bool due = false;
    int due_asks = 0;
    std::vector<std::string> descriptions;  // what each composed notice was given
    bool routing_fails = false;

    BrowserFocus read(ConfigManager&, const json&, const ProfileStore*,
                      const std::map<std::string, std::string>&) override {
        return front;
    }
    double note_idle(const std::string&, double, double) override { return 0.0; }
    std::optional<BrowserFocus> due_focus(ConfigManager&, const json&, const ProfileStore*, double,
                                          const std::map<std::string, std::string>&) override {
        ++due_asks;
        return due ? std::optional<BrowserFocus>(front) : std::nullopt;
    }
    std::string compose_notice(const BrowserFocus& f, const std::string&, const std::string& description,
                               const std::string&) override {
        descriptions.push_back(description);
        return f.hostname + " has had 25 minutes today." + (description.empty() ? "" : " " + description);
    }
    std::string route_source() override { return "chrome"; }
    json routing_snapshot(double) override {
        if (routing_fails) throw std::runtime_error("browser store unreadable");
        return json{{"chosen", "chrome"},
                    {"fresh_seconds", 45.0},
                    {"rows", json::array({{{"source", "chrome"},
                                           {"in_front", true},
                                           {"claim_age", 3.0},
                                           {"last_report_age", 2.0},
                                           {"seconds_today", 1500.0},
                                           {"chosen", true}}})}};
    }
};

// The discovery ledger's rules: a blind moment counts until the offer is
// spent, three of them make the moment, one attempt a day, five days ever.
class FakeLedger final : public BrowserDiscoveryLedger {
public:
    int blind = 0;
    std::set<std::string> days;
    bool connected = false;

    bool note_blind(ConfigManager&) override {
        if (static_cast<int>(days.size()) >= MAX_ATTEMPTS) return false;
        ++blind;
        return true;
    }
    bool ready_to_offer(ConfigManager&) override { return blind >= 3 && static_cast<int>(days.size()) < MAX_ATTEMPTS; }
    bool a_browser_is_connected(ConfigManager&) override { return connected; }
    bool attempted_today(ConfigManager&) override { return days.count(today_str()) > 0; }
    int note_attempt(ConfigManager&) override {
        days.insert(today_str());
        return static_cast<int>(days.size());
    }
};

class FakeNudgeStore final : public BrowserNudgeStore {
public:
    std::vector<std::pair<std::string, std::string>> queued;  // text, source
    std::optional<json> enqueue(const std::string& text, const std::string& source) override {
        if (text.empty()) return std::nullopt;
        queued.emplace_back(text, source);
        return json{{"id", "bn_0000000" + std::to_string(queued.size())}, {"text", text}};
    }
};

struct BrowserPromptsRig : test::MonitorRig {
    std::shared_ptr<ScriptedAI> ai = std::make_shared<ScriptedAI>();
    std::shared_ptr<FakeFocus> focus = std::make_shared<FakeFocus>();
    std::shared_ptr<FakeLedger> ledger = std::make_shared<FakeLedger>();
    FakeNudgeStore store;
    monitor_steps::ProgramSteps program;
    std::unique_ptr<QSignalSpy> overlays;
    std::unique_ptr<QSignalSpy> offers;
    ClassificationResult next = ClassificationResult::make(states::ON_TASK, 0.9, "scripted");

    explicit BrowserPromptsRig(bool install_services = true) {
        quiet::reset_gate_memory();
        focus->front.known = true;
        focus->front.hostname = kHost;
        focus->front.reason = "a site off today's lists";
        focus->front.detail = std::string(kHost) + " has had 25 minutes today";
        if (install_services) {
            browsers.focus = focus;
            browsers.ledger = ledger;
        }
        open_missions();
        DailyMission d;
        d.main_goal = "Ship the report";
        missions->set_mission(d);
        browser_nudges = &store;
        build(ai);
        program = monitor_steps::install_program_steps(*monitor);
        monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
        program.drift->hooks().classify = [this](const json&, const json&) { return next; };
        overlays = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::show_overlay);
        offers = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::browser_extension_offer);
    }

    void judge(const std::string& state, double advance = 10, const std::string& app = "chrome.exe",
               bool followup = false) {
        next = ClassificationResult::make(state, 0.8, "scripted", followup);
        presence->show(app, "YouTube");
        clock.advance(advance);
        monitor->tick();
    }
    void reading(std::optional<Verdict> v) {
        ai->providers = {std::make_shared<ScriptedProvider>("vision", [v] { return v; })};
    }
    int asked() const { return std::static_pointer_cast<ScriptedProvider>(ai->providers.at(0))->asked; }
    // No log line names the site.
    void expect_no_host_logged() {
        std::lock_guard lock(logged.mu);
        for (const auto& line : logged.lines) EXPECT_EQ(line.find("youtube"), std::string::npos) << line;
    }
};

}  // namespace

// A notice never goes out in the tick of a drift nudge nor within 90 s of
// one; it names no site in the log and leaves a line in the journal.
TEST(SiteNotice, StaysClearOfDriftNudges) {
    BrowserPromptsRig r;
    r.judge(states::ON_TASK);
    r.focus->due = true;
    r.focus->due_asks = 0;
    struct Step {
        double advance;
        bool queued;
    };
    // The nudge at 0 s; then 60, 90 and 91 s after it.
    const std::vector<Step> steps = {{10, false}, {60, false}, {30, false}, {1, true}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        r.judge(states::DISTRACTED, steps[i].advance);
        EXPECT_EQ(r.store.queued.size(), steps[i].queued ? 1u : 0u) << "step " << i;
    }
    EXPECT_EQ(r.overlays->count(), 1);
    EXPECT_EQ(r.focus->due_asks, 1);  // the layer is asked only once the rest allows
    ASSERT_EQ(r.store.queued.size(), 1u);
    EXPECT_EQ(r.store.queued[0],
              std::make_pair(std::string("youtube.com has had 25 minutes today."), std::string("chrome")));
    EXPECT_TRUE(r.logged.has("queued a browser site notice: bn_00000001 (screen reading: no)"));
    bool journaled = false;
    for (const auto& line : r.monitor->context_thread(600, 40))
        journaled = journaled || line.find("Orvane mentioned how long a site has had today") != std::string::npos;
    EXPECT_TRUE(journaled);
    r.expect_no_host_logged();
}

// An editor in front, a finished day or a day marked done: no notice.
TEST(SiteNotice, OnlyForABrowserOnAnOpenDay) {
    const std::vector<std::pair<const char*, std::function<void(BrowserPromptsRig&)>>> cases = {
        {"an editor", [](BrowserPromptsRig& r) { r.judge(states::DISTRACTED, 100, "code.exe"); }},
        {"done for the day",
         [](BrowserPromptsRig& r) {
             r.config.set({"state", "done_for_day"}, today_str());
             r.judge(states::UNCLEAR, 100);
         }},
        {"a finished mission",
         [](BrowserPromptsRig& r) {
             DailyMission d = *r.missions->today_mission();
             d.status = "completed";
             r.missions->set_mission(d);
             r.judge(states::UNCLEAR, 100);
         }},
    };
    for (const auto& [name, run] : cases) {
        BrowserPromptsRig r;
        r.focus->due = true;
        run(r);
        EXPECT_TRUE(r.store.queued.empty()) << name;
        EXPECT_EQ(r.focus->due_asks, 0) << name;
    }
}

// The screen description: this tick's own reading while fresh, else one
// asked for now; a replay for another window or application, or too old,
// leaves the notice without one; so does a closed gate.
TEST(SiteNotice, ScreenDescription) {
    struct Case {
        const char* name;
        std::optional<Verdict> answer;
        bool drift_reads;  // the judgement asks for a screen reading itself
        std::string description;
        int asked;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"the tick's line at 30 s is reused", verdict(states::UNCLEAR, "chrome.exe", "a video essay", 30.0, "YouTube"),
         true, "a video essay", 1, ""},
        {"a fresh line of the tick is reused", verdict(states::UNCLEAR, "chrome.exe", "a video essay"), true,
         "a video essay", 1, ""},
        {"a line 120 s old is not: a new reading, still too old",
         verdict(states::UNCLEAR, "chrome.exe", "a video essay", 120.0, "YouTube"), true, "", 2,
         "the site notice went without a screen reading: the one on hand was too old to call it live"},
        {"no line this tick: one is asked for", verdict(states::UNCLEAR, "chrome.exe", "a video essay"), false,
         "a video essay", 1, ""},
        {"a replay for another title", verdict(states::UNCLEAR, "chrome.exe", "an inbox", 30.0, "Inbox - Mail"), true,
         "", 2, ""},
        {"a reading made for another application", verdict(states::UNCLEAR, "firefox.exe", "a video essay"), true, "",
         2, ""},
        {"no reading at all", std::nullopt, true, "", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserPromptsRig r;
        r.focus->due = true;
        r.reading(c.answer);
        r.judge(states::UNCLEAR, 10, "chrome.exe", c.drift_reads);
        ASSERT_EQ(r.focus->descriptions.size(), 1u);
        EXPECT_EQ(r.focus->descriptions[0], c.description);
        EXPECT_EQ(r.asked(), c.asked);
        EXPECT_EQ(r.store.queued.size(), 1u);
        if (!c.log.empty()) {
            EXPECT_TRUE(r.logged.has(c.log));
        }
        EXPECT_TRUE(r.logged.has(std::string("(screen reading: ") + (c.description.empty() ? "no)" : "yes)")));
        r.expect_no_host_logged();
    }
    // Every notification type quiet: still queued, without a description,
    // and no screen read.
    BrowserPromptsRig r;
    r.focus->due = true;
    r.reading(verdict(states::UNCLEAR, "chrome.exe", "a video essay"));
    quiet::set_all(r.config, true);
    r.judge(states::UNCLEAR, 10, "chrome.exe", true);
    EXPECT_EQ(r.focus->descriptions, std::vector<std::string>{""});
    EXPECT_EQ(r.asked(), 0);
    EXPECT_EQ(r.store.queued.size(), 1u);
}

// The offer comes when the ledger says the moment has come, once a day and
// on five days at most; never for a browser the extension reports, a state
// the local rules could tell, or another application.
TEST(ExtensionOffer, MomentsAndDays) {
    BrowserPromptsRig r;
    r.focus->front.known = false;
    for (int day = 0; day < 7; ++day) {
        for (int i = 0; i < 4; ++i) r.judge(states::UNCLEAR);
        r.clock.advance(86400);
        DailyMission next_day;  // the judgement runs on a day with a mission
        next_day.main_goal = "Ship the report";
        r.missions->set_mission(next_day);
    }
    EXPECT_EQ(r.offers->count(), 5);
    EXPECT_TRUE(r.logged.has("browser extension offer: the moment has arrived (attempt 1 of 5)"));
    EXPECT_TRUE(r.logged.has("browser extension offer: the moment has arrived (attempt 5 of 5)"));
    EXPECT_EQ(r.ledger->days.size(), 5u);

    const std::vector<std::pair<const char*, std::function<void(BrowserPromptsRig&)>>> silent = {
        {"the extension reports this browser", [](BrowserPromptsRig& t) { t.judge(states::UNCLEAR); }},
        {"the local rules could tell",
         [](BrowserPromptsRig& t) {
             t.focus->front.known = false;
             t.judge(states::PROBABLY_DISTRACTED);
             t.judge(states::ON_TASK);
         }},
        {"an editor",
         [](BrowserPromptsRig& t) {
             t.focus->front.known = false;
             t.judge(states::UNCLEAR, 10, "code.exe");
         }},
        {"a browser already connected",
         [](BrowserPromptsRig& t) {
             t.focus->front.known = false;
             t.ledger->connected = true;
             t.judge(states::UNCLEAR);
         }},
    };
    for (const auto& [name, run] : silent) {
        BrowserPromptsRig t;
        for (int i = 0; i < 4; ++i) run(t);
        EXPECT_EQ(t.offers->count(), 0) << name;
    }
}

// The routing answer is the layer's snapshot; an unreadable store gives the
// empty shape.  Neither names a site.
TEST(BrowserRouting, SnapshotOrTheEmptyShape) {
    BrowserPromptsRig r;
    const json routed = browser_prompts::browser_routing(r.browsers, 1'000.0);
    EXPECT_EQ(routed["chosen"], "chrome");
    EXPECT_EQ(routed["rows"].size(), 1u);
    EXPECT_EQ(routed.dump().find("youtube"), std::string::npos);
    r.focus->routing_fails = true;
    EXPECT_EQ(browser_prompts::browser_routing(r.browsers),
              (json{{"chosen", ""}, {"fresh_seconds", 0.0}, {"rows", json::array()}}));
    EXPECT_TRUE(r.logged.has("browser routing unreadable: browser store unreadable"));
}

// Until the browser focus layer is built the seam's defaults know no
// browser: no notice, no offer, and the empty routing shape.
TEST(BrowserPrompts, SilentWithTheSeamDefaults) {
    BrowserPromptsRig r(false);
    for (int i = 0; i < 20; ++i) r.judge(i % 2 ? states::UNCLEAR : states::DISTRACTED, 100);
    EXPECT_TRUE(r.store.queued.empty());
    EXPECT_EQ(r.offers->count(), 0);
    EXPECT_EQ(browser_prompts::browser_routing(r.browsers)["rows"], json::array());
}
