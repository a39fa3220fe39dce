#include "gui/developer/dev_probes/bridge_call.h"

#include <algorithm>
#include <cctype>

#include "core/http_client.h"

namespace orvane::gui::dev_probes {

namespace {

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const char* failure_name(http::Failure f) {
    switch (f) {
        case http::Failure::Connect:
            return "Connect";
        case http::Failure::Timeout:
            return "Timeout";
        case http::Failure::Transfer:
            return "Transfer";
        case http::Failure::Aborted:
            return "Aborted";
        case http::Failure::Setup:
            return "Setup";
        case http::Failure::None:
            break;
    }
    return "Error";
}

BridgeReply nothing(const std::string& reason) {
    BridgeReply r;
    r.payload = json{{"_reason", reason}};
    return r;
}

}  // namespace

std::string BridgeReply::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (same_name(k, name)) return v;
    return {};
}

std::string bridge_url(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/mcp"; }

std::string masked_token(const std::string& token) {
    if (token.empty()) return "(none)";
    return token.substr(0, std::min<std::size_t>(4, token.size() / 4)) + "\u2026";
}

BridgeReply dev_bridge_call(const std::string& url, const std::string& token, const std::string& origin,
                            const std::string& tool, const std::string& method, const json& arguments, int timeout_ms) {
    http::Request req;
    req.method = method == "OPTIONS" ? "OPTIONS" : "POST";
    req.url = url;
    if (req.method == "POST") {
        const json body{{"jsonrpc", "2.0"},
                        {"id", 1},
                        {"method", "tools/call"},
                        {"params", {{"name", tool}, {"arguments", arguments.is_null() ? json::object() : arguments}}}};
        req.body = body.dump();
        req.headers.emplace_back("Content-Type", "application/json");
    }
    if (!token.empty()) req.headers.emplace_back("Authorization", "Bearer " + token);
    if (!origin.empty()) req.headers.emplace_back("Origin", origin);
    if (req.method == "OPTIONS") {
        req.headers.emplace_back("Access-Control-Request-Method", "POST");
        req.headers.emplace_back("Access-Control-Request-Headers", "authorization");
    }
    return loopback_request(req.method, req.url, req.headers, req.body, timeout_ms);
}

BridgeReply loopback_request(const std::string& method, const std::string& url,
                             const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
                             int timeout_ms) {
    http::Request req;
    req.method = method;
    req.url = url;
    req.headers = headers;
    req.body = body;
    http::Options opts;
    opts.connect_timeout_ms = timeout_ms;
    opts.total_timeout_ms = timeout_ms;
    opts.max_retries = 0;  // one request, as the browser makes it
    const http::Response res = http::HttpClient(opts).send(req);
    if (res.failure != http::Failure::None || res.status == 0) return nothing(failure_name(res.failure));
    BridgeReply out;
    out.status = res.status;
    out.headers = res.headers;
    if (res.status < 200 || res.status >= 300) return out;  // the error body is read and dropped
    const std::string text = res.body.empty() ? std::string("{}") : res.body;
    const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    if (blank) return out;
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return nothing("UnparsableBody");
    out.payload = std::move(parsed);
    return out;
}

}  // namespace orvane::gui::dev_probes
