// A raw-socket HTTP client for the server tests: it sends exactly the bytes
// a test writes (odd Host headers, lying lengths, no body at all) and reads
// the answer until the server closes the connection.
#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane::test {

struct RawReply {
    bool ok = false;  // a whole answer arrived
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int send_error = 0;  // errno of a failed send, 0 when everything went out

    std::optional<std::string> header(const std::string& name) const {
        for (const auto& [k, v] : headers) {
            if (k.size() != name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < k.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(k[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                    same = false;
            if (same) return v;
        }
        return std::nullopt;
    }
    json json_body() const { return body.empty() ? json() : json::parse(body, nullptr, false); }
};

inline int raw_connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

inline RawReply raw_read(int fd) {
    RawReply r;
    std::string in;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
    }
    const auto end = in.find("\r\n\r\n");
    if (end == std::string::npos) return r;
    const std::string head = in.substr(0, end);
    r.body = in.substr(end + 4);
    std::size_t pos = head.find("\r\n");
    const std::string status_line = head.substr(0, pos);
    if (status_line.size() < 12) return r;
    r.status = std::stoi(status_line.substr(9, 3));
    while (pos != std::string::npos) {
        const std::size_t next = head.find("\r\n", pos + 2);
        const std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string v = line.substr(colon + 1);
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            r.headers.emplace_back(line.substr(0, colon), v);
        }
        pos = next;
    }
    r.ok = true;
    return r;
}

// Sends the bytes and reads the answer.
inline RawReply raw_exchange(int port, const std::string& bytes) {
    const int fd = raw_connect(port);
    if (fd < 0) return {};
    std::size_t sent = 0;
    int err = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            err = errno;
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    RawReply r = raw_read(fd);
    r.send_error = err;
    ::close(fd);
    return r;
}

// A request with the given head lines; Content-Length is added for a body
// unless a line already declares the framing.
inline std::string raw_request(const std::string& method, const std::string& target,
                               const std::vector<std::string>& lines, const std::optional<std::string>& body = {}) {
    std::string out = method + " " + target + " HTTP/1.1\r\n";
    bool framed = false;
    for (const std::string& l : lines) {
        out += l + "\r\n";
        if (l.rfind("Content-Length:", 0) == 0 || l.rfind("Transfer-Encoding:", 0) == 0) framed = true;
    }
    if (body && !framed) out += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    out += "\r\n";
    if (body) out += *body;
    return out;
}

// A client that starves a server the simple way: it holds `held`
// connections that send `first` (nothing: idle ones that never send a byte;
// a head declaring a body: ones that withhold it) and nothing more, and
// opens a fresh one whenever the server closes one.  The constructor
// returns once every connection is open and the server has closed at least
// one (or the wait ran out: `open` and `reopened` tell).
class IdleFlood {
public:
    IdleFlood(int port, int held, std::chrono::milliseconds wait = std::chrono::seconds(30), std::string first = {}) {
        thread_ = std::thread([this, port, held, first = std::move(first)] {
            const auto connect = [&] {
                const int fd = raw_connect(port);
                if (fd >= 0 && !first.empty()) (void)::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
                return fd;
            };
            std::vector<pollfd> fds;
            for (int i = 0; i < held && !stop_; ++i)
                if (const int fd = connect(); fd >= 0) fds.push_back({fd, POLLIN, 0});
            open = static_cast<int>(fds.size());
            while (!stop_) {
                if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
                for (pollfd& p : fds) {
                    if (p.revents == 0) continue;
                    char buf[512];
                    if (::recv(p.fd, buf, sizeof buf, MSG_DONTWAIT) > 0) continue;
                    ::close(p.fd);
                    p.fd = connect();
                    p.revents = 0;
                    ++reopened;
                }
            }
            for (const pollfd& p : fds)
                if (p.fd >= 0) ::close(p.fd);
        });
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while ((open < held || reopened == 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~IdleFlood() {
        stop_ = true;
        thread_.join();
    }
    IdleFlood(const IdleFlood&) = delete;
    IdleFlood& operator=(const IdleFlood&) = delete;

    std::atomic<int> open{0};
    std::atomic<long> reopened{0};

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace orvane::test
