#include "fakes/raw_http_recorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace orvane::test {

namespace {

// The value of Content-Length in a request head (0 when absent).
std::size_t content_length(const std::string& head) {
    std::size_t pos = 0;
    while ((pos = head.find("\r\n", pos)) != std::string::npos) {
        pos += 2;
        const std::size_t colon = head.find(':', pos);
        const std::size_t eol = head.find("\r\n", pos);
        if (colon == std::string::npos || (eol != std::string::npos && colon > eol)) continue;
        std::string name = head.substr(pos, colon - pos);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "content-length") return std::stoul(head.substr(colon + 1, eol - colon - 1));
    }
    return 0;
}

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 429: return "Too Many Requests";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

}  // namespace

RawHttpRecorder::RawHttpRecorder() {
    if (::pipe(wake_) != 0) throw std::runtime_error("pipe");
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0)
        throw std::runtime_error("listen");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

RawHttpRecorder::~RawHttpRecorder() {
    stopping_ = true;
    const char b = 1;
    (void)!::write(wake_[1], &b, 1);
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mu_);
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void RawHttpRecorder::push(Reply r) {
    std::lock_guard lock(mu_);
    script_.push_back(std::move(r));
}

std::vector<std::string> RawHttpRecorder::requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

bool RawHttpRecorder::wait_for_requests(std::size_t n, int timeout_ms) const {
    std::unique_lock lock(mu_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= n; });
}

bool RawHttpRecorder::wait_for_accepts(int n, int timeout_ms) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (accepts_.load() < n) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

RawHttpRecorder::Reply RawHttpRecorder::next_reply() {
    std::lock_guard lock(mu_);
    if (script_.empty()) return Reply{};
    Reply r = script_.front();
    script_.pop_front();
    return r;
}

void RawHttpRecorder::accept_loop() {
    while (!stopping_) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0) continue;
        if (fds[1].revents) break;
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) continue;
        ++accepts_;
        std::lock_guard lock(mu_);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void RawHttpRecorder::serve(int fd) {
    std::string buf;
    char chunk[65536];
    auto wait_readable = [&](int timeout_ms) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int n = ::poll(fds, 2, timeout_ms);
        return n > 0 && !fds[1].revents && fds[0].revents;
    };
    while (!stopping_) {
        // Wait for a request; a kept connection idle too long is closed.
        const std::size_t head_end = buf.find("\r\n\r\n");
        if (head_end == std::string::npos || buf.size() < head_end + 4 + content_length(buf.substr(0, head_end))) {
            const int idle = buf.empty() ? idle_close_ms_.load() : -1;
            if (!wait_readable(idle)) break;
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            buf.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        const std::size_t total = head_end + 4 + content_length(buf.substr(0, head_end));
        {
            std::lock_guard lock(mu_);
            requests_.push_back(buf.substr(0, total));
        }
        arrived_.notify_all();
        buf.erase(0, total);
        const Reply r = next_reply();
        if (r.delay_ms > 0) {
            pollfd w{wake_[0], POLLIN, 0};
            if (::poll(&w, 1, r.delay_ms) > 0) break;
        }
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
        out += "Content-Type: " + r.content_type + "\r\n";
        out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        out += r.close_after ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        out += "\r\n" + r.body;
        std::size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        if (r.close_after) break;
    }
    ::close(fd);
}

}  // namespace orvane::test
