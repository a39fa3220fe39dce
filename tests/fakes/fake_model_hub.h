// A stand-in for the model hub on 127.0.0.1, started by each test that needs
// it: files under /o/n/resolve/main/, each with its own way of answering.
//   ok.gguf       the whole model (GGUF magic, SIZE bytes) with its length
//   mmproj.gguf   a shorter one
//   hashed.gguf   the model with its SHA-256 as the linked ETag
//   badhash.gguf  the model with another hash announced
//   chunked.gguf  the model without a length (chunked)
//   moved.gguf    a redirect to hashed.gguf
//   cut.gguf      a length announced, half the body, the connection dropped
//   page.gguf     an HTML page
//   slow.gguf     the first 128 KiB, then nothing until released (or 10 s)
// Requests without the installer's agent or "download=true" are counted.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace orvane::test {

class FakeModelHub {
public:
    static constexpr std::size_t SIZE = 200000;
    static constexpr std::size_t SLOW_FIRST = 131072;

    FakeModelHub();
    ~FakeModelHub();
    FakeModelHub(const FakeModelHub&) = delete;
    FakeModelHub& operator=(const FakeModelHub&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& body() const { return body_; }
    void release_slow() { release_ = true; }
    int misses() const { return misses_; }

    static std::string sha256_hex(const std::string& bytes);

private:
    std::string body_;
    std::atomic<bool> release_{false};
    std::atomic<int> misses_{0};
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace orvane::test
