#include "safety/data_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/config_manager.h"
#include "core/store_files.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::safety {
namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ scrub / restore

TEST(ScrubSecrets, ReplacesEverySecretWhereverItStands) {
    const json in = json::parse(R"({
        "api_key": "",
        "zuveve_backend_url": "https://example.test",
        "local_client_tokens": {"abc": "t1"},
        "state": {"mcp_token": "m", "list": [{"x": {"session_token": "s", "keep": 1}}, 3]},
        "settings": {"theme": "dark", "openai_api_key": ["a", "b"]},
        "legacy_proxy_key": "from the registry"
    })");
    const json copy = in;
    const json out = scrub_secrets(in);
    EXPECT_EQ(in, copy) << "the input is never changed";
    EXPECT_EQ(out["api_key"], kRedacted);
    EXPECT_EQ(out["local_client_tokens"], kRedacted);
    EXPECT_EQ(out["state"]["mcp_token"], kRedacted);
    EXPECT_EQ(out["state"]["list"][0]["x"]["session_token"], kRedacted);
    EXPECT_EQ(out["state"]["list"][0]["x"]["keep"], 1);
    EXPECT_EQ(out["state"]["list"][1], 3);
    EXPECT_EQ(out["settings"]["openai_api_key"], kRedacted);
    EXPECT_EQ(out["settings"]["theme"], "dark");
    EXPECT_EQ(out["zuveve_backend_url"], "https://example.test");
    EXPECT_EQ(out["legacy_proxy_key"], kRedacted) << "registry entries flagged secret join the list";
    EXPECT_EQ(scrub_secrets(json("plain")), json("plain"));
}

TEST(RestoreSecrets, KeepsThisMachinesCredentials) {
    struct Case {
        const char* name;
        const char* incoming;
        const char* current;
        const char* expected;
    };
    const Case cases[] = {
        {"imported secret replaced by the current one", R"({"api_key":"evil","a":1})", R"({"api_key":"mine"})",
         R"({"api_key":"mine","a":1})"},
        {"redacted key against a config without one is dropped", R"({"api_key":"[REDACTED]","a":1})", R"({"b":2})",
         R"({"a":1})"},
        {"current secret the import lacks is added", R"({"a":1})", R"({"session_token":"s"})",
         R"({"a":1,"session_token":"s"})"},
        {"nested maps restored against the same key", R"({"state":{"mcp_token":"x","n":2}})",
         R"({"state":{"mcp_token":"keep"}})", R"({"state":{"mcp_token":"keep","n":2}})"},
        {"current not a map reads as empty", R"({"state":{"mcp_token":"x","n":2}})", R"({"state":5})",
         R"({"state":{"n":2}})"},
        {"secret inside a list is dropped", R"({"l":[{"api_key":"x","v":1}]})", R"({"l":[{"api_key":"y"}]})",
         R"({"l":[{"v":1}]})"},
        {"plain values come from the import", R"({"theme":"light"})", R"({"theme":"dark"})", R"({"theme":"light"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(restore_secrets(json::parse(c.incoming), json::parse(c.current)), json::parse(c.expected));
    }
}

// ------------------------------------------------------------ the archive

// What Python's zipfile reads of an archive: names, compression, testzip,
// whether each entry parses as JSON, and each entry's text.
json inspect_zip(const std::string& path) {
    static const char* script = R"PY(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
out = {"names": z.namelist(), "bad": z.testzip(), "deflate": all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist()),
       "json_ok": {}, "text": {}}
for n in z.namelist():
    t = z.read(n).decode("utf-8")
    out["text"][n] = t
    if n.endswith(".json"):
        try:
            json.loads(t); out["json_ok"][n] = True
        except Exception:
            out["json_ok"][n] = False
print(json.dumps(out))
)PY";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(path)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read the archive: " << p.readAllStandardError().toStdString();
        return json::object();
    }
    return json::parse(p.readAllStandardOutput().toStdString());
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        out.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

std::size_t char_count(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

class DataExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = std::make_unique<ConfigManager>(data.file("config.json"));
        configure(config.get());
        config->set({"api_key"}, "sk-secret-value");
        config->set({"zuveve_backend_url"}, "https://backend.test");
        config->set({"goals"}, "Caf\u00e9 every day");
        fs::create_directories(data.file("data"));
    }
    void TearDown() override { configure(nullptr); }

    void write(const std::string& entry, const std::string& text) { test::write_bytes(data.file(entry), QByteArray::fromStdString(text)); }

    ExportRequest request(bool include_dictation = true) {
        ExportRequest r;
        r.data_root = data.path();
        r.out_dir = out.path();
        r.include_dictation = include_dictation;
        r.date = "2026-12-17";
        r.platform_data_folder = "/home/someone/.local/share/Vardenne";
        return r;
    }

    os::fake::ScopedFakePlatform platform;
    test::TempDir data, out;
    std::unique_ptr<ConfigManager> config;
};

TEST_F(DataExportTest, ArchiveHoldsEveryStoreInOrderAsPlainJson) {
    write("stats.json", R"({"2026-12-17":{"editor":60}})");
    write("data/missions.json", R"({"days":{}})");
    write("data/notes.json", R"([{"text":"n"}])");
    write("data/dictation_history.json", R"([{"text":"hello"}])");
    // A store encrypted at rest comes out plain; one this machine cannot
    // decrypt goes in as it is.
    config->set({"settings", "encrypt_local_data"}, true);
    write_text_atomic(data.file("conversation.json"), R"([{"role":"user","text":"hi"}])");
    ASSERT_EQ(test::read_bytes(data.file("conversation.json")).left(12).toStdString(), std::string(MAGIC));
    const std::string garbled = std::string(MAGIC) + "not a zip at all";
    write("data/goals.json", garbled);
    bool flushed = false;
    ExportRequest r = request();
    r.flush_stores = [&] { flushed = true; };

    const ExportResult res = build_export(r);
    EXPECT_TRUE(flushed);
    EXPECT_EQ(fs::path(res.path).filename(), "zuveve-export-2026-12-17.zip");
    struct stat st {};
    ASSERT_EQ(::stat(res.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(res.path + ".part"));

    const json z = inspect_zip(res.path);
    const std::vector<std::string> expected{"config.json",     "stats.json",     "conversation.json",
                                            "data/missions.json", "data/goals.json", "data/notes.json",
                                            "data/dictation_history.json", "README.txt"};
    EXPECT_EQ(z["names"].get<std::vector<std::string>>(), expected);
    EXPECT_EQ(res.entries, expected);
    EXPECT_TRUE(z["bad"].is_null());
    EXPECT_TRUE(z["deflate"].get<bool>());
    for (const std::string& n : expected)
        if (n != "README.txt" && n != "data/goals.json") {
            EXPECT_TRUE(z["json_ok"][n].get<bool>()) << n;
        }
    EXPECT_EQ(z["text"]["conversation.json"], R"([{"role":"user","text":"hi"}])");
    EXPECT_EQ(z["text"]["data/goals.json"], garbled);

    const std::string cfg = z["text"]["config.json"];
    const json parsed = json::parse(cfg);
    EXPECT_EQ(parsed["api_key"], kRedacted);
    EXPECT_EQ(parsed["zuveve_backend_url"], "https://backend.test");
    EXPECT_EQ(parsed["goals"], "Caf\u00e9 every day");
    EXPECT_NE(cfg.find("Caf\\u00e9"), std::string::npos) << "non-ASCII escaped";
    EXPECT_EQ(cfg.find("sk-secret-value"), std::string::npos);
    EXPECT_NE(cfg.find("\n  \""), std::string::npos) << "indent 2";

    // The README's index is what was written, every line under 80.
    const std::string readme = z["text"]["README.txt"];
    std::vector<std::string> indexed;
    for (const std::string& line : lines_of(readme)) {
        EXPECT_LT(char_count(line), 80u) << line;
        if (line.rfind("- `", 0) == 0) indexed.push_back(line.substr(3, line.find('`', 3) - 3));
    }
    EXPECT_EQ(indexed, (std::vector<std::string>{"missions.json", "goals.json", "notes.json", "conversation.json",
                                                 "stats.json", "config.json", "dictation_history.json"}));
    EXPECT_NE(readme.find("/home/someone/.local/share/Vardenne"), std::string::npos);
}

TEST_F(DataExportTest, ReadmeVariantsFollowTheAnswer) {
    struct Case {
        const char* name;
        bool has_history;
        bool include;
        bool left_out_text;
        bool lists_history;
    };
    const Case cases[] = {
        {"ticked with a history", true, true, false, true},
        {"ticked without one", false, true, false, false},
        {"unticked", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dest;
        if (c.has_history) write("data/dictation_history.json", R"([])");
        else fs::remove(data.file("data/dictation_history.json"));
        ExportRequest r = request(c.include);
        r.out_dir = dest.path();
        const ExportResult res = build_export(r);
        const json z = inspect_zip(res.path);
        const std::string readme = z["text"]["README.txt"];
        const auto names = z["names"].get<std::vector<std::string>>();
        EXPECT_EQ(std::find(names.begin(), names.end(), "data/dictation_history.json") != names.end(),
                  c.lists_history);
        EXPECT_EQ(readme.find("- `dictation_history.json`") != std::string::npos, c.lists_history);
        EXPECT_EQ(readme.find("This zip contains what Orvane has stored about you on this computer,\n"
                              "exported on 2026-12-17, apart from your dictation transcripts, which\n"
                              "you asked to leave out.") != std::string::npos,
                  c.left_out_text);
        EXPECT_EQ(readme.find("This zip contains everything Orvane has stored about you on this\n"
                              "computer, exported on 2026-12-17.") != std::string::npos,
                  !c.left_out_text);
        EXPECT_EQ(readme.find("You also asked to leave out `dictation_history.json`") != std::string::npos,
                  c.left_out_text);
    }
}

TEST_F(DataExportTest, SameDayNamesCountUpAndBrokenConfigGoesInEmpty) {
    test::write_bytes(data.file("config.json"), "{ not json");
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back(fs::path(build_export(request()).path).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"zuveve-export-2026-12-17.zip", "zuveve-export-2026-12-17-2.zip",
                                               "zuveve-export-2026-12-17-3.zip"}));
    const json z = inspect_zip(out.file(names[0]));
    EXPECT_EQ(json::parse(z["text"]["config.json"].get<std::string>()), json::object());
}

TEST_F(DataExportTest, FailuresLeaveNothingBehind) {
    {
        SCOPED_TRACE("a store path that is a folder");
        fs::create_directories(data.file("data/notes.json"));
        EXPECT_THROW(build_export(request()), std::runtime_error);
        EXPECT_TRUE(fs::is_empty(out.path()));
        fs::remove(data.file("data/notes.json"));
    }
    if (::geteuid() != 0) {
        SCOPED_TRACE("an unwritable folder");
        ::chmod(out.path().c_str(), 0500);
        EXPECT_THROW(build_export(request()), std::runtime_error);
        ::chmod(out.path().c_str(), 0700);
        EXPECT_TRUE(fs::is_empty(out.path()));
    }
    {
        SCOPED_TRACE("an output path that is a file");
        test::write_bytes(out.file("taken"), "x");
        ExportRequest r = request();
        r.out_dir = out.file("taken");
        EXPECT_THROW(build_export(r), std::runtime_error);
    }
    {
        SCOPED_TRACE("no config.json in the data root");
        fs::remove(data.file("config.json"));
        test::TempDir dest;
        ExportRequest r = request();
        r.out_dir = dest.path();
        EXPECT_THROW(build_export(r), std::runtime_error);
        EXPECT_TRUE(fs::is_empty(dest.path()));
    }
}

TEST_F(DataExportTest, ExporterRunsOneAtATimeAndSignalsTheResult) {
    DataExporter exporter(config.get());
    // The exporter emits on its own thread.  A spy's direct connection would
    // append there while the test reads here, so take the signals the way the
    // product does: queued to this thread.
    QObject here;
    QStringList done, failed;
    QObject::connect(
        &exporter, &DataExporter::export_complete, &here, [&](const QString& p) { done << p; }, Qt::QueuedConnection);
    QObject::connect(
        &exporter, &DataExporter::export_failed, &here, [&](const QString& why) { failed << why; },
        Qt::QueuedConnection);
    std::atomic<bool> release{false};
    exporter.set_flush_stores([&] {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(exporter.export_async(QString::fromStdString(out.path()), false));
    EXPECT_TRUE(exporter.running());
    EXPECT_FALSE(exporter.export_async(QString::fromStdString(out.path()), true)) << "a second press starts nothing";
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty(); }, 10000));
    exporter.wait();
    EXPECT_TRUE(failed.isEmpty());
    const std::string path = done.at(0).toStdString();
    EXPECT_TRUE(fs::exists(path));
    const auto names = inspect_zip(path)["names"].get<std::vector<std::string>>();
    EXPECT_EQ(std::find(names.begin(), names.end(), "data/dictation_history.json"), names.end());

    // A failure is told with its reason.
    fs::remove(data.file("config.json"));
    ASSERT_TRUE(exporter.export_async(QString::fromStdString(out.path()), true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 10000));
    EXPECT_NE(failed.at(0).indexOf(QStringLiteral("config.json")), -1);
}

}  // namespace
}  // namespace orvane::safety
