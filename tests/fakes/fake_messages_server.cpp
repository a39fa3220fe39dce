#include "fakes/fake_messages_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace orvane::test {

FakeMessagesServer::FakeMessagesServer() : server_(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        Recorded rec;
        rec.method = req.method;
        rec.path = req.path;
        for (const auto& [k, v] : req.headers) {
            std::string name = k;
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            rec.headers[name] = v;
        }
        rec.body = req.body;
        const Reply reply = next(rec);
        if (reply.delay_ms > 0 && !wait_ms(reply.delay_ms)) return;

        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        const json body = rec.json_body();
        const bool stream = body.is_object() && body.value("stream", false) && reply.status == 200;
        res.status = reply.status;
        if (!stream) {
            res.set_content(reply.body.is_null() ? std::string() : reply.body.dump(), "application/json");
            return;
        }
        auto chunks = std::make_shared<std::vector<std::string>>(
            reply.chunks.empty() ? events_for(reply.body) : reply.chunks);
        res.set_chunked_content_provider(
            "text/event-stream", [this, chunks, reply](size_t, httplib::DataSink& sink) {
                for (std::size_t i = 0; i < chunks->size(); ++i) {
                    if (reply.cut_after >= 0 && static_cast<int>(i) == reply.cut_after) return false;
                    if (reply.stall_after >= 0 && static_cast<int>(i) == reply.stall_after && !wait_ms(reply.stall_ms))
                        return false;
                    const std::string& c = (*chunks)[i];
                    if (!sink.write(c.data(), c.size())) return false;
                    // Separate writes, so the client meets events split across reads.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                sink.done();
                return true;
            });
    };
    server_->Post(R"(/.*)", handler);
    server_->Get(R"(/.*)", handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server that is already running.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeMessagesServer::~FakeMessagesServer() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        held_ = false;
    }
    cv_.notify_all();
    server_->stop();
    thread_.join();
}

void FakeMessagesServer::accept_keys(std::set<std::string> keys) {
    std::lock_guard lock(mu_);
    keys_ = std::move(keys);
}

void FakeMessagesServer::push(Reply r) {
    std::lock_guard lock(mu_);
    script_.push_back(std::move(r));
}

void FakeMessagesServer::hold() {
    std::lock_guard lock(mu_);
    held_ = true;
}

void FakeMessagesServer::release() {
    {
        std::lock_guard lock(mu_);
        held_ = false;
    }
    cv_.notify_all();
}

std::vector<FakeMessagesServer::Recorded> FakeMessagesServer::requests() const {
    std::lock_guard lock(mu_);
    return got_;
}

std::size_t FakeMessagesServer::count() const {
    std::lock_guard lock(mu_);
    return got_.size();
}

bool FakeMessagesServer::wait_for(std::size_t n, int limit_ms) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(limit_ms), [&] { return got_.size() >= n; });
}

FakeMessagesServer::Reply FakeMessagesServer::next(const Recorded& r) {
    std::unique_lock lock(mu_);
    got_.push_back(r);
    cv_.notify_all();
    cv_.wait(lock, [&] { return !held_ || stopping_; });
    const std::string key = r.key();
    if (!keys_.empty() && !keys_.count(key)) {
        Reply denied;
        denied.status = 401;
        denied.body = error_body("authentication_error", "invalid x-api-key");
        return denied;
    }
    if (r.header("anthropic-version").empty()) {
        Reply bad;
        bad.status = 400;
        bad.body = error_body("invalid_request_error", "anthropic-version: header is required");
        return bad;
    }
    if (script_.empty()) {
        Reply ok;
        const json body = r.json_body();
        ok.body = message("ok", json{{"input_tokens", 10}, {"output_tokens", 2}},
                          body.is_object() ? body.value("model", "claude-haiku-5-5") : "claude-haiku-5-5");
        return ok;
    }
    Reply out = std::move(script_.front());
    script_.pop_front();
    return out;
}

bool FakeMessagesServer::wait_ms(int ms) {
    std::unique_lock lock(mu_);
    return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
}

json FakeMessagesServer::message(const std::string& text, json usage, const std::string& model) {
    if (usage.is_null()) usage = json{{"input_tokens", 10}, {"output_tokens", 2}};
    json u = json::object();
    u["input_tokens"] = usage.value("input_tokens", 0);
    u["cache_creation_input_tokens"] = usage.value("cache_creation_input_tokens", 0);
    u["cache_read_input_tokens"] = usage.value("cache_read_input_tokens", 0);
    u["output_tokens"] = usage.value("output_tokens", 0);
    return json{{"id", "msg_fake01"},
                {"type", "message"},
                {"role", "assistant"},
                {"model", model},
                {"content", json::array({json{{"type", "text"}, {"text", text}}})},
                {"stop_reason", "end_turn"},
                {"stop_sequence", nullptr},
                {"usage", u}};
}

json FakeMessagesServer::error_body(const std::string& type, const std::string& message) {
    return json{{"type", "error"}, {"error", json{{"type", type}, {"message", message}}}};
}

std::string FakeMessagesServer::event(const std::string& type, const json& data) {
    return "event: " + type + "\ndata: " + data.dump() + "\n\n";
}

std::vector<std::string> FakeMessagesServer::events_for(const json& m) {
    std::vector<std::string> out;
    json start = m;
    start["content"] = json::array();
    start["stop_reason"] = nullptr;
    json usage = m.value("usage", json::object());
    const json final_output = usage.value("output_tokens", 0);
    start["usage"]["output_tokens"] = 1;
    out.push_back(event("message_start", json{{"type", "message_start"}, {"message", start}}));
    out.push_back(event("ping", json{{"type", "ping"}}));
    const json content = m.value("content", json::array());
    for (std::size_t i = 0; i < content.size(); ++i) {
        const json& block = content[i];
        const std::string type = block.value("type", "text");
        if (type == "text") {
            out.push_back(event("content_block_start",
                                json{{"type", "content_block_start"},
                                     {"index", i},
                                     {"content_block", json{{"type", "text"}, {"text", ""}}}}));
            const std::string text = block.value("text", "");
            const std::size_t half = text.size() / 2;
            for (const std::string& piece : {text.substr(0, half), text.substr(half)})
                out.push_back(event("content_block_delta",
                                    json{{"type", "content_block_delta"},
                                         {"index", i},
                                         {"delta", json{{"type", "text_delta"}, {"text", piece}}}}));
        } else {
            out.push_back(event("content_block_start",
                                json{{"type", "content_block_start"}, {"index", i}, {"content_block", block}}));
        }
        out.push_back(event("content_block_stop", json{{"type", "content_block_stop"}, {"index", i}}));
    }
    out.push_back(event("message_delta",
                        json{{"type", "message_delta"},
                             {"delta", json{{"stop_reason", m.value("stop_reason", json("end_turn"))},
                                            {"stop_sequence", nullptr}}},
                             {"usage", json{{"output_tokens", final_output}}}}));
    out.push_back(event("message_stop", json{{"type", "message_stop"}}));
    return out;
}

// ------------------------------------------------------------ hanging port

HangingPort::HangingPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 0) != 0)
        return;
    socklen_t len = sizeof addr;
    if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    // Fill the accept queue; later connection attempts get no answer.
    for (int i = 0; i < 4; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (s < 0) break;
        ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers_.push_back(s);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port_ = ntohs(addr.sin_port);
}

HangingPort::~HangingPort() {
    for (int s : fillers_) ::close(s);
    if (listener_ >= 0) ::close(listener_);
}

// ----------------------------------------------------------- refusing port

RefusingPort::RefusingPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
    socklen_t len = sizeof addr;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    if (socket_ >= 0) ::close(socket_);
}

}  // namespace orvane::test
