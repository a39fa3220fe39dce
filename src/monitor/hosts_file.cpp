#include "monitor/hosts_file.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "oslayer/files.h"

namespace orvane::hosts {

namespace {

// One line of the file: its text (without the ending) and its ending.
struct Line {
    std::string_view text;
    std::string_view ending;
};

std::vector<Line> split_lines(std::string_view content) {
    std::vector<Line> out;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const auto nl = content.find('\n', pos);
        if (nl == std::string_view::npos) {
            out.push_back({content.substr(pos), {}});
            break;
        }
        std::size_t end = nl;
        if (end > pos && content[end - 1] == '\r') --end;
        out.push_back({content.substr(pos, end - pos), content.substr(end, nl + 1 - end)});
        pos = nl + 1;
    }
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> fields(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !is_space(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

bool tagged(std::string_view line) { return line.find(ZUVEVE_TAG) != std::string_view::npos; }

std::string_view before_tag(std::string_view line) { return line.substr(0, line.find(ZUVEVE_TAG)); }

std::string strip_www(std::string s) {
    if (s.starts_with("www.")) s.erase(0, 4);
    return s;
}

bool valid_label(std::string_view label, bool last) {
    if (label.empty() || label.size() > 63) return false;
    if (last) {
        if (label.size() < 2) return false;
        return std::all_of(label.begin(), label.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    }
    if (label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

bool valid_ipv4(std::string_view s) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t start = i;
        int value = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3) value = value * 10 + (s[i++] - '0');
        if (i == start || value > 255) return false;
        ++parts;
        if (i == s.size()) break;
        if (s[i] != '.' || parts == 4) return false;
        ++i;
    }
    return parts == 4;
}

// Counts the groups of one side of "::" (an IPv4 tail counts as two), or -1.
int ipv6_groups(std::string_view side, bool may_end_in_ipv4) {
    if (side.empty()) return 0;
    int groups = 0;
    std::size_t pos = 0;
    while (true) {
        const auto colon = side.find(':', pos);
        const auto group = side.substr(pos, colon == std::string_view::npos ? std::string_view::npos : colon - pos);
        if (colon == std::string_view::npos && may_end_in_ipv4 && group.find('.') != std::string_view::npos)
            return valid_ipv4(group) ? groups + 2 : -1;
        if (group.empty() || group.size() > 4) return -1;
        for (char c : group)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
        ++groups;
        if (colon == std::string_view::npos) return groups;
        pos = colon + 1;
    }
}

bool valid_ipv6(std::string_view s) {
    if (s.find(':') == std::string_view::npos) return false;
    const auto dbl = s.find("::");
    if (dbl == std::string_view::npos) return ipv6_groups(s, true) == 8;
    if (s.find("::", dbl + 1) != std::string_view::npos) return false;
    const int left = ipv6_groups(s.substr(0, dbl), false);
    const int right = ipv6_groups(s.substr(dbl + 2), true);
    return left >= 0 && right >= 0 && left + right <= 7;
}

bool valid_host_name(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    std::size_t pos = 0;
    while (true) {
        const auto dot = name.find('.', pos);
        const auto label = name.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
        if (dot == std::string_view::npos) return true;
        pos = dot + 1;
    }
}

bool safe_line(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
    const std::string trimmed = trim(text);
    if (trimmed.empty() || trimmed.front() == '#') return true;
    const std::string_view entry = std::string_view(text).substr(0, text.find('#'));
    const auto f = fields(entry);
    if (f.size() < 2) return false;
    if (!valid_ipv4(f[0]) && !valid_ipv6(f[0])) return false;
    return std::all_of(f.begin() + 1, f.end(), valid_host_name);
}

}  // namespace

std::optional<std::string> sanitize_domain(std::string_view text) {
    std::string d = strip_www(to_lower_ascii(trim(text)));
    if (d.empty() || d.size() > 253) return std::nullopt;
    std::vector<std::string_view> labels;
    std::string_view rest = d;
    while (true) {
        const auto dot = rest.find('.');
        labels.push_back(rest.substr(0, dot));
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    if (labels.size() < 2) return std::nullopt;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (!valid_label(labels[i], i + 1 == labels.size())) return std::nullopt;
    return d;
}

std::vector<std::string> block_lines(const std::string& domain) {
    const std::string tag(ZUVEVE_TAG);
    const std::string v4(REDIRECT_IP), v6(REDIRECT_IP6);
    return {
        v4 + " " + domain + "       " + tag,
        v4 + " www." + domain + "   " + tag,
        v6 + " " + domain + "       " + tag,
        v6 + " www." + domain + "   " + tag,
    };
}

std::string line_ending_of(std::string_view content) {
    if (content.find("\r\n") != std::string_view::npos) return "\r\n";
    if (content.find('\n') != std::string_view::npos) return "\n";
    return std::string(os::native_line_ending());
}

std::string add_block(const std::string& content, const std::string& domain) { return add_blocks(content, {domain}); }

std::string add_blocks(const std::string& content, const std::vector<std::string>& domains) {
    // The address and name of every line there, and of every line added.
    std::set<std::pair<std::string, std::string>> present;
    for (const Line& l : split_lines(content)) {
        const auto f = fields(l.text);
        if (f.size() >= 2) present.emplace(std::string(f[0]), std::string(f[1]));
    }
    const std::string eol = line_ending_of(content);
    std::string out = content;
    bool separated = content.empty() || content.back() == '\n';
    for (const std::string& domain : domains) {
        for (const std::string& wanted : block_lines(domain)) {
            const auto want = fields(wanted);
            if (!present.emplace(std::string(want[0]), std::string(want[1])).second) continue;
            if (!separated) {
                out += eol;
                separated = true;
            }
            out += wanted;
            out += eol;
        }
    }
    return out;
}

std::string remove_domain(const std::string& content, const std::string& domain) {
    return remove_domains(content, {domain});
}

std::string remove_domains(const std::string& content, const std::set<std::string>& domains) {
    std::set<std::string> names;
    for (const std::string& d : domains) {
        names.insert(d);
        names.insert("www." + d);
    }
    std::string out;
    out.reserve(content.size());
    for (const Line& l : split_lines(content)) {
        if (tagged(l.text)) {
            const auto f = fields(before_tag(l.text));
            if (f.size() >= 2 && names.count(to_lower_ascii(f[1]))) continue;
        }
        out.append(l.text).append(l.ending);
    }
    return out;
}

RemoveAllResult remove_all_tagged(const std::string& content) {
    RemoveAllResult r;
    r.content.reserve(content.size());
    for (const Line& l : split_lines(content)) {
        if (tagged(l.text)) {
            ++r.removed;
            continue;
        }
        r.content.append(l.text).append(l.ending);
    }
    return r;
}

TaggedDomains read_tagged(const std::string& content) {
    std::set<std::string> v4, v6;
    for (const Line& l : split_lines(content)) {
        if (!tagged(l.text)) continue;
        const auto f = fields(before_tag(l.text));
        if (f.size() < 2) continue;
        if (f[0] != REDIRECT_IP && f[0] != REDIRECT_IP6) continue;
        const std::string name = strip_www(to_lower_ascii(f[1]));
        if (name.empty() || name == "localhost") continue;
        (f[0] == REDIRECT_IP ? v4 : v6).insert(name);
    }
    TaggedDomains r;
    for (const auto& d : v4) (v6.count(d) ? r.blocked : r.partial).insert(d);
    for (const auto& d : v6)
        if (!v4.count(d)) r.partial.insert(d);
    return r;
}

std::vector<std::string> user_blocked(const std::string& content) {
    std::vector<std::string> out;
    for (const Line& l : split_lines(content)) {
        const std::string t = trim(l.text);
        if (!t.starts_with(REDIRECT_IP) || t.find('#') != std::string::npos) continue;
        const auto f = fields(t);
        if (f.size() < 2 || f[0] != REDIRECT_IP) continue;
        const std::string name(f[1]);
        if (name.starts_with("www.") || name == "localhost") continue;
        out.push_back(name);
    }
    return out;
}

RestoreFilter safe_restore_content(const std::string& backup) {
    RestoreFilter r;
    for (const Line& l : split_lines(backup)) {
        if (!safe_line(l.text)) {
            ++r.dropped;
            continue;
        }
        r.content.append(l.text).append(l.ending);
    }
    return r;
}

}  // namespace orvane::hosts
