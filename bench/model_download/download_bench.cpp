// A model download over loopback: 256 MiB from a cpp-httplib server into
// the models folder through the download worker, beside `curl -o` of the
// same file (throughput ratio, target >= 0.8), the peak memory growth while
// it runs (target < 16 MiB), and how long a cancel takes while the body
// stalls (target: well under one second).
#include <httplib.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ai/local/model_download.h"
#include "private_home_dir.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
using orvane::ai::local::DownloadWorker;

long peak_rss_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

double seconds_since(steady_clock::time_point t) { return duration<double>(steady_clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    QCoreApplication app(argc, argv);
    const std::size_t total = 256u * 1048576u;
    std::string block(1048576, 'm');
    block.replace(0, 4, "GGUF");
    std::string plain(1048576, 'm');
    std::atomic<bool> release{false};

    httplib::Server server;
    server.Get("/o/n/resolve/main/big.gguf", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(total, "application/octet-stream",
                                 [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     const std::string& b = offset == 0 ? block : plain;
                                     sink.write(b.data(), std::min(b.size(), total - offset));
                                     return true;
                                 });
    });
    server.Get("/o/n/resolve/main/stall.gguf", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(total, "application/octet-stream",
                                 [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0) return sink.write(block.data(), 65536);
                                     while (!release) std::this_thread::sleep_for(milliseconds(2));
                                     return false;
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    DownloadWorker::Options o;
    o.base_url = base;
    o.allow_loopback_http = true;
    const auto entry = *orvane::ai::local::custom_entry("o/n", "big.gguf");

    // curl first, so both runs find the file server warm.
    const std::string curl_out = home.path() + "/curl.out";
    auto t = steady_clock::now();
    const std::string cmd = "curl -s -o '" + curl_out + "' '" + base + "/o/n/resolve/main/big.gguf?download=true'";
    const int rc = std::system(cmd.c_str());
    const double curl_s = seconds_since(t);
    fs::remove(curl_out);

    const long rss_before = peak_rss_kib();
    bool ok = false;
    DownloadWorker worker(entry, o);
    QObject::connect(&worker, &DownloadWorker::finished, [&](bool good, const QString&) { ok = good; });
    t = steady_clock::now();
    worker.run();
    const double ours_s = seconds_since(t);
    const long rss_after = peak_rss_kib();

    // Cancel while the body stalls.
    DownloadWorker stall(*orvane::ai::local::custom_entry("o/n", "stall.gguf"), o);
    std::atomic<bool> got_bytes{false};
    QObject::connect(&stall, &DownloadWorker::progress, [&](qint64, qint64, const QString&) { got_bytes = true; });
    std::thread runner([&] { stall.run(); });
    while (!got_bytes) std::this_thread::sleep_for(milliseconds(1));
    std::this_thread::sleep_for(milliseconds(50));
    t = steady_clock::now();
    stall.cancel();
    runner.join();
    const double cancel_ms = seconds_since(t) * 1000.0;
    release = true;
    server.stop();
    serving.join();

    const double mib = static_cast<double>(total) / 1048576.0;
    std::printf("model download, 256 MiB over loopback\n");
    std::printf("  worker: %.3f s (%.0f MiB/s)%s\n", ours_s, mib / ours_s, ok ? "" : "  FAILED");
    if (rc == 0)
        std::printf("  curl -o: %.3f s (%.0f MiB/s); worker/curl throughput ratio %.2f (target >= 0.8)\n", curl_s,
                    mib / curl_s, curl_s / ours_s);
    else std::printf("  curl -o: not run (exit %d)\n", rc);
    std::printf("  peak RSS growth: %.1f MiB (target < 16)\n", (rss_after - rss_before) / 1024.0);
    std::printf("  cancel while stalled: %.0f ms\n", cancel_ms);
    return ok ? 0 : 1;
}
