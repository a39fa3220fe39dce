#include "core/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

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
};

size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * n);
    // A new status line starts a new set of headers (a 100 Continue, or a
    // redirect when redirects are followed).
    if (line.rfind("HTTP/", 0) == 0) {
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

Response HttpClient::send_once(const Request& request) const {
    Response r;
    if (!init_once()) {
        r.failure = Failure::Setup;
        r.error = "the transfer layer could not be set up";
        return r;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        r.failure = Failure::Setup;
        r.error = "the transfer layer could not start a request";
        return r;
    }
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // curl would otherwise send "Expect: 100-continue" for larger bodies and wait for it.
    list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(list, curl_slist_free_all);

    Transfer t{curl.get(), &request, &r};
    char errbuf[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options_.follow_redirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout_ms));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout_ms));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
    }

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t connect_us = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connect_us);
    if (rc == CURLE_OK) {
        r.status = static_cast<int>(status);
        return r;
    }
    r.failure = t.stopped_by_sink ? Failure::Aborted : failure_of(rc, connect_us > 0 || status > 0);
    r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    r.timed_out = rc == CURLE_OPERATION_TIMEDOUT;
    // A status that arrived before the body broke off is kept for the record;
    // the request still failed.
    r.status = static_cast<int>(status);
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

}  // namespace orvane::http
