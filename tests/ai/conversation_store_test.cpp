#include "ai/conversation_store.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>

#include "ai/custom_instructions.h"
#include "core/clock.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "fakes/test_util.h"

namespace orvane::ai {
namespace {

class ConversationTest : public ::testing::Test {
protected:
    ConversationTest() : scoped_(clk_) {}
    // The file once every change so far is written.
    static std::string file_text(ConversationStore& store, const std::string& path) {
        store.flush();
        return test::read_bytes(path).toStdString();
    }
    void write_messages(int n, const std::string& extra = "") {
        json doc = {{"messages", json::array()}};
        for (int i = 0; i < n; ++i)
            doc["messages"].push_back({{"role", i % 2 ? "assistant" : "user"}, {"content", "m" + std::to_string(i)}, {"ts", 1.0 * i}});
        std::string text = doc.dump();
        if (!extra.empty()) text.insert(text.size() - 2, "," + extra);
        std::filesystem::create_directories(dir_.file("sub"));
        test::write_bytes(path_, QByteArray::fromStdString(text));
    }

    ManualClock clk_{1765000000.5};
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("sub/conversation.json");
};

TEST_F(ConversationTest, FileIsSpacedCompactUtf8ByteForByte) {
    ConversationStore store(path_);
    store.add("user", "Caf\xc3\xa9 \"now\"");
    clk_.advance(2);
    store.add("assistant", "Sure: a, b");
    const std::string expected =
        "{\"messages\": [{\"role\": \"user\", \"content\": \"Caf\xc3\xa9 \\\"now\\\"\", \"ts\": 1765000000.5}, "
        "{\"role\": \"assistant\", \"content\": \"Sure: a, b\", \"ts\": 1765000002.5}]}";
    EXPECT_EQ(file_text(store, path_), expected);
}

TEST_F(ConversationTest, AddKeepsNewestHundredAndSignalsAfterSave) {
    ConversationStore store(path_);
    QSignalSpy added(&store, &ConversationStore::message_added);
    for (int i = 0; i < 101; ++i) store.add("user", "m" + std::to_string(i));
    EXPECT_EQ(store.size(), 100u);
    EXPECT_EQ(store.all().front()["content"], "m1");
    EXPECT_EQ(added.count(), 101);
    store.flush();
    ConversationStore again(path_);
    EXPECT_EQ(again.size(), 100u);
    EXPECT_EQ(again.all().back()["content"], "m100");
    EXPECT_THROW(store.add("system", "x"), std::invalid_argument);
    EXPECT_EQ(store.size(), 100u);
}

TEST_F(ConversationTest, LoadKeepsNewestHundredValidChatMessages) {
    write_messages(150, R"({"role": "system", "content": "s"}, {"role": "user", "content": [1]}, 7, {"role": "user", "content": "last", "extra": 1})");
    ConversationStore store(path_);
    ASSERT_EQ(store.size(), 100u);
    EXPECT_EQ(store.all().front()["content"], "m51");
    EXPECT_EQ(store.all().back(), json({{"role", "user"}, {"content", "last"}, {"extra", 1}}));
}

TEST_F(ConversationTest, UnreadableFilesAreSetAsideBeforeAnyWrite) {
    std::filesystem::create_directories(dir_.file("sub"));
    for (const QByteArray& bad : {QByteArray("{not json"), QByteArray("[1, 2]"), QByteArray("{\"messages\": \"\xff\"}")}) {
        SCOPED_TRACE(bad.toStdString());
        test::write_bytes(path_, bad);
        test::LogCapture cap;
        ConversationStore store(path_);
        EXPECT_EQ(store.size(), 0u);
        // Each damaged file is kept beside the earlier ones, the newest last.
        ASSERT_FALSE(damaged_copies(path_).empty());
        const std::string copy = damaged_copies(path_).back();
        EXPECT_EQ(test::read_bytes(copy), bad);
        EXPECT_EQ(cap.warnings("Conversation history unreadable ("), 1);
        store.add("user", "hi");
        store.flush();
        EXPECT_EQ(test::read_bytes(copy), bad);
    }
}

TEST_F(ConversationTest, UndecryptableFileIsMovedAsideNotOverwritten) {
    std::filesystem::create_directories(dir_.file("sub"));
    const QByteArray enc = QByteArray("ORVANE-ENC1\n") + QByteArray("\x50\x4b\x03\x04 ciphertext", 15);
    test::write_bytes(path_, enc);
    ConversationStore store(path_);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(test::read_bytes(path_), enc);  // nothing written at load
    store.add("user", "hi");
    store.flush();
    EXPECT_EQ(test::read_bytes(path_ + ".undecryptable"), enc);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".bad"));
}

TEST_F(ConversationTest, ReadersAndTruncation) {
    ConversationStore store(path_);
    for (int i = 0; i < 5; ++i) store.add(i % 2 ? "assistant" : "user", "m" + std::to_string(i));
    EXPECT_TRUE(store.recent(0).empty());
    EXPECT_TRUE(store.recent(-1).empty());
    ASSERT_EQ(store.recent(2).size(), 2u);
    EXPECT_EQ(store.recent(2)[0]["content"], "m3");
    EXPECT_EQ(store.recent(9).size(), 5u);
    const auto api = store.for_api(2);
    ASSERT_EQ(api.size(), 2u);
    EXPECT_EQ(api[0], json({{"role", "assistant"}, {"content", "m3"}}));

    QSignalSpy cleared(&store, &ConversationStore::cleared);
    store.flush();
    const auto writes = store.writer().writes();
    store.truncate_to(5);
    store.truncate_to(9);
    store.flush();
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(store.writer().writes(), writes);  // nothing saved
    store.truncate_to(3);
    EXPECT_EQ(cleared.count(), 1);
    store.flush();
    EXPECT_EQ(ConversationStore(path_).size(), 3u);
    store.truncate_to(-2);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(cleared.count(), 2);
    store.add("user", "x");
    store.clear();
    EXPECT_EQ(cleared.count(), 3);
    EXPECT_EQ(file_text(store, path_), "{\"messages\": []}");
}

namespace ci = custom_instructions;

TEST(CustomInstructions, SplitMergesRepeatedHeadingsAtFirstPlace) {
    const std::string text = "I like mornings.\n\n## Role\ndesigner\n## Hours:\n4\n##Not a heading\n### nor this\n## role:  \r\nengineer\n##   \nstill hours";
    const auto parts = ci::split(text);
    EXPECT_EQ(parts.free_text, "I like mornings.");
    ASSERT_EQ(parts.stanzas.size(), 2u);
    EXPECT_EQ(parts.stanzas[0], ci::Stanza("Role", "engineer\n##   \nstill hours"));
    EXPECT_EQ(parts.stanzas[1], ci::Stanza("Hours", "4\n##Not a heading\n### nor this"));
    EXPECT_EQ(ci::stanza(text, " ROLE "), "engineer\n##   \nstill hours");
    EXPECT_EQ(ci::stanza(text, "Window"), "");
    EXPECT_EQ(ci::free_text("no headings\nat all "), "no headings\nat all");
}

TEST(CustomInstructions, SettingStanzasAndFreeText) {
    std::string t = ci::set_stanza("", "Role", "designer");
    EXPECT_EQ(t, "## Role\ndesigner");
    EXPECT_EQ(ci::set_stanza(t, "Role", "designer"), t);
    EXPECT_EQ(ci::set_stanza(t, "role", "  "), t);  // an empty answer keeps the old one
    t = ci::set_stanza(t, " Window ", " 9-11 ");
    EXPECT_EQ(t, "## Role\ndesigner\n\n## Window\n9-11");
    t = ci::set_stanza(t, "ROLE", "writer");
    EXPECT_EQ(t, "## Role\nwriter\n\n## Window\n9-11");

    t = ci::set_free_text(t, "Be brief.");
    EXPECT_EQ(t, "Be brief.\n\n## Role\nwriter\n\n## Window\n9-11");
    EXPECT_EQ(ci::set_free_text(t, "Be brief."), t);
    t = ci::set_free_text(t, "Be kind.\n## Window\nafternoons\n## Pets\n\n## Goal\nship");
    EXPECT_EQ(t, "Be kind.\n\n## Role\nwriter\n\n## Window\nafternoons\n\n## Goal\nship");
    // A stanza with an empty body read from the text is not written.
    EXPECT_EQ(ci::render("", {{"A", ""}, {"B", "b"}}), "## B\nb");
}

}  // namespace
}  // namespace orvane::ai
