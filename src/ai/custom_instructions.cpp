#include "ai/custom_instructions.h"

#include <QString>
#include <QStringList>
#include <optional>

#include "core/text.h"

namespace orvane::ai::custom_instructions {

namespace {

bool is_line_break(QChar c) {
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x0b || u == 0x0c || u == 0x1c || u == 0x1d || u == 0x1e ||
           u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Lines split at any line break ("\r\n" counting as one).
std::vector<std::string> lines_of(const std::string& text) {
    const QString s = QString::fromStdString(text);
    std::vector<std::string> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!is_line_break(s[i])) continue;
        out.push_back(s.mid(start, i - start).toStdString());
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < s.size()) out.push_back(s.mid(start).toStdString());
    return out;
}

std::optional<std::string> heading_of(const std::string& line) {
    if (line.size() < 3 || line.compare(0, 2, "##") != 0) return std::nullopt;
    const QString rest = QString::fromStdString(line.substr(2));
    if (rest.isEmpty() || !rest[0].isSpace()) return std::nullopt;
    QString h = rest.trimmed();
    if (h.endsWith(u':')) h.chop(1);
    std::string heading = trim(h.toStdString());
    if (heading.empty()) return std::nullopt;
    return heading;
}

std::string fold(const std::string& s) { return QString::fromStdString(s).toCaseFolded().toStdString(); }

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return trim(out);
}

// Sets the body of the stanza under heading (both stripped and non-empty),
// keeping an existing stanza's place and spelling.
void put(std::vector<Stanza>& stanzas, const std::string& heading, const std::string& body) {
    const std::string key = fold(heading);
    for (auto& [h, b] : stanzas)
        if (fold(h) == key) {
            b = body;
            return;
        }
    stanzas.emplace_back(heading, body);
}

}  // namespace

Parts split(const std::string& text) {
    std::vector<std::string> free_lines;
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    for (const auto& line : lines_of(text)) {
        if (auto h = heading_of(line)) sections.emplace_back(*h, std::vector<std::string>{});
        else if (sections.empty()) free_lines.push_back(line);
        else sections.back().second.push_back(line);
    }
    Parts parts;
    parts.free_text = joined(free_lines);
    for (const auto& [heading, body] : sections) {
        // A heading standing twice is one stanza at its first place, with
        // the first spelling and the last body (even an empty one).
        const std::string key = fold(heading);
        bool found = false;
        for (auto& [h, b] : parts.stanzas)
            if (fold(h) == key) {
                b = joined(body);
                found = true;
                break;
            }
        if (!found) parts.stanzas.emplace_back(heading, joined(body));
    }
    return parts;
}

std::string render(const std::string& free_text, const std::vector<Stanza>& stanzas) {
    std::vector<std::string> blocks;
    if (!trim(free_text).empty()) blocks.push_back(free_text);
    for (const auto& [heading, body] : stanzas)
        if (!trim(body).empty()) blocks.push_back("## " + heading + "\n" + body);
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i) out += "\n\n";
        out += blocks[i];
    }
    return out;
}

std::string free_text(const std::string& text) { return split(text).free_text; }

std::string stanza(const std::string& text, const std::string& heading) {
    const std::string key = fold(trim(heading));
    for (const auto& [h, b] : split(text).stanzas)
        if (fold(h) == key) return b;
    return {};
}

std::string set_stanza(const std::string& text, const std::string& heading, const std::string& body) {
    const std::string h = trim(heading);
    const std::string b = trim(body);
    Parts parts = split(text);
    if (!h.empty() && !b.empty()) put(parts.stanzas, h, b);
    return render(parts.free_text, parts.stanzas);
}

std::string set_free_text(const std::string& text, const std::string& words) {
    Parts parts = split(text);
    const Parts given = split(words);
    parts.free_text = given.free_text;
    for (const auto& [h, b] : given.stanzas)
        if (!b.empty()) put(parts.stanzas, h, b);
    return render(parts.free_text, parts.stanzas);
}

}  // namespace orvane::ai::custom_instructions
