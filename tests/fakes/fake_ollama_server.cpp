#include "fakes/fake_ollama_server.h"

#include <httplib.h>

#include <chrono>

namespace orvane::test {

FakeOllamaServer::FakeOllamaServer(const std::string& prefix)
    : prefix_(prefix), server_(std::make_unique<httplib::Server>()) {
    tags_ = json{
        {"models", json::array({json{{"name", "llama3.2:3b"},
                                     {"model", "llama3.2:3b"},
                                     {"modified_at", "2026-01-02T03:04:05.000000Z"},
                                     {"size", 2019393189},
                                     {"digest", "a80c4f17acd55265feec403c7aef86be0c25983ab279d83f3bcd3abbcb5b8b72"},
                                     {"details",
                                      {{"parent_model", ""},
                                       {"format", "gguf"},
                                       {"family", "llama"},
                                       {"families", json::array({"llama"})},
                                       {"parameter_size", "3.2B"},
                                       {"quantization_level", "Q4_K_M"}}}}})}};
    auto record = [this](const httplib::Request& req) -> bool {
        std::lock_guard lock(mu_);
        const std::string agent = req.get_header_value("User-Agent");
        recorded_.push_back({req.method, req.path, agent, req.body});
        if (agent != "Orvane/1" && !any_agent_) {
            ++bad_agents_;
            return false;
        }
        return true;
    };
    server_->Get(prefix_ + "/api/tags", [this, record](const httplib::Request& req, httplib::Response& res) {
        if (!record(req)) {
            res.status = 400;
            return;
        }
        std::lock_guard lock(mu_);
        res.status = tags_status_;
        if (tags_status_ != 204) res.set_content(tags_.dump(), "application/json; charset=utf-8");
    });
    server_->Post(prefix_ + "/api/chat", [this, record](const httplib::Request& req, httplib::Response& res) {
        if (!record(req)) {
            res.status = 400;
            return;
        }
        std::lock_guard lock(mu_);
        res.status = chat_status_;
        const json in = parse_or_discarded(req.body);
        json out = {{"model", in.is_object() ? in.value("model", json("")) : json("")},
                    {"created_at", "2026-01-02T03:04:05.000000Z"},
                    {"message", {{"role", "assistant"}, {"content", chat_text_}}},
                    {"done_reason", "stop"},
                    {"done", true},
                    {"total_duration", 1000},
                    {"load_duration", 10},
                    {"prompt_eval_count", 5},
                    {"prompt_eval_duration", 100},
                    {"eval_count", 2},
                    {"eval_duration", 100}};
        if (chat_status_ != 200) out = json{{"error", "model failed"}};
        res.set_content(out.dump(), "application/json; charset=utf-8");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeOllamaServer::~FakeOllamaServer() {
    server_->stop();
    thread_.join();
}

void FakeOllamaServer::set_tags(int status, json body) {
    std::lock_guard lock(mu_);
    tags_status_ = status;
    tags_ = std::move(body);
}

void FakeOllamaServer::set_chat_reply(const std::string& text, int status) {
    std::lock_guard lock(mu_);
    chat_text_ = text;
    chat_status_ = status;
}

std::vector<FakeOllamaServer::Recorded> FakeOllamaServer::requests() const {
    std::lock_guard lock(mu_);
    return recorded_;
}

int FakeOllamaServer::count(const std::string& path_suffix) const {
    std::lock_guard lock(mu_);
    int n = 0;
    for (const auto& r : recorded_)
        if (r.path.size() >= path_suffix.size() &&
            r.path.compare(r.path.size() - path_suffix.size(), path_suffix.size(), path_suffix) == 0)
            ++n;
    return n;
}

int FakeOllamaServer::bad_agents() const {
    std::lock_guard lock(mu_);
    return bad_agents_;
}

void FakeOllamaServer::clear() {
    std::lock_guard lock(mu_);
    recorded_.clear();
}

}  // namespace orvane::test
