// The Companion tab's line for each change it applied.  Most actions read
// as they do on the floating window's cards; the categories are named as
// the category table names them, and an action the tab has no line for
// prints its whole record.
#include <QString>
#include <set>
#include <string>

#include "ai/change_words.h"
#include "core/json.h"
#include "gui/companion_chat/chat_widget/chat_text.h"
#include "gui/companion_chat/companion_pages/companion_tab.h"
#include "monitor/block_categories.h"

namespace orvane::gui::companion_pages {

namespace {

// The actions with a line of their own on this tab (the rule actions come
// through their sentences first).
const std::set<std::string, std::less<>>& TAB_ACTIONS() {
    static const std::set<std::string, std::less<>> actions = {
        "let_go_tasks",      "remove_tasks",  "set_setting", "set_chat_widget", "add_schedule",
        "add_triggered_nudge", "clear_triggered_nudges", "remove_schedule", "set_rule_window",
        "clear_rule_window", "add_task",      "complete_task", "remove_task", "update_main_goal"};
    return actions;
}

std::string category_line(const std::string& action, const json& change) {
    const std::string head = action == "block_category" ? "Block category: " : "Unblock category: ";
    const json value = change.is_object() ? change.value("value", json()) : json();
    const std::string raw = chat::value_text(value);
    try {
        const std::string key =
            QString::fromStdString(raw).trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
        const block_categories::Category* c = block_categories::find(key);
        return head + (c ? std::string(c->label) : key);
    } catch (...) {
        return head + raw;
    }
}

}  // namespace

std::string format_change(const json& change, const ConfigManager* config, const MissionStore* missions) {
    const json record = change.is_object() ? change : json::object();
    const json a = record.value("action", json());
    const std::string action = a.is_string() ? a.get<std::string>() : std::string();
    try {
        if (action != "let_go_tasks" && action != "remove_tasks" && change_words::RULE_ACTIONS().count(action)) {
            const std::string s = change_words::rule_change(record, config);
            if (!s.empty()) return s;
        }
        if (action == "block_category" || action == "unblock_category") return category_line(action, record);
        if (TAB_ACTIONS().count(action)) return chat::fmt_change(record, config, missions);
    } catch (...) {
        // A line that cannot be worked out falls back to the record.
    }
    return chat::value_text(record, true);
}

}  // namespace orvane::gui::companion_pages
