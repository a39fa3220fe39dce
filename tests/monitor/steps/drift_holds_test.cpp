#include <gtest/gtest.h>

#include <atomic>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/goal_reads.h"
#include "fakes/test_util.h"
#include "monitor/ai_seam.h"
#include "monitor/presence.h"
#include "monitor/steps/drift_holds.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::drift_holds;

namespace {

class HoldGoals final : public GoalReader {
public:
    std::vector<json> goals;
    mutable std::atomic<int> reads{0};
    std::vector<json> all() const override {
        ++reads;
        return goals;
    }
};

class Profile final : public ProfileStore {
public:
    json p = json::object();
    json profile() const override { return p; }
    json memory(const std::string&) const override { return json::array(); }
};

ForegroundContext ctx(const std::string& app, const std::string& title, bool fullscreen = false,
                      std::optional<double> idle = std::nullopt) {
    ForegroundContext c;
    c.app = app;
    c.window_title = title;
    c.is_fullscreen = fullscreen;
    c.idle_seconds = idle;
    return c;
}

struct DriftHoldsRig {
    ManualClock clock;
    ScopedClock scoped{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    os::fake::FakeProcesses procs;
    HoldGoals goals;
    Profile profile;
    ForegroundContext last;
    std::pair<std::string, double> hold{"", 0.0};
    DriftHolds holds{sources()};

    HoldSources sources() {
        HoldSources s;
        s.config = &config;
        s.processes = &procs;
        s.goals = &goals;
        s.profiles = &profile;
        s.last_context = [this] { return last; };
        s.immersion_hold = [this] { return hold; };
        return s;
    }
    void set(const std::string& key, const json& v) { config.set({"settings", key}, v); }
};

}  // namespace

TEST(DriftHolds, ExeNamesAreWholeAndOtherPatternsAreParts) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const std::vector<Case> cases = {
        {"cl", "cl.exe", true},       {"cl.exe", "cl.exe", true},     {"clang", "cl.exe", false},
        {"make", "make.exe", true},   {"cmake", "make.exe", false},   {"x86_64-linux-gnu-gcc", "gcc", true},
        {"steam", "steam.exe", true}, {"steamwebhelper", "steam.exe", false}, {"", "gcc", false},
        {"gcc", "", false},           {"code", "code.exe", true},     {"vscode", "code.exe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(name_matches(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
}

TEST(DriftHolds, GoalWorkReadsOpenLeafGoalsOnly) {
    DriftHoldsRig r;
    r.goals.goals = {
        json{{"id", "p"}, {"title", "Quarterly accounting"}, {"status", "active"}},
        json{{"id", "a"}, {"parent_id", "p"}, {"title", "Send the invoices"}, {"status", "active"}},
        json{{"id", "b"}, {"title", "Renovate kitchen"}, {"status", "Completed"}},
        json{{"id", "c"}, {"title", "Finish today stuff"}, {"status", "active"}},
        // A loop of parents must not hang the reading.
        json{{"id", "x"}, {"parent_id", "y"}, {"title", "Circular"}, {"status", "active"}},
        json{{"id", "y"}, {"parent_id", "x"}, {"title", "Loopy"}, {"status", "active"}},
        "not a goal",
    };
    struct Case {
        const char* title;
        const char* app;
        bool goal_work;
    };
    const std::vector<Case> cases = {
        {"invoices for March", "thunderbird", true},
        {"Invoice #42", "thunderbird", false},     // the goal word is "invoices", whole
        {"Quarterly report", "libreoffice", false},  // a parent's word
        {"Kitchen ideas", "firefox", false},         // a completed goal
        {"Today in history", "firefox", false},      // a stopword
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.holds.matches_roadmap_work(ctx(c.app, c.title)), c.goal_work) << c.title;
    EXPECT_EQ(r.holds.roadmap_tokens(), (std::set<std::string>{"invoices"}));

    // The words are read once a minute; the switch turns the test off.
    const int reads = r.goals.reads;
    r.clock.advance(59);
    r.holds.roadmap_tokens();
    EXPECT_EQ(r.goals.reads, reads);
    r.clock.advance(1);
    r.holds.roadmap_tokens();
    EXPECT_EQ(r.goals.reads, reads + 1);
    r.set("roadmap_aware_focus", false);
    EXPECT_FALSE(r.holds.matches_roadmap_work(ctx("thunderbird", "invoices for March")));
}

TEST(DriftHolds, ACompilerHoldsThroughTheCooldown) {
    DriftHoldsRig r;
    r.procs.add(10, "bash");
    EXPECT_FALSE(r.holds.is_busy_waiting());
    r.procs.add(11, "cc1plus");
    r.clock.advance(4);  // within the 5 s between scans: not seen yet
    EXPECT_FALSE(r.holds.is_busy_waiting());
    r.clock.advance(1);
    EXPECT_TRUE(r.holds.is_busy_waiting());
    EXPECT_EQ(r.holds.busy_status().reason, "build running (cc1plus)");
    r.procs.remove(11);
    r.clock.advance(89);
    EXPECT_TRUE(r.holds.is_busy_waiting());
    r.clock.advance(1.5);
    EXPECT_FALSE(r.holds.is_busy_waiting());
    const BusyStatus s = r.holds.busy_status();
    EXPECT_FALSE(s.active);
    EXPECT_EQ(s.reason, "");
    EXPECT_EQ(s.seconds_left, 0);

    // Switched off: no new hold.
    r.set("busy_wait_suppression", false);
    r.procs.add(12, "ninja");
    r.clock.advance(10);
    EXPECT_FALSE(r.holds.is_busy_waiting());
}

TEST(DriftHolds, DownloadRates) {
    struct Case {
        const char* name;
        std::uint64_t grown;
        bool same_user;
        bool readable;
        std::string reason;  // empty: no hold
    };
    const std::vector<Case> cases = {
        {"2.0 MB/s", 20'000'000, true, true, "steam busy (2.0 MB/s)"},
        {"1.0 MB/s", 10'000'000, true, true, ""},
        {"another user's", 20'000'000, false, true, ""},
        {"counters denied", 20'000'000, true, false, ""},
    };
    for (const auto& c : cases) {
        DriftHoldsRig r;
        r.procs.add(20, "steam", c.same_user);
        r.procs.set_io(20, c.readable ? std::optional<std::uint64_t>(5'000'000) : std::nullopt);
        EXPECT_FALSE(r.holds.is_busy_waiting()) << c.name;  // the first scan has nothing to compare
        r.clock.advance(10);
        if (c.readable) r.procs.set_io(20, 5'000'000 + c.grown);
        const BusyStatus s = r.holds.busy_status();
        EXPECT_EQ(s.active, !c.reason.empty()) << c.name;
        EXPECT_EQ(s.reason, c.reason) << c.name;
        if (!c.reason.empty()) { EXPECT_EQ(s.seconds_left, 90) << c.name; }
        if (!c.same_user) { EXPECT_EQ(r.procs.io_reads(), 0) << c.name; }
    }

    // Two helper processes of one downloader add up; a vanished one adds nothing.
    DriftHoldsRig r;
    r.set("busy_io_apps", json::array({"STEAM.exe", "steamwebhelper.exe"}));
    r.set("busy_io_threshold_mbs", 0.01);  // held to 0.1
    r.procs.add(30, "steam");
    r.procs.add(31, "steam");
    r.procs.set_io(30, 0);
    r.procs.set_io(31, 0);
    r.holds.busy_status();
    r.clock.advance(10);
    r.procs.set_io(30, 600'000);
    r.procs.set_io(31, 500'000);
    EXPECT_EQ(r.holds.busy_status().reason, "steam busy (0.1 MB/s)");
    EXPECT_DOUBLE_EQ(r.holds.busy_io_threshold_bps(), 100'000.0);
}

TEST(DriftHolds, ProductiveActivity) {
    struct Case {
        const char* app;
        const char* title;
        json profile;
        bool productive;
    };
    const std::vector<Case> cases = {
        {"code", "YouTube - lofi beats", json::object(), false},
        {"code", "YouTube - lofi beats", json{{"productive_apps", {"Code"}}}, true},
        {"code", "main.cpp", json::object(), true},
        {"firefox", "Pull request #12 · GitHub", json::object(), true},
        {"firefox", "Weather", json::object(), false},
        {"code", "main.cpp", json{{"distracting_apps", {"main.cpp"}}}, false},
        {"code", "main.cpp", json{{"distracting_apps", {"", "  "}}}, true},
        {"vscode-helper", "notes", json::object(), false},
    };
    for (const auto& c : cases) {
        DriftHoldsRig r;
        r.profile.p = c.profile;
        EXPECT_EQ(r.holds.is_productive_activity(ctx(c.app, c.title)), c.productive) << c.app << " " << c.title;
    }
}

TEST(DriftHolds, GoodMomentAndImmersionStatus) {
    struct Case {
        const char* name;
        ForegroundContext c;
        bool aware;
        bool good;
    };
    const std::vector<Case> cases = {
        {"outside a game", ctx("firefox", "News", false, 0.1), true, true},
        {"in a game, playing", ctx("minecraft", "Minecraft 1.21", false, 0.5), true, false},
        {"in a game, at a break", ctx("minecraft", "Minecraft 1.21", false, 2.5), true, true},
        {"full screen, playing", ctx("mpv", "film", true, 0.0), true, false},
        {"switched off", ctx("minecraft", "Minecraft", false, 0.0), false, true},
    };
    for (const auto& c : cases) {
        DriftHoldsRig r;
        r.set("immersion_aware_nudges", c.aware);
        EXPECT_EQ(r.holds.is_good_moment_to_interrupt(c.c), c.good) << c.name;
        r.last = c.c;  // no context: the monitor's last one
        EXPECT_EQ(r.holds.is_good_moment_to_interrupt(), c.good) << c.name;
    }

    DriftHoldsRig r;
    r.last = ctx("minecraft", "Minecraft", false, 1.26);
    r.hold = {"minecraft", r.clock.now() - 12.34};
    const ImmersionStatus s = r.holds.immersion_status();
    EXPECT_EQ(s.to_json(), (json{{"enabled", true},
                                 {"immersive", true},
                                 {"at_break", false},
                                 {"good_moment", false},
                                 {"pending", true},
                                 {"pending_app", "minecraft"},
                                 {"held_for_s", 12.3},
                                 {"idle_seconds", 1.3},
                                 {"app", "minecraft"}}));
    r.hold = {"", 0.0};
    EXPECT_EQ(r.holds.immersion_status().held_for_s, 0.0);
    EXPECT_FALSE(r.holds.immersion_status().pending);
}
