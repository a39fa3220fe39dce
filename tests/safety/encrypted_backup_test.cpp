#include "safety/encrypted_backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "backup_fixture.h"
#include "core/credentials.h"
#include "core/log_capture.h"
#include "core/backup_settings.h"

namespace orvane::safety {
namespace {

using namespace test_support;

constexpr char kPassword[] = "correct horse \xc3\xa9 battery";
const std::string kMissions = R"({"days":{"2026-09-05":{"tasks":["write the report"]}}})";
const std::string kProfileText = R"({"name":"Sam","about":"likes quiet mornings"})";

std::set<std::string> names_in(const std::string& zip) {
    std::set<std::string> out;
    for (const json& row : python_listing(zip)) out.insert(row[0].get<std::string>());
    return out;
}

class EncryptedBackupTest : public BackupRoot {
protected:
    std::vector<std::string> roots() const { return {root.file("conversation.json"), root.file("stats.json")}; }
    std::string backup(const std::string& dest) { return create_encrypted_backup(data(), dest, kPassword, roots()); }
    std::string media_bytes() const {
        std::string b;
        for (int i = 0; i < 5000; ++i) b += static_cast<char>((i * 7919) & 0xFF);
        return b;
    }
    // The usual data folder: a store, media in a folder, a temporary file,
    // a store encrypted at rest and the two root stores.
    void populate() {
        write("data/missions.json", kMissions);
        write("data/learning_media/a.mp3", media_bytes());
        write("data/missions.json.tmp", "half written");
        write_encrypted("data/profile.json", kProfileText);
        write("conversation.json", R"([{"role":"user","text":"hi"}])");
        write("stats.json", R"({"2026-09-05":{"editor":60}})");
    }
};

// ------------------------------------------------------------ the archive

TEST_F(EncryptedBackupTest, ArchiveHoldsTheDataFolderAndTheRootStores) {
    populate();
    ASSERT_EQ(::symlink("/nonexistent/target", (data() + "/gone.json").c_str()), 0);  // cannot be read
    ASSERT_EQ(::mkfifo((data() + "/pipe").c_str(), 0600), 0);                         // never opened
    const std::string dest = root.file("encrypted_backups");
    const std::string zip = backup(dest);

    EXPECT_EQ(fs::path(zip).parent_path(), fs::path(dest));
    EXPECT_EQ(mode_of(zip), 0600u);
    EXPECT_FALSE(fs::exists(zip + ".part"));
    const std::set<std::string> expected{"missions.json", "learning_media/a.mp3", "profile.json", "conversation.json",
                                         "stats.json"};
    EXPECT_EQ(names_in(zip), expected);
    for (const json& row : python_listing(zip)) EXPECT_EQ(row[1], 99) << row[0] << ": WinZip AES on every entry";

    // The store encrypted at rest goes in as its text.
    const auto stores = read_backup(zip, kPassword);
    EXPECT_EQ(stores.at("profile.json"), kProfileText);
    EXPECT_EQ(stores.at("missions.json"), kMissions);
    EXPECT_EQ(stores.size(), 4u);
}

TEST_F(EncryptedBackupTest, DestinationInsideOrAboveTheDataFolderIsNotCopiedIntoItself) {
    populate();
    struct Case {
        const char* name;
        std::string dest;
        std::set<std::string> entries;
    };
    const std::set<std::string> only_roots{"conversation.json", "stats.json"};
    const Case cases[] = {
        {"a folder inside data", data() + "/kept", {"missions.json", "learning_media/a.mp3", "profile.json",
                                                    "conversation.json", "stats.json"}},
        {"data itself", data(), only_roots},
        {"data with a trailing slash", data() + "/", only_roots},
        {"the data root above it", base(), only_roots},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zip = backup(c.dest);
        EXPECT_EQ(names_in(zip), c.entries);
        fs::remove(zip);
    }
    // A folder whose name merely begins like the destination's is copied.
    write("data/kept2/notes.json", "[]");
    EXPECT_TRUE(names_in(backup(data() + "/kept")).count("kept2/notes.json"));
}

TEST_F(EncryptedBackupTest, StoreThisMachineCannotDecryptGoesInRawAndIsRefusedOnReading) {
    write("data/missions.json", kMissions);
    const std::string raw = write_encrypted("data/profile.json", kProfileText);
    creds().remove(kDataKeyService, kDataKeyUser);  // the key is gone
    const std::string zip = backup(root.file("out"));
    const Ran seven = seven_zip().isEmpty() ? Ran{} : run_tool(seven_zip(), {"e", "-so", QStringLiteral("-p") + QString::fromUtf8(kPassword),
                                                                          QString::fromStdString(zip), "profile.json"});
    if (!seven_zip().isEmpty()) {
        EXPECT_EQ(seven.out, raw) << "its raw bytes went in";
    }
    try {
        read_backup(zip, kPassword);
        ADD_FAILURE() << "read a store whose key is gone";
    } catch (const BackupUnreadable& e) {
        EXPECT_STREQ(e.what(),
                     "profile.json in this backup was saved while local encryption was on, and the key that opens it "
                     "is not on this PC any more, so it can't be read. Nothing has been changed.");
    }
}

TEST_F(EncryptedBackupTest, RefusesWithoutAesABlankPasswordOrAMissingDataFolder) {
    EXPECT_THROW(create_encrypted_backup(data(), root.file("out"), "  \t", {}), std::invalid_argument);
    try {
        create_encrypted_backup(root.file("nope"), root.file("out"), kPassword, {});
        ADD_FAILURE();
    } catch (const FileNotFound& e) {
        EXPECT_EQ(std::string(e.what()), "Data directory not found: " + root.file("nope"));
    }
    encrypted_backup_detail::force_available(false);
    EXPECT_THROW(create_encrypted_backup(data(), root.file("out"), kPassword, {}), std::runtime_error);
    EXPECT_THROW(read_backup(root.file("x.zip"), kPassword), std::runtime_error);
    encrypted_backup_detail::force_available(std::nullopt);
    EXPECT_FALSE(fs::exists(root.file("out/")) && !fs::is_empty(root.file("out")));
}

// ------------------------------------------------------------ outside readers

TEST_F(EncryptedBackupTest, SevenZipReadsEveryEntryAsAes256Deflate) {
    if (seven_zip().isEmpty()) GTEST_SKIP() << "7z is not installed";
    populate();
    const std::string zip = backup(root.file("out"));

    const Ran listing = run_tool(seven_zip(), {"l", "-slt", QStringLiteral("-p") + QString::fromUtf8(kPassword),
                                          QString::fromStdString(zip)});
    ASSERT_EQ(listing.code, 0) << listing.err;
    const QString entries = QString::fromStdString(listing.out).section(QStringLiteral("\n----------\n"), 1);
    EXPECT_EQ(entries.count(QStringLiteral("\nMethod = AES-256 Deflate")) +
                  (entries.startsWith(QStringLiteral("Method = AES-256 Deflate")) ? 1 : 0),
              5)
        << listing.out;
    EXPECT_EQ(entries.count(QStringLiteral("Method = ")), 5) << listing.out;

    const std::string out = root.file("extracted");
    const Ran x = run_tool(seven_zip(), {"x", "-y", QStringLiteral("-p") + QString::fromUtf8(kPassword),
                                    QStringLiteral("-o") + QString::fromStdString(out), QString::fromStdString(zip)});
    ASSERT_EQ(x.code, 0) << x.err;
    EXPECT_EQ(bytes_of(out + "/missions.json"), kMissions);
    EXPECT_EQ(bytes_of(out + "/learning_media/a.mp3"), media_bytes());
    EXPECT_EQ(bytes_of(out + "/profile.json"), kProfileText) << "decrypted text of the store encrypted at rest";
    EXPECT_EQ(bytes_of(out + "/conversation.json"), bytes_of(root.file("conversation.json")));
    EXPECT_EQ(bytes_of(out + "/stats.json"), bytes_of(root.file("stats.json")));

    const Ran wrong = run_tool(seven_zip(), {"x", "-y", "-pnot-the-password", QStringLiteral("-o") + QString::fromStdString(out + "2"),
                                        QString::fromStdString(zip)});
    EXPECT_NE(wrong.code, 0);
}

TEST_F(EncryptedBackupTest, ReadsAnAesZipMadeBySevenZip) {
    if (seven_zip().isEmpty()) GTEST_SKIP() << "7z is not installed";
    // Stores of a real size, which 7z deflates (it writes WinZip AES "AE-2").
    std::string missions = R"({"days":{)";
    for (int i = 0; i < 200; ++i) missions += "\"d" + std::to_string(i) + "\":{\"tasks\":[\"write the report\"]},";
    missions += R"("end":{}}})";
    const std::string notes = R"([{"text":"n"}])";  // under 20 bytes
    write("data/missions.json", missions);
    write("data/notes.json", notes);
    const std::string zip = root.file("by7z.zip");
    const Ran made = run_tool(seven_zip(), {"a", "-tzip", "-mem=AES256", QStringLiteral("-pmade-by-7z"),
                                            QString::fromStdString(zip), QString::fromStdString(data() + "/missions.json"),
                                            QString::fromStdString(data() + "/notes.json")});
    ASSERT_EQ(made.code, 0) << made.err;
    const auto stores = read_backup(zip, "made-by-7z");
    EXPECT_EQ(stores.at("missions.json"), missions);
    EXPECT_EQ(stores.at("notes.json"), notes);
    EXPECT_THROW(read_backup(zip, "wrong"), BackupPasswordNeeded);

    // A flipped byte in the deflated entry still refuses the backup.
    std::string bytes = bytes_of(zip);
    const std::size_t at = bytes.find("missions.json") + 13 + 11 + 40;  // inside its data
    bytes[at] ^= 0x5A;
    test::write_bytes(root.file("by7z-damaged.zip"), QByteArray::fromStdString(bytes));
    EXPECT_THROW(read_backup(root.file("by7z-damaged.zip"), "made-by-7z"), BackupUnreadable);
}

// A real backup taken apart with 7-Zip and packed again, by 7-Zip in each
// way it offers for an encrypted ZIP (WinZip AES at every key size, stored
// or deflated, and the older ZipCrypto) and by Info-ZIP (ZipCrypto, the
// only encryption it has, stored, deflated or with bzip2): each restores
// byte for byte; a wrong password and a flipped byte are still refused.
TEST_F(EncryptedBackupTest, RestoresABackupRepackedBySevenZipOrInfoZip) {
    if (seven_zip().isEmpty()) GTEST_SKIP() << "7z is not installed";
    if (info_zip().isEmpty()) GTEST_SKIP() << "zip is not installed";
    populate();
    std::string missions = R"({"days":{)";
    for (int i = 0; i < 300; ++i) missions += "\"d" + std::to_string(i) + "\":{\"tasks\":[\"write the report\"]},";
    missions += R"("end":{}}})";
    write("data/missions.json", missions);
    write("data/notes.json", R"([{"t":"n"}])");  // under 20 bytes
    const std::string zip = backup(root.file("out"));
    const std::map<std::string, std::string> want = read_backup(zip, kPassword);
    ASSERT_EQ(want.size(), 5u);

    // The backup's entries as files, the way someone re-packing it sees them.
    const QString unpacked = QString::fromStdString(root.file("unpacked"));
    const Ran x = run_tool(
        seven_zip(), {"x", "-y", "-p" + QString::fromUtf8(kPassword), "-o" + unpacked, QString::fromStdString(zip)});
    ASSERT_EQ(x.code, 0) << x.err;
    // 7-Zip takes only an ASCII password for a ZIP.
    const char* repack_password = "packed again, by hand";
    const QString pw = QString::fromLatin1(repack_password);

    struct Case {
        const char* name;
        QString tool;
        QStringList args;    // before the archive's name
        const char* method;  // as 7-Zip lists it
        bool aes;
    };
    const QString sz = seven_zip(), iz = info_zip();
    const auto by_7z = [&](const char* cipher, const char* packing) {
        return QStringList{"a", "-tzip", QStringLiteral("-mem=") + cipher, QString::fromLatin1(packing), "-p" + pw};
    };
    const Case cases[] = {
        {"7-Zip AES-128 stored", sz, by_7z("AES128", "-mm=Copy"), "AES-128 Store", true},
        {"7-Zip AES-192 stored", sz, by_7z("AES192", "-mm=Copy"), "AES-192 Store", true},
        {"7-Zip AES-256 stored", sz, by_7z("AES256", "-mm=Copy"), "AES-256 Store", true},
        {"7-Zip AES-256 -mx=0", sz, by_7z("AES256", "-mx=0"), "AES-256 Store", true},
        {"7-Zip AES-128 deflated", sz, by_7z("AES128", "-mm=Deflate"), "AES-128 Deflate", true},
        {"7-Zip AES-192 deflated", sz, by_7z("AES192", "-mm=Deflate"), "AES-192 Deflate", true},
        {"7-Zip AES-256 deflated", sz, by_7z("AES256", "-mm=Deflate"), "AES-256 Deflate", true},
        {"7-Zip ZipCrypto stored", sz, by_7z("ZipCrypto", "-mm=Copy"), "ZipCrypto Store", false},
        {"7-Zip ZipCrypto deflated", sz, by_7z("ZipCrypto", "-mm=Deflate"), "ZipCrypto Deflate", false},
        {"Info-ZIP stored", iz, {"-q", "-r", "-0", "-P", pw}, "ZipCrypto Store", false},
        {"Info-ZIP deflated", iz, {"-q", "-r", "-P", pw}, "ZipCrypto Deflate", false},
        {"Info-ZIP bzip2", iz, {"-q", "-r", "-Z", "bzip2", "-P", pw}, "ZipCrypto BZip2", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string repacked = root.file("repacked" + std::to_string(n++) + ".zip");
        const Ran made = run_tool(c.tool, QStringList(c.args) << QString::fromStdString(repacked) << ".", unpacked);
        ASSERT_EQ(made.code, 0) << made.out << made.err;
        const Ran listing = run_tool(sz, {"l", "-slt", "-p" + pw, QString::fromStdString(repacked)});
        // Every file encrypted the way asked; the big store packed that way
        // too (7-Zip stores a file that does not shrink).
        const QString cipher = QString::fromLatin1(c.method).section(QLatin1Char(' '), 0, 0);
        int files = 0;
        for (const QString& block : QString::fromStdString(listing.out).split(QStringLiteral("\n\n"))) {
            QString path, method;
            bool folder = false;
            for (const QString& line : block.split(QLatin1Char('\n'))) {
                if (line.startsWith(QStringLiteral("Path = "))) path = line.mid(7);
                if (line.startsWith(QStringLiteral("Method = "))) method = line.mid(9).trimmed();
                if (line == QStringLiteral("Folder = +")) folder = true;
            }
            if (path.isEmpty() || folder || method.isEmpty()) continue;
            ++files;
            EXPECT_TRUE(method.startsWith(cipher + QLatin1Char(' ')))
                << path.toStdString() << ": " << method.toStdString();
            if (path.endsWith(QStringLiteral("missions.json"))) {
                EXPECT_EQ(method.toStdString(), c.method);
            }
        }
        EXPECT_EQ(files, 6) << listing.out;  // the five stores and the media file

        const std::string target = root.file("restored" + std::to_string(n) + "/data");
        const std::vector<std::string> written = restore_from_backup(repacked, target, repack_password);
        EXPECT_EQ(written.size(), want.size());
        for (const auto& [name, text] : want) EXPECT_EQ(bytes_of(store_path(name, target)), text) << name;

        // The wrong password, and a flipped byte in the big store's data.
        if (c.aes) {
            EXPECT_THROW(read_backup(repacked, "not the password"), BackupPasswordNeeded);
        } else {
            // ZipCrypto's one check byte lets one wrong password in 256 past
            // it; the data then fails its CRC.
            try {
                read_backup(repacked, "not the password");
                ADD_FAILURE() << "read with the wrong password";
            } catch (const BackupPasswordNeeded&) {
            } catch (const BackupUnreadable&) {
            }
        }
        std::string bytes = bytes_of(repacked);
        std::size_t at = bytes.find("PK\x03\x04");
        while (at != std::string::npos) {
            const auto u16 = [&](std::size_t i) {
                return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
            };
            const std::size_t name_len = u16(at + 26), extra_len = u16(at + 28);
            const std::string name = bytes.substr(at + 30, name_len);
            if (name == "missions.json" || name == "./missions.json") {
                // Past the salt and check bytes (AES) or the 12-byte header
                // (ZipCrypto): inside the data itself.
                at += 30 + name_len + extra_len + 20;
                break;
            }
            at = bytes.find("PK\x03\x04", at + 4);
        }
        ASSERT_NE(at, std::string::npos) << "no missions.json entry";
        bytes[at] ^= 0x5A;
        const std::string damaged_zip = repacked + ".damaged.zip";
        test::write_bytes(damaged_zip, QByteArray::fromStdString(bytes));
        try {
            read_backup(damaged_zip, repack_password);
            ADD_FAILURE() << "read a flipped byte";
        } catch (const BackupUnreadable& e) {
            EXPECT_STREQ(e.what(),
                         "missions.json in this backup is damaged, so it can't be put back. Nothing has been changed.");
        }
    }
}

// ------------------------------------------------------------ reading

TEST_F(EncryptedBackupTest, ReadingIsAllOrNothing) {
    write("data/missions.json", kMissions);
    const std::string good = backup(root.file("out"));
    const std::string damaged_zip = root.file("damaged.zip");
    {
        // One store only, so the flipped byte lands in its data.
        std::string big = R"({"days":{)";
        for (int i = 0; i < 3000; ++i) big += "\"d" + std::to_string(i) + "\":" + std::to_string(i * 37) + ",";
        big += R"("end":0}})";
        const std::string d = root.file("one");
        fs::create_directories(d);
        test::write_bytes(d + "/missions.json", QByteArray::fromStdString(big));
        const std::string zip = create_encrypted_backup(d, root.file("out1"), kPassword, {});
        std::string bytes = bytes_of(zip);
        bytes[bytes.size() / 2] ^= 0x5A;
        test::write_bytes(damaged_zip, QByteArray::fromStdString(bytes));
    }
    write("not_a_zip.zip", "just some text, not an archive");
    python_plain_zip(root.file("twice.zip"), {{"a/missions.json", "{}"}, {"b\\Missions.json", "{}"}});
    python_plain_zip(root.file("not_json.zip"), {{"notes.json", "[]"}, {"missions.json", "this is not json"}});
    python_plain_zip(root.file("nothing.zip"), {{"README.txt", "hello"}, {"other.json", "{}"}});

    const std::string at_rest = write_encrypted("data/profile.json", kProfileText);
    python_plain_zip(root.file("at_rest.zip"), {{"profile.json", at_rest}});
    // Packings this build cannot unpack: LZMA as another writer packs it,
    // and an entry marked Deflate64 (method 9 in its local and central
    // headers; no writer at hand makes it).
    python_plain_zip(root.file("lzma.zip"), {{"missions.json", kMissions}}, "ZIP_LZMA");
    python_plain_zip(root.file("deflate64.zip"), {{"missions.json", kMissions}}, "ZIP_STORED");
    {
        std::string bytes = bytes_of(root.file("deflate64.zip"));
        for (const auto& [mark, at] : {std::pair{std::string("PK\x03\x04"), 8}, std::pair{std::string("PK\x01\x02"), 10}}) {
            const std::size_t found = bytes.find(mark);
            ASSERT_NE(found, std::string::npos);
            bytes[found + at] = 9;
            bytes[found + at + 1] = 0;
        }
        test::write_bytes(root.file("deflate64.zip"), QByteArray::fromStdString(bytes));
    }
    const auto packed_with = [](const char* packing) {
        return std::string("missions.json in this backup is packed with ") + packing +
               ", which this build of Orvane cannot unpack, so it can't be put back. Pack the backup again as an "
               "ordinary zip (Deflate) and try again. Nothing has been changed.";
    };

    struct Case {
        const char* name;
        std::string zip;
        std::string password;
        std::function<void()> before;
        std::string message;  // empty: BackupPasswordNeeded
    };
    const Case cases[] = {
        {"not a zip", root.file("not_a_zip.zip"), kPassword, {},
         "That file is not a backup Orvane can open. Nothing has been changed."},
        {"two copies of one base name", root.file("twice.zip"), "", {},
         "This backup has two copies of missions.json, so there is no telling which one to put back. Nothing has "
         "been changed."},
        {"a flipped byte", damaged_zip, kPassword, {},
         "missions.json in this backup is damaged, so it can't be put back. Nothing has been changed."},
        {"Deflate64", root.file("deflate64.zip"), "", {}, packed_with("Deflate64")},
        {"no password", good, "", {}, ""},
        {"wrong password", good, "not it", {}, ""},
        {"non-JSON entry refuses the whole backup", root.file("not_json.zip"), "", {},
         "missions.json in this backup is damaged, so it can't be put back. Nothing has been changed."},
        {"key of the store encrypted at rest missing", root.file("at_rest.zip"), "",
         [&] { creds().remove(kDataKeyService, kDataKeyUser); },
         "profile.json in this backup was saved while local encryption was on, and the key that opens it is not on "
         "this PC any more, so it can't be read. Nothing has been changed."},
        {"another key", root.file("at_rest.zip"), "",
         [&] { creds().seed(kDataKeyService, kDataKeyUser, QByteArray(32, 'k').toBase64().toStdString()); },
         "profile.json in this backup was saved while local encryption was on with a different key, so it can't be "
         "read. Nothing has been changed."},
    };
    // LZMA is read where this build's libzip unpacks it, and refused for
    // that reason where it cannot: never called damaged.
    try {
        EXPECT_EQ(read_backup(root.file("lzma.zip"), "").count("missions.json"), 1u);
    } catch (const BackupUnreadable& e) {
        EXPECT_EQ(std::string(e.what()), packed_with("LZMA"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) c.before();
        if (c.message.empty()) {
            EXPECT_THROW(read_backup(c.zip, c.password), BackupPasswordNeeded);
            continue;
        }
        try {
            read_backup(c.zip, c.password);
            ADD_FAILURE() << "read";
        } catch (const BackupUnreadable& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    try {
        read_backup(root.file("nothing.zip"), "");
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "No recognisable Orvane data files in this backup.");
    }
    try {
        read_backup(root.file("absent.zip"), "");
        ADD_FAILURE();
    } catch (const FileNotFound& e) {
        EXPECT_EQ(std::string(e.what()), "Backup not found: " + root.file("absent.zip"));
    }
}

TEST_F(EncryptedBackupTest, PlainExportReadsWithoutAPasswordAndGivesOnlyStores) {
    python_plain_zip(root.file("export.zip"), {{"config.json", R"({"api_key":"[REDACTED]"})"},
                                               {"stats.json", "{}"},
                                               {"data/missions.json", kMissions},
                                               {"data/notes.json", ""},
                                               {"data/folder/", ""},
                                               {"README.txt", "What this holds"}});
    const auto stores = read_backup(root.file("export.zip"), "");
    const std::map<std::string, std::string> expected{{"stats.json", "{}"}, {"missions.json", kMissions},
                                                      {"notes.json", ""}};
    EXPECT_EQ(stores, expected) << "an empty entry reads as empty text";

    // restore_from_backup puts each where it lives.
    const std::string target = root.file("restored/data");
    const std::vector<std::string> written = restore_from_backup(root.file("export.zip"), target, "");
    EXPECT_EQ(written.size(), 3u);
    EXPECT_EQ(bytes_of(target + "/missions.json"), kMissions);
    EXPECT_EQ(bytes_of(root.file("restored/stats.json")), "{}");
    EXPECT_EQ(store_path("conversation.json", target), root.file("restored/conversation.json"));
    EXPECT_EQ(store_path("notes.json", target), target + "/notes.json");
}

// ------------------------------------------------------------ names, pruning

TEST_F(EncryptedBackupTest, TwoBackupsInOneSecondGetThePlainNameAndDashOne) {
    write("data/missions.json", kMissions);
    const std::string stamp = local_from_epoch(now()).toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const std::string first = backup(root.file("out"));
    const std::string second = backup(root.file("out"));
    EXPECT_EQ(fs::path(first).filename(), "orvane-data-" + stamp + ".zip");
    EXPECT_EQ(fs::path(second).filename(), "orvane-data-" + stamp + "-1.zip");

    // Writers on several threads at the same second: each its own file.
    std::vector<std::thread> threads;
    std::vector<std::string> made(4);
    for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { made[i] = backup(root.file("many")); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), 4u);
    for (const std::string& z : made) EXPECT_EQ(read_backup(z, kPassword).at("missions.json"), kMissions);
}

TEST_F(EncryptedBackupTest, PruneKeepsTheNewestByModificationTime) {
    const std::string dir = root.file("dest");
    fs::create_directories(dir);
    const auto base_time = fs::file_time_type::clock::now();
    // Names in the opposite order of their times: time decides.
    const std::vector<std::string> names{"orvane-data-4.zip", "orvane-data-3.zip", "orvane-data-2.zip",
                                         "orvane-data-1.zip"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        test::write_bytes(dir + "/" + names[i], QByteArray(static_cast<int>(i + 1), 'z'));
        fs::last_write_time(dir + "/" + names[i], base_time - std::chrono::hours(24 * static_cast<int>(i)));
    }
    test::write_bytes(dir + "/notes.txt", "keep");
    test::write_bytes(dir + "/other.zip", "keep");
    fs::last_write_time(dir + "/other.zip", base_time - std::chrono::hours(24 * 30));

    for (std::optional<int> keep : {std::optional<int>(), std::optional<int>(0), std::optional<int>(-2)})
        EXPECT_EQ(prune_old_backups(dir, keep), 0);
    const auto listed = list_backups(dir);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(fs::path(listed.front().path).filename(), "orvane-data-4.zip");
    EXPECT_EQ(listed.front().size, 1u);

    EXPECT_EQ(prune_old_backups(dir, 3), 1);
    EXPECT_FALSE(fs::exists(dir + "/orvane-data-1.zip"));
    for (const char* kept : {"orvane-data-4.zip", "orvane-data-3.zip", "orvane-data-2.zip", "notes.txt", "other.zip"})
        EXPECT_TRUE(fs::exists(dir + "/" + kept)) << kept;
    EXPECT_TRUE(list_backups(root.file("no-such-folder")).empty());
    EXPECT_EQ(prune_old_backups(root.file("no-such-folder"), 1), 0);
}

TEST(EncryptedBackupSchedule, IsDue) {
    const double now_s = 2'000'000'000.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<double> last;
        const char* freq;
        bool due;
    };
    const Case cases[] = {
        {"never run", 0.0, "weekly", true},
        {"missing", std::nullopt, "weekly", true},
        {"negative", -5.0, "daily", true},
        {"not a number", nan, "weekly", true},
        {"weekly 6 d 23 h", now_s - (6 * 86400 + 23 * 3600), "weekly", false},
        {"weekly 7 d", now_s - 7 * 86400, "weekly", true},
        {"daily 23 h", now_s - 23 * 3600, "daily", false},
        {"daily 24 h, any case", now_s - 86400, " DAILY ", true},
        {"unknown counts as weekly, 2 d", now_s - 2 * 86400, "hourly", false},
        {"unknown counts as weekly, 7 d", now_s - 7 * 86400, "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_due(c.last, c.freq, now_s), c.due) << c.name;
    EXPECT_EQ(frequency_seconds("daily"), 86400.0);
    EXPECT_EQ(frequency_seconds("weekly"), 604800.0);
}

// ------------------------------------------------------------ the scheduled run

TEST_F(EncryptedBackupTest, ScheduledRunGoesInOrder) {
    write("data/missions.json", kMissions);
    write("stats.json", "{}");
    const std::string chosen = root.file("chosen");
    struct Case {
        const char* name;
        std::function<void()> setup;
        bool force;
        std::string folder;  // where the archive lands; empty: none made
    };
    auto reset = [&] {
        config->set({"settings", "encrypted_backup_enabled"}, true);
        config->set({"settings", "encrypted_backup_frequency"}, "weekly");
        config->set({"settings", "encrypted_backup_dir"}, "");
        settings::last_encrypted_backup_ts.set(*config, 0);
        ASSERT_TRUE(set_backup_password(kPassword));
        encrypted_backup_detail::force_available(std::nullopt);
    };
    const std::string def = default_backup_dir(base());
    const Case cases[] = {
        {"disabled", [&] { config->set({"settings", "encrypted_backup_enabled"}, false); }, false, ""},
        {"disabled but forced", [&] { config->set({"settings", "encrypted_backup_enabled"}, false); }, true, def},
        {"no AES", [] { encrypted_backup_detail::force_available(false); }, true, ""},
        {"no password", [] { clear_backup_password(); }, true, ""},
        {"not due", [&] { settings::last_encrypted_backup_ts.set(*config, now() - 3600); }, false, ""},
        {"not due but forced", [&] { settings::last_encrypted_backup_ts.set(*config, now() - 3600); }, true, def},
        {"due: default folder", {}, false, def},
        {"chosen folder, trimmed", [&] { config->set({"settings", "encrypted_backup_dir"}, "  " + chosen + " "); },
         false, chosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.setup) c.setup();
        const double stamp_before = settings::last_encrypted_backup_ts.get(*config);
        const std::optional<std::string> made = run_scheduled(*config, data(), base(), c.force);
        if (c.folder.empty()) {
            EXPECT_FALSE(made);
            EXPECT_EQ(settings::last_encrypted_backup_ts.get(*config), stamp_before);
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(fs::path(*made).parent_path(), fs::path(c.folder));
        EXPECT_EQ(settings::last_encrypted_backup_ts.get(*config), now()) << "stamped after success";
        const auto stores = read_backup(*made, kPassword);
        EXPECT_TRUE(stores.count("stats.json")) << "the root stores go in";
        EXPECT_FALSE(stores.count("conversation.json")) << "only when it exists";
        clock_.advance(1);
    }
    encrypted_backup_detail::force_available(std::nullopt);
}

TEST_F(EncryptedBackupTest, ScheduledRunPrunesToFiveForKeepZeroAndStampsOnlyAfterSuccess) {
    write("data/missions.json", kMissions);
    ASSERT_TRUE(set_backup_password(kPassword));
    config->set({"settings", "encrypted_backup_enabled"}, true);
    config->set({"settings", "encrypted_backup_keep"}, 0);
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(run_scheduled(*config, data(), base(), true));
        clock_.advance(1);
    }
    EXPECT_EQ(list_backups(default_backup_dir(base())).size(), 5u);

    settings::last_encrypted_backup_ts.set(*config, 0);
    std::string why;
    EXPECT_FALSE(run_scheduled(*config, root.file("missing-data"), base(), true, &why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_EQ(settings::last_encrypted_backup_ts.get(*config), 0.0);

    // A destination that is a file: the cause comes back in the system's words.
    write("blocker", "x");
    config->set({"settings", "encrypted_backup_dir"}, root.file("blocker/sub"));
    EXPECT_FALSE(run_scheduled(*config, data(), base(), true, &why));
    EXPECT_EQ(why, "Not a directory");
    EXPECT_EQ(settings::last_encrypted_backup_ts.get(*config), 0.0);
}

TEST_F(EncryptedBackupTest, PasswordSlotLivesInTheCredentialStoreOnly) {
    EXPECT_FALSE(has_backup_password());
    EXPECT_TRUE(set_backup_password("  hunter2  "));
    EXPECT_EQ(creds().peek("Vardenne", "backup_password"), "hunter2");
    EXPECT_EQ(get_backup_password(), "hunter2");
    EXPECT_TRUE(set_backup_password("   ")) << "blank clears";
    EXPECT_FALSE(creds().peek("Vardenne", "backup_password"));
    creds().set_mode(os::fake::FakeCredentialStore::Mode::Absent);
    EXPECT_FALSE(set_backup_password("pw"));
    EXPECT_FALSE(clear_backup_password());
    EXPECT_EQ(get_backup_password(), "");
    creds().set_mode(os::fake::FakeCredentialStore::Mode::RefuseWrites);
    EXPECT_FALSE(set_backup_password("pw"));
}

TEST_F(EncryptedBackupTest, NeitherPasswordNorStoreTextReachesTheLog) {
    test::LogCapture logs;
    const std::string secret_store = R"({"diary":"store-text-that-must-stay-private"})";
    write("data/notes.json", secret_store);
    write_encrypted("data/profile.json", R"({"about":"encrypted-store-text"})");
    ASSERT_TRUE(set_backup_password("pw-that-must-stay-private"));
    config->set({"settings", "encrypted_backup_enabled"}, true);
    const auto made = run_scheduled(*config, data(), base());
    ASSERT_TRUE(made);
    read_backup(*made, "pw-that-must-stay-private");
    EXPECT_FALSE(run_scheduled(*config, root.file("gone"), base(), true));
    EXPECT_THROW(read_backup(*made, "wrong-password-typed"), BackupPasswordNeeded);
    EXPECT_TRUE(logs.mentions("Encrypted backup")) << "the log does speak of it";
    for (const char* never : {"pw-that-must-stay-private", "store-text-that-must-stay-private", "encrypted-store-text",
                              "wrong-password-typed"})
        EXPECT_FALSE(logs.mentions(never)) << never;
}

}  // namespace
}  // namespace orvane::safety
