#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QSignalSpy>
#include <thread>

#include "agent/declared_activity.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {
namespace {

using agent::DeclaredActivityStore;

json entry(const std::string& label, double seconds, const std::string& kind = {}) {
    json e = {{"label", label}, {"seconds", seconds}};
    if (!kind.empty()) e["kind"] = kind;
    return e;
}

struct DeclaredActivity : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    ManualClock clock{0};
    ScopedClock scoped{clock};
    TempDir dir;
    std::string path = dir.file("data/declared_activity.json");
    std::unique_ptr<DeclaredActivityStore> store;

    DeclaredActivity() {
        clock.set_local(QDateTime(QDate(2026, 3, 10), QTime(14, 0)));
        store = std::make_unique<DeclaredActivityStore>(path);
    }
    void restart() {
        store->flush();
        store.reset();
        store = std::make_unique<DeclaredActivityStore>(path);
    }
    json file() {
        store->flush();
        return json::parse(read_bytes(path).toStdString());
    }
    json report(const json& entries, const std::string& source = "chrome", double started = 0, double ended = 0,
                const json& current = json()) {
        return store->record(source, entries, "site", started, ended, current);
    }
};

TEST_F(DeclaredActivity, LabelsBeyondABareNameAreRefusedWhole) {
    const char* refused[] = {"example.org/path", "example.org?q=1", "example.org#top", "https://example.org",
                             "a\\b",             "two words",       "tab\there",       "new\nline"};
    for (const char* label : refused) EXPECT_EQ(agent::clean_label(label), "") << label;
    EXPECT_EQ(agent::clean_label("..example.org."), "example.org");
    EXPECT_EQ(agent::clean_label(std::string(120, 'a')), std::string(120, 'a'));
    EXPECT_EQ(agent::clean_label(std::string(121, 'a')), "");
    EXPECT_EQ(agent::clean_label("Report Q3"), "");
    EXPECT_EQ(agent::clean_label("Résumé.docx"), "Résumé.docx");

    const json r = report(json::array({entry("example.org/secret", 60), entry("fine.org", 30)}));
    EXPECT_EQ(r["accepted"], 1);
    EXPECT_EQ(r["refused"], 1);
    EXPECT_EQ(file().dump().find("secret"), std::string::npos) << "a refused label is never stored";
}

TEST_F(DeclaredActivity, ReportsAddUpInOneBucketPerThingDayAndSource) {
    for (int i = 0; i < 3; ++i) report(json::array({entry("example.org", 100)}));
    report(json::array({entry("example.org", 40)}), "firefox");
    ASSERT_EQ(store->count(), 2u);
    const auto top = store->top();
    EXPECT_EQ(top[0].source, "chrome");
    EXPECT_EQ(top[0].seconds, 300);
    EXPECT_EQ(top[0].reports, 3);
    EXPECT_EQ(store->seconds_for("example.org"), 340);
    EXPECT_EQ(store->seconds_for("example.org", {}, "firefox"), 40);
    EXPECT_EQ(store->seconds_for("example.org/x"), 0);
    EXPECT_EQ(store->sources(), (std::vector<std::string>{"chrome", "firefox"}));
}

TEST_F(DeclaredActivity, SecondsAreCheckedAndCapped) {
    const json r = report(json::array({entry("a.org", 0), entry("b.org", -5), entry("c.org", 100000),
                                       json{{"label", "d.org"}, {"seconds", "lots"}}, "not an object"}));
    EXPECT_EQ(r["accepted"], 1);
    EXPECT_EQ(r["refused"], 4);
    EXPECT_EQ(store->seconds_for("c.org"), 86400);
}

TEST_F(DeclaredActivity, OnlyTheFirst300EntriesAreRead) {
    json entries = json::array();
    for (int i = 0; i < 305; ++i) entries.push_back(entry("site" + std::to_string(i) + ".org", 1));
    const json r = report(entries);
    EXPECT_EQ(r["accepted"], 300);
    EXPECT_EQ(r["refused"], 5);
}

TEST_F(DeclaredActivity, WindowsAreSwappedDefaultedAndFiledUnderTheDayTheyEnded) {
    const double t = clock.now();
    json r = report(json::array({entry("a.org", 10)}), "chrome", t - 100, t - 400);
    EXPECT_EQ(r["window_seconds"], 300);
    r = report(json::array({entry("a.org", 10)}));
    EXPECT_EQ(r["window_seconds"], 0);
    EXPECT_EQ(r["date"], "2026-03-10");
    const double midnight = QDateTime(QDate(2026, 3, 11), QTime(0, 0)).toSecsSinceEpoch();
    r = report(json::array({entry("late.org", 600)}), "chrome", midnight - 590, midnight + 10);
    EXPECT_EQ(r["date"], "2026-03-11");
    EXPECT_EQ(store->seconds_for("late.org", "2026-03-11"), 600);
    EXPECT_EQ(r["day_total_seconds"], 600.0);
}

TEST_F(DeclaredActivity, ClaimsStayFreshFiveMinutesAndGoFromTheFileAfterTwenty) {
    report(json::array(), "chrome", 0, 0, json{{"label", "docs.org"}});
    clock.advance(60);
    report(json::array({entry("a.org", 5)}));  // no current: the claim stays
    ASSERT_EQ(store->current().size(), 1u);
    EXPECT_EQ(store->current()[0].label, "docs.org");
    EXPECT_EQ(store->current()[0].kind, "site");
    clock.advance(241);
    EXPECT_TRUE(store->current().empty());
    EXPECT_EQ(file()["current"].size(), 1u);
    clock.advance(900);
    report(json::array({entry("a.org", 5)}));
    EXPECT_EQ(file()["current"].size(), 0u);
    EXPECT_EQ(store->last_report_at("chrome"), clock.now());
}

TEST_F(DeclaredActivity, ADayKeepsAtMost600BucketsDroppingTheSmallest) {
    json entries = json::array();
    for (int i = 0; i < 300; ++i) entries.push_back(entry("a" + std::to_string(i) + ".org", 10 + i));
    report(entries);
    entries = json::array();
    for (int i = 0; i < 300; ++i) entries.push_back(entry("b" + std::to_string(i) + ".org", 1000 + i));
    report(entries);
    EXPECT_EQ(store->count(), 600u);
    report(json::array({entry("new.org", 5000)}));
    EXPECT_EQ(store->count(), 600u);
    EXPECT_EQ(store->seconds_for("a0.org"), 0) << "the bucket with the fewest seconds went";
    EXPECT_EQ(store->seconds_for("new.org"), 5000);
}

TEST_F(DeclaredActivity, ForgettingOneBrowserLeavesTheOthers) {
    report(json::array({entry("a.org", 5), entry("b.org", 5)}), "chrome", 0, 0, json{{"label", "a.org"}});
    report(json::array({entry("a.org", 5)}), "firefox", 0, 0, json{{"label", "a.org"}});
    QSignalSpy changed(store.get(), &DeclaredActivityStore::changed);
    EXPECT_EQ(store->forget_source("chrome"), 2u);
    EXPECT_EQ(store->forget_source("chrome"), 0u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->sources(), std::vector<std::string>{"firefox"});
    EXPECT_EQ(store->current().size(), 1u);
    EXPECT_EQ(store->last_report_at("chrome"), 0);
    EXPECT_GT(store->last_report_at("firefox"), 0);
}

TEST_F(DeclaredActivity, ThirtyDaysAreKept) {
    report(json::array({entry("old.org", 5)}));
    clock.set_local(QDateTime(QDate(2026, 4, 9), QTime(14, 0)));  // 30 days on
    restart();
    EXPECT_EQ(store->count("2026-03-10"), 1u);
    clock.set_local(QDateTime(QDate(2026, 4, 10), QTime(14, 0)));
    restart();
    EXPECT_EQ(store->count("2026-03-10"), 0u);
    EXPECT_TRUE(file()["buckets"].empty()) << "a load that pruned rewrites the file";
}

TEST_F(DeclaredActivity, ASourceIsRequiredAndARefusalChangesNothing) {
    const json r = store->record("  !!! ", json::array({entry("a.org", 5)}));
    EXPECT_EQ(r, json({{"ok", false}, {"reason", "source is required"}, {"accepted", 0}, {"refused", 0}, {"seconds", 0.0}}));
    EXPECT_EQ(store->count(), 0u);
}

TEST_F(DeclaredActivity, HumanDurations) {
    const struct {
        json in;
        const char* out;
    } cases[] = {{0, "0 sec"},       {59, "59 sec"},          {60, "1 min"},           {125, "2 min"},
                 {3600, "1 hour"},   {3660, "1 hour 1 min"},  {7200, "2 hours"},       {7500, "2 hours 5 min"},
                 {-5, "0 sec"},      {"abc", "0 min"}};
    for (const auto& c : cases) EXPECT_EQ(agent::humanize_seconds(c.in), c.out) << c.in.dump();
}

TEST_F(DeclaredActivity, TheFileHasItsShapeAndIsWrittenThroughTheSecureStore) {
    report(json::array({entry("a.org", 12.34)}), "chrome", 0, 0, json{{"label", "a.org"}});
    const json saved = file();
    std::vector<std::string> keys;
    for (auto it = saved.begin(); it != saved.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"buckets", "current", "last_report"}));
    EXPECT_EQ(saved["buckets"][0]["seconds"], 12.3);

    ConfigManager config(std::string(), json::object());
    configure(&config);
    config.set({"settings", "encrypt_local_data"}, true);
    report(json::array({entry("b.org", 5)}));
    store->flush();
    const std::string raw = read_bytes(path).toStdString();
    configure(nullptr);
    EXPECT_EQ(raw.substr(0, MAGIC.size()), MAGIC);
    EXPECT_EQ(raw.find("b.org"), std::string::npos);
}

TEST_F(DeclaredActivity, AnUnreadableFileIsSetAside) {
    store.reset();
    QDir().mkpath(QString::fromStdString(dir.file("data")));
    write_bytes(path, "{ nope");
    LogCapture logs;
    store = std::make_unique<DeclaredActivityStore>(path);
    EXPECT_EQ(store->count(), 0u);
    EXPECT_EQ(read_bytes(path + ".bad").toStdString(), "{ nope");
    EXPECT_EQ(logs.warnings("Declared activity unreadable ("), 1);
}

TEST_F(DeclaredActivity, ReadsOnAnotherThreadNeverSeeAMapBeingChanged) {
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            (void)store->seconds_for("a.org");
            (void)store->current();
            (void)store->total_seconds();
        }
    });
    for (int i = 0; i < 200; ++i) report(json::array({entry("s" + std::to_string(i % 50) + ".org", 1)}));
    done = true;
    reader.join();
    EXPECT_EQ(store->total_seconds(), 200);
}

TEST_F(DeclaredActivity, ChangedIsEmittedAfterTheLockIsReleased) {
    bool could_read = false;
    QObject::connect(store.get(), &DeclaredActivityStore::changed, [&] {
        // From another thread, so a held lock would keep it waiting.
        std::thread reader([&] {
            (void)store->count();
            could_read = true;
        });
        reader.join();
    });
    report(json::array({entry("a.org", 5)}));
    EXPECT_TRUE(could_read);
}

TEST_F(DeclaredActivity, LogLinesCarryCountsNeverLabels) {
    LogCapture logs;
    report(json::array({entry("private-site.org", 90), entry("bad/label", 5)}), "chrome", clock.now() - 120, clock.now());
    EXPECT_FALSE(logs.mentions("private-site"));
    EXPECT_FALSE(logs.mentions("bad/label"));
    EXPECT_EQ(logs.infos("declared activity from chrome: 1 entr(ies), 1 refused, 90 second(s) over a 120 second window"), 1);
}

}  // namespace
}  // namespace orvane::test
