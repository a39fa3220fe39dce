#include "data/task_match.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <array>

#include "core/caught.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"

namespace orvane {

namespace {

constexpr std::array<std::string_view, 61> kFiller = {
    "a",     "an",    "the",  "all",    "any",   "every", "each",  "my",     "our",    "your",   "of",
    "on",    "in",    "to",   "for",    "with",  "and",   "or",    "task",   "tasks",  "todo",   "todos",
    "item",  "items", "thing", "things", "one",  "ones",  "that",  "which",  "say",    "says",   "saying",
    "said",  "called", "named", "about", "like", "do",    "does",  "doing",  "get",    "rid",    "clear",
    "remove", "delete", "let",  "go",     "from", "list",  "lists", "please", "just",   "it",     "its",
    "this",  "these", "those", "them",  "they",  "stuff"};

bool contains_all(const std::vector<std::string>& haystack, const std::vector<std::string>& needles) {
    for (const auto& n : needles)
        if (std::find(haystack.begin(), haystack.end(), n) == haystack.end()) return false;
    return true;
}

}  // namespace

bool is_filler_word(std::string_view w) { return std::find(kFiller.begin(), kFiller.end(), w) != kFiller.end(); }

std::vector<std::string> words(std::string_view text) {
    const std::string lower = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        if (cur.empty()) return;
        if (cur.size() > 4 && cur.back() == 's' && cur[cur.size() - 2] != 's') cur.pop_back();
        out.push_back(std::move(cur));
        cur.clear();
    };
    for (char c : lower) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) cur += c;
        else flush();
    }
    flush();
    return out;
}

std::vector<std::string> phrase_words(std::string_view phrase) {
    std::vector<std::string> out = words(phrase);
    std::erase_if(out, [](const std::string& w) { return is_filler_word(w); });
    return out;
}

bool is_vague(std::string_view phrase) {
    const auto w = phrase_words(phrase);
    return std::all_of(w.begin(), w.end(), [](const std::string& s) { return s.size() < 3; });
}

bool matches(std::string_view phrase, std::string_view title) {
    if (is_vague(phrase)) return false;
    return contains_all(words(title), phrase_words(phrase));
}

json matching(std::string_view phrase, const json& items, std::string_view key) {
    json out = json::array();
    if (!items.is_array() || is_vague(phrase)) return out;
    const auto want = phrase_words(phrase);
    for (const auto& it : items)
        if (contains_all(words(get_str(it, key)), want)) out.push_back(it);
    return out;
}

std::vector<Task> matching(std::string_view phrase, const std::vector<Task>& items) {
    std::vector<Task> out;
    if (is_vague(phrase)) return out;
    const auto want = phrase_words(phrase);
    for (const auto& t : items)
        if (contains_all(words(t.title), want)) out.push_back(t);
    return out;
}

Covered covered(std::string_view phrase, const MissionStore* store) {
    Covered c;
    if (!store) return c;
    if (TaskLogObserver* log = store->task_log()) {
        try {
            c.waiting = matching(phrase, log->unfinished_earlier());
        } catch (...) {
            log_caught("task_match: covered");
            c.waiting = json::array();
        }
    }
    if (const auto today = store->today_mission())
        for (const auto& t : today->tasks)
            if (is_open(t) && matches(phrase, t.title)) c.today.push_back(t);
    return c;
}

std::string count_phrase(long long n) { return std::to_string(n) + (n == 1 ? " task" : " tasks"); }

std::string describe_clear(const json& change, const MissionStore* store) {
    const std::string action = get_str(change, "action");
    std::string raw = get_str(change, "match");
    if (raw.empty()) raw = get_str(change, "value");
    static const QRegularExpression ws(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const std::string phrase = QString::fromStdString(raw).replace(ws, QStringLiteral(" ")).toStdString();
    const Covered c = covered(phrase, store);
    const bool waiting = action == "let_go_tasks";
    const long long n = waiting ? static_cast<long long>(c.waiting.size()) : static_cast<long long>(c.today.size());
    const std::string verb = n == 1 ? "says" : "say";
    if (waiting) return "Let go of " + count_phrase(n) + " from earlier days that " + verb + " \"" + phrase + "\"";
    return "Remove " + count_phrase(n) + " that " + verb + " \"" + phrase + "\" from today's list";
}

}  // namespace orvane
