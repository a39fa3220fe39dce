#include "core/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "oslayer/sockets.h"

namespace orvane::http {

namespace {

bool init_once() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string strip(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

struct Transfer {
    CURL* curl = nullptr;
    const Request* request = nullptr;
    Response* response = nullptr;
    bool stopped_by_sink = false;
    bool started = false;
};

size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * n);
    // A new status line starts a new set of headers (a 100 Continue, or a
    // redirect when redirects are followed).
    if (line.rfind("HTTP/", 0) == 0) {
        auto& earlier = t->response->earlier_headers;
        earlier.insert(earlier.end(), t->response->headers.begin(), t->response->headers.end());
        t->response->headers.clear();
        return size * n;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string name(line.substr(0, colon));
        for (char& c : name) c = lower(c);
        t->response->headers.emplace_back(std::move(name), strip(line.substr(colon + 1)));
    }
    return size * n;
}

size_t on_write(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * n;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (t->request->on_body && status >= 200 && status < 300) {
        if (!t->started) {
            t->started = true;
            t->response->status = static_cast<int>(status);
            if (t->request->on_start) t->request->on_start(*t->response);
        }
        t->response->streamed = true;
        if (!t->request->on_body(std::string_view(data, len))) {
            t->stopped_by_sink = true;
            return 0;
        }
        return len;
    }
    t->response->body.append(data, len);
    return len;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->keep_going && !t->request->keep_going()) {
        t->stopped_by_sink = true;
        return 1;
    }
    return 0;
}

Failure failure_of(CURLcode rc, bool connected) {
    switch (rc) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SSL_CONNECT_ERROR:
        return Failure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return connected ? Failure::Timeout : Failure::Connect;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
        return Failure::Setup;
    default:
        return Failure::Transfer;
    }
}

}  // namespace

std::string Response::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (same_name(k, name)) return v;
    return {};
}

bool available() { return init_once(); }

bool retryable(const Response& r) {
    if (r.failure == Failure::Connect) return true;
    if (r.failure != Failure::None) return false;
    return r.status == 408 || r.status == 429 || r.status >= 500;
}

double retry_delay(const Response& r, const Options& o) {
    auto usable = [&](const std::string& text, double scale) -> double {
        if (text.empty()) return -1;
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return -1;
        const double s = v * scale;
        return (s >= 0 && s <= o.max_retry_after_s) ? s : -1;
    };
    if (const double ms = usable(r.header("retry-after-ms"), 0.001); ms >= 0) return ms;
    if (const double s = usable(r.header("retry-after"), 1.0); s >= 0) return s;
    return o.retry_delay_s;
}

Response HttpClient::send(const Request& request) const {
    Response r = send_once(request);
    int attempts = 1;
    for (int retry = 0; retry < options_.max_retries; ++retry) {
        if (!retryable(r) || r.streamed) break;
        const double wait = retry_delay(r, options_);
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        r = send_once(request);
        ++attempts;
    }
    r.attempts = attempts;
    return r;
}

namespace {

// Runs one request on `c` (a fresh handle, or a kept one whose open
// connection curl reuses) and fills `r`.  Every pointer option is cleared
// again before it returns, so a kept handle holds nothing of this request.
void perform(CURL* c, const Options& options, const Request& request, int total_timeout_ms, Response& r) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // curl would otherwise send "Expect: 100-continue" for larger bodies and wait for it.
    list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(list, curl_slist_free_all);

    Transfer t{c, &request, &r};
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, options.plain_http_redirects ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(options.max_redirects));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const int connect_ms =
        total_timeout_ms > 0 ? std::min(options.connect_timeout_ms, total_timeout_ms) : options.connect_timeout_ms;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_ms));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(total_timeout_ms, 0)));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, options.stall_timeout_s > 0 ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(options.stall_timeout_s, 0)));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, request.keep_going ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, request.keep_going ? on_progress : nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, request.keep_going ? &t : nullptr);
    if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t connect_us = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connect_us);
    if (rc == CURLE_OK) {
        r.status = static_cast<int>(status);
        return;
    }
    r.failure = t.stopped_by_sink ? Failure::Aborted : failure_of(rc, connect_us > 0 || status > 0);
    r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    r.timed_out = rc == CURLE_OPERATION_TIMEDOUT;
    r.malformed = rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_BAD_CONTENT_ENCODING || rc == CURLE_HTTP2 ||
                  rc == CURLE_UNSUPPORTED_PROTOCOL;
    // A status that arrived before the body broke off is kept for the record;
    // the request still failed.
    r.status = static_cast<int>(status);
}

Response setup_failure(const char* why) {
    Response r;
    r.failure = Failure::Setup;
    r.error = why;
    return r;
}

}  // namespace

namespace {

// The caller's socket hooks, as the transfer layer's socket callbacks.
int hand_over_socket(void* user, curl_socket_t s, curlsocktype purpose) {
    const auto* request = static_cast<const Request*>(user);
    if (purpose != CURLSOCKTYPE_IPCXN || !request->on_socket) return CURL_SOCKOPT_OK;
    return request->on_socket(static_cast<std::intptr_t>(s)) ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}

int close_handed_socket(void* user, curl_socket_t s) {
    const auto* request = static_cast<const Request*>(user);
    if (request->on_socket_closed) request->on_socket_closed(static_cast<std::intptr_t>(s));
    return os::close_socket(static_cast<std::intptr_t>(s));
}

}  // namespace

Response HttpClient::send_once(const Request& request) const {
    if (!init_once()) return setup_failure("the transfer layer could not be set up");
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return setup_failure("the transfer layer could not start a request");
    if (request.on_socket || request.on_socket_closed) {
        // The handle is cleaned up (closing its connection) before `request`
        // goes, so the hooks outlive every call.
        curl_easy_setopt(curl.get(), CURLOPT_SOCKOPTFUNCTION, hand_over_socket);
        curl_easy_setopt(curl.get(), CURLOPT_SOCKOPTDATA, &request);
        curl_easy_setopt(curl.get(), CURLOPT_CLOSESOCKETFUNCTION, close_handed_socket);
        curl_easy_setopt(curl.get(), CURLOPT_CLOSESOCKETDATA, &request);
    }
    Response r;
    perform(curl.get(), options_, request, options_.total_timeout_ms, r);
    return r;
}

// ------------------------------------------------------------ kept connection
//
// curl keeps a handle's connection open between requests on that handle,
// but a connection it made for "connect only" is never used for a request.
// So `open` lets a separate handle make the TCP connection, takes the socket
// over (that handle must then not close it), and hands it to the kept
// handle's next request as an already connected socket.

struct KeptConnection::Impl {
    Options options;
    std::unique_ptr<CURL, void (*)(CURL*)> handle{nullptr, curl_easy_cleanup};
    curl_socket_t waiting = CURL_SOCKET_BAD;  // connected by `open`, not yet used

    ~Impl() { drop_waiting(); }
    void drop_waiting() {
        if (waiting != CURL_SOCKET_BAD) os::close_socket(static_cast<std::intptr_t>(waiting));
        waiting = CURL_SOCKET_BAD;
    }
};

namespace {

// The connecting handle's sockets: closed as usual, except the one taken over.
struct Handover {
    bool keep = false;
};

int close_unless_kept(void* user, curl_socket_t item) {
    if (static_cast<Handover*>(user)->keep) return 0;
    return os::close_socket(static_cast<std::intptr_t>(item));
}

// The kept handle's next socket: the waiting one, once; any further socket
// of that request is refused (the request then fails, and its caller
// decides whether to try again on a fresh connection).
curl_socket_t adopt_socket(void* user, curlsocktype purpose, struct curl_sockaddr*) {
    auto* waiting = static_cast<curl_socket_t*>(user);
    if (purpose != CURLSOCKTYPE_IPCXN || *waiting == CURL_SOCKET_BAD) return CURL_SOCKET_BAD;
    const curl_socket_t s = *waiting;
    *waiting = CURL_SOCKET_BAD;
    return s;
}

int already_connected(void*, curl_socket_t, curlsocktype) { return CURL_SOCKOPT_ALREADY_CONNECTED; }

// "http://host:port" of an address, for a connection of TCP alone.
std::string tcp_address(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return {};
    std::string out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_DEFAULT_SCHEME) == CURLUE_OK) {
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            out = std::string("http://") + host + ":" + port + "/";
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return out;
}

}  // namespace

KeptConnection::KeptConnection(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

KeptConnection::~KeptConnection() = default;

bool KeptConnection::open(const std::string& url, int timeout_ms, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!init_once()) return fail("the transfer layer could not be set up");
    const std::string address = tcp_address(url);
    if (address.empty()) return fail("the address could not be read");
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return fail("the transfer layer could not start a connection");
    Handover handover;
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_ms));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, close_unless_kept);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &handover);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) return fail(errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
    curl_socket_t s = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK || s == CURL_SOCKET_BAD)
        return fail("the connection could not be taken over");
    handover.keep = true;
    curl.reset();
    // A new connection replaces whatever the kept handle still holds.
    impl_->handle.reset();
    impl_->drop_waiting();
    impl_->waiting = s;
    return true;
}

Response KeptConnection::send(const Request& request, int timeout_ms) {
    if (!init_once()) return setup_failure("the transfer layer could not be set up");
    if (!impl_->handle) impl_->handle.reset(curl_easy_init());
    CURL* c = impl_->handle.get();
    if (!c) return setup_failure("the transfer layer could not start a request");
    const bool adopting = impl_->waiting != CURL_SOCKET_BAD;
    if (adopting) {
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, adopt_socket);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &impl_->waiting);
        curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, already_connected);
    }
    Response r;
    perform(c, impl_->options, request, timeout_ms, r);
    if (adopting) {
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, nullptr);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, nullptr);
        curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, nullptr);
        // Not taken (the request failed before it needed a connection).
        impl_->drop_waiting();
    }
    // A failed exchange leaves nothing worth keeping.
    if (r.failure != Failure::None) impl_->handle.reset();
    return r;
}

// ------------------------------------------------------------------ events

void SseParser::feed(std::string_view chunk) {
    for (char c : chunk) {
        if (last_cr_) {
            last_cr_ = false;
            if (c == '\n') continue;  // the LF of a CRLF split from its CR
        }
        if (c == '\r' || c == '\n') {
            last_cr_ = (c == '\r');
            line(pending_);
            pending_.clear();
        } else {
            pending_ += c;
        }
    }
}

void SseParser::finish() {
    pending_.clear();
    current_ = Event{};
    has_data_ = false;
    last_cr_ = false;
}

void SseParser::line(std::string_view l) {
    if (l.empty()) {
        if (has_data_ && sink_) sink_(current_);
        current_ = Event{};
        has_data_ = false;
        return;
    }
    if (l.front() == ':') return;  // a comment
    const auto colon = l.find(':');
    std::string_view field = l.substr(0, colon);
    std::string_view value;
    if (colon != std::string_view::npos) {
        value = l.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    }
    if (field == "event") {
        current_.event = value.empty() ? std::string("message") : std::string(value);
    } else if (field == "data") {
        if (has_data_) current_.data += '\n';
        current_.data.append(value);
        has_data_ = true;
    } else if (field == "id") {
        current_.id = std::string(value);
    }
}

std::string failure_word(const Response& r) {
    if (r.failure == Failure::None) return "HTTP " + std::to_string(r.status);
    if (r.timed_out) return "Timeout";
    if (r.failure == Failure::Connect) return "ConnectionError";
    if (r.failure == Failure::Setup) return "SetupError";
    return "TransferError";
}

}  // namespace orvane::http
