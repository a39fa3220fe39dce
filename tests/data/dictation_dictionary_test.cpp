#include "data/dictation_dictionary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "capture_fixture.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"

namespace orvane {
namespace {

class DictionaryTest : public capture_test::CaptureTest {
protected:
    DictationDictionary& dict() {
        if (!dict_) dict_ = std::make_unique<DictationDictionary>(path_, config_);
        return *dict_;
    }
    DictationDictionary& restart() {
        dict_.reset();
        return dict();
    }
    std::string file_text() const {
        if (dict_) dict_->flush();
        return test::read_bytes(path_).toStdString();
    }
    // The rows every matching case runs over.
    void add_rows() {
        dict().add("my email", "anna@example.com");
        dict().add("my work email", "anna.w@example.com");
        dict().add("москва сити", "Zanzibar tower");
        dict().add("οδος", "Orchid street 4");
        dict().add("Bartholomew");                        // vocabulary only
        dict().add("orchid house", "Zanzibar 12", false);  // disabled
    }

    std::string path_ = dir_.file("data/dictation_dictionary.json");
    ConfigManager* config_ = nullptr;
    std::unique_ptr<DictationDictionary> dict_;
};

TEST_F(DictionaryTest, ApplyMasksWholePhrasesLongestFirst) {
    add_rows();
    const std::string home = "anna@example.com";
    const std::string work = "anna.w@example.com";
    struct Case {
        const char* text;
        std::string masked;
        std::map<int, std::string> values;
        bool fully_resolved;
    };
    const std::vector<Case> cases = {
        {"send my work email", "send ORVNSLOT1", {{1, work}}, false},
        {"My  Email now", "ORVNSLOT1 now", {{1, home}}, false},
        {"my\nemail", "ORVNSLOT1", {{1, home}}, true},
        {"my emails", "my emails", {}, false},
        {"xmy email", "xmy email", {}, false},
        {"my email_x", "my email_x", {}, false},
        {"My email.", "ORVNSLOT1.", {{1, home}}, true},
        {"(my email)", "(ORVNSLOT1)", {{1, home}}, true},
        {"send it to my email", "send it to ORVNSLOT1", {{1, home}}, false},
        {"my email or MY WORK EMAIL, my email", "ORVNSLOT1 or ORVNSLOT2, ORVNSLOT3", {{1, home}, {2, work}, {3, home}},
         false},
        // Cyrillic: case folding and two blanks between the words.
        {"МОСКВА  СИТИ.", "ORVNSLOT1.", {{1, "Zanzibar tower"}}, true},
        {"москва ситим", "москва ситим", {}, false},
        {"в москва сити", "в ORVNSLOT1", {{1, "Zanzibar tower"}}, false},
        // Greek: capital, medial and final sigma are one letter to the matcher
        // and to the lookup; a Greek letter after it is a word character.
        {"ΟΔΟΣ 5", "ORVNSLOT1 5", {{1, "Orchid street 4"}}, false},
        {"οδοσ", "ORVNSLOT1", {{1, "Orchid street 4"}}, true},
        {"οδοςα", "οδοςα", {}, false},
        {"Bartholomew", "Bartholomew", {}, false},
        {"orchid house", "orchid house", {}, false},
        {"", "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Substitution s = dict().apply(c.text);
        EXPECT_EQ(s.text, c.masked);
        EXPECT_EQ(s.values, c.values);
        EXPECT_EQ(s.hits, static_cast<int>(c.values.size()));
        EXPECT_EQ(s.fully_resolved, c.fully_resolved);
        if (c.values.empty()) {
            EXPECT_EQ(s.restore(), c.text);
        }
    }
    // A trigger heard twice: two slots, the value written twice.
    const Substitution twice = dict().apply("my email, my email");
    EXPECT_EQ(twice.restore(), home + ", " + home);
}

TEST_F(DictionaryTest, RestorePutsValuesBackWhereTheCleanUpLeftTokens) {
    Substitution s;
    s.text = "write to ORVNSLOT1 and ORVNSLOT2";
    s.values = {{1, "anna@example.com"}, {2, "Zanzibar 12"}};
    s.hits = 2;
    struct Case {
        std::optional<std::string> cleaned;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "write to anna@example.com and Zanzibar 12"},
        {"Write to orvnslot 1.", "Write to anna@example.com."},  // slot 2 dropped: lost, nothing appended
        {"ORVNSLOT_02 / Orvnslot-2 / ORVNSLOT   001", "Zanzibar 12 / Zanzibar 12 / anna@example.com"},
        {"ORVNSLOT9 stays, ORVNSLOT12 too, ORVNSLOT0 as well", "ORVNSLOT9 stays, ORVNSLOT12 too, ORVNSLOT0 as well"},
        {"ORVNSLOT99999999999999999999", "ORVNSLOT99999999999999999999"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cleaned.value_or("(masked text)"));
        EXPECT_EQ(c.cleaned ? s.restore(*c.cleaned) : s.restore(), c.expected);
    }
    const Substitution none{"ORVNSLOT1 stays", {}, 0, false};
    EXPECT_EQ(none.restore(), "ORVNSLOT1 stays");
}

TEST_F(DictionaryTest, NoExpandingRowLeavesTheTextAlone) {
    EXPECT_EQ(dict().apply("my email").hits, 0);
    dict().add("Anna");
    dict().add("my email", "   ");  // a blank replacement does not expand
    const Substitution s = dict().apply("my email, Anna");
    EXPECT_EQ(s.text, "my email, Anna");
    EXPECT_EQ(s.hits, 0);
    EXPECT_FALSE(s.fully_resolved);
    // A change rebuilds the matcher.
    const DictEntry row = dict().add("my work email", "anna.w@example.com");
    EXPECT_EQ(dict().apply("my work email").hits, 1);
    dict().update(row.id, json{{"enabled", false}});
    EXPECT_EQ(dict().apply("my work email").hits, 0);
}

TEST_F(DictionaryTest, ValidateTriggerMessages) {
    const DictEntry existing = dict().add("my email", "anna@example.com");
    dict().add("ΟΔΟΣ");
    const std::string too_short =
        "That is too short to be safe. Anything under 3 letters turns up inside other words and half of what you say "
        "would be rewritten. Try a couple of words instead, like \"my email\".";
    struct Case {
        const char* trigger;
        bool expands;
        std::string leave_out;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"", true, "", "Add something to listen for."},
        {" \n ", false, "", "Add something to listen for."},
        {"My  EMAIL", true, "", "You already have that one. Edit it instead."},
        {"My  EMAIL", true, existing.id, std::nullopt},
        {"οδος", false, "", "You already have that one. Edit it instead."},
        {"Li", false, "", std::nullopt},
        {"Li", true, "", too_short},
        {"!!", true, "", too_short},
        {"!!!", true, "", "That is all punctuation. Add a word or two."},
        {"—…—", true, "", "That is all punctuation. Add a word or two."},
        {"The", true, "",
         "\"The\" is too common a word. It would be swapped out of almost every sentence you dictate. Pair it with "
         "another word, like \"the address\"."},
        {"The", false, "", std::nullopt},
        {" CAN'T ", true, "",
         "\"CAN'T\" is too common a word. It would be swapped out of almost every sentence you dictate. Pair it with "
         "another word, like \"can't address\"."},
        {"μμμ", true, "", std::nullopt},
        {"the dentist", true, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        EXPECT_EQ(dict().validate(c.trigger, c.expands, c.leave_out), c.message);
    }
}

TEST_F(DictionaryTest, PromptTermsFitTheBudget) {
    dict().add("Li");
    dict().add("Anna");
    dict().add("Bartholomew", "Zanzibar 12");  // its trigger primes; the replacement never does
    EXPECT_EQ(dict().prompt_terms(10), "Anna, Li");
    EXPECT_EQ(dict().prompt_terms(0), "");
    EXPECT_EQ(dict().prompt_terms(), "Anna, Bartholomew, Li");
    dict().add("anna");
    dict().add("New   York");
    dict().add("orchid", "", false);
    EXPECT_EQ(dict().prompt_terms(), "Anna, anna, Bartholomew, Li, New York");
    EXPECT_EQ(dict().prompt_terms(16), "Anna, anna, Li");
}

TEST_F(DictionaryTest, RowsAddUpdateRemove) {
    clk_.set(1765000000.0);
    const DictEntry a = dict().add("  zebra  crossing ", " " + std::string(2100, 'x') + " ");
    EXPECT_EQ(a.trigger, "zebra  crossing");
    EXPECT_EQ(a.replacement.size(), 2000u);
    const DictEntry b = dict().add(std::string(130, 'b'));
    EXPECT_EQ(b.trigger.size(), 120u);
    EXPECT_FALSE(b.expands());
    dict().add("Apple");
    std::vector<std::string> order;
    for (const DictEntry& e : dict().all()) order.push_back(e.trigger.substr(0, 5));
    EXPECT_EQ(order, (std::vector<std::string>{"Apple", "bbbbb", "zebra"}));

    clk_.advance(10);
    const auto u = dict().update(a.id, json{{"trigger", "  my  email "}, {"id", "x"}, {"created_at", 1.0}, {"colour", 2}});
    ASSERT_TRUE(u);
    EXPECT_EQ(u->trigger, "  my  email ");  // as given
    EXPECT_EQ(u->id, a.id);
    EXPECT_EQ(u->created_at, a.created_at);
    EXPECT_EQ(u->updated_at, a.updated_at + 10);
    EXPECT_FALSE(dict().update("nope", json{{"trigger", "x"}}));
    EXPECT_EQ(dict().apply("send MY email").text, "send ORVNSLOT1");

    dict().flush();
    const auto writes = dict().writer().writes();
    dict().remove("nope");
    dict().flush();
    EXPECT_EQ(dict().writer().writes(), writes + 1);  // rewritten, no tombstone
    EXPECT_EQ(json::parse(file_text())["tombstones"].size(), 0u);
    for (int i = 0; i < 510; ++i) dict().remove(dict().add("row " + std::to_string(i)).id);
    dict().remove(b.id);
    const json file = json::parse(file_text());
    EXPECT_EQ(file["tombstones"].size(), 500u);
    EXPECT_EQ(file["tombstones"].back()["id"], b.id);
    EXPECT_EQ(dict().size(), 2u);
    EXPECT_EQ(restart().size(), 2u);
}

TEST_F(DictionaryTest, FileFormIsOrderedIndentedAndKeepsNonAscii) {
    clk_.set(1765000000.0);
    const DictEntry row = dict().add("Москва", "Zanzibar — tower");
    const DictEntry gone = dict().add("orchid");
    dict().remove(gone.id);
    const std::string expected = R"({
  "entries": [
    {
      "id": ")" + row.id + R"(",
      "trigger": "Москва",
      "replacement": "Zanzibar — tower",
      "enabled": true,
      "created_at": 1765000000.0,
      "updated_at": 1765000000.0
    }
  ],
  "tombstones": [
    {
      "id": ")" + gone.id + R"(",
      "deleted_at": 1765000000.0
    }
  ]
})";
    EXPECT_EQ(file_text(), expected);
    EXPECT_EQ(restart().document_text(), expected);
    // Tombstones are kept as they were read, whatever their form.
    const std::string odd = R"({"entries": [{"trigger": " "}, 7, {"trigger": "Li", "id": ""}], "tombstones": [1, {"x": true}]})";
    write_file(path_, QByteArray::fromStdString(odd));
    DictationDictionary& d = restart();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d.all()[0].id.size(), 36u);  // an empty id gets a fresh one
    d.add("Anna");
    EXPECT_EQ(json::parse(file_text())["tombstones"], json::parse(R"([1, {"x": true}])"));
    // The entries left out are in the file as it was, kept aside at the save.
    EXPECT_EQ(test::read_bytes(path_ + ".bad").toStdString(), odd);
    QFile::remove(QString::fromStdString(path_ + ".bad"));
    for (const char* text : {"{}", " \n "}) {
        write_file(path_, text);
        EXPECT_EQ(restart().size(), 0u);
        EXPECT_FALSE(exists(path_ + ".bad"));
    }
}

TEST_F(DictionaryTest, UnreadableFileIsSetAsideNotOverwritten) {
    for (const QByteArray& bad : {QByteArray(R"({"entries": [{"trigger": "my email", "replacement": "anna@example.com")"),
                                  QByteArray("[]"), QByteArray(R"({"entries": {"trigger": "milk"}})")}) {
        SCOPED_TRACE(bad.toStdString());
        QFile::remove(QString::fromStdString(path_ + ".bad"));
        write_file(path_, bad);
        EXPECT_EQ(restart().size(), 0u);
        EXPECT_EQ(test::read_bytes(path_ + ".bad"), bad);
        dict().add("Anna");
        dict().flush();
        EXPECT_EQ(test::read_bytes(path_ + ".bad"), bad);
        EXPECT_EQ(restart().size(), 1u);
    }
}

class LegacyFoldTest : public DictionaryTest {
protected:
    LegacyFoldTest() : config_file_(dir_.file("config.json")) {
        cfg_ = std::make_unique<ConfigManager>(config_file_, default_config());
        config_ = cfg_.get();
    }
    // The configuration as the next start reads it.
    std::unique_ptr<ConfigManager> reread() const { return std::make_unique<ConfigManager>(config_file_, default_config()); }
    std::vector<std::string> triggers() {
        std::vector<std::string> out;
        for (const DictEntry& e : dict().all()) {
            EXPECT_FALSE(e.expands());
            EXPECT_TRUE(e.enabled);
            out.push_back(e.trigger);
        }
        return out;
    }

    std::string config_file_;
    std::unique_ptr<ConfigManager> cfg_;
};

TEST_F(LegacyFoldTest, OldVocabularyBecomesRowsOnce) {
    settings::voice_vocabulary.set(*cfg_, "Anna; Bo,anna\n\n  New \t York ;;");
    EXPECT_EQ(triggers(), (std::vector<std::string>{"Anna", "Bo", "New York"}));
    const auto after = reread();
    EXPECT_EQ(settings::voice_vocabulary.get(*after), "");
    EXPECT_TRUE(settings::voice_vocabulary_migrated.get(*after));
    EXPECT_EQ(restart().size(), 3u);  // on disk
    // Once migrated, a setting written later is not folded again.
    settings::voice_vocabulary.set(*cfg_, "Zanzibar");
    EXPECT_EQ(restart().size(), 3u);
}

TEST_F(LegacyFoldTest, RowsAlreadyThereAreNotAddedTwice) {
    {
        DictationDictionary plain(path_);
        plain.add("bo");
    }
    settings::voice_vocabulary.set(*cfg_, "BO\nCarla," + std::string(130, 'z'));
    EXPECT_EQ(triggers(), (std::vector<std::string>{"bo", "Carla", std::string(120, 'z')}));
}

TEST_F(LegacyFoldTest, SettingStaysUntilTheRowsAreWritten) {
    write_file(path_, R"({"entries": []})");
    ASSERT_EQ(::chmod(path_.c_str(), 0400), 0);  // the store may not write it
    settings::voice_vocabulary.set(*cfg_, "Anna, Bartholomew");
    EXPECT_EQ(dict().size(), 2u);  // in memory for this run
    EXPECT_EQ(settings::voice_vocabulary.get(*reread()), "Anna, Bartholomew");
    EXPECT_FALSE(settings::voice_vocabulary_migrated.get(*reread()));

    dict_.reset();
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(dict().size(), 2u);  // the next start folds them in
    EXPECT_EQ(settings::voice_vocabulary.get(*reread()), "");
    EXPECT_TRUE(settings::voice_vocabulary_migrated.get(*reread()));
}

// The speech worker asks for the priming terms and the controller applies
// while the window edits rows.
TEST_F(DictionaryTest, ApplyAndEditsOnTwoThreads) {
    dict().add("my email", "anna@example.com");
    DictationDictionary& d = dict();
    int hits = 0;
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i) {
            hits += d.apply("send it to my email please").hits;
            (void)d.prompt_terms();
        }
    });
    for (int i = 0; i < 100; ++i) {
        const DictEntry e = d.add("orchid " + std::to_string(i), "Zanzibar");
        d.update(e.id, json{{"replacement", "Zanzibar 12"}});
    }
    reader.join();
    EXPECT_EQ(hits, 200);
    EXPECT_EQ(dict().apply("orchid 7 and orchid 99").hits, 2);
}

}  // namespace
}  // namespace orvane
