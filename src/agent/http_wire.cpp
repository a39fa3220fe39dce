#include "agent/http_wire.h"

#include <algorithm>

#include "agent/mcp_server.h"
#include "agent/server_limits.h"
#include "core/caught.h"
#include "core/json_writer.h"
#include "core/log.h"

namespace orvane::agent {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), token_char); }

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A value holds visible bytes, spaces and tabs; any other control byte is refused.
bool clean_value(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f;
    });
}

std::string_view strip_spaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

HeadParse bad(int status) {
    HeadParse p;
    p.state = HeadParse::State::Bad;
    p.status = status;
    return p;
}

const char* reason_of(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Content Too Large";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Status";
    }
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (same_name(k, name)) return v;
    return {};
}

bool HttpRequest::has_header(std::string_view name) const { return header_count(name) > 0; }

std::size_t HttpRequest::header_count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return same_name(h.first, name); }));
}

HeadParse parse_head(std::string_view bytes) {
    // Empty lines before the request line are skipped.
    std::size_t start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
    // The head ends at the first empty line.
    std::size_t end = std::string_view::npos;
    std::size_t after = 0;
    for (std::size_t i = bytes.find('\n', start); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            end = i + 1;
            after = i + 2;
            break;
        }
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
            end = i + 1;
            after = i + 3;
            break;
        }
        if (i + 1 - start > MAX_HEAD_BYTES) break;
    }
    if (end == std::string_view::npos) {
        if (bytes.size() - start > MAX_HEAD_BYTES) return bad(431);
        return {};
    }
    if (after - start > MAX_HEAD_BYTES) return bad(431);

    HeadParse out;
    std::vector<std::string_view> lines;
    for (std::size_t pos = start; pos < end;) {
        const std::size_t nl = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = nl + 1;
    }
    if (lines.size() > MAX_HEADER_LINES + 1) return bad(431);

    // METHOD SP target SP HTTP/1.x, single spaces.
    const std::string_view request_line = lines.front();
    const std::size_t sp1 = request_line.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : request_line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || request_line.find(' ', sp2 + 1) != std::string_view::npos) return bad(400);
    const std::string_view method = request_line.substr(0, sp1);
    const std::string_view target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = request_line.substr(sp2 + 1);
    if (!is_token(method) || target.empty()) return bad(400);
    if (std::any_of(target.begin(), target.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u == 0x7f;
        }))
        return bad(400);
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return bad(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return bad(505);

    out.request.method = std::string(method);
    out.request.target = std::string(target);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        // A folded line starts with a space; a name never holds one.
        if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return bad(400);
        const std::string_view value = strip_spaces(line.substr(colon + 1));
        if (!clean_value(value)) return bad(400);
        out.request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    out.state = HeadParse::State::Complete;
    out.head_size = after;
    return out;
}

std::optional<std::size_t> body_to_read(const HttpRequest& req) {
    if (req.has_header("Transfer-Encoding")) return std::nullopt;
    const std::size_t lengths = req.header_count("Content-Length");
    if (lengths == 0) return std::size_t{0};
    if (lengths > 1) return std::nullopt;
    const std::string v = req.header("Content-Length");
    if (!all_digits(v) || v.size() > 10) return std::nullopt;
    const unsigned long long n = std::stoull(v);
    if (n > MAX_BODY) return std::nullopt;
    return static_cast<std::size_t>(n);
}

bool body_over_bound(const HttpRequest& req) {
    if (req.has_header("Transfer-Encoding") || req.header_count("Content-Length") != 1) return false;
    const std::string v = req.header("Content-Length");
    if (!all_digits(v)) return false;
    const std::size_t first = v.find_first_not_of('0');
    if (first == std::string::npos) return false;
    const std::string_view digits = std::string_view(v).substr(first);
    const std::string bound = std::to_string(MAX_BODY);
    return digits.size() > bound.size() || (digits.size() == bound.size() && digits > bound);
}

bool expects_continue(const HttpRequest& req) { return same_name(req.header("Expect"), "100-continue"); }

bool loopback_authority(std::string_view authority) {
    std::string_view host = authority;
    std::string_view port;
    bool has_port = false;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') return false;
            port = host.substr(close + 2);
            has_port = true;
        }
        host = host.substr(0, close + 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        has_port = true;
        host = host.substr(0, colon);
    }
    if (has_port) {
        if (!all_digits(port) || port.size() > 5) return false;
        const int n = std::stoi(std::string(port));
        if (n < 1 || n > 65535) return false;
    }
    for (const std::string_view name : {"localhost", "127.0.0.1", "[::1]"})
        if (same_name(host, name)) return true;
    return false;
}

std::string format_reply(const HttpReply& reply) {
    std::string body;
    if (reply.body) body = write_json(*reply.body, -1, true);
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_of(reply.status) + "\r\n";
    for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
    if (reply.body) out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

std::string answer_request(const OrvaneMCP& server, const HttpRequest& request) {
    try {
        return format_reply(server.serve(request));
    } catch (...) {
        // Its type only: the message may quote the body.
        log::warningf("MCP request failed: %s", caught_kind());
        return format_reply(HttpReply{500, std::nullopt, {}});
    }
}

std::string answer_bytes(const OrvaneMCP& server, std::string_view bytes) {
    HeadParse head = parse_head(bytes);
    if (head.state == HeadParse::State::Incomplete) return {};
    if (head.state == HeadParse::State::Bad) return format_reply(HttpReply{head.status, std::nullopt, {}});
    const std::size_t wanted = body_to_read(head.request).value_or(0);
    const std::string_view rest = bytes.substr(head.head_size);
    if (rest.size() < wanted) return format_reply(HttpReply{408, std::nullopt, {}});
    const std::string body(rest.substr(0, wanted));
    head.request.read_body = [body](std::size_t n) -> std::optional<std::string> {
        if (n != body.size()) return std::nullopt;
        return body;
    };
    return answer_request(server, head.request);
}

}  // namespace orvane::agent
