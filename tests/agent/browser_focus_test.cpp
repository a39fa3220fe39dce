#include <gtest/gtest.h>

#include <QDateTime>

#include "agent/browser_focus.h"
#include "agent/declared_activity.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "fakes/test_util.h"
#include "monitor/ai_seam.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {
namespace {

namespace bf = agent::browser_focus;
using agent::DeclaredActivityStore;

class Profiles final : public ProfileStore {
public:
    json doc = json::object();
    json profile() const override { return doc; }
    json memory(const std::string&) const override { return json::array(); }
};

// A declared activity store on a moved clock, registered as the running
// program registers it, with the tallies forgotten between tests.
struct SiteFocus : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    ManualClock clock{0};
    ScopedClock scoped{clock};
    TempDir dir;
    std::unique_ptr<DeclaredActivityStore> store;
    // The store the reads look at (none: no report ever arrived).
    const DeclaredActivityStore* reading = nullptr;
    ConfigManager config{dir.file("config.json"), json::object()};
    bf::Characters characters;

    SiteFocus() {
        clock.set_local(QDateTime(QDate(2026, 3, 10), QTime(14, 0)));
        store = std::make_unique<DeclaredActivityStore>(dir.file("data/declared_activity.json"));
        bf::reset();
        reading = store.get();
    }
    ~SiteFocus() override { bf::reset(); }

    double t() const { return clock.now(); }
    // One report: seconds on a site today, and (with `in_front`) the claim
    // that it is in front now.
    void report(const std::string& source, const std::string& label, double seconds, bool in_front = true,
                double at = 0) {
        json entries = json::array();
        if (seconds > 0) entries.push_back(json{{"label", label}, {"seconds", seconds}});
        const json current = in_front ? json{{"kind", "site"}, {"label", label}} : json();
        store->record(source, entries, "site", 0, 0, current, at > 0 ? at : t());
    }
    BrowserFocus read(const json& mission = json::object(), const ProfileStore* profiles = nullptr) {
        return bf::read(&config, mission, profiles, bf::Where{reading, t(), &characters});
    }
    double idle(const std::string& app, double seconds) {
        return bf::note_idle(app, seconds, 300.0, bf::Where{reading, t()});
    }
    std::optional<BrowserFocus> due(bool mark = true, const json& mission = json::object()) {
        return bf::due_focus(&config, mission, nullptr, bf::Where{reading, t(), &characters}, mark);
    }
};

TEST(SiteHosts, TypedFormsReduceToOneHostAndPatternsMatchOnLabels) {
    const std::pair<const char*, const char*> hosts[] = {
        {"HTTPS://www.Example.org/a?b", "example.org"},
        {"  example.org  ", "example.org"},
        {"www.example.org#top", "example.org"},
        {"user:pw@Example.org/path", "example.org"},
        {"localhost:8080/x", "localhost:8080"},
        {"..example.org.", "example.org"},
        {"wwwexample.org", "wwwexample.org"},
        {"https://", ""},
        {"   ", ""},
        {"someone@", ""},
    };
    for (const auto& [in, out] : hosts) EXPECT_EQ(bf::normalize_host(in), out) << in;

    struct Match {
        const char* pattern;
        const char* host;
        bool matches;
    };
    const Match matches[] = {
        {"https://www.YouTube.com/watch", "youtube.com", true},
        {"youtube.com", "m.youtube.com", true},  // a suffix on a label boundary
        {"tube.com", "youtube.com", false},      // not on a boundary
        {"reddit", "old.reddit.com", true},      // a dotless pattern: one whole label
        {"red", "old.reddit.com", false},        // never inside a label
        {"com", "example.com", true},
        {"localhost:8080", "localhost:8080", true},
        {"localhost", "localhost:8080", false},  // the port stays part of the host
        {"", "example.org", false},
        {"example.org", "", false},
    };
    for (const Match& m : matches) EXPECT_EQ(bf::host_matches(m.pattern, m.host), m.matches) << m.pattern << " ~ " << m.host;
}

TEST(SiteJudge, ListsDecideInTheClassifiersOrder) {
    TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    config.set({"websites", "blocked"}, json::array({"  news.example  "}));
    config.set({"websites", "moderated"}, json::array({"video.example"}));
    Profiles profiles;
    profiles.doc = json{{"productive_apps", json::array({"docs.example", "news.example"})},
                        {"distracting_apps", json::array({"games.example"})},
                        {"user_permanent_allowlist", json::array({json{{"pattern", "wiki.example"}}, "not a record"})}};
    const json mission = {
        {"user_today_allowlist", json::array({json{{"pattern", "NEWS.example"}}})},
        {"tasks", json::array({json{{"blocked_apps", json::array({"shop.example"})},
                                    {"allowed_keywords", json::array({"shop.example", "mail.example"})}},
                               "not a task"})},
        {"distraction_rules",
         json::array({json{{"pattern", "forum.example"}, {"allowed_if_keywords", json::array({"forum.example"})}},
                      json{{"pattern", "forum"}, {"allowed_if_keywords", json::array()}},
                      json{{"pattern", "chat.example"}}})},
    };
    struct Case {
        const char* host;
        const char* verdict;
        const char* matched;
    };
    const Case cases[] = {
        // Taught today beats the blocked list.
        {"news.example", "on_mission", "NEWS.example"},
        {"wiki.example", "on_mission", "wiki.example"},
        // The first rule naming the host decides; its allowed keyword
        // naming the host too makes it fine, with the rule's pattern.
        {"forum.example", "on_mission", "forum.example"},
        {"chat.example", "off_mission", "chat.example"},
        // The tasks' blocked list comes before their allowed list.
        {"shop.example", "off_mission", "shop.example"},
        {"video.example", "off_mission", "video.example"},
        {"mail.example", "on_mission", "mail.example"},
        {"docs.example", "on_mission", "docs.example"},
        {"games.example", "off_mission", "games.example"},
        {"elsewhere.example", "unknown", ""},
        {"", "unknown", ""},
    };
    for (const Case& c : cases) {
        const bf::Judgment j = bf::judge(c.host, &config, mission, &profiles);
        EXPECT_EQ(j.verdict, c.verdict) << c.host;
        EXPECT_EQ(j.matched, c.matched) << c.host;
    }
    // Without a configuration its lists are not read; a mission that is not
    // a mapping counts as empty.
    EXPECT_EQ(bf::judge("video.example", nullptr, mission, &profiles).verdict, "unknown");
    EXPECT_EQ(bf::judge("games.example", nullptr, json("junk"), &profiles).verdict, "off_mission");
}

TEST_F(SiteFocus, AClaimCountsFor330SecondsAndOnlyWithAUsableName) {
    reading = nullptr;
    BrowserFocus f = read();
    EXPECT_FALSE(f.known);
    EXPECT_EQ(f.unknown_because, "no browsing report has ever arrived");
    EXPECT_EQ(bf::route_source(nullptr, t()), "chrome");
    const json snap = bf::routing_snapshot(nullptr, t());
    EXPECT_EQ(snap["chosen"], "chrome");
    EXPECT_TRUE(snap["rows"].empty());
    reading = store.get();

    report("chrome", "example.org", 600);
    clock.advance(330);
    f = read();
    EXPECT_TRUE(f.known);
    EXPECT_EQ(f.hostname, "example.org");
    EXPECT_EQ(f.seconds_today, 600);
    EXPECT_EQ(f.unknown_because, "");
    clock.advance(1);
    f = read();
    EXPECT_FALSE(f.known);
    EXPECT_EQ(f.unknown_because, "the extension has not reported recently");

    report("chrome", "someone@", 60);
    f = read();
    EXPECT_FALSE(f.known);
    EXPECT_EQ(f.unknown_because, "the extension reported nothing usable");
    EXPECT_EQ(bf::compose_notice(f, "", "", ""), "");
}

TEST_F(SiteFocus, TheLaterReportWinsAndRowsPutTheChosenFirst) {
    report("edge", "docs.example", 120, true, t() - 100);
    report("chrome", "example.org", 300, true, t() - 10);
    report("firefox", "other.example", 50, false, t() - 5);
    EXPECT_EQ(read().hostname, "example.org");
    EXPECT_EQ(bf::route_source(store.get(), t()), "chrome");
    json snap = bf::routing_snapshot(store.get(), t());
    EXPECT_EQ(snap["chosen"], "chrome");
    EXPECT_EQ(snap["fresh_seconds"], 330.0);
    ASSERT_EQ(snap["rows"].size(), 3u);
    EXPECT_EQ(snap["rows"][0]["source"], "chrome");
    EXPECT_EQ(snap["rows"][0]["chosen"], true);
    EXPECT_EQ(snap["rows"][0]["claim_age"], 10.0);
    EXPECT_EQ(snap["rows"][0]["seconds_today"], 300.0);
    EXPECT_EQ(snap["rows"][1]["source"], "edge");  // in front beats the name
    EXPECT_EQ(snap["rows"][1]["in_front"], true);
    EXPECT_EQ(snap["rows"][2]["source"], "firefox");
    EXPECT_EQ(snap["rows"][2]["claim_age"], -1.0);
    EXPECT_EQ(snap["rows"][2]["last_report_age"], 5.0);
    EXPECT_EQ(snap.dump().find("example"), std::string::npos) << "the snapshot names a site";

    // Without a fresh claim the browser that reported last; of two at the
    // same time the first by name.
    clock.advance(400);
    EXPECT_EQ(bf::route_source(store.get(), t()), "firefox");
    report("opera", "x.example", 10, false, t() - 1);
    report("brave", "x.example", 10, false, t() - 1);
    EXPECT_EQ(bf::route_source(store.get(), t()), "brave");
    snap = bf::routing_snapshot(store.get(), t());
    EXPECT_EQ(snap["rows"][0]["source"], "brave");
    EXPECT_EQ(snap["rows"][1]["source"], "chrome");  // then by name
}

TEST_F(SiteFocus, IdleTimeIsBankedOnceAndTakenOffTheSite) {
    report("chrome", "example.org", 1800);
    struct Tick {
        const char* app;
        double idle;
        double banked;
        double credit;  // the host's credit after the tick
    };
    const Tick ticks[] = {
        {"chrome", 299, 0, 0},      // below the threshold: nothing
        {"chrome", 320, 320, 320},  // the first tick past it banks the whole run
        {"chrome", 380, 60, 380},   // then only the growth
        {"chrome", 380, 0, 380},
        {"chrome", 5, 0, 380},      // input forgets the reading
        {"chrome", 310, 310, 690},  // a new run banks its whole length again
        {"code", 900, 0, 690},      // an editor in front banks nothing
        {"chrome", 400, 400, 1090},  // ...and its run was forgotten
    };
    for (const Tick& tick : ticks) {
        EXPECT_EQ(idle(tick.app, tick.idle), tick.banked) << tick.app << " " << tick.idle;
        EXPECT_EQ(bf::idle_discount("example.org"), tick.credit) << tick.app << " " << tick.idle;
    }
    BrowserFocus f = read();
    EXPECT_EQ(f.seconds_today, 1800 - 1090);
    EXPECT_EQ(f.idle_discounted, 1090);
    EXPECT_EQ(bf::discount_summary(), json::parse(R"([{"date":"2026-03-10","hostname":"example.org","seconds":1090.0}])"));

    // The credit stops at 12 hours; more credit than reported gives 0.
    EXPECT_EQ(idle("chrome", 2), 0);
    EXPECT_EQ(idle("chrome", 50000), 43200);
    EXPECT_EQ(bf::idle_discount("example.org"), 43200);
    f = read();
    EXPECT_EQ(f.seconds_today, 0);
    EXPECT_EQ(f.idle_discounted, 1800);
    EXPECT_EQ(bf::note_idle("chrome", std::nan(""), 300, bf::Where{reading, t()}), 0);

    // Tomorrow's reads do not take yesterday's credit.
    clock.set_local(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
    report("chrome", "example.org", 600);
    EXPECT_EQ(read().seconds_today, 600);
}

TEST_F(SiteFocus, ANoticeComesDueAfterTheLimitOnceAnHour) {
    config.set({"websites", "blocked"}, json::array({"example.org"}));
    report("chrome", "example.org", 20 * 60 - 1);
    EXPECT_FALSE(due());
    report("chrome", "example.org", 1);
    ASSERT_TRUE(due(false));  // looking does not mark
    const std::optional<BrowserFocus> first = due();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->hostname, "example.org");
    EXPECT_FALSE(due()) << "marked: not due again within the hour";
    clock.advance(3599);
    report("chrome", "example.org", 1);
    EXPECT_FALSE(due());
    clock.advance(1);
    EXPECT_TRUE(due());

    struct Limit {
        json value;
        int minutes;
    };
    const Limit limits[] = {{0, 0}, {-5, 0}, {json(), 20}, {"soon", 20}, {35.9, 35}};
    for (const Limit& l : limits) {
        if (l.value.is_null()) config.set({"settings"}, json::object());
        else config.set({"settings", "browser_site_notice_minutes"}, l.value);
        EXPECT_EQ(bf::notice_minutes(&config), l.minutes) << l.value.dump();
    }
    EXPECT_EQ(bf::notice_minutes(nullptr), 20);
    config.set({"settings", "browser_site_notice_minutes"}, 0);
    clock.advance(7200);
    report("chrome", "example.org", 1);
    EXPECT_FALSE(due()) << "0 switches notices off";
}

TEST_F(SiteFocus, ABrowsersCharacterLeansWhereTheListsAreSilent) {
    config.set({"websites", "blocked"}, json::array({"blocked.example"}));
    report("chrome", "free.example", 30 * 60);
    characters = {{"chrome", "personal"}};
    std::optional<BrowserFocus> f = due();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->verdict, "unknown");
    EXPECT_EQ(f->lean, "off_mission");
    EXPECT_TRUE(f->by_character);
    EXPECT_FALSE(f->on_mission);
    EXPECT_EQ(f->reason.find("free.example"), std::string::npos);

    bf::reset();
    reading = store.get();
    characters = {{"chrome", "work"}};
    EXPECT_FALSE(due()) << "a site with no rule in a work browser";
    report("chrome", "blocked.example", 30 * 60);
    f = due();
    ASSERT_TRUE(f) << "a blocked site in a work browser";
    EXPECT_EQ(f->verdict, "off_mission");
    EXPECT_EQ(f->matched, "blocked.example");
    EXPECT_EQ(f->reason, bf::REASON_OFF_MISSION);
    EXPECT_EQ(f->detail, "You have spent 30 min on blocked.example today, and it is one you asked me to keep an eye on.");
}

TEST(SiteNotice, TheSentenceNamesTheSiteAndKeepsToItsBudget) {
    BrowserFocus f;
    f.known = true;
    f.hostname = "example.org";
    f.seconds_today = 21 * 60 + 30;
    EXPECT_EQ(bf::compose_notice(f, "", "", ""),
              "You have spent 21 min on example.org today. Is that where you want to be right now?");
    EXPECT_EQ(bf::compose_notice(f, "Ship the report.", "", "  Draft   the summary..  "),
              "You have spent 21 min on example.org today. The task in hand is Draft the summary. Want to head back "
              "to it?");
    EXPECT_EQ(bf::compose_notice(f, "Ship the report.", "", ""),
              "You have spent 21 min on example.org today. Today's mission is Ship the report. Want to head back to "
              "it?");
    EXPECT_EQ(bf::compose_notice(f, "", "“A video about cats — with music”", ""),
              "You have spent 21 min on example.org today. What I can see right now: A video about cats, with music. "
              "Is that where you want to be right now?");
    for (const char* left_out : {"see https://example.org/x now", "ok", "  “ab”  "})
        EXPECT_EQ(bf::compose_notice(f, "", left_out, ""),
                  "You have spent 21 min on example.org today. Is that where you want to be right now?")
            << left_out;

    // A goal cut to 70 characters leaves the observation 53: the cut lands
    // after "about", and "about" and "on" would leave it hanging.
    const std::string goal(90, 'g');
    const std::string seen = "Reading a long thread of replies that goes on about the weekend release notes and more";
    const std::string notice = bf::compose_notice(f, goal, seen, "");
    EXPECT_EQ(notice, "You have spent 21 min on example.org today. What I can see right now: Reading a long thread of "
                      "replies that goes. Today's mission is " +
                          std::string(70, 'g') + ". Want to head back to it?");
    EXPECT_LE(QString::fromStdString(notice).toUcs4().size(), 240u);
    std::string rambling;
    for (int i = 0; i < 12; ++i) rambling += "Scrolling through the comments with the ";
    EXPECT_LE(QString::fromStdString(bf::compose_notice(f, "", rambling, "")).toUcs4().size(), 240u);

    EXPECT_EQ(bf::clean_observation(std::string(200, 'x')), std::string(96, 'x') + ".");
    EXPECT_EQ(bf::clean_observation("Is it done?"), "Is it done?");
    f.known = false;
    EXPECT_EQ(bf::compose_notice(f, "", "", ""), "");
}

TEST_F(SiteFocus, NoHostNameReachesTheLog) {
    LogCapture log;
    config.set({"websites", "blocked"}, json::array({"secret-site.example"}));
    report("chrome", "secret-site.example", 3600);
    idle("chrome", 400);
    const std::shared_ptr<BrowserFocusLayer> layer = bf::make_layer(store.get());
    const BrowserFocus f = layer->read(config, json::object(), nullptr, characters);
    EXPECT_TRUE(f.known);
    EXPECT_EQ(f.reason, bf::REASON_OFF_MISSION);
    ASSERT_TRUE(layer->due_focus(config, json::object(), nullptr, t(), characters));
    EXPECT_EQ(layer->route_source(), "chrome");
    EXPECT_EQ(layer->routing_snapshot(t())["chosen"], "chrome");
    EXPECT_FALSE(log.mentions("secret-site"));
}

}  // namespace
}  // namespace orvane::test
