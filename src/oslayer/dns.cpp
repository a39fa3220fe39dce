// Addresses re-written from their parsed value, so that only an address
// (never the text someone typed or a file held) reaches a command line or a
// bus call.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "oslayer/dns.h"

namespace orvane::os {

namespace {

std::optional<std::array<std::uint8_t, 4>> parse_v4(std::string_view s) {
    std::array<std::uint8_t, 4> out{};
    std::size_t part = 0, i = 0;
    while (true) {
        std::size_t digits = 0;
        unsigned value = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(s[i] - '0');
            ++i;
            ++digits;
        }
        // No empty part, no leading zero, at most 255.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && s[i - digits] == '0')) return std::nullopt;
        out[part++] = static_cast<std::uint8_t>(value);
        if (part == 4) break;
        if (i >= s.size() || s[i] != '.') return std::nullopt;
        ++i;
    }
    if (i != s.size()) return std::nullopt;
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::array<std::uint16_t, 8>> parse_v6(std::string_view s) {
    if (s.size() < 2 || s.size() > 45) return std::nullopt;
    std::array<std::uint16_t, 8> head{}, tail{};
    std::size_t n_head = 0, n_tail = 0;
    bool gap = false;
    std::size_t i = 0;
    if (s.substr(0, 2) == "::") {
        gap = true;
        i = 2;
        if (i == s.size()) return std::array<std::uint16_t, 8>{};
    } else if (s[0] == ':') {
        return std::nullopt;
    }
    while (i < s.size()) {
        auto& groups = gap ? tail : head;
        auto& n = gap ? n_tail : n_head;
        // An IPv4 ending takes the last two groups.
        const std::size_t next_colon = s.find(':', i);
        const std::string_view piece = s.substr(i, next_colon == std::string_view::npos ? s.npos : next_colon - i);
        if (next_colon == std::string_view::npos && piece.find('.') != std::string_view::npos) {
            const auto v4 = parse_v4(piece);
            if (!v4 || n_head + n_tail + 2 > 8) return std::nullopt;
            groups[n++] = static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]);
            groups[n++] = static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]);
            i = s.size();
            break;
        }
        if (piece.empty() || piece.size() > 4 || n_head + n_tail >= 8) return std::nullopt;
        unsigned value = 0;
        for (char c : piece) {
            const int h = hex_value(c);
            if (h < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(h);
        }
        groups[n++] = static_cast<std::uint16_t>(value);
        i += piece.size();
        if (i == s.size()) break;
        // A single ":" between groups, or the one "::".
        if (s.substr(i, 2) == "::") {
            if (gap) return std::nullopt;
            gap = true;
            i += 2;
        } else {
            ++i;
            if (i == s.size()) return std::nullopt;
        }
    }
    const std::size_t total = n_head + n_tail;
    if (gap ? total > 7 : total != 8) return std::nullopt;
    std::array<std::uint16_t, 8> out{};
    for (std::size_t k = 0; k < n_head; ++k) out[k] = head[k];
    for (std::size_t k = 0; k < n_tail; ++k) out[8 - n_tail + k] = tail[k];
    return out;
}

// The compressed form: the longest run of two or more zero groups (the first
// of equal runs) becomes "::", hexadecimal in lower case.
std::string format_v6(const std::array<std::uint16_t, 8>& g) {
    int best = -1, best_len = 0;
    for (int k = 0; k < 8;) {
        if (g[k] != 0) {
            ++k;
            continue;
        }
        int len = 0;
        while (k + len < 8 && g[k + len] == 0) ++len;
        if (len > best_len && len >= 2) {
            best = k;
            best_len = len;
        }
        k += len;
    }
    std::string out;
    char buf[8];
    for (int k = 0; k < 8; ++k) {
        if (k == best) {
            out += "::";
            k += best_len - 1;
            continue;
        }
        if (!out.empty() && out.back() != ':') out += ':';
        std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(g[k]));
        out += buf;
    }
    return out;
}

}  // namespace

namespace {
std::atomic<DnsSettings*> g_dns{nullptr};
}  // namespace

DnsSettings& dns_settings() {
    if (DnsSettings* d = g_dns.load()) return *d;
    return native_dns_settings();
}

DnsSettings* set_dns_settings(DnsSettings* settings) { return g_dns.exchange(settings); }

bool is_ipv4(std::string_view text) { return parse_v4(text).has_value(); }

std::optional<std::string> canonical_ip(std::string_view text) {
    if (const auto v4 = parse_v4(text)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", (*v4)[0], (*v4)[1], (*v4)[2], (*v4)[3]);
        return std::string(buf);
    }
    if (const auto v6 = parse_v6(text)) return format_v6(*v6);
    return std::nullopt;
}

}  // namespace orvane::os
