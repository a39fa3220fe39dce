// The agent-access server of the program on a free port over a temporary
// configuration and the fake credential store, with its GUI hops landing on
// this test's event loop, the way the running program wires it; and a stub
// HTTP server that answers from a script, for a bridge that misbehaves.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "agent/agent_access.h"
#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/declared_activity.h"
#include "agent/mcp_server.h"
#include "agent/status_record.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/settings.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {

struct AgentServerRig {
    os::fake::ScopedFakePlatform os;
    QTemporaryDir dir;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<agent::DeclaredActivityStore> declared;
    std::unique_ptr<agent::BrowserNudgeStore> nudges;
    std::unique_ptr<agent::AgentAccess> access;
    int port = 0;

    AgentServerRig() {
        agent::forget_token_memory();
        config = std::make_unique<ConfigManager>(dir.filePath("config.json").toStdString());
        declared = std::make_unique<agent::DeclaredActivityStore>(dir.filePath("declared_activity.json").toStdString());
        nudges =
            std::make_unique<agent::BrowserNudgeStore>(dir.filePath("browser_nudges.json").toStdString(), config.get());
        port = free_port();
        settings::mcp_port.set(*config, port);
        agent::AgentAccessParts parts;
        parts.config = config.get();
        parts.hop = agent::hop_through(
            [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); });
        parts.providers = [this](agent::RunOnGui hop) {
            agent::PlainProviderInputs in;
            in.config = config.get();
            in.declared_activity = declared.get();
            in.browser_nudges = nudges.get();
            return agent::plain_providers(in, std::move(hop));
        };
        access = std::make_unique<agent::AgentAccess>(std::move(parts));
    }
    ~AgentServerRig() {
        access->stop();
        access.reset();
        agent::forget_token_memory();
    }

    static int free_port() {
        agent::OrvaneMCP probe;
        const int p = probe.start(0);
        probe.stop();
        return p;
    }
    void switch_on() {
        settings::mcp_server_enabled.set(*config, true);
        access->apply_toggle();
        ASSERT_TRUE(access->running());
    }
    std::shared_ptr<agent::LocalClientRegistry> registry() { return agent::get_registry(*config); }
};

// Answers every request on 127.0.0.1 with what `answer` makes of the request
// text (head and body), one connection at a time, until it goes.
struct StubServer {
    int fd = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::thread loop;

    explicit StubServer(std::function<std::string(const std::string& request)> answer) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        loop = std::thread([this, answer = std::move(answer)] {
            while (!stop) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0) break;
                std::string req;
                char buf[4096];
                // The head, then as many body bytes as it announces.
                while (req.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    req.append(buf, static_cast<std::size_t>(n));
                }
                std::size_t want = 0;
                const auto cl = req.find("Content-Length: ");
                if (cl != std::string::npos) want = std::stoul(req.substr(cl + 16));
                const auto head_end = req.find("\r\n\r\n");
                while (head_end != std::string::npos && req.size() < head_end + 4 + want) {
                    const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    req.append(buf, static_cast<std::size_t>(n));
                }
                const std::string out = answer(req);
                ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~StubServer() {
        stop = true;
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        loop.join();
    }
    static std::string reply(int status, const std::string& extra_headers = {}, const std::string& body = {}) {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
    }
};

}  // namespace orvane::test
