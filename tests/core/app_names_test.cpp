#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/app_names.h"

namespace an = orvane::app_names;
using orvane::json;

class AppNames : public ::testing::Test {
protected:
    void SetUp() override { an::forget_learned(); }
    void TearDown() override { an::forget_learned(); }
};

TEST_F(AppNames, StemTidyAndDisplayName) {
    const struct { const char* in; const char* stem; const char* tidy; const char* name; } cases[] = {
        {"\"C:\\Apps\\Chrome.EXE\"", "chrome", "Chrome", "Google Chrome"},
        {"steamwebhelper.exe", "steamwebhelper", "Steamwebhelper", "Steam"},
        {"starbound.exe", "starbound", "Starbound", "Starbound"},
        {"work_timer", "work_timer", "Work Timer", "Work Timer"},
        {"C:\\Apps\\my-tool.EXE", "my-tool", "My Tool", "My Tool"},
        {"SkyNote.app", "skynote", "SkyNote", "SkyNote"},
        {"/usr/bin/Battle.net", "battle.net", "Battle.net", "Battle.net"},
        {"  __  ", "__", "__", "__"},  // nothing left after tidying: the trimmed input
        {"", "", "", ""},
        {"   ", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(an::stem(c.in), c.stem) << c.in;
        EXPECT_EQ(an::tidy(c.in), c.tidy) << c.in;
        EXPECT_EQ(an::app_name(c.in), c.name) << c.in;
    }
    EXPECT_EQ(an::shown_name("   "), "");
    EXPECT_EQ(an::shown_name("x"), "X");
}

TEST_F(AppNames, SitesAreToldFromPrograms) {
    EXPECT_TRUE(an::looks_like_site("example.com"));
    EXPECT_TRUE(an::looks_like_site("Example.COM/Some/Path?q=1"));
    EXPECT_TRUE(an::looks_like_site("battle.net"));
    EXPECT_FALSE(an::looks_like_site("chrome"));
    EXPECT_FALSE(an::looks_like_site("tool.exe"));
    EXPECT_FALSE(an::looks_like_site("my site.com"));
    EXPECT_FALSE(an::looks_like_site(""));
    EXPECT_EQ(an::name_or_site("News.Example.com/World/Today"), "news.example.com/world/today");
    EXPECT_EQ(an::name_or_site("Battle.net"), "battle.net");
    EXPECT_EQ(an::name_or_site("chrome.exe"), "Google Chrome");
}

TEST_F(AppNames, LearningLabelsFollowsItsLimits) {
    an::remember("C:\\Tools\\qf.exe", "  Quest   Forge ");
    EXPECT_EQ(an::known_name("qf"), "Quest Forge");
    EXPECT_EQ(an::app_name("qf.exe"), "Quest Forge");
    an::remember("qf", "Quest Forge Deluxe");  // a new label replaces the old and empties the cache
    EXPECT_EQ(an::app_name("qf.exe"), "Quest Forge Deluxe");

    an::remember("long", std::string(41, 'a'));
    an::remember("empty", "   ");
    an::remember("chrome", "chrome.exe");
    an::remember("chrome", "My Browser");  // the fixed table always wins
    EXPECT_EQ(an::known_name("long"), "");
    EXPECT_EQ(an::known_name("empty"), "");
    EXPECT_EQ(an::known_name("chrome"), "Google Chrome");
    an::remember("forty", std::string(40, 'b'));
    EXPECT_EQ(an::known_name("forty"), std::string(40, 'b'));
    an::remember("uni", "Ünïcödé Ñame äöü éèê ÀÁÂ ÇÐØ ŒŠŽ ÿþ");  // 35 code points, more bytes
    EXPECT_EQ(an::known_name("uni"), "Ünïcödé Ñame äöü éèê ÀÁÂ ÇÐØ ŒŠŽ ÿþ");

    an::load_labels(json{{"foo.exe", "Foo Studio"}, {"bar", 3}});
    an::load_labels(json::array({"ignored"}));
    EXPECT_EQ(an::known_name("foo"), "Foo Studio");
    EXPECT_EQ(an::known_name("bar"), "3");
    an::forget_learned();
    EXPECT_EQ(an::known_name("foo"), "");
}

TEST_F(AppNames, RowNamesTellSharedNamesApart) {
    EXPECT_EQ(an::row_names({"chrome", "msedge", "mytool"}),
              (std::vector<std::string>{"Google Chrome", "Microsoft Edge", "mytool"}));
    EXPECT_EQ(an::row_names({"chrome", "chrome.exe"}),
              (std::vector<std::string>{"Google Chrome (chrome)", "Google Chrome (chrome)"}));
    EXPECT_EQ(an::row_names({"steam", "steamwebhelper.exe", "pwsh"}),
              (std::vector<std::string>{"Steam (steam)", "Steam (steamwebhelper)", "PowerShell"}));
}

TEST_F(AppNames, CacheStartsAgainAtItsLimitWithoutChangingAnswers) {
    for (int i = 0; i < 1024; ++i) an::app_name("tool_" + std::to_string(i));
    EXPECT_EQ(an::cache_size(), 1024u);
    EXPECT_EQ(an::app_name("one_more"), "One More");
    EXPECT_EQ(an::cache_size(), 1u);
    EXPECT_EQ(an::app_name("tool_5"), "Tool 5");
}

TEST_F(AppNames, ThreadsShareTheCacheSafely) {
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([t] {
            for (int i = 0; i < 3000; ++i) {
                if (t == 0 && i % 100 == 0) an::remember("shared", "Shared " + std::to_string(i));
                EXPECT_FALSE(an::app_name("p" + std::to_string(i % 1500)).empty());
            }
        });
    for (auto& t : ts) t.join();
}

TEST_F(AppNames, ALabelLearnedDuringALookUpIsNotHiddenByTheOldName) {
    // Look-ups racing a learned label must not put the old name back into the cache.
    for (int round = 0; round < 50; ++round) {
        std::atomic<bool> done{false};
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t)
            readers.emplace_back([&] {
                while (!done) an::app_name("racer.exe");
            });
        for (int i = 0; i < 300; ++i) an::remember("racer", "Racer " + std::to_string(round) + "-" + std::to_string(i));
        done = true;
        for (auto& t : readers) t.join();
        ASSERT_EQ(an::app_name("racer.exe"), "Racer " + std::to_string(round) + "-299") << round;
    }
}
