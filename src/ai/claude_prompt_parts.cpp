#include "ai/claude_prompt_parts.h"

#include <QString>
#include <cmath>
#include <stdexcept>

#include "core/text.h"

namespace orvane::ai::prompt_parts {

std::vector<std::string> activity_lines(const json& events, std::size_t last_n) {
    std::vector<std::string> out;
    if (!events.is_array()) return out;
    const std::size_t from = events.size() > last_n ? events.size() - last_n : 0;
    for (std::size_t i = from; i < events.size(); ++i) {
        const json& e = events[i];
        if (!e.is_object()) continue;
        const std::string app = get_str(e, "app_name");
        if (app.empty()) continue;
        std::string cls = get_str(e, "classification");
        for (char& c : cls)
            if (c == '_') c = ' ';
        std::string line = "  - " + app + " [" + cls + "]";
        const std::string notes = get_str(e, "notes");
        if (!notes.empty()) line += " - " + notes;
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> memory_lines(const json& memories, std::size_t first_n) {
    std::vector<std::string> out;
    if (!memories.is_array()) return out;
    for (std::size_t i = 0; i < memories.size() && i < first_n; ++i) {
        const json& m = memories[i];
        const std::string text = m.is_string() ? m.get<std::string>() : get_str(m, "content");
        if (!text.empty()) out.push_back("  - " + text);
    }
    return out;
}

long long whole(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) throw std::invalid_argument("a figure is not finite");
        return static_cast<long long>(std::trunc(d));
    }
    if (v.is_string()) {
        const QString t = QString::fromStdString(trim(v.get<std::string>()));
        bool ok = false;
        const long long n = t.toLongLong(&ok);
        if (ok) return n;
    }
    throw std::invalid_argument("a figure cannot be read as a whole number");
}

long long whole_at(const json& obj, const char* key) {
    if (!obj.is_object()) return 0;
    auto it = obj.find(key);
    return it == obj.end() ? 0 : whole(*it);
}

std::string text_at(const json& obj, const char* key) { return trim(get_str(obj, key)); }

std::string strip_quotes(std::string text) {
    text = trim(text);
    if (text.size() > 1 && text.front() == '"' && text.back() == '"') text = trim(text.substr(1, text.size() - 2));
    return text;
}

std::string strip_bullets(std::string text) {
    text = trim(text);
    while (text.rfind("- ", 0) == 0 || text.rfind("* ", 0) == 0) text = trim(text.substr(2));
    return text;
}

std::string join(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? sep : std::string()) + items[i];
    return out;
}

std::string lines(const std::vector<std::string>& items) { return join(items, "\n"); }

}  // namespace orvane::ai::prompt_parts
