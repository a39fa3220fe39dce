#include "fakes/fake_model_hub.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <chrono>

namespace orvane::test {

using namespace std::chrono_literals;

std::string FakeModelHub::sha256_hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

FakeModelHub::FakeModelHub() : server_(std::make_unique<httplib::Server>()) {
    body_ = "GGUF";
    while (body_.size() < SIZE) body_ += static_cast<char>('a' + body_.size() % 23);
    const std::string base = "/o/n/resolve/main/";
    auto counted = [this](const httplib::Request& req) {
        if (req.get_header_value("User-Agent") != "Orvane-Installer/1" || req.get_param_value("download") != "true")
            ++misses_;
    };
    auto plain = [counted](std::string bytes, std::string etag = {}) {
        return [counted, bytes = std::move(bytes), etag = std::move(etag)](const httplib::Request& req,
                                                                           httplib::Response& res) {
            counted(req);
            if (!etag.empty()) res.set_header("X-Linked-Etag", "\"" + etag + "\"");
            res.set_content(bytes, "application/octet-stream");
        };
    };
    server_->Get(base + "ok.gguf", plain(body_));
    server_->Get(base + "mmproj.gguf", plain(body_.substr(0, 70000)));
    server_->Get(base + "hashed.gguf", plain(body_, sha256_hex(body_)));
    server_->Get(base + "badhash.gguf", plain(body_, std::string(64, 'a')));
    server_->Get(base + "chunked.gguf", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body_.size()) {
                    sink.done();
                    return true;
                }
                sink.write(body_.data() + offset, std::min<std::size_t>(30000, body_.size() - offset));
                return true;
            });
    });
    server_->Get(base + "moved.gguf", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/o/n/resolve/main/hashed.gguf?download=true", 302);
    });
    server_->Get(base + "cut.gguf", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(body_.size(), "application/octet-stream",
                                 [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset >= body_.size() / 2) return false;  // the connection drops
                                     sink.write(body_.data() + offset, body_.size() / 2 - offset);
                                     return true;
                                 });
    });
    server_->Get(base + "page.gguf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<!DOCTYPE html><html><body>Sign in to download</body></html>", "text/html");
    });
    server_->Get(base + "slow.gguf", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(body_.size(), "application/octet-stream",
                                 [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0) {
                                         sink.write(body_.data(), SLOW_FIRST);
                                         return true;
                                     }
                                     const auto until = std::chrono::steady_clock::now() + 10s;
                                     while (!release_ && std::chrono::steady_clock::now() < until)
                                         std::this_thread::sleep_for(5ms);
                                     return false;
                                 });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
}

FakeModelHub::~FakeModelHub() {
    release_ = true;
    server_->stop();
    thread_.join();
}

}  // namespace orvane::test
