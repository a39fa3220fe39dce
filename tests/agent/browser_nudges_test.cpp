#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "agent/browser_nudges.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "fakes/test_util.h"
#include "monitor/presence.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {
namespace {

using agent::BrowserNudge;
using agent::BrowserNudgeStore;

struct NudgeQueue : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    ManualClock clock{1'765'000'000.0};
    ScopedClock scoped{clock};
    TempDir dir;
    std::string path = dir.file("data/browser_nudges.json");
    std::unique_ptr<ConfigManager> config = std::make_unique<ConfigManager>(std::string(), json::object());
    std::unique_ptr<BrowserNudgeStore> store = std::make_unique<BrowserNudgeStore>(path, config.get());

    NudgeQueue() { nudge_cooldown::reset(); }
    ~NudgeQueue() override { nudge_cooldown::reset(); }

    void restart() {
        store->flush();
        store.reset();
        store = std::make_unique<BrowserNudgeStore>(path, config.get());
    }
    json file() {
        store->flush();
        return json::parse(read_bytes(path).toStdString());
    }
    BrowserNudge queue(const std::string& text, const std::string& source = "chrome", double ttl = 0) {
        return *store->enqueue(text, source, "nudge", ttl);
    }
};

TEST_F(NudgeQueue, TheSameSentenceFoldsForOneBrowserAndNotAcrossBrowsers) {
    QSignalSpy changed(store.get(), &BrowserNudgeStore::changed);
    const BrowserNudge first = queue("Back to the report.", "chrome", 300);
    clock.advance(100);
    const BrowserNudge again = queue("  Back   to the report. ", "chrome", 300);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.expires, clock.now() + 300) << "the later of the two expiries";
    EXPECT_EQ(changed.count(), 1) << "a fold emits nothing";
    const BrowserNudge other = queue("Back to the report.", "firefox");
    EXPECT_NE(other.id, first.id);
    EXPECT_EQ(store->pending_count(), 2u);
    EXPECT_EQ(first.id.size(), 11u);
    EXPECT_EQ(first.id.rfind("bn_", 0), 0u);
}

TEST_F(NudgeQueue, AFourthPendingNudgeExpiresTheOldest) {
    const BrowserNudge oldest = queue("one");
    clock.advance(1);
    queue("two");
    clock.advance(1);
    queue("three");
    clock.advance(1);
    queue("four");
    EXPECT_EQ(store->pending_count("chrome"), 3u);
    for (const BrowserNudge& n : store->items()) {
        if (n.id == oldest.id) {
            EXPECT_EQ(n.status, "expired");
        }
    }
}

TEST_F(NudgeQueue, UnreportedNudgeIsHandedOutOnceMoreThenExpires) {
    const BrowserNudge n = queue("Check the draft.", "chrome", 600);
    auto [got, held] = store->deliver("chrome");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->deliveries, 1);
    nudge_cooldown::reset();
    clock.advance(89);
    EXPECT_FALSE(store->deliver("chrome").first);
    clock.advance(1);
    nudge_cooldown::reset();
    auto [second, held2] = store->deliver("chrome");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, n.id);
    EXPECT_EQ(second->deliveries, 2);
    clock.advance(90);
    nudge_cooldown::reset();
    EXPECT_FALSE(store->deliver("chrome").first);
    EXPECT_EQ(store->items()[0].status, "expired");
}

TEST_F(NudgeQueue, AnUncollectedNudgeMovesToAnotherBrowserAfter45Seconds) {
    const BrowserNudge n = queue("Time to stretch.", "chrome");
    clock.advance(44);
    EXPECT_FALSE(store->has_work("firefox"));
    EXPECT_FALSE(store->deliver("firefox").first);
    clock.advance(1);
    EXPECT_TRUE(store->has_work("firefox"));
    EXPECT_FALSE(store->has_work("firefox", 0, false)) << "a caller that may not adopt";
    EXPECT_FALSE(store->deliver("firefox", 0, false).first);
    LogCapture logs;
    auto [got, held] = store->deliver("firefox");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->source, "firefox");
    EXPECT_EQ(logs.infos("browser nudge moved from chrome to firefox: " + n.id), 1);

    // One its own browser already collected is never taken over.
    const BrowserNudge mine = queue("Another one.", "chrome");
    nudge_cooldown::reset();
    ASSERT_TRUE(store->deliver("chrome").first);
    clock.advance(200);
    nudge_cooldown::reset();
    EXPECT_FALSE(store->deliver("edge").first);
    EXPECT_EQ(store->items("chrome")[0].id, mine.id);
}

TEST_F(NudgeQueue, EachGateHoldsTheNudgeAndSetsThePace) {
    const struct {
        const char* name;
        std::function<void()> set;
        const char* holding;
        int poll;
    } gates[] = {
        {"away", [&] { config->set({"state", "away_active"}, true); }, "away", 300},
        {"paused", [&] { config->set({"settings", "monitoring_paused"}, true); }, "paused", 300},
        {"paused until", [&] { config->set({"settings", "pause_until"}, clock.now() + 60); }, "paused", 300},
        {"quiet", [&] { config->set({"settings", "dnd_all"}, true); }, "quiet", 300},
        {"cooldown", [&] { nudge_cooldown::note_fired(); }, "cooldown", 30},
    };
    for (const auto& g : gates) {
        SCOPED_TRACE(g.name);
        config = std::make_unique<ConfigManager>(std::string(), json::object());
        store = std::make_unique<BrowserNudgeStore>(dir.file(std::string("data/") + g.name + ".json"), config.get());
        nudge_cooldown::reset();
        queue("Hold on.");
        g.set();
        auto [got, held] = store->deliver("chrome");
        EXPECT_FALSE(got);
        EXPECT_EQ(held, g.holding);
        const json poll = store->exchange("chrome", json(), json());
        EXPECT_EQ(poll["nudge"], nullptr);
        EXPECT_EQ(poll["holding"], g.holding);
        EXPECT_EQ(poll["poll_after"], g.poll);
        EXPECT_EQ(store->items()[0].status, "pending");
    }
}

TEST_F(NudgeQueue, AnEmptyPollWhileQuietSaysSo) {
    config->set({"settings", "dnd_all"}, true);
    const json poll = store->exchange("chrome", json(), json());
    EXPECT_EQ(poll, json({{"nudge", nullptr},
                          {"holding", "quiet"},
                          {"waiting", false},
                          {"poll_after", 300},
                          {"acknowledged", {{"shown", 0}, {"dismissed", 0}, {"unknown", 0}}}}));
}

TEST_F(NudgeQueue, APollAcknowledgesThenHandsOutWithItsPresentation) {
    config->set({"settings", "browser_nudge_presentation"}, "middle");
    config->set({"settings", "browser_nudge_escalate_seconds"}, 5);
    const BrowserNudge a = queue("First.");
    clock.advance(1);
    queue("Second.");
    json poll = store->exchange("chrome", json(), json());
    ASSERT_TRUE(poll["nudge"].is_object());
    EXPECT_EQ(poll["nudge"]["id"], a.id);
    EXPECT_EQ(poll["nudge"]["present"], "centre");
    EXPECT_EQ(poll["nudge"]["escalate_after"], 10);
    EXPECT_EQ(poll["nudge"]["created"], static_cast<long long>(a.created));
    EXPECT_FALSE(poll["nudge"].contains("status")) << "bookkeeping never leaves the store";
    EXPECT_TRUE(poll["waiting"]);
    EXPECT_EQ(poll["poll_after"], 30);

    nudge_cooldown::reset();
    clock.advance(2);
    poll = store->exchange("chrome", json({a.id, "bn_unknown", a.id}), a.id);
    EXPECT_EQ(poll["acknowledged"], json({{"shown", 1}, {"dismissed", 1}, {"unknown", 1}}));
    EXPECT_EQ(store->last_shown()->id, a.id);
    EXPECT_EQ(store->items("chrome", true).back().status, "dismissed");
}

TEST_F(NudgeQueue, AcknowledgementsLookOnlyAtTheAskingBrowsersNudges) {
    const BrowserNudge theirs = queue("Theirs.", "firefox", 30);
    EXPECT_EQ(store->acknowledge("chrome", theirs.id, json()), json({{"shown", 0}, {"dismissed", 0}, {"unknown", 1}}));
    clock.advance(31);
    store->deliver("firefox");  // the expiry pass
    EXPECT_EQ(store->items()[0].status, "expired");
    store->acknowledge("firefox", json(), json::array({theirs.id}));
    EXPECT_EQ(store->items()[0].status, "dismissed") << "an expired nudge reported dismissed is dismissed";
    // Only the first 20 ids are read, each cut to 40 characters.
    json many = json::array();
    for (int i = 0; i < 25; ++i) many.push_back("id-" + std::to_string(i) + std::string(50, 'x'));
    EXPECT_EQ(store->acknowledge("firefox", many, json())["unknown"], 20);
}

TEST_F(NudgeQueue, TextsAreCleanedAndCutAndBlankTextQueuesNothing) {
    EXPECT_FALSE(store->enqueue(" \n\t ", "chrome", "nudge"));
    const BrowserNudge n = queue(std::string(300, 'a'));
    EXPECT_EQ(n.text, std::string(240, 'a'));
    EXPECT_EQ(queue("Stop \xE2\x80\x94 breathe.").text, "Stop, breathe.");
    EXPECT_EQ(queue("x", "  Fire FOX!! ").source, "firefox");
    EXPECT_EQ(queue("y", "").source, "chrome");
    EXPECT_EQ(store->enqueue("Take your pills.", "chrome", "Reminder")->kind, "reminder");
    EXPECT_EQ(store->enqueue("z", "chrome", "shout")->kind, "nudge");
}

TEST_F(NudgeQueue, PresentationAndEscalationReadings) {
    const struct {
        json in;
        std::string out;
    } words[] = {{"center", "centre"}, {"middle", "centre"}, {" Corner ", "corner"}, {"loud", "escalate"}, {5, "escalate"}};
    for (const auto& w : words) EXPECT_EQ(agent::clean_presentation(w.in), w.out) << w.in.dump();
    const struct {
        json in;
        int out;
    } seconds[] = {{0, 60}, {5, 10}, {1000, 600}, {-3, 60}, {"abc", 60}, {45.9, 45}};
    for (const auto& s : seconds) EXPECT_EQ(agent::clean_escalate_seconds(s.in), s.out) << s.in.dump();
    EXPECT_EQ(agent::presentation_for(nullptr), json({{"present", "escalate"}, {"escalate_after", 60}}));
}

TEST_F(NudgeQueue, ARestartEndsEveryOpenNudgeAndTheFileHasItsShape) {
    const BrowserNudge n = queue("Over there.");
    const json saved = file();
    ASSERT_EQ(saved["nudges"].size(), 1u);
    std::vector<std::string> keys;
    for (auto it = saved["nudges"][0].begin(); it != saved["nudges"][0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "source", "kind", "text", "created", "expires", "status",
                                              "deliveries", "delivered_at", "shown_at", "dismissed_at"}));
    // Indent 2, non-ASCII as it is: checked byte for byte once.
    store->forget_all();
    queue("Café ☕");
    store->flush();
    const std::string text = read_bytes(path).toStdString();
    EXPECT_NE(text.find("\n  \"nudges\": [\n    {\n      \"id\": \""), std::string::npos) << text;
    EXPECT_NE(text.find("\"text\": \"Café ☕\""), std::string::npos) << text;
    restart();
    EXPECT_EQ(store->items()[0].status, "expired");
    EXPECT_EQ(store->pending_count(), 0u);
    (void)n;
}

TEST_F(NudgeQueue, AFileThatIsNoObjectIsSetAsideAndTheQueueStartsEmpty) {
    store.reset();
    QDir().mkpath(QString::fromStdString(dir.file("data")));
    write_bytes(path, "[1, 2, 3]");
    LogCapture logs;
    store = std::make_unique<BrowserNudgeStore>(path, config.get());
    EXPECT_EQ(store->items().size(), 0u);
    EXPECT_EQ(read_bytes(path + ".bad").toStdString(), "[1, 2, 3]");
    EXPECT_EQ(logs.warnings("Browser nudge queue unreadable ("), 1);
}

TEST_F(NudgeQueue, TheFileIsWrittenThroughTheSecureStore) {
    configure(config.get());
    config->set({"settings", "encrypt_local_data"}, true);
    queue("Secret sentence.");
    store->flush();
    const std::string raw = read_bytes(path).toStdString();
    configure(nullptr);
    EXPECT_EQ(raw.substr(0, MAGIC.size()), MAGIC);
    EXPECT_EQ(raw.find("Secret sentence."), std::string::npos);
}

TEST_F(NudgeQueue, ChangedIsEmittedAfterTheLockIsReleased) {
    queue("First.");
    bool could_read = false;
    QObject::connect(store.get(), &BrowserNudgeStore::changed, [&] {
        // From another thread, so a held (re-entrant) lock would block it.
        std::thread reader([&] {
            (void)store->pending_count();
            could_read = true;
        });
        reader.join();
    });
    clock.advance(1);
    queue("Second.");
    EXPECT_TRUE(could_read);
}

TEST_F(NudgeQueue, LogLinesNeverCarryTheText) {
    LogCapture logs;
    const BrowserNudge n = queue("A very private sentence.");
    store->exchange("chrome", json(), json());
    store->acknowledge("chrome", n.id, n.id);
    EXPECT_FALSE(logs.mentions("private sentence"));
    EXPECT_EQ(logs.infos("browser nudge queued: " + n.id + " (source=chrome, kind=nudge)"), 1);
    EXPECT_EQ(logs.infos("browser nudge delivered: " + n.id + " (attempt 1, source=chrome)"), 1);
    EXPECT_EQ(logs.infos("browser nudge acknowledged: 1 shown, 1 dismissed, 0 unknown (source=chrome)"), 1);
}

}  // namespace
}  // namespace orvane::test
