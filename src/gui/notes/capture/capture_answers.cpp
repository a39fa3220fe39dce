#include "gui/notes/capture/capture_answers.h"

#include <cmath>
#include <exception>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "core/log.h"
#include "core/numbers.h"
#include "data/brain_dump_store.h"

namespace orvane::gui::capture {

std::string text_of(const json& answer, const char* key) {
    if (!answer.is_object()) return {};
    const auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number_of(const json& answer, const char* key) {
    if (!answer.is_object()) return 0;
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_number()) return 0;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : 0;
}

long long whole_of(const json& answer, const char* key) { return to_whole<long long>(std::round(number_of(answer, key))); }

bool flag_of(const json& answer, const char* key) {
    if (!answer.is_object()) return false;
    const auto it = answer.find(key);
    return it != answer.end() && it->is_boolean() && it->get<bool>();
}

std::optional<json> ask_category(ai::CaptureEngine& engine, const std::string& text) {
    try {
        return engine.categorize_brain_dump(json{{"text", text}, {"app", ""}, {"window_title", ""}});
    } catch (const std::exception& e) {
        log::infof("capture category request failed (%s)", std::string(typeid(e).name()));
    } catch (...) {
    }
    return std::nullopt;
}

std::string answer_category(const json& answer) {
    const std::string category = text_of(answer, "category");
    return capture_category(category.empty() ? std::string("note") : category);
}

bool apply_category(BrainDumpStore& store, const std::string& capture_id, const json& answer) {
    if (!answer.is_object()) return false;
    const auto extra_it = answer.find("extra");
    const json extra = extra_it != answer.end() && extra_it->is_object() ? *extra_it : json::object();
    return store.merge_extra(capture_id, extra, json{{"category", answer_category(answer)}}).has_value();
}

}  // namespace orvane::gui::capture
