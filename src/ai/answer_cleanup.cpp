#include "ai/answer_cleanup.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <algorithm>

#include "core/clock.h"
#include "core/emoji.h"
#include "core/prose.h"

namespace orvane::ai {

namespace {

using U32 = std::u32string;

// White space as the model's languages know it (Unicode), plus the
// separators 0x1C to 0x1F.
bool is_space(char32_t c) { return (c >= 0x1c && c <= 0x1f) || QChar::isSpace(c); }

U32 to_u32(std::string_view s) {
    const QList<uint> ucs = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUcs4();
    return U32(ucs.begin(), ucs.end());
}

std::string to_utf8(const U32& s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

U32 strip(const U32& s, const U32& chars = {}) {
    auto drop = [&](char32_t c) { return chars.empty() ? is_space(c) : chars.find(c) != U32::npos; };
    std::size_t b = 0, e = s.size();
    while (b < e && drop(s[b])) ++b;
    while (e > b && drop(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool is_sentence_mark(char32_t c) { return c == U'.' || c == U'!' || c == U'?' || c == U';'; }

// The pieces between sentence boundaries (white-space runs after . ! ? ;),
// splitting at most `max_splits` times (negative: every boundary).
std::vector<U32> split_sentences(const U32& s, int max_splits = -1) {
    std::vector<U32> out;
    std::size_t start = 0;
    int splits = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (max_splits >= 0 && splits >= max_splits) break;
        if (!is_space(s[i]) || !is_sentence_mark(s[i - 1])) continue;
        std::size_t j = i;
        while (j < s.size() && is_space(s[j])) ++j;
        out.push_back(s.substr(start, i - start));
        start = j;
        i = j;
        ++splits;
    }
    out.push_back(s.substr(std::min(start, s.size())));
    return out;
}

// Line breaks as Python's splitlines() knows them.
bool is_line_break(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x0b || c == 0x0c || c == 0x1c || c == 0x1d || c == 0x1e || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_ascii(std::string_view s) {
    while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
    return s;
}

// Removes an opening fence: three backticks, an optional "json" and the
// white space after it.
std::string_view drop_opening_fence(std::string_view s) {
    if (s.rfind("```", 0) != 0) return s;
    s.remove_prefix(3);
    if (s.rfind("json", 0) == 0) s.remove_prefix(4);
    while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
    return s;
}

// A model's answer is outside input: the one guarded parse (depth limit).
json parse(std::string_view s) { return parse_or_discarded(s); }

}  // namespace

std::string first_text(const json& response) {
    if (!response.is_object()) return {};
    const auto content = response.find("content");
    if (content == response.end() || !content->is_array()) return {};
    for (const json& block : *content) {
        if (!block.is_object()) continue;
        const auto type = block.find("type");
        if (type != block.end() && !(type->is_string() && type->get_ref<const std::string&>() == "text")) continue;
        const auto text = block.find("text");
        if (text == block.end() || !text->is_string()) continue;
        const std::string& t = text->get_ref<const std::string&>();
        if (!strip(to_u32(t)).empty()) return t;
    }
    return {};
}

std::optional<json> extract_json(std::string_view text) {
    std::string_view s = trim_ascii(text);
    if (s.empty()) return std::nullopt;
    if (s.rfind("```", 0) == 0) {
        s = drop_opening_fence(s);
        std::string_view end = trim_ascii(s);
        if (end.size() >= 3 && end.substr(end.size() - 3) == "```") {
            end.remove_suffix(3);
            s = end;
            while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
        }
    }
    json whole = parse(s);
    if (!whole.is_discarded()) return whole;
    const auto open = s.find('{');
    if (open == std::string_view::npos) return std::nullopt;
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (s[i] == '{') {
            ++depth;
        } else if (s[i] == '}' && --depth == 0) {
            json span = parse(s.substr(open, i - open + 1));
            if (span.is_discarded()) return std::nullopt;
            return span;
        }
    }
    return std::nullopt;
}

std::optional<json> salvage_truncated_json(std::string_view text, int* candidates_made) {
    if (candidates_made) *candidates_made = 0;
    std::string_view s = trim_ascii(text);
    if (s.empty()) return std::nullopt;
    s = drop_opening_fence(s);
    {
        // A closing fence with any white space after it.
        std::string_view t = trim_ascii(s);
        if (t.size() >= 3 && t.substr(t.size() - 3) == "```") {
            t.remove_suffix(3);
            while (!t.empty() && ascii_space(t.back())) t.remove_suffix(1);
            s = t;
        }
    }
    const auto open = s.find('{');
    if (open == std::string_view::npos) return std::nullopt;
    s.remove_prefix(open);

    // One walk; only the last cut points can become candidates.
    struct Cut {
        std::size_t pos;
        std::string owed;  // closers owed at the cut, outermost first
    };
    std::vector<Cut> ring(SALVAGE_MAX_CANDIDATES);
    std::size_t cuts = 0;
    auto record = [&](std::size_t pos, const std::string& stack) {
        Cut& c = ring[cuts % ring.size()];
        c.pos = pos;
        c.owed = stack;
        ++cuts;
    };
    std::string stack;
    bool in_string = false, escaped = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') {
                in_string = false;
                record(i + 1, stack);
            }
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '{':
            stack += '}';
            break;
        case '[':
            stack += ']';
            break;
        case '}':
        case ']':
            if (!stack.empty()) stack.pop_back();
            record(i + 1, stack);
            break;
        case ',':
            record(i, stack);
            break;
        default:
            break;
        }
    }

    const std::size_t kept = std::min(cuts, ring.size());
    int made = 0;
    std::string candidate;
    for (std::size_t k = 0; k < kept && made < SALVAGE_MAX_CANDIDATES; ++k) {
        const Cut& c = ring[(cuts - 1 - k) % ring.size()];
        std::string_view body = s.substr(0, c.pos);
        while (!body.empty() && (ascii_space(body.back()) || body.back() == ',')) body.remove_suffix(1);
        if (body.empty()) continue;
        candidate.assign(body);
        candidate.append(c.owed.rbegin(), c.owed.rend());
        ++made;
        if (candidates_made) *candidates_made = made;
        json j = parse(candidate);
        if (!j.is_discarded() && j.is_object()) return j;
    }
    return std::nullopt;
}

std::string strip_emoji(std::string_view text) { return orvane::strip_emoji(text); }

std::string scrub_prose_dashes(std::string_view text) {
    return orvane::strip_emoji(orvane::scrub_prose_dashes(text));
}

std::string strip_dashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+2012..U+2015 are E2 80 92..95 in UTF-8.
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
            static_cast<unsigned char>(text[i + 1]) == 0x80) {
            const auto third = static_cast<unsigned char>(text[i + 2]);
            if (third >= 0x92 && third <= 0x95) {
                out += '-';
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

json& scrub_mission_dashes(json& mission) {
    if (!mission.is_object()) return mission;
    auto scrub = [](json& obj, const char* key) {
        auto it = obj.find(key);
        if (it != obj.end() && it->is_string()) *it = strip_dashes(it->get_ref<const std::string&>());
    };
    scrub(mission, "main_goal");
    scrub(mission, "why");
    auto tasks = mission.find("tasks");
    if (tasks != mission.end() && tasks->is_array())
        for (json& task : *tasks)
            if (task.is_object()) {
                scrub(task, "title");
                scrub(task, "description");
            }
    return mission;
}

std::string today_line(bool include_time) {
    static constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                "Friday", "Saturday", "Sunday"};
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    const QDateTime now = local_now();
    const QDate d = now.date();
    if (!d.isValid()) return {};
    const std::string human = std::string(kWeekdays[d.dayOfWeek() - 1]) + ", " + kMonths[d.month() - 1] + " " +
                              std::to_string(d.day()) + ", " + std::to_string(d.year());
    const std::string iso = d.toString(Qt::ISODate).toStdString();
    if (!include_time) return "Today is " + human + " (" + iso + "), the user's local date.";
    const QTime t = now.time();
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    char minutes[3];
    minutes[0] = static_cast<char>('0' + t.minute() / 10);
    minutes[1] = static_cast<char>('0' + t.minute() % 10);
    minutes[2] = 0;
    const std::string clock = std::to_string(h12) + ":" + minutes + (t.hour() < 12 ? " AM" : " PM");
    return "Today is " + human + " (" + iso + "), " + clock + ", the user's local date and time.";
}

int mission_max_tokens(std::string_view natural_text) {
    const long long n = static_cast<long long>(to_u32(natural_text).size());
    const long long budget = MISSION_TOKENS_MIN + MISSION_TOKENS_PER_CHAR * n;
    return static_cast<int>(std::clamp<long long>(budget, MISSION_TOKENS_MIN, MISSION_TOKENS_MAX));
}

std::string first_sentence(std::string_view text, int cap) {
    const U32 t = strip(to_u32(text));
    if (t.empty()) return {};
    U32 sentence = strip(split_sentences(t, 1).front());
    if (sentence.empty()) sentence = t;
    const std::size_t limit = static_cast<std::size_t>(std::max(cap, 0));
    if (sentence.size() <= limit) return to_utf8(sentence);
    const U32 cut = sentence.substr(0, limit);
    U32 out = cut;
    const auto blank = out.rfind(U' ');
    if (blank != U32::npos) out.erase(blank);
    while (!out.empty() && (out.back() == U' ' || out.back() == U',' || out.back() == U';' || out.back() == U':'))
        out.pop_back();
    if (out.empty()) out = cut;
    return to_utf8(out) + "\u2026";
}

std::vector<std::string> split_into_steps(std::string_view text, int limit) {
    const std::size_t max = static_cast<std::size_t>(std::max(limit, 1));
    static const U32 kBullets = U"-*\u2022\u25cf\u00b7>+ \t";
    std::vector<std::string> steps;
    const U32 all = to_u32(text);
    std::size_t start = 0;
    while (start <= all.size() && steps.size() < max) {
        std::size_t end = start;
        while (end < all.size() && !is_line_break(all[end])) ++end;
        U32 line = strip(all.substr(start, end - start));
        // "\r\n" is one line break.
        start = (end + 1 < all.size() && all[end] == U'\r' && all[end + 1] == U'\n') ? end + 2 : end + 1;
        std::size_t b = 0;
        while (b < line.size() && kBullets.find(line[b]) != U32::npos) ++b;
        line = strip(line.substr(b));
        if (line.empty()) continue;
        for (const U32& raw : split_sentences(line)) {
            const U32 piece = strip(strip(strip(raw), U",;"));
            if (piece.size() < 3) continue;
            steps.push_back(to_utf8(piece));
            if (steps.size() >= max) break;
        }
        if (end >= all.size()) break;
    }
    return steps;
}

}  // namespace orvane::ai
