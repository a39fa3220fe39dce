#include "ai/profile_store.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>

#include "core/clock.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "fakes/test_util.h"

namespace orvane::ai {
namespace {

class ProfileTest : public ::testing::Test {
protected:
    ProfileTest() : scoped_(clk_) {}
    ProfileStore& store() {
        if (!store_) store_ = std::make_unique<ProfileStore>(path_);
        return *store_;
    }
    ProfileStore& restart() {
        if (store_) store_->flush();
        store_.reset();
        return store();
    }
    std::string file_text() {
        if (store_) store_->flush();
        return test::read_bytes(path_).toStdString();
    }
    std::string memory_id(const std::string& content) {
        for (const auto& m : store().memory_items(std::nullopt))
            if (m.content == content) return m.id;
        return {};
    }

    ManualClock clk_{1765000000.5};
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("data/profile.json");
    std::unique_ptr<ProfileStore> store_;
};

TEST_F(ProfileTest, FileFormHasTwoKeysInFieldOrderIndentedUtf8) {
    store().update_profile({{"display_name", "Zo\xc3\xab"}, {"productive_apps", json::array({"code"})}, {"no_such_field", 1}});
    clk_.advance(1);
    store().add_memory("preference", "  Mornings are for deep work  ");
    const json doc = json::parse(file_text());
    std::vector<std::string> keys;
    for (const auto& [k, v] : doc.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"profile", "memory"}));
    std::vector<std::string> fields;
    for (const auto& [k, v] : doc["profile"].items()) fields.push_back(k);
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "id", "account_id", "created_at", "updated_at", "onboarding_completed", "display_name",
                          "primary_purpose", "long_term_goals", "computer_goals", "common_distractions",
                          "productive_apps", "distracting_apps", "preferred_coaching_tone", "strictness_preference",
                          "privacy_preferences", "user_custom_instructions", "heard_from", "heard_from_detail",
                          "user_permanent_allowlist"}));
    std::vector<std::string> memory_fields;
    for (const auto& [k, v] : doc["memory"][0].items()) memory_fields.push_back(k);
    EXPECT_EQ(memory_fields, (std::vector<std::string>{"id", "created_at", "updated_at", "type", "content", "source",
                                                       "confidence", "status", "last_used_at"}));
    EXPECT_EQ(doc["memory"][0]["content"], "Mornings are for deep work");
    EXPECT_EQ(doc["profile"]["account_id"], nullptr);
    EXPECT_EQ(doc["profile"]["privacy_preferences"],
              json::parse(R"({"screenshot_analysis": true, "store_screenshots": false, "active_app_tracking": true,
                              "window_title_tracking": true, "store_summaries": true})"));
    // Indented by two, UTF-8 as itself, exactly as the whole document dumps.
    EXPECT_EQ(file_text(), doc.dump(2));
    EXPECT_NE(file_text().find("\"display_name\": \"Zo\xc3\xab\""), std::string::npos);
    EXPECT_EQ(file_text().rfind("{\n  \"profile\": {\n    \"id\": \"", 0), 0u);
}

TEST_F(ProfileTest, UnknownKeysLoadAndVanishAtTheNextChange) {
    std::filesystem::create_directories(dir_.file("data"));
    test::write_bytes(path_, R"({"profile": {"id": "p-1", "display_name": "Ana", "mood": "sunny"},
                                 "memory": [{"id": "m-1", "content": "likes tea", "extra": 2}, 7, "x"], "other": 1})");
    EXPECT_EQ(store().profile_record().display_name, "Ana");
    EXPECT_EQ(store().profile_record().id, "p-1");
    ASSERT_EQ(store().memory_items().size(), 1u);
    EXPECT_EQ(store().memory_items()[0].content, "likes tea");
    EXPECT_NE(file_text().find("sunny"), std::string::npos);  // nothing written at load
    store().complete_onboarding();
    const std::string text = file_text();
    EXPECT_EQ(text.find("sunny"), std::string::npos);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_EQ(text.find("other"), std::string::npos);
    EXPECT_TRUE(restart().is_onboarded());
}

TEST_F(ProfileTest, UnreadableFileIsSetAsideBeforeAnyWrite) {
    std::filesystem::create_directories(dir_.file("data"));
    for (const QByteArray& bad :
         {QByteArray("{broken"), QByteArray("[]"), QByteArray("{\"profile\": 5}"), QByteArray("\xff\xfe{}")}) {
        SCOPED_TRACE(bad.toStdString());
        test::write_bytes(path_, bad);
        test::LogCapture log;
        ProfileStore& s = restart();
        // Each damaged file is kept beside the earlier ones, the newest last.
        ASSERT_FALSE(damaged_copies(path_).empty());
        const std::string copy = damaged_copies(path_).back();
        EXPECT_EQ(test::read_bytes(copy), bad);
        EXPECT_EQ(log.warnings("Profile data unreadable ("), 1);
        EXPECT_FALSE(s.is_onboarded());
        s.complete_onboarding();
        s.flush();
        EXPECT_EQ(test::read_bytes(copy), bad);
    }
    // A file that cannot be decrypted is moved aside, never written over.
    const QByteArray enc = QByteArray("ORVANE-ENC1\n") + QByteArray("\x50\x4b\x03\x04 ciphertext", 15);
    test::write_bytes(path_, enc);
    restart().add_memory("goal", "run a marathon");
    store().flush();
    EXPECT_EQ(test::read_bytes(path_ + ".undecryptable"), enc);
}

TEST_F(ProfileTest, SensitiveMemoryGuard) {
    struct Case {
        std::string text, reason;
    };
    const std::vector<Case> cases = {
        {"my card 4111 1111-11111111 expires soon", "a credit card number"},
        {"ssn is 123-45-6789", "a Social Security number"},
        {"Routing # 021000021 for payroll", "a bank routing number"},
        {"ROUTING: 021000021", "a bank routing number"},
        {"routingnumber021000021", "a bank routing number"},
        {"the routing number is on file", "a 'routing number' reference"},
        {"took classnotes in the library", "a 'ssn' reference"},
        {"the wifi Password is on the fridge", "a 'password' reference"},
        {"Diagnosis: flu", "a 'diagnosis:' reference"},
        {"   ", ""},  // not empty once lower-cased; the operations refuse blanks themselves
        {"", "empty text"},
        {"12345 1234 1234 1234", ""},  // five digits first: no card
        {"I like deep work before noon", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sensitive_reason(c.text), c.reason);
    }

    QSignalSpy memory(&store(), &ProfileStore::memory_changed);
    try {
        store().add_memory("preference", "card 4111111111111111");
        FAIL() << "not refused";
    } catch (const SensitiveMemoryRejected& e) {
        EXPECT_STREQ(e.what(), "Memory blocked: looks like a credit card number. Rephrase without that detail.");
    }
    EXPECT_THROW(store().add_memory("preference", " \n "), SensitiveMemoryRejected);
    EXPECT_EQ(store().suggest_memory("preference", "my passcode is 1234"), std::nullopt);
    EXPECT_EQ(memory.count(), 0);
    EXPECT_TRUE(store().memory_items(std::nullopt).empty());

    const MemoryItem kept = store().add_memory("goal", "Ship the app");
    try {
        store().update_memory_content(kept.id, "ssn 123-45-6789");
        FAIL() << "not refused";
    } catch (const SensitiveMemoryRejected& e) {
        EXPECT_STREQ(e.what(), "Edit blocked: looks like a Social Security number. Remove that detail first.");
    }
    EXPECT_THROW(store().update_memory_content(kept.id, ""), SensitiveMemoryRejected);
    EXPECT_EQ(store().memory_items()[0].content, "Ship the app");
}

TEST_F(ProfileTest, AllowListAddAndRemove) {
    QSignalSpy profile(&store(), &ProfileStore::profile_changed);
    const auto first = store().add_permanent_allowlist("  Figma Docs ", std::string(300, 'r'), std::string(200, 'w'));
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["pattern"], "figma docs");
    EXPECT_EQ((*first)["source_response"].get<std::string>().size(), 240u);
    EXPECT_EQ((*first)["rationale"].get<std::string>().size(), 120u);
    EXPECT_EQ((*first)["added_at_ts"], 1765000000.5);
    EXPECT_EQ(profile.count(), 1);
    const auto writes = [&] {
        store().flush();
        return store().writer().writes();
    };
    const auto before = writes();
    EXPECT_EQ(store().add_permanent_allowlist("FIGMA DOCS"), std::nullopt);
    EXPECT_EQ(store().add_permanent_allowlist("   "), std::nullopt);
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(profile.count(), 1);

    // An entry from before ids existed, beside one with an id.
    store().update_profile({{"user_permanent_allowlist",
                             {*first, {{"pattern", "Notion"}}, {{"id", "x-1"}, {"pattern", "notion"}}}}});
    profile.clear();
    struct Case {
        std::string id, pattern;
        bool removed;
        std::size_t left;
    };
    const std::vector<Case> cases = {
        {"", "", false, 3},
        {"  ", "  ", false, 3},
        {"nope", "", false, 3},
        {"", "figma docs", false, 3},  // it has an id: only its id removes it
        {"", " NOTION ", true, 2},     // the id-less one; x-1 stays though its pattern matches
        {" x-1 ", "", true, 1},
        {(*first)["id"].get<std::string>(), "whatever", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + "/" + c.pattern);
        EXPECT_EQ(store().remove_permanent_allowlist(c.id, c.pattern), c.removed);
        EXPECT_EQ(store().permanent_allowlist().size(), c.left);
    }
    EXPECT_EQ(profile.count(), 3);
}

TEST_F(ProfileTest, ResetOnboardingAndSignals) {
    QSignalSpy profile(&store(), &ProfileStore::profile_changed);
    QSignalSpy memory(&store(), &ProfileStore::memory_changed);
    store().update_profile({{"account_id", "acc-9"}, {"user_custom_instructions", "## Role\nwriter"}});
    store().complete_onboarding();
    store().add_permanent_allowlist("docs");
    store().add_memory("goal", "Write daily");
    EXPECT_EQ(profile.count(), 3);
    EXPECT_EQ(memory.count(), 1);
    const UserProfile before = store().profile_record();

    clk_.advance(60);
    store().reset_onboarding();
    const UserProfile after = store().profile_record();
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.account_id, "acc-9");
    EXPECT_EQ(after.created_at, before.created_at);
    EXPECT_EQ(after.updated_at, clk_.now());
    EXPECT_FALSE(after.onboarding_completed);
    EXPECT_TRUE(after.user_custom_instructions.empty());
    EXPECT_TRUE(after.user_permanent_allowlist.empty());
    EXPECT_EQ(store().memory_items().size(), 1u);
    EXPECT_EQ(profile.count(), 4);

    // Unknown ids change nothing and say nothing; clearing an empty bank
    // still saves and tells.
    const auto writes = [&] {
        store().flush();
        return store().writer().writes();
    };
    const auto w = writes();
    store().update_memory("nope", {{"content", "x"}});
    store().delete_memory("nope");
    store().approve_memory("nope");
    EXPECT_EQ(memory.count(), 1);
    EXPECT_EQ(writes(), w);
    store().clear_memory();
    store().clear_memory();
    EXPECT_EQ(memory.count(), 3);
    EXPECT_GT(writes(), w);
    EXPECT_TRUE(json::parse(file_text())["memory"].empty());

    const MemoryItem m = store().add_memory("goal", "Read more");
    clk_.advance(5);
    store().reject_memory(m.id);
    const auto all = store().memory_items(std::nullopt);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].status, "rejected");
    EXPECT_EQ(all[0].confidence, "rejected");
    EXPECT_EQ(all[0].updated_at, clk_.now());
    EXPECT_TRUE(store().memory_items().empty());
    EXPECT_EQ(store().memory("rejected").size(), 1u);
}

TEST_F(ProfileTest, ConsolidationAppliesEachEntryOnItsOwn) {
    store().add_memory("preference", "likes mornings");
    store().add_memory("preference", "works early");
    store().add_memory("preference", "deep work before noon");
    store().add_memory("goal", "learn piano");
    store().add_memory("goal", "practise scales", "ai_inferred", "inferred");
    const std::string a = memory_id("likes mornings"), b = memory_id("works early"),
                      c = memory_id("deep work before noon"), d = memory_id("learn piano"),
                      e = memory_id("practise scales");

    const json plan = {
        {"merges",
         {{{"keep_id", a}, {"drop_ids", {b, a, ""}}, {"new_content", " Does deep work early "}},
          {{"keep_id", c}, {"drop_ids", json::array({d})}, {"new_content", "my password is hunter2"}},  // refused: d stays
          {{"keep_id", "unknown"}, {"drop_ids", json::array({d})}, {"new_content", "x"}},               // skipped: d stays
          {{"keep_id", c}, {"drop_ids", json::array({d})}, {"new_content", "  "}},                      // skipped
          "not a mapping"}},
        {"retire", {d, "", "ghost"}},
        {"refresh", {{{"id", c}, {"new_content", "Deep work before lunch"}}, {{"id", e}, {"new_content", "ssn 123-45-6789"}},
                     {{"id", ""}, {"new_content", "x"}}}},
        {"approve", {e, "ghost"}},
    };
    const json stats = store().apply_consolidation(plan);
    EXPECT_EQ(stats, json({{"merged", 1}, {"retired", 2}, {"refreshed", 1}, {"approved", 2}, {"errors", 3}}));

    const auto all = store().memory_items(std::nullopt);
    std::vector<std::string> contents;
    for (const auto& m : all) contents.push_back(m.content + "|" + m.status + "|" + m.confidence);
    EXPECT_EQ(contents, (std::vector<std::string>{"Does deep work early|active|user_confirmed",
                                                  "Deep work before lunch|active|user_confirmed",
                                                  "learn piano|archived|user_confirmed",
                                                  "practise scales|active|user_confirmed"}));
    EXPECT_EQ(store().apply_consolidation(json::array()),
              json({{"merged", 0}, {"retired", 0}, {"refreshed", 0}, {"approved", 0}, {"errors", 0}}));
}

}  // namespace
}  // namespace orvane::ai
