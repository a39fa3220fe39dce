#include "gui/flashcards/learning/deck_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/learning_store.h"
#include "fakes/frame_parts.h"
#include "fakes/ui_ports.h"
#include "learning/learning_fixture.h"
#include "fakes/apkg_fixture.h"
#include "fakes/apkg_newest.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"

namespace orvane::gui::learning {
namespace {

struct Box {
    QString title, text;
};

// The import's boxes and question as asked of the UI ports: each box's
// body read back as the person sees it, its rich text as sent.
class ImportPorts : public orvane::test::FakeUiPorts {
public:
    std::vector<Box> boxes;
    std::vector<QString> bodies, asked;
    bool answer = true;

    void alert(QWidget*, const QString& title, const QString& body, const QString&) override {
        boxes.push_back({title, test::read_back(body)});
        bodies.push_back(body);
    }
    bool confirm(QWidget*, const QString& title, const QString& body, const QString& ok, const QString& cancel,
                 bool danger, bool cancel_default) override {
        EXPECT_EQ(title, QStringLiteral("Import"));
        EXPECT_EQ(ok + "/" + cancel, QStringLiteral("Yes/No"));
        EXPECT_FALSE(danger);
        EXPECT_TRUE(cancel_default) << "Enter answers No";
        asked.push_back(test::read_back(body));
        return answer;
    }
};

// The import over a temporary store, with every dialog recorded.
struct ImportTest : ::testing::Test {
    test::TempDir dir;
    LearningStore store{dir.file("learning.json")};
    ImportPorts ui;
    std::vector<Box>& boxes = ui.boxes;
    std::vector<QString>& asked = ui.asked;
    bool& answer = ui.answer;
    int refreshed = 0;

    QString package(const std::string& name, const std::vector<std::string>& flds,
                    std::vector<std::pair<std::string, std::string>> extra = {}) {
        extra.insert(extra.begin(), {"collection.anki2", test::make_collection(dir.file("c.sqlite"), flds)});
        test::make_zip(dir.file(name), extra);
        return QString::fromStdString(dir.file(name));
    }
    int run(const QString& path) { return import_deck_file(ui, nullptr, store, path, [this] { ++refreshed; }); }
};

const QString kNoCards = QString::fromUtf8(kImportNoCards);

TEST_F(ImportTest, AddsTheCardsUnderTheFilesNameAndSaysHowMany) {
    const QString path = package("Spanish Travel.apkg", {"hola\x1fhello", "adiós\x1f" "bye"});
    EXPECT_EQ(run(path), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Import complete");
    EXPECT_EQ(boxes[0].text, "Imported 2 card(s) from Spanish Travel.");
    EXPECT_EQ(refreshed, 1);
    ASSERT_EQ(store.all().size(), 2u);
    EXPECT_EQ(store.all()[0].deck, "Spanish Travel");
    // The same package twice adds its cards twice.
    EXPECT_EQ(run(path), 2);
    EXPECT_EQ(store.all().size(), 4u);
}

TEST_F(ImportTest, NothingReadOrNothingAddedGivesTheNoCardsMessage) {
    struct Case {
        const char* what;
        std::function<QString()> path;
    };
    const std::vector<Case> cases = {
        {"not a package",
         [&] {
             QFile f(QString::fromStdString(dir.file("junk.apkg")));
             f.open(QIODevice::WriteOnly);
             f.write("junk");
             return f.fileName();
         }},
        // Sound-only fronts whose manifest is unreadable: read, but the
        // store adds none of them.
        {"sound-only fronts without a manifest",
         [&] { return package("sounds.apkg", {"[sound:x.mp3]\x1f" "a", "[sound:y.mp3]\x1f" "b"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_EQ(run(c.path()), -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Import");
        EXPECT_EQ(boxes[0].text, kNoCards);
    }
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(refreshed, 0);
}

// The stub and a newest collection that cannot be read beside it, made by
// the independent writer: the no-cards message with its re-export hint.
TEST_F(ImportTest, TheStubGivesTheNoCardsMessageWithTheReExportHint) {
    if (const QString missing = test::newest_writer_missing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    for (const char* kind : {"stub", "broken-beside-stub"}) {
        SCOPED_TRACE(kind);
        boxes.clear();
        const std::string path = dir.file(std::string(kind) + ".apkg");
        test::write_newest_apkg(path, kind);
        EXPECT_EQ(run(QString::fromStdString(path)), -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Import");
        EXPECT_EQ(boxes[0].text, kNoCards);
        EXPECT_TRUE(boxes[0].text.contains("Support older Anki versions"));
    }
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(refreshed, 0);
}

TEST_F(ImportTest, ClipsGoToTheLearningMediaFolder) {
    const QString path = package("audio.apkg", {"[sound:x.mp3]\x1f" "back"}, {{"0", "clip"}, {"media", R"({"0":"x.mp3"})"}});
    EXPECT_EQ(run(path), 1);
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.all()[0].audio_front, "x.mp3");
    EXPECT_FALSE(store.resolve_audio("x.mp3").empty());
}

TEST_F(ImportTest, NoWorkingFolderGivesTheWarning) {
    const QString path = package("deck.apkg", {"q\x1f" "a"});
    test::ScopedEnv env("TMPDIR", dir.file("no/such/folder"));
    EXPECT_EQ(run(path), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Import");
    EXPECT_EQ(boxes[0].text, QString::fromUtf8(kImportUnreadable));
}

TEST_F(ImportTest, ADeckPastTheRoomAsksFirst) {
    std::vector<json> existing;
    for (std::size_t i = 0; i < LEARNING_MAX_ITEMS - 1; ++i) existing.push_back(json{{"front", "old" + std::to_string(i)}});
    store.add_many(existing, "old");
    const QString path = package("three.apkg", {"a\x1f", "b\x1f", "c\x1f"});
    answer = false;
    EXPECT_EQ(run(path), -1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains("removes your 2 oldest card(s)")) << asked[0].toStdString();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(store.all().size(), LEARNING_MAX_ITEMS - 1);
    answer = true;
    EXPECT_EQ(run(path), 3);
    EXPECT_EQ(store.all().size(), LEARNING_MAX_ITEMS);
}

// The deck is named after its file, which is outside text: the done box
// shows it as written, never as markup.
TEST_F(ImportTest, TheDecksNameReachesTheBoxAsPlainText) {
    const QString path = package("<b>Verbs & more.apkg", {"q\x1f" "a"});
    EXPECT_EQ(run(path), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Imported 1 card(s) from <b>Verbs & more.");
    EXPECT_TRUE(ui.bodies[0].contains("&lt;b&gt;Verbs &amp; more")) << ui.bodies[0].toStdString();
}

TEST(DeckImportWindow, CancelDoesNothingAndTheImportRepaintsTheTab) {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    LearningStore store{dir.file("learning.json")};
    dashboard::WindowStores stores;
    ImportPorts ui;
    dashboard::Dashboard bare(ui, orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    import_anki_deck(bare);  // no flashcard store: nothing, not even the picker
    EXPECT_TRUE(ui.steps.empty());
    stores.learning_store = &store;
    dashboard::Dashboard window(ui, orvane::test::bare_frame(), &config, false, stores,
                                orvane::test::placeholder_pages());
    int repainted = 0;
    set_refresh_learning(window, [&] { ++repainted; });
    import_anki_deck(window);  // the picker cancelled
    EXPECT_EQ(ui.steps, std::vector<std::string>{"pick: Import Anki deck in  Anki decks (*.apkg)"});
    EXPECT_TRUE(ui.boxes.empty());
    test::make_zip(dir.file("d.apkg"), {{"collection.anki2", test::make_collection(dir.file("c.sqlite"), {"q\x1f" "a"})}});
    ui.picked = QString::fromStdString(dir.file("d.apkg"));
    import_anki_deck(window);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Import complete");
    EXPECT_EQ(repainted, 1);
    EXPECT_EQ(store.all().size(), 1u);
}

}  // namespace
}  // namespace orvane::gui::learning
