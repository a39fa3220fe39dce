#include "ai/local/model_catalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "core/store_files.h"

namespace orvane::ai::local {
namespace {

namespace fs = std::filesystem;

// Every test starts with an empty models folder in the private home.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(models_root());
        fs::create_directories(models_root());
    }
    void TearDown() override { fs::remove_all(models_root()); }
    static void put(const std::string& folder, const std::string& file, std::size_t bytes = 16) {
        fs::create_directories(fs::path(models_root()) / folder);
        QFile f(QString::fromStdString((fs::path(models_root()) / folder / file).string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(static_cast<int>(bytes), 'x'));
    }
};

TEST_F(CatalogTest, ModelsLiveInTheLocalDataBaseAndIdsRoundTripTheRepository) {
    EXPECT_EQ(models_root(), (fs::path(local_data_base()) / "Orvane" / "models").string());
    struct Row {
        std::string repo, id, scanned_repo;
    };
    const Row rows[] = {
        {"owner/name", "owner_name/m.gguf", "owner/name"},
        // Only the first "_" of a folder is turned back.
        {"my_org/some_model_GGUF", "my_org_some_model_GGUF/m.gguf", "my/org_some_model_GGUF"},
        {"a/b.c-d", "a_b.c-d/m.gguf", "a/b.c-d"},
    };
    for (const auto& r : rows) {
        SetUp();
        const auto e = custom_entry(r.repo, "m.gguf");
        ASSERT_TRUE(e) << r.repo;
        EXPECT_EQ(e->id(), r.id);
        put(slug(r.repo), "m.gguf");
        const auto found = scan_disk_for_models();
        ASSERT_EQ(found.size(), 1u) << r.repo;
        EXPECT_EQ(found[0].hf_repo, r.scanned_repo);
        EXPECT_EQ(found[0].id(), r.id) << "the scanned entry points at the same files";
        EXPECT_EQ(found[0].gguf_path(), e->gguf_path());
    }
    EXPECT_EQ(slug("a b//c"), "a_b_c");
}

TEST_F(CatalogTest, NamesThatCouldLeaveTheModelsFolderAreRefused) {
    struct Row {
        std::string repo, file;
        bool ok;
    };
    const Row rows[] = {
        {"owner/name", "Model-Q4.gguf", true},
        {"owner/name", "MODEL.GGUF", true},
        {"owner", "m.gguf", false},        // no owner/name
        {"a/b/c", "m.gguf", false},        // a path, not a repository
        {"../x", "m.gguf", false},         // a ".." segment
        {"own er/name", "m.gguf", false},  // outside [A-Za-z0-9._-]
        {"owner/name", "../evil.gguf", false},
        {"owner/name", "sub/m.gguf", false},
        {"owner/name", "sub\\m.gguf", false},
        {"owner/name", "m.bin", false},
        {"owner/name", "..gguf", false},
        {"owner/name", "a..b.gguf", false},
        {"owner/name", "C:m.gguf", false},
    };
    for (const auto& r : rows) {
        const auto e = custom_entry(r.repo, r.file);
        EXPECT_EQ(e.has_value(), r.ok) << r.repo << " " << r.file;
        if (e) {
            EXPECT_EQ(e->blurb, "Custom model (user-supplied URL).");
            EXPECT_EQ(e->name, r.repo + " / " + r.file);
            EXPECT_FALSE(e->vision_capable);
        }
    }
    EXPECT_FALSE(custom_entry("owner/name", "m.gguf", std::string("../p.gguf")));
    EXPECT_TRUE(custom_entry("owner/name", "m.gguf", std::string("mmproj.gguf"))->vision_capable);
    EXPECT_EQ(folder_path("..", "m.gguf"), "");
    EXPECT_EQ(folder_path("ok", "/etc/passwd.gguf"), "");
    // A folder that is a link out of the models folder does not count as inside.
    fs::create_directories(fs::path(models_root()).parent_path() / "outside");
    fs::create_directory_symlink(fs::path(models_root()).parent_path() / "outside", fs::path(models_root()) / "link");
    EXPECT_EQ(folder_path("link", "m.gguf"), "");
}

TEST_F(CatalogTest, DownloadAddressesEncodeEverySegment) {
    EXPECT_EQ(hf_download_url("moondream/moondream2-gguf", "moondream2-text-model-f16.gguf"),
              "https://huggingface.co/moondream/moondream2-gguf/resolve/main/moondream2-text-model-f16.gguf"
              "?download=true");
    EXPECT_EQ(hf_download_url("o/n", "a b#?.gguf", "http://127.0.0.1:9/"),
              "http://127.0.0.1:9/o/n/resolve/main/a%20b%23%3F.gguf?download=true");
}

TEST_F(CatalogTest, CatalogueOrderAndVisionRowWithoutItsProjector) {
    ASSERT_EQ(catalog().size(), 7u);
    EXPECT_EQ(catalog().front().name, "Llama 3.2 1B Instruct");
    int vision = 0;
    for (const auto& e : catalog()) {
        vision += e.vision_capable;
        EXPECT_EQ(by_id(e.id())->name, e.name);
        EXPECT_FALSE(e.gguf_path().empty()) << e.name;
    }
    EXPECT_EQ(vision, 2);
    EXPECT_FALSE(by_id("nobody/x.gguf"));

    const ModelEntry moon = *by_id("moondream_moondream2-gguf/moondream2-text-model-f16.gguf");
    put("moondream_moondream2-gguf", "moondream2-text-model-f16.gguf", 3 * 1048576 + 5);
    EXPECT_FALSE(moon.is_installed()) << "the projector is missing";
    EXPECT_TRUE(installed_models().empty());
    auto found = scan_disk_for_models();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].hf_repo, "moondream/moondream2-gguf");
    EXPECT_FALSE(found[0].vision_capable);
    EXPECT_FALSE(found[0].mmproj_filename);
    EXPECT_EQ(found[0].size_mb, 3);
    EXPECT_EQ(found[0].blurb, "Installed model (not in built-in catalog).");

    put("moondream_moondream2-gguf", "moondream2-mmproj-f16.gguf", 1048576);
    EXPECT_TRUE(moon.is_installed());
    found = scan_disk_for_models();
    ASSERT_EQ(found.size(), 1u) << "the catalogue entry, listed once";
    EXPECT_EQ(found[0].name, "Moondream 2 (vision)");
    EXPECT_EQ(disk_size_bytes(found[0]), 4u * 1048576 + 5);

    // A hand install with a projector, a folder without GGUF files, a plain file.
    put("me_mine", "text.gguf");
    put("me_mine", "MMPROJ-vision.GGUF");
    put("me_empty", "readme.txt");
    QFile(QString::fromStdString(models_root() + "/loose.gguf")).open(QIODevice::WriteOnly);
    found = scan_disk_for_models();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].id(), "me_mine/text.gguf");
    EXPECT_TRUE(found[1].vision_capable);
    EXPECT_EQ(*found[1].mmproj_filename, "MMPROJ-vision.GGUF");

    fs::remove_all(models_root());
    EXPECT_TRUE(scan_disk_for_models().empty());
}

// Scripted removals: each path answers from its queue, then succeeds.
class ScriptedOps : public FileOps {
public:
    std::map<std::string, std::deque<std::error_code>> script;
    std::vector<std::string> calls;
    std::vector<int> sleeps;
    std::vector<std::string> folders_removed;
    std::set<std::string> absent;
    std::error_code remove_file(const std::string& path, bool& existed) override {
        calls.push_back(fs::path(path).filename().string());
        auto& q = script[fs::path(path).filename().string()];
        if (!q.empty()) {
            const auto ec = q.front();
            q.pop_front();
            existed = true;
            return ec;
        }
        existed = !absent.count(fs::path(path).filename().string());
        return {};
    }
    void remove_empty_folder(const std::string& path) override { folders_removed.push_back(path); }
    void sleep_ms(int ms) override { sleeps.push_back(ms); }
};

TEST_F(CatalogTest, DeletionRetriesALockedFileAndReportsEachOutcome) {
    const auto denied = std::make_error_code(std::errc::permission_denied);
    const auto busy = std::make_error_code(std::errc::io_error);
    const ModelEntry e = *custom_entry("o/n", "m.gguf", std::string("mmproj.gguf"));
    const std::string locked =
        ": file is locked (another process or a still-loaded model is holding it open).  Restart Orvane and try again.";
    struct Row {
        const char* what;
        std::vector<std::error_code> gguf, proj;
        std::set<std::string> absent;
        bool ok;
        std::string message;
        int calls, sleeps;
    };
    const Row rows[] = {
        {"refused twice, then removed", {denied, denied}, {}, {}, true, "Deleted m.gguf, mmproj.gguf.", 4, 2},
        {"refused three times",
         {denied, denied, denied},
         {},
         {},
         true,
         "Deleted mmproj.gguf.  Errors: m.gguf" + locked,
         4,
         2},
        {"another error at once",
         {busy},
         {},
         {},
         true,
         "Deleted mmproj.gguf.  Errors: m.gguf: " + busy.message(),
         2,
         0},
        {"both fail",
         {busy},
         {denied, denied, denied},
         {},
         false,
         "Deleted nothing.  Errors: m.gguf: " + busy.message() + "; mmproj.gguf" + locked,
         4,
         2},
        {"nothing there", {}, {}, {"m.gguf", "mmproj.gguf"}, true, "Deleted (nothing on disk).", 2, 0},
    };
    for (const auto& r : rows) {
        ScriptedOps ops;
        ops.script["m.gguf"] = {r.gguf.begin(), r.gguf.end()};
        ops.script["mmproj.gguf"] = {r.proj.begin(), r.proj.end()};
        ops.absent = r.absent;
        const auto [ok, message] = delete_model(e, ops);
        EXPECT_EQ(ok, r.ok) << r.what;
        EXPECT_EQ(message, r.message) << r.what;
        EXPECT_EQ(static_cast<int>(ops.calls.size()), r.calls) << r.what;
        EXPECT_EQ(static_cast<int>(ops.sleeps.size()), r.sleeps) << r.what;
        for (int ms : ops.sleeps) EXPECT_EQ(ms, 150);
        ASSERT_EQ(ops.folders_removed.size(), 1u);
        EXPECT_EQ(ops.folders_removed[0], models_root() + "/o_n");
    }
}

TEST_F(CatalogTest, RealDeletionRemovesTheFilesAndTheEmptiedFolder) {
    put("o_n", "m.gguf");
    put("o_n", "mmproj.gguf");
    put("o_keep", "k.gguf");
    put("o_keep", "notes.txt");
    auto [ok, message] = delete_model(*custom_entry("o/n", "m.gguf", std::string("mmproj.gguf")));
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, "Deleted m.gguf, mmproj.gguf.");
    EXPECT_FALSE(fs::exists(fs::path(models_root()) / "o_n"));
    std::tie(ok, message) = delete_model(*custom_entry("o/keep", "k.gguf"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fs::exists(fs::path(models_root()) / "o_keep" / "notes.txt")) << "a folder still in use stays";
}

}  // namespace
}  // namespace orvane::ai::local
