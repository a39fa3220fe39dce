// The words the goal surfaces share (timeframe labels, long dates) and the
// shaping chat's rules without a widget: its opening message, the seed laid
// over a proposed plan, the plan card's lines and its count.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::gui::goal_shape {

// "12 months" for "year" ... "Custom" for "custom"; empty for other text.
QString timeframe_label(const std::string& horizon);
// The label, else the horizon's own word.
QString timeframe_or_word(const std::string& horizon);
// "July 21, 2026" (English whatever the locale); empty for empty, the
// text as given when it is no ISO day.
QString human_date(const std::string& iso);

// The first message of a seeded conversation: "My goal: {seed}", then
// "Timeframe: ..." when a horizon was given and "Target date: ..." when a
// date was.  Empty for a blank seed.
QString opening_message(const QString& seed, const std::string& horizon, const QString& custom_label,
                        const std::string& target_date);

// The plan with the seed laid over its top: the horizon when one was given
// (and for "custom" with a name, that name as the label), the target date
// when one was given.
json apply_seed(json plan, const std::string& horizon, const std::string& custom_label,
                const std::string& target_date);

struct PlanLine {
    QString text;
    int depth = 0;
};
// One line per titled node, depth first: four spaces a level, "• ", the
// title, "   (label)" with a horizon, " · by {long date}" with a date.  A
// node without a title gets no line; its children still do.
std::vector<PlanLine> plan_lines(const json& plan);
// Every node of the plan, the top included.
int plan_node_count(const json& plan);
// Whether the plan has a title to build on.
bool plan_has_title(const json& plan);

}  // namespace orvane::gui::goal_shape
