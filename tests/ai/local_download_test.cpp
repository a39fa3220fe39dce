#include "ai/local/model_download.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "fakes/fake_model_hub.h"

namespace orvane::ai::local {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using test::FakeModelHub;

struct Outcome {
    std::vector<std::pair<qint64, qint64>> progress;
    std::vector<QString> labels, done;
    int finished = 0;
    bool ok = false;
    QString message;
};

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(models_root()); }
    void TearDown() override { fs::remove_all(models_root()); }

    DownloadWorker::Options loopback() const {
        DownloadWorker::Options o;
        o.base_url = server.base();
        o.allow_loopback_http = true;
        return o;
    }
    static void watch(DownloadWorker& w, Outcome& run, std::mutex& mu) {
        QObject::connect(
            &w, &DownloadWorker::progress, &w,
            [&](qint64 done, qint64 total, const QString& label) {
                std::lock_guard lock(mu);
                run.progress.emplace_back(done, total);
                run.labels.push_back(label);
            },
            Qt::DirectConnection);
        QObject::connect(
            &w, &DownloadWorker::file_done, &w,
            [&](const QString& f) {
                std::lock_guard lock(mu);
                run.done.push_back(f);
            },
            Qt::DirectConnection);
        QObject::connect(
            &w, &DownloadWorker::finished, &w,
            [&](bool ok, const QString& m) {
                std::lock_guard lock(mu);
                ++run.finished;
                run.ok = ok;
                run.message = m;
            },
            Qt::DirectConnection);
    }
    Outcome download(const ModelEntry& e, DownloadWorker::Options o) {
        Outcome run;
        std::mutex mu;
        DownloadWorker w(e, std::move(o));
        watch(w, run, mu);
        w.run();
        return run;
    }

    FakeModelHub server;
};

TEST_F(DownloadTest, AWholeModelArrivesInChunksOf64KiBAndOnlyThroughTheRename) {
    const ModelEntry e = *custom_entry("o/n", "ok.gguf", std::string("mmproj.gguf"));
    Outcome run;
    std::mutex mu;
    DownloadWorker w(e, loopback());
    watch(w, run, mu);
    bool final_name_early = false;
    QObject::connect(
        &w, &DownloadWorker::progress, &w,
        [&](qint64 done, qint64 total, const QString& label) {
            if (label == "weights" && done < total && fs::exists(e.gguf_path())) final_name_early = true;
        },
        Qt::DirectConnection);
    w.run();
    EXPECT_TRUE(run.ok) << run.message.toStdString();
    EXPECT_EQ(run.message, "Download complete.");
    EXPECT_EQ(run.finished, 1);
    const std::vector<std::pair<qint64, qint64>> want = {{65536, 200000},  {131072, 200000}, {196608, 200000},
                                                         {200000, 200000}, {65536, 70000},   {70000, 70000}};
    EXPECT_EQ(run.progress, want);
    EXPECT_EQ(run.labels.front(), "weights");
    EXPECT_EQ(run.labels.back(), "vision projector");
    EXPECT_EQ(run.done, (std::vector<QString>{"ok.gguf", "mmproj.gguf"}));
    EXPECT_FALSE(final_name_early);
    EXPECT_EQ(slurp(e.gguf_path()), server.body());
    EXPECT_TRUE(e.is_installed());
    EXPECT_FALSE(fs::exists(e.gguf_path() + ".part"));
    EXPECT_EQ(server.misses(), 0);
}

TEST_F(DownloadTest, OutcomesOfEachKindOfAnswer) {
    struct Row {
        const char* file;
        bool ok;
        const char* message_start;
        qint64 last_total;
    };
    const Row rows[] = {
        {"chunked.gguf", true, "Download complete.", 0},  // no Content-Length: total 0
        {"moved.gguf", true, "Download complete.", 200000},
        {"hashed.gguf", true, "Download complete.", 200000},
        {"missing.gguf", false, "Download failed: HTTP 404", -1},
        {"cut.gguf", false, "Download failed: ", -1},
        {"page.gguf", false, "Download failed: the server sent something that is not a GGUF model file", -1},
        {"badhash.gguf", false, "Download failed: the file's SHA-256 does not match", -1},
    };
    for (const auto& r : rows) {
        SetUp();
        const ModelEntry e = *custom_entry("o/n", r.file);
        const Outcome run = download(e, loopback());
        EXPECT_EQ(run.finished, 1) << r.file;
        EXPECT_EQ(run.ok, r.ok) << r.file << ": " << run.message.toStdString();
        EXPECT_TRUE(run.message.startsWith(QString::fromUtf8(r.message_start)))
            << r.file << ": " << run.message.toStdString();
        EXPECT_EQ(e.is_installed(), r.ok) << r.file;
        EXPECT_FALSE(fs::exists(e.gguf_path() + ".part")) << r.file;
        if (r.ok) {
            EXPECT_EQ(slurp(e.gguf_path()), server.body()) << r.file;
            ASSERT_FALSE(run.progress.empty());
            EXPECT_EQ(run.progress.back(), std::make_pair(qint64(FakeModelHub::SIZE), r.last_total)) << r.file;
        }
    }
}

TEST_F(DownloadTest, PinnedHashesAndPlainHttpAreEnforced) {
    ModelEntry e = *custom_entry("o/n", "ok.gguf");
    e.gguf_sha256 = std::string(64, 'b');
    Outcome run = download(e, loopback());
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.message.contains("SHA-256"));
    e.gguf_sha256 = FakeModelHub::sha256_hex(server.body());
    EXPECT_TRUE(download(e, loopback()).ok);

    // Without the test option a plain address is refused before any request.
    DownloadWorker::Options plain;
    plain.base_url = server.base();
    fs::remove_all(models_root());
    run = download(*custom_entry("o/n", "ok.gguf"), plain);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.message, "Download failed: downloads are made over https only");
}

TEST_F(DownloadTest, AStalePartIsStartedAfreshFromTheFirstByte) {
    const ModelEntry e = *custom_entry("o/n", "ok.gguf");
    fs::create_directories(fs::path(e.gguf_path()).parent_path());
    std::ofstream(e.gguf_path() + ".part", std::ios::binary) << std::string(123456, 'z');
    std::ofstream(e.gguf_path(), std::ios::binary) << "older copy";
    const Outcome run = download(e, loopback());
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.progress.front().first, 65536);
    EXPECT_EQ(slurp(e.gguf_path()), server.body()) << "the older file is replaced, nothing appended";
}

TEST_F(DownloadTest, CancelWhileTheBodyStallsDropsThePart) {
    const ModelEntry e = *custom_entry("o/n", "slow.gguf");
    Outcome run;
    std::mutex mu;
    DownloadWorker w(e, loopback());
    watch(w, run, mu);
    std::atomic<bool> ended{false};
    std::thread t([&] {
        w.run();
        ended = true;
    });
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        {
            std::lock_guard lock(mu);
            if (!run.progress.empty()) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), give_up);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(fs::exists(e.gguf_path() + ".part"));
    EXPECT_FALSE(fs::exists(e.gguf_path()));
    const auto asked = std::chrono::steady_clock::now();
    w.cancel();
    while (!ended && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(2ms);
    const auto waited = std::chrono::steady_clock::now() - asked;
    t.join();
    EXPECT_LT(waited, 3s) << "the transfer is aborted while no byte arrives";
    EXPECT_EQ(run.finished, 1);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.message, "Canceled.");
    EXPECT_FALSE(fs::exists(e.gguf_path() + ".part"));
    EXPECT_FALSE(fs::exists(e.gguf_path()));
}

}  // namespace
}  // namespace orvane::ai::local
