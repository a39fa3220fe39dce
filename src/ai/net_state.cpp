#include "ai/net_state.h"

#include <mutex>

#include "ai/messages_client.h"
#include "core/text.h"

namespace orvane::ai::net_state {

namespace {

std::recursive_mutex g_mu;
bool g_offline = false;

// The host of an address: between "://" and the next "/", ":" or "?".
std::string host_of(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    const auto at = url.find('@');
    if (at != std::string_view::npos && at < url.find('/')) url.remove_prefix(at + 1);
    return to_lower_ascii(url.substr(0, url.find_first_of("/:?#")));
}

bool is_ip(const std::string& host) {
    return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

std::vector<std::string> offline_hints(std::string_view backend_url) {
    std::vector<std::string> hints = {"upstream_unreachable", "upstream_error", "bad gateway", "service unavailable",
                                      "gateway timeout", "temporarily unavailable", "502", "503", "504"};
    const std::string host = host_of(backend_url);
    const auto first_dot = host.find('.');
    const auto last_dot = host.rfind('.');
    if (!is_ip(host) && first_dot != std::string::npos) {
        // The hosting domain (the last two labels), then the host's own label.
        const auto suffix_dot = host.rfind('.', last_dot - 1);
        hints.push_back(suffix_dot == std::string::npos ? host : host.substr(suffix_dot + 1));
        const std::string label = host.substr(0, first_dot);
        if (!label.empty() && label != hints.back()) hints.push_back(label);
    }
    for (const char* h : {"connection", "timed out", "timeout", "getaddrinfo", "name resolution",
                          "network is unreachable", "no route to host", "max retries", "failed to establish",
                          "connection refused", "connection reset", "connection aborted", "remotedisconnected"})
        hints.emplace_back(h);
    return hints;
}

bool looks_offline(std::string_view error, std::string_view backend_url) {
    const std::string text = to_lower_ascii(error);
    if (text.empty()) return false;
    for (const std::string& hint : offline_hints(backend_url))
        if (!hint.empty() && text.find(hint) != std::string::npos) return true;
    return false;
}

void mark_online() {
    std::lock_guard lock(g_mu);
    if (g_offline) g_offline = false;
}

void mark_offline() {
    std::lock_guard lock(g_mu);
    if (!g_offline) g_offline = true;
}

bool is_offline() {
    std::lock_guard lock(g_mu);
    return g_offline;
}

void note_result(bool success, std::string_view error, std::string_view backend_url) {
    if (success) {
        mark_online();
        return;
    }
    if (!error.empty() && looks_offline(error, backend_url)) mark_offline();
}

void note_failure(const MessagesError& error, std::string_view backend_url) {
    const int status = error.status();
    if (error.kind() == MessagesError::Kind::Status && status >= 400 && status < 500 && status != 408) return;
    note_result(false, error.what(), backend_url);
}

}  // namespace orvane::ai::net_state
