#include "data/deck_package.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <zip.h>
#include <zstd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakes/apkg_fixture.h"
#include "fakes/apkg_newest.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

using test::make_collection;
using test::make_zip;
using test::zstd_zero_bomb;
using test::TempDir;

// ---------------------------------------------------------- fixture makers

std::string zstd_frame(const std::string& data, bool with_content_size) {
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, with_content_size ? 1 : 0);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 1);
    std::string out(ZSTD_compressBound(data.size()), '\0');
    const std::size_t n = ZSTD_compress2(cctx, out.data(), out.size(), data.data(), data.size());
    ZSTD_freeCCtx(cctx);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(n);
    return out;
}

struct Pkg {
    TempDir dir;
    std::string db(const std::vector<std::string>& flds) { return make_collection(dir.file("c.sqlite"), flds); }
    std::string path(const std::string& name = "deck.apkg") const { return dir.file(name); }
};

std::vector<std::pair<std::string, std::string>> fronts_backs(const std::vector<json>& cards) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const json& c : cards) out.emplace_back(c.at("front").get<std::string>(), c.at("back").get<std::string>());
    return out;
}

// ---------------------------------------------------------- the reader

TEST(DeckPackage, PackagesAndTheirCards) {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    using Cards = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::function<Entries(Pkg&)> entries;
        Cards expected;
    };
    const std::vector<Case> cases = {
        {"anki21 before anki2",
         [](Pkg& p) {
             const std::string old = p.db({"old\x1f"});
             return Entries{{"collection.anki2", old}, {"collection.anki21", p.db({"mid\x1f"})}};
         },
         {{"mid", ""}}},
        {"oldest format alone", [](Pkg& p) { return Entries{{"collection.anki2", p.db({"only"})}}; }, {{"only", ""}}},
        {"fields Hello, World, !",
         [](Pkg& p) { return Entries{{"collection.anki2", p.db({"Hello\x1fWorld\x1f!"})}}; },
         {{"Hello", "World\n!"}}},
        {"markup to lines",
         [](Pkg& p) { return Entries{{"collection.anki2", p.db({"a<br>b</div>c&amp;d\x1f"})}}; },
         {{"a\nb\nc&d", ""}}},
        {"empty notes and the stub are skipped; order kept",
         [](Pkg& p) {
             return Entries{{"collection.anki2",
                             p.db({"", "<img src=x.png>\x1f back", "one\x1f", "UPDATE your ANKI, VERSION 2\x1f", "two\x1f"})}};
         },
         {{"one", ""}, {"two", ""}}},
        {"a collection that is no database", [](Pkg&) { return Entries{{"collection.anki2", "not sqlite"}}; }, {}},
        {"no collection at all", [](Pkg&) { return Entries{{"media", "{}"}}; }, {}},
        {"no notes table",
         [](Pkg& p) {
             return Entries{{"collection.anki2", make_collection(p.dir.file("c.sqlite"), {}, "CREATE TABLE cards(x)")}};
         },
         {}},
        // The schema is outside input: a view named notes is not run.
        {"a view is not run",
         [](Pkg& p) {
             return Entries{{"collection.anki2",
                             make_collection(p.dir.file("c.sqlite"), {}, "CREATE TABLE real(flds TEXT)",
                                             "INSERT INTO real VALUES ('leaked'); "
                                             "CREATE VIEW notes AS SELECT flds FROM real")}};
         },
         {}},
        {"a trigger in the collection changes nothing",
         [](Pkg& p) {
             return Entries{{"collection.anki2",
                             make_collection(p.dir.file("c.sqlite"), {"kept\x1f"},
                                             "CREATE TABLE notes (id INTEGER PRIMARY KEY, flds TEXT)",
                                             "CREATE TRIGGER t AFTER INSERT ON notes BEGIN DELETE FROM notes; END")}};
         },
         {{"kept", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pkg p;
        make_zip(p.path(), c.entries(p));
        EXPECT_EQ(fronts_backs(parse_apkg(p.path())), c.expected);
    }
}

// The newest packages and the stub beside them come from the independent
// writer (Python's sqlite3 and zipfile, and the zstd command).
TEST(DeckPackage, NewestPackagesFromAnIndependentWriter) {
    if (const QString missing = test::newest_writer_missing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    using Cards = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        const char* kind;
        Cards expected;
    };
    const std::vector<Case> cases = {
        {"the compressed collection wins over the stub", "beside-stub", {{"new", "card"}}},
        {"a frame without a content size imports", "no-content-size", {{"a", "b"}}},
        {"an undecompressable collection falls back to the stub: no cards", "broken-beside-stub", {}},
        {"the stub alone: no cards", "stub", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("deck.apkg");
        test::write_newest_apkg(path, c.kind);
        EXPECT_EQ(fronts_backs(parse_apkg(path, APKG_MAX_CARDS, dir.file("learning_media"))), c.expected);
    }
}

TEST(DeckPackage, UnreadableFilesGiveNoCards) {
    TempDir dir;
    EXPECT_TRUE(parse_apkg("").empty());
    EXPECT_TRUE(parse_apkg(dir.file("missing.apkg")).empty());
    EXPECT_TRUE(parse_apkg(dir.path()).empty());
    QFile f(QString::fromStdString(dir.file("junk.apkg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 this is not a whole archive");
    f.close();
    EXPECT_TRUE(parse_apkg(dir.file("junk.apkg")).empty());
    // A real package cut in half.
    Pkg p;
    make_zip(p.path(), {{"collection.anki2", p.db({"x\x1fy"})}});
    QFile whole(QString::fromStdString(p.path()));
    ASSERT_TRUE(whole.open(QIODevice::ReadWrite));
    whole.resize(whole.size() / 2);
    whole.close();
    EXPECT_TRUE(parse_apkg(p.path()).empty());
}

TEST(DeckPackage, FirstFiveThousandNotesAndTheWorkingFolderGoes) {
    TempDir tmp;
    test::ScopedEnv env("TMPDIR", tmp.path());
    Pkg p;
    std::vector<std::string> notes;
    for (int i = 0; i < 5003; ++i) notes.push_back("q" + std::to_string(i) + "\x1f" "a");
    make_zip(p.path(), {{"collection.anki2", p.db(notes)}});
    const auto cards = parse_apkg(p.path());
    ASSERT_EQ(cards.size(), 5000u);
    EXPECT_EQ(cards.front()["front"], "q0");
    EXPECT_EQ(cards.back()["front"], "q4999");
    EXPECT_EQ(parse_apkg(p.path(), 3).size(), 3u);
    EXPECT_TRUE(QDir(QString::fromStdString(tmp.path()))
                    .entryList({QStringLiteral("orvane_anki_*")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

TEST(DeckPackage, HugeHostileFieldsStayLinear) {
    // Unclosed references and tags by the hundred thousand: a quadratic
    // reader would not come back within the test's deadline.
    std::string field;
    for (int i = 0; i < 300000; ++i) field += "[sound:<a &amp";
    const std::string text = apkg_html_to_text(field);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(apkg_first_sound(field), "");
    Pkg p;
    make_zip(p.path(), {{"collection.anki2", p.db({field + "\x1f" + std::string(4 << 20, 'b')})}});
    const auto cards = parse_apkg(p.path());
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]["back"].get<std::string>().size(), std::size_t(4 << 20));
}

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(DeckPackage, CollectionBombIsRefusedWithinBoundedMemory) {
    if (const QString missing = test::newest_writer_missing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    Pkg p;
    // Past the cap, and not saying so in its header; made by the
    // independent writer, zeros streamed through the zstd command.
    test::write_newest_apkg(p.path(), "bomb");
    const long before = peak_rss_kib();
    const auto cards = parse_apkg(p.path());
    const long growth_mib = (peak_rss_kib() - before) / 1024;
    EXPECT_EQ(fronts_backs(cards), (std::vector<std::pair<std::string, std::string>>{{"stub but real", ""}}));
    EXPECT_LT(growth_mib, 32) << "peak grew by " << growth_mib << " MiB";
    EXPECT_FALSE(zstd_decompress(zstd_zero_bomb(3u << 20), 2u << 20).has_value());
    EXPECT_EQ(zstd_decompress(zstd_frame("hello", false)), std::optional<std::string>("hello"));
    EXPECT_FALSE(zstd_decompress(zstd_frame("hello", true).substr(0, 8)).has_value());
}

// ---------------------------------------------------------- media

struct MediaCase {
    const char* what;
    std::string front;            // the raw front field
    std::string manifest;         // the media entry, or empty for none
    std::string expected_audio;   // audio_front, or empty for none
};

TEST(DeckPackage, SoundsAreCopiedUnderSafeNames) {
    const std::vector<MediaCase> cases = {
        {"sound-only front with a manifest", "[sound:x.mp3]", R"({"0":"x.mp3"})", "x.mp3"},
        {"folders dropped", "see [sound:sub/x.mp3]", R"({"0":"sub/x.mp3"})", "x.mp3"},
        {"backslash folders dropped", "see [sound:sub\\x.mp3]", R"({"0":"sub\\x.mp3"})", "x.mp3"},
        {"a name ending in a separator", "see [sound:sub/]", R"({"0":"sub/"})", ""},
        {"not in the manifest", "see [sound:y.mp3]", R"({"0":"x.mp3"})", ""},
        {"the later key wins", "[sound:x.mp3]", R"({"9":"x.mp3","0":"x.mp3"})", "x.mp3"},
        {"a manifest that is not JSON", "see [sound:x.mp3]", "\x08\x01\x12", ""},
        {"dot", "see [sound:.]", R"({"0":"."})", ""},
        {"dot dot", "see [sound:..]", R"({"0":".."})", ""},
        {"climbing", "see [sound:a/../..]", R"({"0":"a/../.."})", ""},
        {"device name", "see [sound:CON]", R"({"0":"CON"})", ""},
        {"device name with extension", "see [sound:nul.mp3]", R"({"0":"nul.mp3"})", ""},
        {"drive colon", "see [sound:x:y]", R"({"0":"x:y"})", ""},
        {"control character", "see [sound:a\x01" "b.mp3]", "{\"0\":\"a\\u0001b.mp3\"}", ""},
    };
    for (const MediaCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pkg p;
        TempDir home;
        const std::string media = home.file("learning_media");
        std::vector<std::pair<std::string, std::string>> entries{{"collection.anki2", p.db({c.front + "\x1f" "back"})},
                                                                 {"0", "clip-bytes"}};
        if (!c.manifest.empty()) entries.emplace_back("media", c.manifest);
        make_zip(p.path(), entries);
        const auto cards = parse_apkg(p.path(), APKG_MAX_CARDS, media);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].value("audio_front", std::string()), c.expected_audio);
        const QStringList stored = QDir(QString::fromStdString(media)).entryList(QDir::Files);
        if (c.expected_audio.empty()) {
            EXPECT_TRUE(stored.isEmpty()) << stored.join(u',').toStdString();
        } else {
            EXPECT_EQ(stored, QStringList{QString::fromStdString(c.expected_audio)});
        }
        // Nothing ever lands beside the media folder.
        EXPECT_EQ(QDir(QString::fromStdString(home.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
                  stored.isEmpty() && !QFileInfo::exists(QString::fromStdString(media)) ? 0 : 1);
    }
}

TEST(DeckPackage, WithoutMediaFolderNoAudioKeys) {
    Pkg p;
    make_zip(p.path(), {{"collection.anki2", p.db({"[sound:x.mp3]\x1f" "b"})}, {"0", "clip"}, {"media", R"({"0":"x.mp3"})"}});
    const auto cards = parse_apkg(p.path());
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0], (json{{"front", ""}, {"back", "b"}}));
}

TEST(DeckPackage, AnotherDecksClipIsNeverOverwritten) {
    TempDir home;
    const std::string media = home.file("learning_media");
    auto import_with = [&](const std::string& bytes) {
        Pkg p;
        make_zip(p.path(), {{"collection.anki2", p.db({"q [sound:x.mp3]\x1f" "a [sound:x.mp3]"})},
                            {"0", bytes},
                            {"media", R"({"0":"x.mp3"})"}});
        return parse_apkg(p.path(), APKG_MAX_CARDS, media);
    };
    auto read = [&](const char* name) {
        QFile f(QString::fromStdString(media) + "/" + name);
        f.open(QIODevice::ReadOnly);
        return f.readAll().toStdString();
    };
    auto first = import_with("first clip");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["audio_front"], "x.mp3");
    EXPECT_EQ(first[0]["audio_back"], "x.mp3");
    EXPECT_EQ(import_with("first clip")[0]["audio_front"], "x.mp3");  // same bytes: reused
    EXPECT_EQ(import_with("other clip")[0]["audio_front"], "x-2.mp3");
    EXPECT_EQ(read("x.mp3"), "first clip");
    EXPECT_EQ(read("x-2.mp3"), "other clip");
    EXPECT_EQ(QDir(QString::fromStdString(media)).entryList(QDir::Files).size(), 2);
}

TEST(DeckPackage, MediaEntryOverItsCapIsRefused) {
    TempDir home;
    Pkg p;
    make_zip(p.path(), {{"collection.anki2", p.db({"q [sound:big.mp3]\x1f"})},
                        {"0", std::string(APKG_MEDIA_CAP + 1, 'z')},
                        {"media", R"({"0":"big.mp3"})"}});
    const auto cards = parse_apkg(p.path(), APKG_MAX_CARDS, home.file("learning_media"));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_FALSE(cards[0].contains("audio_front"));
}

// ---------------------------------------------------------- text rules

// A package made by an independent writer (anki-apkg-export, pinned in
// tests/peers) reads as the cards and the clip it was given.  Skipped where
// node or the peer packages are missing.
TEST(DeckPackage, APackageFromAnIndependentWriterReadsAsWritten) {
    const QString peers = QString::fromLocal8Bit(qgetenv("ORVANE_SOURCE_DIR")) + QStringLiteral("/tests/peers");
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() ||
        !QFileInfo::exists(peers + QStringLiteral("/node_modules/anki-apkg-export/package.json")))
        GTEST_SKIP() << "node or the peer packages (npm ci in tests/peers) are missing";
    TempDir dir;
    const std::string out = dir.file("peer.apkg"), media = dir.file("learning_media");
    QProcess writer;
    writer.setWorkingDirectory(peers);
    writer.start(QStringLiteral("node"), {peers + QStringLiteral("/apkg_write.mjs"), QString::fromStdString(out)});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    const auto cards = parse_apkg(out, APKG_MAX_CARDS, media);
    ASSERT_EQ(cards.size(), 3u);
    std::map<std::string, json> by_front;
    for (const json& c : cards) by_front[c.value("front", std::string())] = c;
    ASSERT_EQ(by_front.count("Hello"), 1u);
    EXPECT_EQ(by_front["Hello"].value("back", std::string()), "World");
    ASSERT_EQ(by_front.count("a & b\nc"), 1u);
    EXPECT_EQ(by_front["a & b\nc"].value("back", std::string()), "said");
    EXPECT_EQ(by_front["a & b\nc"].value("audio_back", std::string()), "x.mp3");
    ASSERT_EQ(by_front.count("Caf\u00e9"), 1u);
    EXPECT_EQ(by_front["Caf\u00e9"].value("back", std::string()), "two\nlines");
    QFile clip(QString::fromStdString(media) + QStringLiteral("/x.mp3"));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    EXPECT_EQ(clip.readAll(), QByteArray("ID3 clip bytes"));
}

TEST(DeckPackage, HtmlToText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"a<br>b</div>c&amp;d", "a\nb\nc&d"},
        {"a < BR / >b<br/>c< / DIV >d</p>e</LI>f</tr>g", "a\nb\nc\nd\ne\nf\ng"},
        {"x \t\xc2\xa0 y&nbsp;&nbsp;z", "x y z"},
        {"\n\n  a  \r\n\n b \n", "a\nb"},
        {"<img src=\"x.png\"><b>bold</b> [sound:x.mp3] [ANKI : foo]", "bold"},
        {"1 &lt; 2 &gt; 0 &quot;q&quot; &#65;&#x42;&#X43;", "1 < 2 > 0 \"q\" ABC"},
        {"&notit; &amp &ampx &unknown; &#128; &#0; &#xD800; &# &", "\xc2\xacit; & &x &unknown; \xe2\x82\xac \xef\xbf\xbd \xef\xbf\xbd &# &"},
        {"a <> b <unclosed", "a <> b <unclosed"},
        {"&lt;b&gt;kept&lt;/b&gt;", "<b>kept</b>"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(apkg_html_to_text(in), out) << in;
}

TEST(DeckPackage, FirstSoundStubAndDeckName) {
    EXPECT_EQ(apkg_first_sound("a [Sound: x.mp3 ] [sound:y.mp3]"), "x.mp3");
    EXPECT_EQ(apkg_first_sound("[sound:][sound:y.mp3]"), "y.mp3");
    EXPECT_EQ(apkg_first_sound("[sound :x.mp3] [anki:x]"), "");
    EXPECT_TRUE(apkg_is_stub_note("Please UPDATE Anki", "to the latest Version"));
    EXPECT_TRUE(apkg_is_stub_note("update anki", "then import the .apkg"));
    EXPECT_FALSE(apkg_is_stub_note("update anki", "now"));
    const std::vector<std::pair<std::string, std::string>> names = {
        {"/home/u/Downloads/Spanish Travel.apkg", "Spanish Travel"},
        {"a.b.apkg", "a.b"},
        {"C:/x/" + std::string(70, 'n') + ".apkg", std::string(60, 'n')},
        {"noext", "noext"},
    };
    for (const auto& [path, deck] : names) EXPECT_EQ(apkg_deck_name(path), deck) << path;
}

}  // namespace
}  // namespace orvane
