#include "fakes/fake_mcp_endpoint.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "fakes/refused_port.h"

namespace orvane::test {

FakeMcpEndpoint::FakeMcpEndpoint() : server_(std::make_unique<httplib::Server>()) {
    server_->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        Recorded rec;
        rec.method = req.method;
        rec.path = req.path;
        for (const auto& [k, v] : req.headers) {
            std::string name = k;
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            rec.headers[name] = v;
        }
        rec.body = req.body;
        Reply reply;
        {
            std::unique_lock lock(mu_);
            got_.push_back(rec);
            if (!script_.empty()) {
                reply = script_.front();
                script_.pop_front();
            } else {
                const auto message = nlohmann::ordered_json::parse(rec.body, nullptr, false);
                if (message.is_object() && message.contains("id"))
                    reply = json_reply(200, {{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", nlohmann::ordered_json::object()}});
                else
                    reply = Reply{202, ""};
            }
            if (reply.held) cv_.wait(lock, [&] { return stopping_; });
        }
        res.status = reply.status;
        if (reply.cut_off) {
            // A declared length, then nothing: the caller sees the answer end early.
            res.set_content_provider(
                reply.body.size() + 100, "application/json",
                [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (!reply.body.empty()) res.set_content(reply.body, "application/json");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeMcpEndpoint::~FakeMcpEndpoint() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    server_->stop();
    thread_.join();
}

void FakeMcpEndpoint::push(Reply r) {
    std::lock_guard lock(mu_);
    script_.push_back(std::move(r));
}

std::vector<FakeMcpEndpoint::Recorded> FakeMcpEndpoint::requests() const {
    std::lock_guard lock(mu_);
    return got_;
}

int FakeMcpEndpoint::closed_port() { return refused_port(); }

}  // namespace orvane::test
