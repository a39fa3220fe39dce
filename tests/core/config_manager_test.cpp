#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <thread>
#include <vector>

#include "core/config_events.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "fakes/test_util.h"
#include "log_capture.h"
#include "oslayer/fake/fake_os.h"

using orvane::ConfigManager;
using orvane::json;
using orvane::test::LogCapture;
using orvane::test::TempDir;
using Mode = orvane::os::fake::FakeCredentialStore::Mode;

namespace {

// Only the defaults these tests lean on, so they hold whatever the full tree holds.
json test_defaults() {
    return json::parse(R"({
      "api_key": "",
      "settings": {
        "check_interval_seconds": 5,
        "screenshot_analysis": true,
        "vision_chat": true,
        "cloud_screenshot_analysis_enabled": true,
        "screenshot_analysis_enabled": true,
        "_privacy_defaults_version": 1,
        "dictation_hotkey": "<ctrl>+<shift>+<cmd>",
        "_dictation_hotkey_migrated": false
      }
    })");
}

json read_json(const std::string& path) {
    return orvane::parse_or_discarded(orvane::test::read_bytes(path).toStdString());
}

void write_text(const std::string& path, const std::string& text) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    orvane::test::write_bytes(path, QByteArray::fromStdString(text));
}

bool exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

struct ConfigTest : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    TempDir dir;
    std::string path = dir.file("config.json");
    void SetUp() override { orvane::reset_credential_warnings(); }
    std::unique_ptr<ConfigManager> load() { return std::make_unique<ConfigManager>(path, test_defaults()); }
};

}  // namespace

TEST(ConfigManagerBasics, GetSetWalkKeyPathsAndHandBackCopies) {
    orvane::test::TempDir dir;
    orvane::ConfigManager cfg(dir.file("config.json"));
    cfg.set({"clock", "alarms"}, json::array({1}));
    EXPECT_EQ(cfg.get({"clock", "alarms"}), json::array({1}));
    json copy = cfg.get({"clock"});
    copy["alarms"].push_back(2);  // editing a copy never reaches the tree
    EXPECT_EQ(cfg.get({"clock", "alarms"}).size(), 1u);
    EXPECT_EQ(cfg.get({"nope", "x"}, 5), json(5));
    cfg.set({"flat"}, "text");
    cfg.set({"flat", "deeper"}, 1);  // a level of another kind becomes a mapping
    EXPECT_EQ(cfg.get({"flat"}), json::parse(R"({"deeper": 1})"));
    cfg.update([](json& t) { t["clock"]["alarms"].push_back(3); });
    orvane::ConfigManager again(dir.file("config.json"));
    EXPECT_EQ(again.get({"clock", "alarms"}), json::array({1, 3}));
}

TEST_F(ConfigTest, LoadOfMissingBlankAndUnreadableFiles) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        bool set_aside;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"white space only", " \n\t ", false},
        {"invalid JSON", "{\"settings\": {", true},
        {"not UTF-8", "{\"a\": \"\xff\xfe\"}", true},
        {"top level not an object", "[1, 2]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string p = d.file("config.json");
        write_text(p + ".bad", "older bad copy");
        if (c.content) write_text(p, *c.content);
        LogCapture logs;
        ConfigManager cfg(p, test_defaults());
        // A fresh install: defaults, marker 3, dictation marked, nothing moved.
        EXPECT_EQ(cfg.setting("_privacy_defaults_version"), json(3));
        EXPECT_EQ(cfg.setting("_dictation_hotkey_migrated"), json(true));
        EXPECT_FALSE(cfg.dictation_hotkey_moved());
        const json written = read_json(p);
        ASSERT_TRUE(written.is_object());
        EXPECT_EQ(written["settings"]["check_interval_seconds"], json(5));
        EXPECT_EQ(written["settings"]["_privacy_defaults_version"], json(3));
        const std::string bad = orvane::test::read_bytes(p + ".bad").toStdString();
        EXPECT_EQ(bad, "older bad copy");  // an earlier damaged copy is never replaced
        if (c.set_aside) {
            EXPECT_EQ(orvane::test::read_bytes(p + ".bad.1").toStdString(), *c.content);
            EXPECT_EQ(logs.warnings("Config file unreadable ("), 1);
        } else {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(p + ".bad.1")));
            EXPECT_EQ(logs.warnings(), 0);
        }
    }
}

TEST_F(ConfigTest, SecondLoadOfAFreshInstallFinishesThePrivacyMigration) {
    load();
    auto cfg = load();
    EXPECT_EQ(cfg->setting("_privacy_defaults_version"), json(4));
    EXPECT_EQ(read_json(path)["settings"]["_privacy_defaults_version"], json(4));
}

TEST_F(ConfigTest, PrivacyMigrationOfExistingFiles) {
    struct Case {
        const char* name;
        json settings;      // stored settings
        json expect;        // settings values after load
        bool invite;        // state.vision_invite_pending set
    };
    const Case cases[] = {
        {"marker 0, vision chat off",
         {{"_privacy_defaults_version", 0}, {"vision_chat", false}, {"screenshot_analysis", true}},
         {{"cloud_screenshot_analysis_enabled", false}, {"screenshot_analysis", true},
          {"screenshot_analysis_enabled", true}, {"_privacy_migrated_from_vision_chat", true}},
         true},
        {"null marker counts as 0",
         {{"_privacy_defaults_version", nullptr}, {"vision_chat", true}, {"screenshot_analysis", false}},
         {{"cloud_screenshot_analysis_enabled", true}, {"screenshot_analysis", false},
          {"screenshot_analysis_enabled", false}, {"_privacy_migrated_from_vision_chat", true}},
         false},
        {"no marker: merged as 1, step 1 skipped",
         {{"vision_chat", false}, {"screenshot_analysis", false}, {"screenshot_analysis_enabled", true}},
         {{"cloud_screenshot_analysis_enabled", true}, {"screenshot_analysis", false},
          {"screenshot_analysis_enabled", false}},
         false},
        {"marker 3: only the screenshot flags are made to agree",
         {{"_privacy_defaults_version", 3}, {"cloud_screenshot_analysis_enabled", false},
          {"screenshot_analysis_enabled", false}},
         {{"cloud_screenshot_analysis_enabled", false}, {"screenshot_analysis", false},
          {"screenshot_analysis_enabled", false}},
         false},
        {"marker 4: nothing changes",
         {{"_privacy_defaults_version", 4}, {"cloud_screenshot_analysis_enabled", false},
          {"screenshot_analysis", false}},
         {{"cloud_screenshot_analysis_enabled", false}, {"screenshot_analysis", false},
          {"screenshot_analysis_enabled", true}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string p = d.file("config.json");
        write_text(p, json{{"settings", c.settings}}.dump());
        ConfigManager cfg(p, test_defaults());
        for (auto it = c.expect.begin(); it != c.expect.end(); ++it)
            EXPECT_EQ(cfg.setting(it.key()), it.value()) << it.key();
        EXPECT_EQ(cfg.get({"state", "vision_invite_pending"}, false), json(c.invite));
        EXPECT_EQ(cfg.setting("_privacy_defaults_version"), json(4));
        EXPECT_EQ(read_json(p)["settings"]["_privacy_defaults_version"], json(4));
        if (!c.expect.contains("_privacy_migrated_from_vision_chat")) {
            EXPECT_FALSE(cfg.data()["settings"].contains("_privacy_migrated_from_vision_chat"));
        }
    }

    // A marker beyond every version (a newer program wrote it) is left as
    // it is, however large, and nothing is migrated again.
    for (const char* marker : {"1e300", "18446744073709551615", "\"99999999999999999999\""}) {
        SCOPED_TRACE(marker);
        TempDir d;
        const std::string p = d.file("config.json");
        write_text(p, std::string(R"({"settings": {"vision_chat": false, "screenshot_analysis": false,)") +
                          R"( "_privacy_defaults_version": )" + marker + "}}");
        ConfigManager cfg(p, test_defaults());
        EXPECT_EQ(cfg.setting("_privacy_defaults_version"), json::parse(marker));
        EXPECT_EQ(cfg.setting("cloud_screenshot_analysis_enabled"), json(true));
        EXPECT_EQ(cfg.setting("screenshot_analysis_enabled"), json(true));
        EXPECT_FALSE(cfg.data().contains("state"));
    }
}

TEST_F(ConfigTest, DictationHotkeyMovesOffTheOldDefaultOnlyOnce) {
    write_text(path, R"({"settings": {"dictation_hotkey": "<CTRL>+<ALT>+D "}})");
    LogCapture logs;
    {
        auto cfg = load();
        EXPECT_EQ(cfg->setting("dictation_hotkey"), json("<ctrl>+<shift>+<cmd>"));
        EXPECT_TRUE(cfg->dictation_hotkey_moved());
        EXPECT_EQ(logs.infos("Dictation hotkey moved from <ctrl>+<alt>+d to <ctrl>+<shift>+<cmd>"), 1);
        // The user later picks the old chord on purpose.
        cfg->set({"settings", "dictation_hotkey"}, "<ctrl>+<alt>+d");
    }
    auto again = load();
    EXPECT_EQ(again->setting("dictation_hotkey"), json("<ctrl>+<alt>+d"));
    EXPECT_FALSE(again->dictation_hotkey_moved());

    // A custom binding is never touched; the marker is still set.
    TempDir d;
    write_text(d.file("config.json"), R"({"settings": {"dictation_hotkey": "<ctrl>+<alt>+x"}})");
    ConfigManager custom(d.file("config.json"), test_defaults());
    EXPECT_EQ(custom.setting("dictation_hotkey"), json("<ctrl>+<alt>+x"));
    EXPECT_FALSE(custom.dictation_hotkey_moved());
    EXPECT_EQ(read_json(d.file("config.json"))["settings"]["_dictation_hotkey_migrated"], json(true));
}

TEST_F(ConfigTest, MergeKeepsUnknownKeysAndRestoresDeletedDefaults) {
    write_text(path, R"({"zeta": {"x": [1, 2]}, "settings": {"mine": 7, "check_interval_seconds": "odd"},
                         "api_key": 12})");
    auto cfg = load();
    const json written = read_json(path);
    EXPECT_EQ(written["zeta"], json::parse(R"({"x": [1, 2]})"));
    EXPECT_EQ(written["settings"]["mine"], json(7));
    // A stored value of another type than the default is left exactly as stored.
    EXPECT_EQ(written["settings"]["check_interval_seconds"], json("odd"));
    EXPECT_EQ(written["api_key"], json(12));
    EXPECT_EQ(written["settings"]["dictation_hotkey"], json("<ctrl>+<shift>+<cmd>"));
    // Stored keys keep their place; merged ones follow.
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys.front(), "zeta");
}

TEST_F(ConfigTest, ReadsAnswerStoredNullButDefaultThroughANonMapping) {
    write_text(path, R"({"settings": {"check_interval_seconds": null}, "clock": [1]})");
    auto cfg = load();
    EXPECT_EQ(cfg->setting("check_interval_seconds", 5), json(nullptr));
    EXPECT_EQ(cfg->get({"clock", "alarms"}, 5), json(5));
    cfg->set({"alarmclock", "alarms"}, json::array());
    EXPECT_EQ(read_json(path)["alarmclock"], json::parse(R"({"alarms": []})"));
}

// A level on the way to a key that holds another kind than a mapping (a
// flipped byte, a hand edit) made every write under it throw.  The write
// lands now, over a level of its defaults, and the file as it was stays in
// a damaged copy.
TEST_F(ConfigTest, AWriteUnderALevelOfAnotherKindLandsAndKeepsTheFileInACopy) {
    json defaults = test_defaults();
    defaults["settings"]["window"] = json::parse(R"({"x": 10, "y": 20})");
    struct Level {
        const char* name;
        std::vector<std::string> at;  // where the level of another kind sits
        std::vector<std::string> key;  // the key written under it
        json kept;                     // what the level holds afterwards besides the key
    };
    const Level levels[] = {
        {"a section", {"settings"}, {"settings", "check_interval_seconds"}, defaults["settings"]},
        {"a nested level", {"settings", "window"}, {"settings", "window", "x"}, defaults["settings"]["window"]},
        {"a level with no defaults", {"state", "sync"}, {"state", "sync", "stamp"}, json::object()},
    };
    const std::pair<const char*, json> kinds[] = {
        {"number", json(5)}, {"string", json("five")}, {"array", json::array({1, 2})}, {"null", json(nullptr)}};
    for (const auto& level : levels) {
        for (const auto& [kind, odd] : kinds) {
            SCOPED_TRACE(std::string(level.name) + ", " + kind);
            TempDir d;
            const std::string p = d.file("config.json");
            json tree = defaults;
            tree["state"] = json::object();
            json* node = &tree;
            for (std::size_t i = 0; i + 1 < level.at.size(); ++i) node = &(*node)[level.at[i]];
            (*node)[level.at.back()] = odd;
            write_text(p, orvane::dump(tree, 2, true));
            ConfigManager cfg(p, defaults);
            const QByteArray before = orvane::test::read_bytes(p);
            LogCapture logs;
            auto write = [&](json v) {
                if (level.key.size() == 2) cfg.set({level.key[0], level.key[1]}, std::move(v));
                else cfg.set({level.key[0], level.key[1], level.key[2]}, std::move(v));
            };
            ASSERT_NO_THROW(write(7));
            json expected = level.kept;
            expected[level.key.back()] = 7;
            json at_level = read_json(p);
            for (const auto& k : level.at) at_level = at_level[k];
            EXPECT_EQ(at_level, expected);
            EXPECT_EQ(orvane::test::read_bytes(p + ".bad"), before);  // the file as it was
            EXPECT_EQ(logs.warnings("Config level " + level.at.back() + " held"), 1);
            EXPECT_EQ(logs.warnings(".bad"), 1);
            // The level is a mapping now: the next write keeps no further copy.
            ASSERT_NO_THROW(write(8));
            EXPECT_FALSE(exists(p + ".bad.1"));
            EXPECT_EQ(read_json(p), cfg.data());
        }
    }
}

TEST_F(ConfigTest, SaveWritesAsciiWithoutTrailingNewlineOwnerOnly) {
    const std::string nested = dir.file("fresh/Vardenne/config.json");
    ConfigManager cfg(nested, test_defaults());
    cfg.set({"account_email"}, "j\xc3\xb6rg@example.org");
    const QByteArray bytes = orvane::test::read_bytes(nested);
    EXPECT_TRUE(bytes.contains("j\\u00f6rg@example.org"));
    EXPECT_FALSE(bytes.endsWith('\n'));
    EXPECT_TRUE(bytes.startsWith("{\n  \""));
    for (char ch : bytes) ASSERT_LT(static_cast<unsigned char>(ch), 0x80u) << "non-ASCII byte";
    const auto file_perms = QFileInfo(QString::fromStdString(nested)).permissions();
    EXPECT_FALSE(file_perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const auto dir_perms = QFileInfo(QString::fromStdString(dir.file("fresh/Vardenne"))).permissions();
    EXPECT_FALSE(dir_perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    EXPECT_FALSE(exists(nested + ".tmp"));
}

TEST_F(ConfigTest, StopSavingKeepsChangesInMemoryOnly) {
    auto cfg = load();
    const QByteArray before = orvane::test::read_bytes(path);
    cfg->stop_saving();
    cfg->set({"settings", "check_interval_seconds"}, 9);
    cfg->save();
    EXPECT_EQ(cfg->setting("check_interval_seconds"), json(9));
    EXPECT_EQ(orvane::test::read_bytes(path), before);
}

TEST_F(ConfigTest, UpdateIfSavesOnlyWhenSomethingChanged) {
    auto cfg = load();
    // A change made behind the manager's back shows whether a save happened.
    write_text(path, "{}");
    EXPECT_FALSE(cfg->update_if([](json& tree) { return tree.contains("nothing"); }));
    EXPECT_EQ(orvane::test::read_bytes(path), QByteArray("{}"));
    EXPECT_TRUE(cfg->update_if([](json& tree) {
        tree["state"] = json::object({{"x", 1}});
        return true;
    }));
    EXPECT_EQ(read_json(path)["state"]["x"], 1);
}

TEST_F(ConfigTest, AFailedSaveKeepsTheChangeAndWarns) {
    auto cfg = load();
    // A folder where the temporary file must go makes every write fail.
    QDir().mkpath(QString::fromStdString(path + ".tmp"));
    LogCapture logs;
    cfg->set({"account_email"}, "a@b.c");
    EXPECT_EQ(cfg->get({"account_email"}), json("a@b.c"));
    EXPECT_EQ(logs.warnings("Config save failed ("), 1);
}

TEST_F(ConfigTest, ShowAsMigrationRunsBeforeDefaultsAndItsFailureIsOnlyLogged) {
    write_text(path, R"({"settings": {}})");
    bool saw_default = true;
    { ConfigManager first(path, test_defaults(), [&](json& tree) {
        saw_default = tree["settings"].contains("check_interval_seconds");
        tree["seen_by_migration"] = true;
        return true;
    }); }
    EXPECT_FALSE(saw_default);
    EXPECT_EQ(read_json(path)["seen_by_migration"], json(true));

    LogCapture logs;
    ConfigManager cfg(path, test_defaults(), [](json&) -> bool { throw std::runtime_error("boom"); });
    EXPECT_EQ(logs.warnings("show_as migration skipped: boom"), 1);
    EXPECT_EQ(cfg.setting("check_interval_seconds"), json(5));
}

TEST_F(ConfigTest, TwoManagersOnOneFileNeverInterleaveTheirSaves) {
    auto a = load();
    auto b = load();
    LogCapture logs;
    auto writer = [](ConfigManager* cfg, const char* key) {
        for (int i = 0; i < 40; ++i) cfg->set({"state", key}, i);
    };
    std::thread ta(writer, a.get(), "a");
    std::thread tb(writer, b.get(), "b");
    ta.join();
    tb.join();
    EXPECT_EQ(logs.warnings("Config save failed"), 0);
    const json written = read_json(path);
    ASSERT_TRUE(written.is_object());
    EXPECT_TRUE(written["state"].contains("a") || written["state"].contains("b"));
}

TEST(ConfigManagerPath, DefaultsToConfigJsonInTheDataRoot) {
    orvane::test::ScopedEnv xdg("XDG_DATA_HOME", "/tmp/orvane-xdg-probe");
    EXPECT_EQ(ConfigManager::default_path(), "/tmp/orvane-xdg-probe/Vardenne/config.json");
}

// ----------------------------------------------------------- model key slot

TEST_F(ConfigTest, ApiKeySetAndClearWithAWorkingStore) {
    auto cfg = load();
    auto& store = fp.fake.credentials;
    cfg->set_api_key("  sk-one  ");
    EXPECT_EQ(store.peek("Vardenne", "anthropic_api_key"), "sk-one");
    EXPECT_EQ(cfg->get_api_key(), "sk-one");
    EXPECT_EQ(read_json(path)["api_key"], json(""));
    cfg->set_api_key("");
    EXPECT_EQ(store.peek("Vardenne", "anthropic_api_key"), std::nullopt);
    EXPECT_EQ(cfg->get_api_key(), "");
    EXPECT_EQ(read_json(path)["api_key"], json(""));
}

TEST_F(ConfigTest, ApiKeyRefusedByTheStoreLivesOnlyForTheRun) {
    auto& store = fp.fake.credentials;
    store.seed("Vardenne", "anthropic_api_key", "foreign");
    store.set_mode(Mode::RefuseWrites);
    LogCapture logs;
    {
        auto cfg = load();
        cfg->set_api_key("sk-mine");
        cfg->set_api_key("sk-mine2");
        EXPECT_EQ(cfg->get_api_key(), "sk-mine2");
        // The foreign stored value would win over the one in memory: gone.
        EXPECT_EQ(store.peek("Vardenne", "anthropic_api_key"), std::nullopt);
        EXPECT_EQ(logs.warnings("kept in memory for this run only"), 1);
        EXPECT_FALSE(orvane::test::read_bytes(path).contains("sk-mine"));
        EXPECT_FALSE(logs.mentions("sk-mine"));
    }
    orvane::reset_credential_warnings();  // a restart
    auto restarted = load();
    EXPECT_EQ(restarted->get_api_key(), "");
}

TEST(ConfigManagerApiKey, PlainTextCopyIsHealedAtLoad) {
    struct Case {
        const char* name;
        Mode mode;
        std::optional<std::string> stored;  // in the store before the load
        std::string field_after;            // api_key in config.json after the load
        std::optional<std::string> stored_after;
        std::string answer;                 // get_api_key after the load
        int puts;
        const char* warning;                // the one warning, when the copy stays
    };
    // The key stays in config.json in these cases: the line says so, and
    // never that it is held in memory only.
    constexpr const char* kRefused =
        "The API key could not be moved out of config.json because the credential store would not accept it";
    constexpr const char* kUnread =
        "The API key could not be moved out of config.json because the credential store cannot be read";
    const Case cases[] = {
        {"working store takes it", Mode::Working, std::nullopt, "", "sk-plain ", "sk-plain ", 1, ""},
        {"store already has one", Mode::Working, "sk-stored", "", "sk-stored", "sk-stored", 0, ""},
        {"store refuses", Mode::RefuseWrites, std::nullopt, "sk-plain ", std::nullopt, "sk-plain ", 1, kRefused},
        {"store keeps another value", Mode::StoreDifferent, std::nullopt, "sk-plain ", std::nullopt,
         "sk-plain ", 1, kRefused},
        // What a locked vault holds is unknown: nothing is written over it.
        {"locked vault", Mode::Locked, "sk-unreadable", "sk-plain ", "sk-unreadable", "sk-plain ", 0, kUnread},
        {"no store", Mode::Absent, std::nullopt, "sk-plain ", std::nullopt, "sk-plain ", 0, kUnread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvane::os::fake::ScopedFakePlatform local;
        auto& store = local.fake.credentials;
        if (c.stored) store.seed("Vardenne", "anthropic_api_key", *c.stored);
        store.set_mode(c.mode);
        TempDir d;
        const std::string p = d.file("config.json");
        write_text(p, R"({"api_key": "sk-plain "})");
        write_text(d.file("backups/data/2025-01-02_0300/config.json"), R"({"api_key": "sk-plain ", "x": 1})");
        orvane::reset_credential_warnings();
        LogCapture logs;
        ConfigManager cfg(p, test_defaults());
        EXPECT_EQ(logs.warnings("kept in memory for this run only"), 0);
        EXPECT_EQ(logs.warnings("could not be moved out of config.json"), *c.warning ? 1 : 0);
        if (*c.warning) { EXPECT_EQ(logs.warnings(c.warning), 1); }
        EXPECT_FALSE(logs.mentions("sk-plain"));
        EXPECT_EQ(read_json(p)["api_key"], json(c.field_after));
        EXPECT_EQ(store.peek("Vardenne", "anthropic_api_key"), c.stored_after);
        EXPECT_EQ(cfg.get_api_key(), c.answer);
        EXPECT_EQ(store.put_calls(), c.puts);
        const json backup = read_json(d.file("backups/data/2025-01-02_0300/config.json"));
        EXPECT_EQ(backup.contains("api_key"), !c.field_after.empty());
    }
}

// ------------------------------------------------ save outcomes and change counts

TEST(ConfigEvents, ListenersHearEachSavesOutcomeAndTheCountFollowsChanges) {
    TempDir dir;
    auto config = std::make_unique<ConfigManager>(dir.file("config.json"), test_defaults());
    std::vector<orvane::SaveOutcome> heard;
    const int id = orvane::add_save_listener(*config, [&](orvane::SaveOutcome o) { heard.push_back(o); });
    const auto start = orvane::change_count(*config);

    config->set({"settings", "check_interval_seconds"}, 7);
    EXPECT_EQ(orvane::change_count(*config), start + 1);
    config->update_if([](json&) { return false; });  // no change: nothing counted, nothing saved
    EXPECT_EQ(orvane::change_count(*config), start + 1);
    config->update([](json& t) { t["settings"]["check_interval_seconds"] = 8; });
    EXPECT_EQ(orvane::change_count(*config), start + 2);

    // The temporary file's name taken by a folder: the write fails.
    QDir().mkpath(QString::fromStdString(dir.file("config.json.tmp") + "/x"));
    config->set({"settings", "check_interval_seconds"}, 9);
    QDir(QString::fromStdString(dir.file("config.json.tmp"))).removeRecursively();
    config->stop_saving();
    config->set({"settings", "check_interval_seconds"}, 10);
    using O = orvane::SaveOutcome;
    EXPECT_EQ(heard, (std::vector<O>{O::Written, O::Written, O::Failed, O::Stopped}));

    orvane::remove_save_listener(id);
    config->set({"settings", "check_interval_seconds"}, 11);
    EXPECT_EQ(heard.size(), 4u);

    // A manager forgets its listeners and its count when it goes.
    orvane::add_save_listener(*config, [&](orvane::SaveOutcome o) { heard.push_back(o); });
    config.reset();
    ConfigManager memory_only(std::string(), test_defaults());
    memory_only.set({"settings", "check_interval_seconds"}, 3);  // no file: nothing told
    EXPECT_EQ(heard.size(), 4u);
}
