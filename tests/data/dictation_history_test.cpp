#include "data/dictation_history.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <memory>

#include "capture_fixture.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"

namespace orvane {
namespace {

constexpr double kDay = 86400.0;

class HistoryTest : public capture_test::CaptureTest {
public:  // the edge-case table reaches in from lambdas
    DictationHistory& history() {
        if (!history_) history_ = std::make_unique<DictationHistory>(path_, config_.get());
        return *history_;
    }
    DictationHistory& restart() {
        history_.reset();
        return history();
    }
    std::string file_text() const {
        if (history_) history_->flush();
        return test::read_bytes(path_).toStdString();
    }
    std::vector<std::string> texts(std::optional<int> limit = std::nullopt) {
        std::vector<std::string> out;
        for (const DictationEntry& e : history().items(limit)) out.push_back(e.text);
        return out;
    }
    void use_config(bool enabled) {
        config_ = std::make_unique<ConfigManager>(dir_.file("config.json"), default_config());
        settings::dictation_history_enabled.set(*config_, enabled);
    }

    std::string path_;
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<DictationHistory> history_;
};

TEST_F(HistoryTest, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(HistoryTest&)> run;
    };
    const std::vector<Case> cases = {
        {"the same text within 3 s is kept once",
         [](HistoryTest& t) {
             const auto first = t.history().add("  call the dentist ");
             ASSERT_TRUE(first);
             EXPECT_EQ(first->text, "call the dentist");
             EXPECT_EQ(first->id.size(), 36u);
             t.clk_.advance(2.9);
             EXPECT_FALSE(t.history().add("call the dentist"));
             EXPECT_TRUE(t.history().add("call the dentist now"));
             EXPECT_EQ(t.history().count(), 2u);
             t.clk_.advance(0.1);
             EXPECT_FALSE(t.history().add("call the dentist now"));  // still the newest, 0.1 s old
             t.clk_.advance(3.0);
             EXPECT_TRUE(t.history().add("call the dentist now"));
             EXPECT_EQ(t.history().count(), 3u);
         }},
        {"20000 characters are kept, 20001 and blanks are not",
         [](HistoryTest& t) {
             std::string longest;
             for (int i = 0; i < 20000; ++i) longest += "é";  // characters, not bytes
             EXPECT_TRUE(t.history().add(longest));
             EXPECT_FALSE(t.history().add(longest + "x"));
             EXPECT_FALSE(t.history().add(" \n\t "));
             EXPECT_FALSE(t.history().add(""));
             EXPECT_EQ(t.history().count(), 1u);
         }},
        {"the 501st entry drops the oldest",
         [](HistoryTest& t) {
             for (int i = 0; i < 501; ++i) {
                 t.clk_.advance(1);
                 ASSERT_TRUE(t.history().add("milk " + std::to_string(i)));
             }
             EXPECT_EQ(t.history().count(), 500u);
             EXPECT_EQ(t.texts(1), std::vector<std::string>{"milk 500"});
             EXPECT_EQ(t.history().items().back().text, "milk 1");
             EXPECT_EQ(json::parse(t.file_text())["entries"].size(), 500u);
         }},
        {"an entry older than 30 days goes at the next write and at the next load",
         [](HistoryTest& t) {
             t.history().add("orchid");
             t.clk_.advance(29 * kDay);
             t.history().add("milk");
             t.history().flush();
             t.clk_.advance(2 * kDay);
             EXPECT_EQ(t.restart().count(), 1u);  // pruned at load, and saved at once
             EXPECT_EQ(json::parse(t.file_text())["entries"].size(), 1u);
             t.clk_.advance(28 * kDay);  // "milk" is 30 days old: still kept
             t.history().add("dentist");
             EXPECT_EQ(t.history().count(), 2u);
             t.clk_.advance(kDay);
             t.history().add("orchid again");
             t.history().remove(t.history().items(1)[0].id);
             EXPECT_EQ(t.texts(), std::vector<std::string>{"dentist"});
         }},
        {"a backdated entry lands in its place by time",
         [](HistoryTest& t) {
             const double now = t.clk_.now();
             t.history().add("first");
             t.clk_.advance(10);
             t.history().add("third");
             const auto middle = t.history().add("second", now + 5);
             ASSERT_TRUE(middle);
             EXPECT_EQ(middle->at, now + 5);
             EXPECT_EQ(t.texts(), (std::vector<std::string>{"third", "second", "first"}));
             // A sample older than the keep time goes at once, yet is answered.
             EXPECT_TRUE(t.history().add("ancient", now - 40 * kDay));
             EXPECT_EQ(t.history().count(), 3u);
         }},
        {"items with a limit",
         [](HistoryTest& t) {
             for (const char* s : {"a", "b", "c"}) {
                 t.clk_.advance(1);
                 t.history().add(s);
             }
             EXPECT_TRUE(t.history().items(0).empty());
             EXPECT_TRUE(t.history().items(-5).empty());
             EXPECT_EQ(t.texts(2), (std::vector<std::string>{"c", "b"}));
             EXPECT_EQ(t.texts(99).size(), 3u);
         }},
        {"search trims and ignores case",
         [](HistoryTest& t) {
             t.history().add("well hello there");
             t.clk_.advance(5);
             t.history().add("orchid");
             const auto found = t.history().search("  HELLO ");
             ASSERT_EQ(found.size(), 1u);
             EXPECT_EQ(found[0].text, "well hello there");
             EXPECT_EQ(t.history().search("").size(), 2u);
             EXPECT_EQ(t.history().search("МОСКВА").size(), 0u);
         }},
        {"remove and clear",
         [](HistoryTest& t) {
             const auto e = t.history().add("milk");
             EXPECT_FALSE(t.history().remove(""));
             EXPECT_FALSE(t.history().remove("nope"));
             EXPECT_TRUE(t.history().remove(e->id));
             EXPECT_FALSE(t.history().remove(e->id));
             t.history().flush();
             const auto writes = t.history().writer().writes();
             EXPECT_EQ(t.history().clear(), 0u);
             t.history().flush();
             EXPECT_EQ(t.history().writer().writes(), writes + 1);  // saved even when empty
             t.history().add("a");
             t.clk_.advance(1);
             t.history().add("b");
             EXPECT_EQ(t.history().clear(), 2u);
             EXPECT_EQ(t.restart().count(), 0u);
         }},
        {"with history off nothing is kept and the file is not touched",
         [](HistoryTest& t) {
             t.use_config(false);
             EXPECT_FALSE(t.history().enabled());
             EXPECT_FALSE(t.history().add("dentist"));
             EXPECT_FALSE(DictationHistory::record(&t.history(), "dentist"));
             t.history().flush();
             EXPECT_FALSE(exists(t.path_));
             settings::dictation_history_enabled.set(*t.config_, true);
             EXPECT_TRUE(DictationHistory::record(&t.history(), "dentist"));
             EXPECT_FALSE(DictationHistory::record(nullptr, "orchid"));
             EXPECT_EQ(t.history().count(), 1u);
         }},
        {"a file of one brace is set aside and the history starts empty",
         [](HistoryTest& t) {
             write_file(t.path_, "{");
             EXPECT_EQ(t.history().count(), 0u);
             EXPECT_EQ(test::read_bytes(t.path_ + ".bad"), "{");
             t.history().add("orchid");
             EXPECT_EQ(test::read_bytes(t.path_ + ".bad"), "{");
             EXPECT_EQ(t.restart().count(), 1u);
         }},
        {"a time that is no number makes the file unreadable",
         [](HistoryTest& t) {
             const QByteArray bad = R"({"entries": [{"id": "a", "text": "milk", "at": "yesterday"}]})";
             write_file(t.path_, bad);
             EXPECT_EQ(t.history().count(), 0u);
             EXPECT_EQ(test::read_bytes(t.path_ + ".bad"), bad);
         }},
        {"load: text as a text, fresh ids, no time means gone, {} and blanks are empty",
         [](HistoryTest& t) {
             const double now = t.clk_.now();
             write_file(t.path_, QByteArray::fromStdString(
                                     json{{"entries",
                                           {{{"id", ""}, {"text", " orchid "}, {"at", now - 10}},
                                            {{"text", 42}, {"at", now - 5}, {"extra", 1}},
                                            {{"id", "x"}, {"text", ""}, {"at", now}},
                                            json("milk"),
                                            {{"id", "old"}, {"text", "dentist"}}}}}
                                         .dump()));
             const auto items = t.history().items();
             ASSERT_EQ(items.size(), 2u);
             EXPECT_EQ(items[0].text, "42");
             EXPECT_EQ(items[1].text, " orchid ");  // not trimmed at load
             EXPECT_EQ(items[1].id.size(), 36u);
             EXPECT_EQ(json::parse(t.file_text())["entries"].size(), 2u);  // the timeless one went at once
             // What was left out is in the file as it was, kept aside first.
             EXPECT_TRUE(exists(t.path_ + ".bad"));
             QFile::remove(QString::fromStdString(t.path_ + ".bad"));
             for (const char* text : {"{}", "   "}) {
                 write_file(t.path_, text);
                 EXPECT_EQ(t.restart().count(), 0u);
                 EXPECT_FALSE(exists(t.path_ + ".bad"));
             }
         }},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = fresh_path("edge" + std::to_string(++k), "dictation_history.json");
        history_.reset();
        config_.reset();
        c.run(*this);
    }
}

TEST_F(HistoryTest, FileFormIsOrderedIndentedAndKeepsNonAscii) {
    path_ = fresh_path("form", "dictation_history.json");
    clk_.set(1765000000.0);
    const auto older = history().add("Москва — orchid");
    clk_.set(1765000004.5);
    const auto newer = history().add("milk \"2\"");
    const std::string expected = R"({
  "entries": [
    {
      "id": ")" + newer->id + R"(",
      "text": "milk \"2\"",
      "at": 1765000004.5
    },
    {
      "id": ")" + older->id + R"(",
      "text": "Москва — orchid",
      "at": 1765000000.0
    }
  ]
})";
    EXPECT_EQ(file_text(), expected);
    EXPECT_EQ(restart().document_text(), expected);
}

TEST_F(HistoryTest, LimitsCanBeSwitchedOff) {
    path_ = fresh_path("limits", "dictation_history.json");
    DictationHistory h(path_, nullptr, 0, 0, 5);
    EXPECT_TRUE(h.enabled());
    EXPECT_TRUE(h.add("a", clk_.now() - 400 * kDay));
    EXPECT_FALSE(h.add("123456"));
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(h.add(std::to_string(i), clk_.now() + i));
    EXPECT_EQ(h.count(), 601u);
}

}  // namespace
}  // namespace orvane
