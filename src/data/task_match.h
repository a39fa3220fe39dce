// Which task titles a spoken or typed phrase covers.  Matching works on
// words: case, punctuation and order do not count, filler words are
// dropped, a plural "s" is ignored on longer words, and the title must hold
// every meaningful word of the phrase.  A phrase with nothing meaningful
// left is vague and matches nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "data/day_records.h"

namespace orvane {

class MissionStore;

// More matches than this are never cleared without the person's yes.
inline constexpr int ASK_ABOVE = 10;

bool is_filler_word(std::string_view w);

std::vector<std::string> words(std::string_view text);
std::vector<std::string> phrase_words(std::string_view phrase);
bool is_vague(std::string_view phrase);
bool matches(std::string_view phrase, std::string_view title);

// The items whose title (under `key`) the phrase covers, in their order.
json matching(std::string_view phrase, const json& items, std::string_view key = "title");
std::vector<Task> matching(std::string_view phrase, const std::vector<Task>& items);

struct Covered {
    json waiting = json::array();  // unfinished entries from earlier days
    std::vector<Task> today;       // today's open tasks
};
Covered covered(std::string_view phrase, const MissionStore* store);

// The line for the companion's Apply card describing a clear.
std::string describe_clear(const json& change, const MissionStore* store = nullptr);

// "1 task", "3 tasks".
std::string count_phrase(long long n);

}  // namespace orvane
