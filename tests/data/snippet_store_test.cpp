#include "data/snippet_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <string>

#include "core/clock.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

std::string read_file(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

void write_file(const std::string& path, const std::string& text) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

bool exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

TEST(SnippetStore, KeepsSnippetsByItsRules) {
    struct Case {
        const char* name;
        std::function<void(SnippetStore&, const std::string& file)> run;
    };
    const std::string fifty(50, 's');
    const Case cases[] = {
        {"add trims and cuts; update stores as passed",
         [&](SnippetStore& s, const std::string&) {
             const Snippet sig = s.add("  ;sig  ", "", "  Signature ");
             EXPECT_EQ(sig.shortcut, ";sig");
             EXPECT_EQ(sig.label, "Signature");
             EXPECT_EQ(sig.body, "");  // an empty body is accepted
             EXPECT_EQ(s.add(fifty, "b", std::string(100, 'l')).shortcut, std::string(40, 's'));
             EXPECT_EQ(s.all().back().label, std::string(80, 'l'));
             s.update(sig.id, {.shortcut = fifty, .label = std::nullopt, .body = std::nullopt});
             EXPECT_EQ(s.get(sig.id)->shortcut, fifty);
             EXPECT_EQ(s.get(sig.id)->label, "Signature");
             s.update("no such id", {.shortcut = ";x"});
             EXPECT_EQ(s.all().size(), 2u);
         }},
        {"find_by_shortcut is exact, trimmed, first stored",
         [](SnippetStore& s, const std::string&) {
             const Snippet first = s.add(";sig", "first", "");
             s.add(";sig", "second", "");
             s.add("", "picker only", "x");
             EXPECT_EQ(s.find_by_shortcut("  ;sig ")->id, first.id);
             EXPECT_FALSE(s.find_by_shortcut(";SIG"));
             EXPECT_FALSE(s.find_by_shortcut("   "));
             EXPECT_EQ(s.shortcuts(), (std::vector<std::string>{";sig", ";sig"}));
         }},
        {"all sorts by shortcut or label; search ignores case",
         [](SnippetStore& s, const std::string&) {
             s.add("", "12 Main St", "Home address");
             s.add(";b", "my address is", "");
             s.add(";A", "nothing", "Zed");
             s.add("", "nothing", "");
             std::vector<std::string> bodies;
             for (const Snippet& x : s.all()) bodies.push_back(x.body);
             EXPECT_EQ(bodies, (std::vector<std::string>{"nothing", "nothing", "my address is", "12 Main St"}));
             bodies.clear();
             for (const Snippet& x : s.search("ADDR")) bodies.push_back(x.body);
             EXPECT_EQ(bodies, (std::vector<std::string>{"my address is", "12 Main St"}));
             EXPECT_EQ(s.search("  ").size(), 4u);
         }},
        {"removing an unknown id rewrites the file and adds no tombstone",
         [](SnippetStore& s, const std::string& file) {
             s.add(";a", "a", "");
             s.flush();
             QFile::remove(QString::fromStdString(file));
             s.remove("unknown");
             s.flush();
             EXPECT_TRUE(exists(file));
             EXPECT_TRUE(s.tombstones().empty());
         }},
        {"501 removals keep the newest 500 tombstones",
         [](SnippetStore& s, const std::string& file) {
             std::string first_id;
             for (int i = 0; i < 501; ++i) {
                 const Snippet x = s.add(";x", "x", "");
                 if (i == 0) first_id = x.id;
                 s.remove(x.id);
             }
             s.flush();
             const json doc = json::parse(read_file(file));
             ASSERT_EQ(doc["tombstones"].size(), 500u);
             EXPECT_NE(doc["tombstones"][0]["id"], first_id);
             EXPECT_TRUE(doc["snippets"].empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string file = dir.file("snippets.json");
        SnippetStore store(file);
        c.run(store, file);
    }
}

TEST(SnippetStore, LoadsSetsAsideAndWritesItsFileForm) {
    test::TempDir dir;
    const std::string file = dir.file("snippets.json");
    {
        write_file(file, "{not json");
        SnippetStore store(file);
        EXPECT_TRUE(exists(file + ".bad"));
        EXPECT_TRUE(store.all().empty());
        store.add(";a", "a", "");
        store.flush();
        EXPECT_EQ(json::parse(read_file(file))["snippets"].size(), 1u);
    }
    // A record without an id gets one and keeps it; undeclared keys go.
    write_file(file, R"({"snippets": [{"shortcut": ";n", "body": "b", "colour": "red"}, )"
                     R"({"id": "", "body": "c"}]})");
    std::string given;
    {
        SnippetStore store(file);
        ASSERT_EQ(store.all().size(), 2u);
        given = store.find_by_shortcut(";n")->id;
        EXPECT_EQ(given.size(), 36u);
        EXPECT_EQ(store.all()[0].id.size(), 36u);
        store.remove("nothing");  // any change saves
        store.flush();
        EXPECT_EQ(read_file(file).find("colour"), std::string::npos);
    }
    EXPECT_EQ(SnippetStore(file).find_by_shortcut(";n")->id, given);

    // The file form, byte for byte.
    write_file(file, R"({"snippets": [{"id": "a1", "shortcut": ";sig", "label": "S", "body": "Grüße — José\nline 2",
        "created_at": 1700000000.5, "updated_at": 1700000000.5}], "tombstones": [{"id": "z", "deleted_at": 1700000001.0}]})");
    ManualClock clock(1765000000.0);
    ScopedClock use(clock);
    SnippetStore store(file);
    store.update("a1", {.label = "Sig ✓"});
    store.flush();
    EXPECT_EQ(read_file(file), R"({
  "snippets": [
    {
      "id": "a1",
      "shortcut": ";sig",
      "label": "Sig ✓",
      "body": "Grüße — José\nline 2",
      "created_at": 1700000000.5,
      "updated_at": 1765000000.0
    }
  ],
  "tombstones": [
    {
      "id": "z",
      "deleted_at": 1700000001.0
    }
  ]
})");
}

}  // namespace
}  // namespace orvane
