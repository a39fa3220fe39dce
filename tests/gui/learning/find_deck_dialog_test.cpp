#include "gui/flashcards/learning/find_deck_dialog.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "core/clock.h"
#include "data/learning_store.h"
#include "fakes/apkg_fixture.h"
#include "fakes/apkg_newest.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "learning/learning_fixture.h"

namespace orvane::gui::learning {
namespace {

// A file in folder modified at epoch second t.
QString touch(const test::TempDir& dir, const std::string& name, double t) {
    const std::string path = dir.file(name);
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    utimbuf times{static_cast<time_t>(t), static_cast<time_t>(t)};
    ::utime(path.c_str(), &times);
    return QString::fromStdString(path);
}

TEST(FindRecentApkg, OffersOnlyPackagesSavedSinceTheSearch) {
    const double since = 1'700'000'000;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> files;
        std::string expected;  // file name, or empty for nothing
    };
    const std::vector<Case> cases = {
        {"before the search", {{"old.apkg", since - 60}}, ""},
        {"a second before the search", {{"just.apkg", since - 1}}, "just.apkg"},
        {"the newest of two", {{"a.apkg", since + 5}, {"b.apkg", since + 9}}, "b.apkg"},
        {"any case", {{"DECK.APKG", since + 1}}, "DECK.APKG"},
        {"other files", {{"deck.apkg.part", since + 1}, {"notes.txt", since + 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        for (const auto& [name, t] : c.files) touch(dir, name, t);
        const auto found = find_recent_apkg(since, QString::fromStdString(dir.path()));
        if (c.expected.empty()) {
            EXPECT_FALSE(found.has_value());
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->toStdString(), dir.file(c.expected));
        }
    }
    test::TempDir dir;
    EXPECT_FALSE(find_recent_apkg(since, QString::fromStdString(dir.file("missing"))).has_value());
}

TEST(FindRecentApkg, SearchAddressIsAFormValue) {
    // Expected values from Python's urllib.parse.quote_plus(topic, safe="").
    const std::vector<std::pair<QString, std::string>> cases = {
        {QStringLiteral("Spanish travel & food"), "Spanish+travel+%26+food"},
        {QString::fromUtf8("caf\xc3\xa9 ~x/y+z"), "caf%C3%A9+~x%2Fy%2Bz"},
        {QStringLiteral("a_b.c-d"), "a_b.c-d"},
    };
    for (const auto& [topic, query] : cases)
        EXPECT_EQ(deck_search_url(topic), "https://ankiweb.net/shared/decks?search=" + query);
}

// The import's boxes as the person reads them; its question is answered Yes.
class FinderPorts : public orvane::test::FakeUiPorts {
public:
    std::vector<QString> boxes;
    void alert(QWidget*, const QString&, const QString& body, const QString&) override {
        boxes.push_back(test::read_back(body));
    }
    bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&, bool, bool) override {
        return true;
    }
};

struct FindDeckTest : ::testing::Test {
    test::TempDir dir;
    test::TempDir downloads;
    LearningStore store{dir.file("learning.json")};
    int imported = 0;
    FinderPorts ui;
    // The addresses handed to the browser.
    const std::vector<std::string>& opened = ui.opened_links;
    std::vector<QString>& boxes = ui.boxes;
    std::unique_ptr<FindDeckDialog> dialog;

    FindDeckTest() {
        dialog = std::make_unique<FindDeckDialog>(ui, &store, [this] { ++imported; });
        dialog->watch_folder = QString::fromStdString(downloads.path());
    }
    QString package(const std::string& name, const std::vector<std::string>& flds) {
        test::make_zip(downloads.file(name), {{"collection.anki2", test::make_collection(dir.file("c.sqlite"), flds)}});
        return QString::fromStdString(downloads.file(name));
    }
};

TEST_F(FindDeckTest, EmptyTopicOnlyAsksForOne) {
    dialog->topic_field()->setText(QStringLiteral("   "));
    dialog->search_button()->click();
    EXPECT_EQ(dialog->status_label()->text(), "Type a topic first.");
    EXPECT_FALSE(dialog->watching());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(dialog->choose_button()->isHidden());
    EXPECT_FALSE(dialog->import_button()->isEnabled());
}

TEST_F(FindDeckTest, EnterSearchesOnceAndTheWatchOffersTheNewPackage) {
    dialog->show();
    package("before.apkg", {"old\x1f"});
    ::utime(downloads.file("before.apkg").c_str(), nullptr);
    utimbuf old{static_cast<time_t>(orvane::now() - 600), static_cast<time_t>(orvane::now() - 600)};
    ::utime(downloads.file("before.apkg").c_str(), &old);
    dialog->topic_field()->setText(QStringLiteral("Spanish travel & food"));
    QTest::keyClick(dialog->topic_field(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    const QUrl search(QString::fromStdString(opened[0]));
    EXPECT_EQ(search.host(), "ankiweb.net");
    EXPECT_EQ(search.path(), "/shared/decks");
    EXPECT_TRUE(dialog->watching());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->choose_button()->isHidden());
    dialog->watch_tick();
    EXPECT_TRUE(dialog->found_path().isEmpty());  // the old one is not offered

    const QString fresh = package("Spanish Travel.apkg", {"hola\x1fhello"});
    dialog->watch_tick();
    EXPECT_EQ(dialog->found_path(), fresh);
    EXPECT_FALSE(dialog->watching());
    EXPECT_TRUE(dialog->import_button()->isEnabled());
    EXPECT_EQ(dialog->status_label()->text(), QString::fromUtf8("Found \u201cSpanish Travel.apkg\u201d.  Import it?"));

    dialog->import_button()->click();
    EXPECT_EQ(boxes, std::vector<QString>{"Imported 1 card(s) from Spanish Travel."});
    EXPECT_EQ(imported, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(store.all().size(), 1u);
}

// The browser is said to have opened only when it did; without one the
// address is there to copy and the watch still waits for the file.
TEST_F(FindDeckTest, WithoutABrowserTheStatusGivesTheAddressToCopy) {
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "a browser opened" : "no browser");
        ui.links_open = opens;
        dialog->topic_field()->setText(QStringLiteral("krebs cycle"));
        dialog->search();
        const QString status = dialog->status_label()->text();
        const QString address = QStringLiteral("https://ankiweb.net/shared/decks?search=krebs+cycle");
        EXPECT_EQ(status.startsWith(QStringLiteral("Opened AnkiWeb in your browser.")), opens) << status.toStdString();
        EXPECT_EQ(status.contains(QStringLiteral("No web browser could be opened on this computer.")), !opens);
        EXPECT_EQ(status.contains(address), !opens) << status.toStdString();
        EXPECT_EQ(dialog->status_label()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse), !opens);
        EXPECT_TRUE(dialog->watching());
        EXPECT_FALSE(dialog->choose_button()->isHidden());
    }
}

TEST_F(FindDeckTest, AFileChosenByHandStopsTheWatchAndAnEmptyOneStaysOffered) {
    // The package without cards is the update stub from the independent
    // writer of newest-format packages.
    if (const QString missing = test::newest_writer_missing(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    dialog->topic_field()->setText(QStringLiteral("krebs"));
    dialog->search();
    ASSERT_TRUE(dialog->watching());
    const QString empty = QString::fromStdString(downloads.file("empty.apkg"));
    test::write_newest_apkg(empty.toStdString(), "stub");
    ui.picked = empty;
    dialog->choose_button()->click();
    EXPECT_EQ(ui.steps, (std::vector<std::string>{"open link: https://ankiweb.net/shared/decks?search=krebs",
                                                  "pick: Choose deck in " + downloads.path() + " Anki decks (*.apkg)"}))
        << "the picker starts in the watched folder";
    EXPECT_FALSE(dialog->watching());
    EXPECT_EQ(dialog->found_path(), empty);
    dialog->import_button()->click();
    EXPECT_EQ(boxes, std::vector<QString>{QString::fromUtf8(kFindDeckNoCards)});
    EXPECT_TRUE(dialog->import_button()->isEnabled());
    EXPECT_EQ(imported, 0);
    EXPECT_TRUE(store.all().empty());
}

TEST_F(FindDeckTest, ClosingStopsTheWatch) {
    for (const bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Esc" : "Close");
        dialog->show();
        dialog->topic_field()->setText(QStringLiteral("x"));
        dialog->search();
        ASSERT_TRUE(dialog->watching());
        if (by_escape) QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else dialog->close_button()->click();
        EXPECT_FALSE(dialog->watching());
        EXPECT_FALSE(dialog->isVisible());
    }
}

}  // namespace
}  // namespace orvane::gui::learning
