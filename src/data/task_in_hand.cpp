#include "data/task_in_hand.h"

#include <algorithm>

#include "core/text.h"

namespace orvane {

namespace {

std::string norm_status(const std::string& raw) {
    std::string s = to_lower_ascii(trim(raw));
    return s.empty() ? std::string("pending") : s;
}

bool closed(const std::string& status) { return status == "completed" || status == "done" || status == "skipped"; }

// A json holder as a list of task dictionaries.
const json& task_list(const json& holder) {
    static const json empty = json::array();
    if (holder.is_array()) return holder;
    if (holder.is_object()) {
        auto it = holder.find("tasks");
        if (it != holder.end() && it->is_array()) return *it;
    }
    return empty;
}

template <class List>
int now_index_of(const List& tasks) {
    int first_open = -1;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const std::string s = status_of(tasks[i]);
        if (closed(s)) continue;
        if (s == "active") return static_cast<int>(i);
        if (first_open < 0) first_open = static_cast<int>(i);
    }
    return first_open;
}

template <class List>
std::vector<std::size_t> up_next_positions(const List& tasks, std::optional<int> limit) {
    std::vector<std::size_t> out;
    const int now = now_index_of(tasks);
    if (now < 0) return out;
    for (std::size_t i = static_cast<std::size_t>(now) + 1; i < tasks.size(); ++i)
        if (is_open(tasks[i])) out.push_back(i);
    if (limit) out.resize(std::min(out.size(), static_cast<std::size_t>(std::max(0, *limit))));
    return out;
}

template <class List>
std::vector<std::string> prompt_lines_of(const List& tasks, int max_next) {
    std::vector<std::string> lines;
    const int now = now_index_of(tasks);
    if (now < 0) return lines;
    lines.push_back("Task in hand right now: " + title_of(tasks[static_cast<std::size_t>(now)]));
    std::string next;
    for (std::size_t i : up_next_positions(tasks, max_next)) {
        const std::string t = title_of(tasks[i]);
        if (t.empty()) continue;
        if (!next.empty()) next += "; ";
        next += t;
    }
    if (!next.empty()) lines.push_back("Up next, in their order: " + next);
    return lines;
}

}  // namespace

std::string status_of(const Task& t) { return norm_status(t.status); }
std::string status_of(const json& t) { return norm_status(get_str(t, "status")); }
std::string title_of(const Task& t) { return trim(t.title); }
std::string title_of(const json& t) { return trim(get_str(t, "title")); }
std::string id_of(const Task& t) { return t.id; }
std::string id_of(const json& t) {
    if (!t.is_object()) return {};
    auto it = t.find("id");
    if (it == t.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool is_open(const Task& t) { return !closed(status_of(t)); }
bool is_open(const json& t) { return !closed(status_of(t)); }

std::vector<Task> open_tasks(const std::vector<Task>& tasks) {
    std::vector<Task> out;
    for (const auto& t : tasks)
        if (is_open(t)) out.push_back(t);
    return out;
}

json open_tasks(const json& holder) {
    json out = json::array();
    for (const auto& t : task_list(holder))
        if (is_open(t)) out.push_back(t);
    return out;
}

int now_index(const std::vector<Task>& tasks) { return now_index_of(tasks); }
int now_index(const json& holder) { return now_index_of(task_list(holder)); }

std::optional<Task> now_task(const std::vector<Task>& tasks) {
    const int i = now_index_of(tasks);
    if (i < 0) return std::nullopt;
    return tasks[static_cast<std::size_t>(i)];
}

json now_task(const json& holder) {
    const json& list = task_list(holder);
    const int i = now_index_of(list);
    return i < 0 ? json(nullptr) : list[static_cast<std::size_t>(i)];
}

std::vector<Task> up_next(const std::vector<Task>& tasks, std::optional<int> limit) {
    std::vector<Task> out;
    for (std::size_t i : up_next_positions(tasks, limit)) out.push_back(tasks[i]);
    return out;
}

json up_next(const json& holder, std::optional<int> limit) {
    const json& list = task_list(holder);
    json out = json::array();
    for (std::size_t i : up_next_positions(list, limit)) out.push_back(list[i]);
    return out;
}

bool settle_now(std::vector<Task>& tasks) {
    bool changed = false;
    bool seen_open = false;
    for (auto& t : tasks) {
        const std::string s = status_of(t);
        if (closed(s)) continue;
        const char* want = seen_open ? "pending" : "active";
        seen_open = true;
        if (s != want) {
            t.status = want;
            changed = true;
        }
    }
    return changed;
}

bool settle_now(json& tasks) {
    if (!tasks.is_array()) return false;
    bool changed = false;
    bool seen_open = false;
    for (auto& t : tasks) {
        if (!t.is_object()) continue;
        const std::string s = status_of(t);
        if (closed(s)) continue;
        const char* want = seen_open ? "pending" : "active";
        seen_open = true;
        if (s != want) {
            t["status"] = want;
            changed = true;
        }
    }
    return changed;
}

std::vector<Task> start_task(std::vector<Task> tasks, const std::string& id) {
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return id_of(t) == id; });
    if (it == tasks.end() || !is_open(*it)) return tasks;
    auto first_open = std::find_if(tasks.begin(), tasks.end(), [](const Task& t) { return is_open(t); });
    if (first_open != it) {
        Task moved = std::move(*it);
        const auto pos = first_open - tasks.begin();
        tasks.erase(it);
        tasks.insert(tasks.begin() + pos, std::move(moved));
    }
    settle_now(tasks);
    return tasks;
}

std::string in_hand_title(const std::vector<Task>& tasks) {
    const int i = now_index_of(tasks);
    return i < 0 ? std::string() : title_of(tasks[static_cast<std::size_t>(i)]);
}

std::string in_hand_title(const json& holder) {
    const json& list = task_list(holder);
    const int i = now_index_of(list);
    return i < 0 ? std::string() : title_of(list[static_cast<std::size_t>(i)]);
}

std::vector<std::string> prompt_lines(const std::vector<Task>& tasks, int max_next) {
    return prompt_lines_of(tasks, max_next);
}
std::vector<std::string> prompt_lines(const json& holder, int max_next) {
    return prompt_lines_of(task_list(holder), max_next);
}

}  // namespace orvane
