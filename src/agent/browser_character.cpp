#include "agent/browser_character.h"

#include "core/text.h"

namespace orvane::agent::browser_character {

namespace {

struct Row {
    std::string_view character;
    std::string_view lean;
    std::string_view label;
    std::string_view reason;
    std::string_view description;
};

constexpr std::array<Row, 3> kRows{{
    {UNSET, VERDICT_UNKNOWN, "Not set", "",
     "This browser is treated like any other. A site means whatever your own lists say it means, and nothing more."},
    {WORK, VERDICT_ON_MISSION, "Work", "this is a browser you set up for work",
     "Orvane leans towards leaving you alone in this one. A site you have not mentioned counts as work here, but "
     "anything you asked to have watched is still watched."},
    {PERSONAL, VERDICT_OFF_MISSION, "Personal", "this is a browser you set up for your own time",
     "Orvane leans the other way in this one. A site you have not mentioned counts as time off here, so it says "
     "something if it runs long. Anything your own lists call work is still work."},
}};

const Row& row(std::string_view character) {
    const std::string c = clean(character);
    for (const Row& r : kRows)
        if (r.character == c) return r;
    return kRows[0];
}

}  // namespace

std::string clean(std::string_view value) {
    const std::string v = to_lower_ascii(trim(value));
    for (std::string_view c : SET_CHARACTERS)
        if (v == c) return v;
    return std::string(UNSET);
}

std::string clean(const json& value) {
    if (!value.is_string()) return std::string(UNSET);
    return clean(std::string_view(value.get_ref<const std::string&>()));
}

bool is_set(std::string_view character) { return !clean(character).empty(); }

std::string lean_for(std::string_view character) { return std::string(row(character).lean); }

std::string apply_lean(std::string_view verdict, std::string_view character) {
    const std::string v = verdict.empty() ? std::string(VERDICT_UNKNOWN) : std::string(verdict);
    if (v != VERDICT_UNKNOWN) return v;
    return lean_for(character);
}

bool decided_by_character(std::string_view verdict, std::string_view character) {
    const std::string_view v = verdict.empty() ? VERDICT_UNKNOWN : verdict;
    return v == VERDICT_UNKNOWN && is_set(character);
}

std::string label(std::string_view character) { return std::string(row(character).label); }

std::string describe(std::string_view character) { return std::string(row(character).description); }

std::string reason_for(std::string_view character) { return std::string(row(character).reason); }

std::string detail_for(std::string_view character, const std::string& host, const std::string& time_spent) {
    const std::string c = clean(character);
    if (c == WORK) return "You are on " + host + " in a browser you set up for work, so I am leaving this one alone.";
    if (c == PERSONAL)
        return "You have spent " + time_spent + " on " + host + " today, in a browser you set up for your own time.";
    return {};
}

}  // namespace orvane::agent::browser_character
