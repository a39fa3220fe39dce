// A stand-in for an Ollama server on 127.0.0.1, started by each test that
// needs it: GET /api/tags and POST /api/chat (under an optional path
// prefix), every request kept, and a request without "User-Agent: Orvane/1"
// counted (and answered 400) unless any agent is allowed.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"

namespace httplib {
class Server;
}

namespace orvane::test {

class FakeOllamaServer {
public:
    struct Recorded {
        std::string method, path, user_agent, body;
        json json_body() const { return parse_or_discarded(body); }
    };

    explicit FakeOllamaServer(const std::string& prefix = "");
    ~FakeOllamaServer();
    FakeOllamaServer(const FakeOllamaServer&) = delete;
    FakeOllamaServer& operator=(const FakeOllamaServer&) = delete;

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + prefix_; }

    // What GET /api/tags answers.
    void set_tags(int status, json body);
    // The text of the next chat answers (the last one repeats).
    void set_chat_reply(const std::string& text, int status = 200);
    // Requests from other agents are answered too (a peer client).
    void allow_any_agent() { any_agent_ = true; }

    std::vector<Recorded> requests() const;
    int count(const std::string& path_suffix) const;
    int bad_agents() const;
    void clear();

private:
    std::string prefix_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool any_agent_ = false;
    mutable std::mutex mu_;
    std::vector<Recorded> recorded_;
    int bad_agents_ = 0;
    int tags_status_ = 200;
    json tags_;
    int chat_status_ = 200;
    std::string chat_text_ = "ok";
};

}  // namespace orvane::test
