#include "core/store_files.h"
#include "core/text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/log_capture.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Mode = os::fake::FakeCredentialStore::Mode;

const std::string kText = "{\n  \"title\": \"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e\",\n  \"n\": 1\n}";

std::string file_bytes(const std::string& path) { return test::read_bytes(path).toStdString(); }

bool has_magic(const std::string& path) { return file_bytes(path).rfind(std::string(MAGIC), 0) == 0; }

unsigned mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

class StoreFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = std::make_unique<ConfigManager>(dir.file("config.json"));
        configure(config.get());
    }
    void TearDown() override { configure(nullptr); }

    void encryption(bool on) { config->set({"settings", "encrypt_local_data"}, on); }
    os::fake::FakeCredentialStore& creds() { return platform.fake.credentials; }
    std::optional<std::string> stored_key() { return creds().peek(kDataKeyService, kDataKeyUser); }
    void delete_key() { creds().remove(kDataKeyService, kDataKeyUser); }

    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
};

TEST_F(StoreFilesTest, WritesAndReadsBackWithEncryptionOnAndOff) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "encrypted" : "plain");
        encryption(on);
        const std::string path = dir.file(on ? "data/enc.json" : "data/plain.json");
        write_text_atomic(path, kText);
        EXPECT_EQ(has_magic(path), on);
        if (!on) {
            EXPECT_EQ(file_bytes(path), kText);
        }
        EXPECT_EQ(read_text(path), kText);
        EXPECT_EQ(read_store_file(path).state, on ? FileState::Decrypted : FileState::Plain);
        EXPECT_EQ(mode_of(path), 0600u);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
    EXPECT_EQ(mode_of(dir.file("data")), 0700u);
    EXPECT_FALSE(encryption_not_applied());
}

TEST_F(StoreFilesTest, FirstEncryptedWriteMakesTheKeySecondReusesIt) {
    encryption(true);
    EXPECT_FALSE(stored_key());
    write_text_atomic(dir.file("a.json"), "first");
    const std::optional<std::string> key = stored_key();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 44u);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(*key)).size(), 32);

    write_text_atomic(dir.file("b.json"), "second");
    EXPECT_EQ(stored_key(), key);
    EXPECT_EQ(creds().put_calls(), 1);
    EXPECT_EQ(read_text(dir.file("a.json")), "first");
    EXPECT_EQ(read_text(dir.file("b.json")), "second");
}

// Without a usable credential store the save still happens, in plain text,
// and the state says so until an encrypted write succeeds again.  A store
// that failed to answer never gets a new key.
TEST_F(StoreFilesTest, WithoutAKeyWritesPlainAndReportsIt) {
    encryption(true);
    for (Mode mode : {Mode::Absent, Mode::Locked, Mode::RefuseWrites, Mode::StoreDifferent}) {
        SCOPED_TRACE(static_cast<int>(mode));
        creds().set_mode(mode);
        const std::string path = dir.file("s.json");
        write_text_atomic(path, kText);
        EXPECT_FALSE(has_magic(path));
        EXPECT_EQ(read_text(path), kText);
        EXPECT_TRUE(encryption_not_applied());
        delete_key();
        creds().set_mode(Mode::Working);
        delete_key();
    }
    EXPECT_EQ(creds().put_calls(), 2);  // only the two modes that answered "no entry"

    creds().set_mode(Mode::Working);
    write_text_atomic(dir.file("s.json"), kText);
    EXPECT_TRUE(has_magic(dir.file("s.json")));
    EXPECT_FALSE(encryption_not_applied());
}

TEST_F(StoreFilesTest, LockedVaultNeverGetsANewKey) {
    encryption(true);
    creds().seed(kDataKeyService, kDataKeyUser, std::string(44, 'A'));
    creds().set_mode(Mode::Locked);
    write_text_atomic(dir.file("x.json"), "x");
    creds().set_mode(Mode::Working);
    EXPECT_EQ(stored_key(), std::string(44, 'A'));
    EXPECT_EQ(creds().put_calls(), 0);
}

TEST_F(StoreFilesTest, PlainAndEncryptedFilesSideBySide) {
    encryption(false);
    write_text_atomic(dir.file("plain.json"), "plain text");
    encryption(true);
    write_text_atomic(dir.file("enc.json"), "secret text");
    for (bool on : {true, false}) {
        encryption(on);
        EXPECT_EQ(read_text(dir.file("plain.json")), "plain text");
        EXPECT_EQ(read_text(dir.file("enc.json")), "secret text");
    }
}

TEST_F(StoreFilesTest, MissingOrInvalidUtf8ReadsEmpty) {
    EXPECT_EQ(read_store_file(dir.file("none.json")).state, FileState::Missing);
    EXPECT_EQ(read_text(dir.file("none.json")), "");
    fs::create_directory(dir.file("folder.json"));
    EXPECT_EQ(read_store_file(dir.file("folder.json")).state, FileState::Unreadable);
    const char* invalid[] = {"\xff", "ok \xc0\xaf", "\xed\xa0\x80", "cut \xe2\x82", "\xf4\x90\x80\x80", "\x80"};
    for (const char* bytes : invalid) {
        SCOPED_TRACE(bytes);
        test::write_bytes(dir.file("bad.json"), QByteArray(bytes));
        EXPECT_EQ(read_text(dir.file("bad.json")), "");
        EXPECT_EQ(read_store_file(dir.file("bad.json")).state, FileState::Unreadable);
    }
}

TEST_F(StoreFilesTest, MigrateConvertsFilesToTheCurrentForm) {
    const std::string a = dir.file("a.json"), b = dir.file("b.json");
    write_text_atomic(a, "alpha");
    write_text_atomic(b, "beta");
    encryption(true);
    // A missing file is nothing left behind: only files that exist count.
    EXPECT_TRUE(migrate({a, b, dir.file("missing.json")}).empty());
    EXPECT_TRUE(has_magic(a));
    EXPECT_TRUE(has_magic(b));
    EXPECT_FALSE(fs::exists(dir.file("missing.json")));
    encryption(false);
    EXPECT_TRUE(migrate({a, b}).empty());
    EXPECT_EQ(file_bytes(a), "alpha");
    EXPECT_EQ(file_bytes(b), "beta");
}

// A file that went out plain because no key could be had is answered as
// left behind, so the switch does not claim it encrypted.
TEST_F(StoreFilesTest, MigrateAnswersFilesWrittenPlainForWantOfAKey) {
    const std::string a = dir.file("a.json");
    write_text_atomic(a, "alpha");
    creds().set_mode(Mode::RefuseWrites);
    encryption(true);
    EXPECT_EQ(migrate({a}), std::vector<std::string>{a});
    EXPECT_EQ(file_bytes(a), "alpha");
    creds().set_mode(Mode::Working);
    EXPECT_TRUE(migrate({a}).empty());
    EXPECT_TRUE(has_magic(a));
}

// An encrypted file the key cannot open reads empty, migrate leaves it as it
// is, and the next save moves it aside instead of destroying it.
TEST_F(StoreFilesTest, UndecryptableFileIsNeverOverwritten) {
    encryption(true);
    const std::string path = dir.file("missions.json");
    write_text_atomic(path, "old day");
    const std::string original = file_bytes(path);

    struct Case {
        const char* name;
        std::function<void()> lose_key;
    };
    const Case cases[] = {
        {"key deleted", [&] { delete_key(); }},
        {"wrong key", [&] { creds().seed(kDataKeyService, kDataKeyUser, QByteArray(32, '\1').toBase64().toStdString()); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_bytes(path, QByteArray::fromStdString(original));
        c.lose_key();
        EXPECT_EQ(read_text(path), "");
        EXPECT_EQ(read_store_file(path).state, FileState::Undecryptable);
        EXPECT_EQ(migrate({path}), std::vector<std::string>{path});
        EXPECT_EQ(file_bytes(path), original);

        write_text_atomic(path, "new day");
        const std::string aside = path + ".undecryptable" + (n == 0 ? "" : "." + std::to_string(n));
        EXPECT_EQ(file_bytes(aside), original);
        EXPECT_EQ(read_text(path), "new day");
        ++n;
    }
}

// A file that could not be decrypted when the store loaded is set aside even
// if the vault has opened by the time of the save: the store never had its
// content.
TEST_F(StoreFilesTest, FileUnreadableAtLoadIsSetAsideAtSave) {
    encryption(true);
    const std::string path = dir.file("notes.json");
    write_text_atomic(path, "notes");
    const std::string original = file_bytes(path);
    creds().set_mode(Mode::Locked);
    EXPECT_EQ(read_store_file(path).state, FileState::Undecryptable);
    creds().set_mode(Mode::Working);
    write_text_atomic(path, "");
    EXPECT_EQ(file_bytes(path + ".undecryptable"), original);
    EXPECT_EQ(read_text(path + ".undecryptable"), "notes");
}

TEST_F(StoreFilesTest, SetAsideUndecryptablePicksAFreeName) {
    const std::string path = dir.file("s.json");
    for (const char* want : {".undecryptable", ".undecryptable.1", ".undecryptable.2"}) {
        test::write_bytes(path, want);
        EXPECT_EQ(set_aside_undecryptable(path), path + want);
        EXPECT_EQ(file_bytes(path + want), want);
    }
    EXPECT_EQ(set_aside_undecryptable(path), "");
}

// Damaged copies of one store are kept in the order they were set aside;
// the bound on their number and bytes removes only the oldest copies of the
// same store, and the two newest copies always stay, whatever their size.
TEST_F(StoreFilesTest, DamagedCopiesAreKeptInOrderAndOnlyTheOldestGo) {
    const std::string path = dir.file("missions.json");
    // A copy of `bytes` logical bytes that starts with `mark` (sparse: no
    // disk is spent on the zeros).
    const auto damage = [&](const std::string& mark, std::uintmax_t bytes = 0) {
        test::write_bytes(path, QByteArray::fromStdString(mark));
        if (bytes) fs::resize_file(path, bytes);
        return set_aside_bad(path);
    };
    const auto marks = [&] {
        std::vector<std::string> out;
        for (const std::string& c : damaged_copies(path)) out.push_back(file_bytes(c).substr(0, 8));
        return out;
    };
    const auto names = [&] {
        std::vector<std::string> out;
        for (const std::string& c : damaged_copies(path)) out.push_back(fs::path(c).filename().string());
        return out;
    };
    test::write_bytes(dir.file("goals.json.bad"), "goals 1");
    fs::create_directories(path + ".bad.3/inside");  // no file: passed over, never touched

    test::LogCapture logs;
    for (int round = 1; round <= 7; ++round)
        EXPECT_EQ(fs::path(damage("damage " + std::to_string(round))).filename(),
                  round <= 3 ? (round == 1 ? "missions.json.bad" : "missions.json.bad." + std::to_string(round - 1))
                             : "missions.json.bad." + std::to_string(round));
    // Seven set aside, the newest five kept: rounds 3 to 7.
    EXPECT_EQ(marks(), (std::vector<std::string>{"damage 3", "damage 4", "damage 5", "damage 6", "damage 7"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"missions.json.bad.2", "missions.json.bad.4", "missions.json.bad.5",
                                                 "missions.json.bad.6", "missions.json.bad.7"}));
    EXPECT_EQ(logs.infos("Damaged store file missions.json set aside as missions.json.bad"), 7);
    EXPECT_EQ(logs.infos("Removed the oldest damaged copy missions.json.bad"), 2);
    EXPECT_EQ(logs.mentions(dir.path()), false);  // names, never the folder
    EXPECT_TRUE(fs::is_directory(path + ".bad.3/inside"));
    EXPECT_EQ(file_bytes(dir.file("goals.json.bad")), "goals 1");

    // Bytes: at most 64 MiB of copies; the oldest go until the rest fit,
    // but never one of the two newest, whatever their size.
    constexpr std::uintmax_t MiB = 1 << 20;
    struct Round {
        const char* mark;
        std::uintmax_t bytes;
        std::vector<std::string> kept;  // oldest first, after this copy
    };
    const Round rounds[] = {
        {"big A   ", 30 * MiB, {"big A   "}},
        {"big B   ", 30 * MiB, {"big A   ", "big B   "}},
        {"big C   ", 10 * MiB, {"big B   ", "big C   "}},  // 70 MiB in all: the oldest goes
        {"huge    ", 70 * MiB, {"big C   ", "huge    "}},  // over the bound, with the one before it
        {"huge 2  ", 70 * MiB, {"huge    ", "huge 2  "}},  // the second damaged start keeps the first
        {"small 1 ", 1 * MiB, {"huge 2  ", "small 1 "}},
        {"small 2 ", 1 * MiB, {"small 1 ", "small 2 "}},
        {"small 3 ", 1 * MiB, {"small 1 ", "small 2 ", "small 3 "}},
    };
    for (const std::string& c : damaged_copies(path)) fs::remove(c);
    for (const Round& r : rounds) {
        damage(r.mark, r.bytes);
        EXPECT_EQ(marks(), r.kept) << "after " << r.mark;
    }
    EXPECT_EQ(file_bytes(dir.file("goals.json.bad")), "goals 1");
}

// After very many set-asides the names run out at ".bad.100": the kept
// copies move down to the lowest free names, in their order, and a new copy
// still finds a name.  Only when every name is held by something that is no
// file does the file stay where it is.
TEST_F(StoreFilesTest, DamagedCopiesMoveDownWhenTheNamesRunOut) {
    const std::string path = dir.file("stats.json");
    fs::create_directories(path + ".bad.1/inside");
    for (int slot : {97, 99, 100}) test::write_bytes(path + ".bad." + std::to_string(slot), QByteArray::number(slot));
    test::write_bytes(path, "newest");
    EXPECT_EQ(set_aside_bad(path), path + ".bad.4");
    std::vector<std::string> kept;
    for (const std::string& c : damaged_copies(path)) kept.push_back(fs::path(c).filename().string() + "=" + file_bytes(c));
    EXPECT_EQ(kept, (std::vector<std::string>{"stats.json.bad=97", "stats.json.bad.2=99", "stats.json.bad.3=100",
                                              "stats.json.bad.4=newest"}));

    for (const std::string& c : damaged_copies(path)) fs::remove(c);
    fs::create_directories(path + ".bad/inside");
    for (int i = 2; i <= 100; ++i) fs::create_directories(path + ".bad." + std::to_string(i));
    test::write_bytes(path, "stays");
    EXPECT_EQ(set_aside_bad(path), "");
    EXPECT_EQ(file_bytes(path), "stays");
}

TEST_F(StoreFilesTest, FailedWriteThrowsAndKeepsThePreviousFile) {
    const std::string path = dir.file("keep.json");
    write_text_atomic(path, "previous");
    fs::create_directory(path + ".tmp");  // the temporary file cannot be made
    EXPECT_THROW(write_text_atomic(path, "next"), std::system_error);
    EXPECT_EQ(file_bytes(path), "previous");

    test::write_bytes(dir.file("plainfile"), "x");
    EXPECT_THROW(write_text_atomic(dir.file("plainfile/sub/s.json"), "x"), std::exception);
}

// Every migrate rewrite of a file and every save of it are serialised, so
// the last save always wins.
TEST_F(StoreFilesTest, MigrateNeverLosesAConcurrentSave) {
    const std::string path = dir.file("race.json");
    write_file_atomic(path, "v0", false);
    std::atomic<bool> done{false};
    std::thread saver([&] {
        for (int i = 1; i <= 150; ++i) write_text_atomic(path, "v" + std::to_string(i));
        done = true;
    });
    bool on = false;
    while (!done) {
        encryption(on = !on);
        migrate({path});
    }
    saver.join();
    EXPECT_EQ(read_text(path), "v150");
}

TEST_F(StoreFilesTest, EncryptionSwitchReadsTheRegisteredConfiguration) {
    EXPECT_FALSE(encryption_enabled());
    encryption(true);
    EXPECT_TRUE(encryption_enabled());
    configure(nullptr);
    EXPECT_FALSE(encryption_enabled());
    configure(config.get());
    config->set({"settings"}, "not a mapping");
    EXPECT_FALSE(encryption_enabled());
}

TEST_F(StoreFilesTest, CryptoAvailableNeedsACredentialStore) {
    EXPECT_TRUE(crypto_available());
    creds().set_mode(Mode::Absent);
    EXPECT_FALSE(crypto_available());
}

// ------------------------------------------------------------------ folders

TEST(DataFolder, BaseFollowsXdgDataHome) {
    test::TempDir dir;
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", dir.path());
        EXPECT_EQ(local_data_base(), dir.path());
        const std::string root = app_data_root();
        EXPECT_EQ(root, dir.path() + "/Vardenne");
        EXPECT_TRUE(fs::is_directory(root));
        EXPECT_EQ(mode_of(root), 0700u);
    }
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", std::string());
        test::ScopedEnv home("HOME", dir.path());
        EXPECT_EQ(local_data_base(), dir.path() + "/.local/share");
    }
}

class LegacyMigration : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(old_dir.file("data/sub"));
        fs::create_directories(old_dir.file("_internal"));
        test::write_bytes(old_dir.file("_internal/config.json"), "{\"old\": 1}");
        test::write_bytes(old_dir.file("conversation.json"), "[]");
        test::write_bytes(old_dir.file("data/missions.json"), "{}");
        test::write_bytes(old_dir.file("data/sub/n.json"), "{}");
        fs::last_write_time(old_dir.file("conversation.json"), fs::file_time_type::clock::now() - std::chrono::hours(48));
        candidates = {old_dir.path(), old_dir.file("_internal")};
    }
    std::string root() const { return new_base.file("Vardenne"); }

    test::TempDir old_dir, new_base;
    std::vector<std::string> candidates;
};

TEST_F(LegacyMigration, CopiesOldFilesIntoAFreshRoot) {
    store_files_detail::migrate_legacy(root(), candidates);
    EXPECT_EQ(file_bytes(root() + "/config.json"), "{\"old\": 1}");
    EXPECT_EQ(file_bytes(root() + "/conversation.json"), "[]");
    EXPECT_EQ(fs::last_write_time(root() + "/conversation.json"),
              fs::last_write_time(old_dir.file("conversation.json")));
    EXPECT_EQ(file_bytes(root() + "/data/sub/n.json"), "{}");
    EXPECT_FALSE(fs::exists(root() + "/data.partial"));
}

TEST_F(LegacyMigration, DoesNothingWhenTheRootHasConfig) {
    fs::create_directories(root());
    test::write_bytes(root() + "/config.json", "{}");
    store_files_detail::migrate_legacy(root(), candidates);
    EXPECT_EQ(file_bytes(root() + "/config.json"), "{}");
    EXPECT_FALSE(fs::exists(root() + "/conversation.json"));
    EXPECT_FALSE(fs::exists(root() + "/data"));
}

TEST_F(LegacyMigration, DoesNothingWithoutAnOldConfig) {
    fs::remove(old_dir.file("_internal/config.json"));
    store_files_detail::migrate_legacy(root(), candidates);
    EXPECT_FALSE(fs::exists(root() + "/conversation.json"));
}

// ---------------------------------------------------------- outside reader

// An independent ZIP reader opens the archive with the key's base64 text.
TEST_F(StoreFilesTest, SevenZipOpensTheEncryptedFile) {
    const QString seven = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (seven.isEmpty()) GTEST_SKIP() << "7z is not installed";
    encryption(true);
    std::string text;
    for (int i = 0; i < 2000; ++i) text += kText + "\n";
    const std::string path = dir.file("conversation.json");
    write_text_atomic(path, text);
    const std::string bytes = file_bytes(path);
    ASSERT_EQ(bytes.substr(0, MAGIC.size()), std::string(MAGIC));
    const std::string zip = dir.file("archive.zip");
    test::write_bytes(zip, QByteArray::fromStdString(bytes.substr(MAGIC.size())));

    QProcess p;
    p.start(seven, {QStringLiteral("e"), QStringLiteral("-so"), QStringLiteral("-p") + QString::fromStdString(*stored_key()),
                    QString::fromStdString(zip), QStringLiteral("d")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), text);

    // Exactly one entry, "d", deflated and encrypted with AES-256.
    QProcess list;
    list.start(seven, {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-p") + QString::fromStdString(*stored_key()),
                       QString::fromStdString(zip)});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    const QString entries = listing.mid(listing.indexOf(QStringLiteral("\n----------\n")));
    EXPECT_EQ(entries.count(QStringLiteral("\nPath = ")), 1) << listing.toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("\nPath = d\n"))) << listing.toStdString();
    EXPECT_TRUE(entries.contains(QRegularExpression(QStringLiteral("\nMethod = AES-256 Deflate(:\\w+)?\n"))))
        << listing.toStdString();

    QProcess wrong;
    wrong.start(seven, {QStringLiteral("e"), QStringLiteral("-so"), QStringLiteral("-pwrong"), QString::fromStdString(zip),
                        QStringLiteral("d")});
    ASSERT_TRUE(wrong.waitForFinished(30000));
    EXPECT_NE(wrong.exitCode(), 0);
}

}  // namespace
}  // namespace orvane

TEST(StoreFiles, BlankAnswersAsTrimWouldOnTheBytes) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},           {" \t\r\n\v\f", true}, {"\xe2\x80\x83 \xc2\xa0", true},  // em and no-break space
        {" {}", false},       {"\xe2\x80\x83x", false}, {"\xc3\xa9", false},
    };
    for (const auto& [text, blank] : cases) {
        EXPECT_EQ(orvane::is_blank(text), blank) << text;
        EXPECT_EQ(orvane::is_blank(text), orvane::trim(text).empty()) << text;
    }
}
