#include "ai/local/llamacpp_provider.h"

#include <algorithm>
#include <thread>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "monitor/privacy.h"

namespace orvane::ai {

using local::ModelEntry;

namespace {

bool has_image_block(const json& content) {
    if (!content.is_array()) return false;
    for (const auto& b : content)
        if (b.is_object() && (b.value("type", json()) == json("image") || b.value("type", json()) == json("image_url")))
            return true;
    return false;
}

}  // namespace

LlamaCppProvider::LlamaCppProvider(ConfigManager* config, std::shared_ptr<local::LlmEngine> engine)
    : config_(config),
      engine_(engine ? std::move(engine) : local::shared_llm_engine()),
      screenshot_(local::default_screenshot_source(config)),
      cpus_([] { return std::thread::hardware_concurrency(); }),
      last_error_(config) {}

LlamaCppProvider::~LlamaCppProvider() { unload(); }

std::string LlamaCppProvider::not_configured_message() {
    return "No local model installed yet.  Open Settings, Account, Local AI and click 'Install model' to download "
           "one. No terminal needed.";
}

std::string LlamaCppProvider::engine_missing_message() const {
    return std::string(local::ENGINE_MISSING_PREFIX) + " (" + engine_->missing_reason() + ").";
}

bool LlamaCppProvider::engine_present() const { return engine_->missing_reason().empty(); }

bool LlamaCppProvider::enabled() const {
    if (!config_) return true;
    return config_->setting("local_ai_enabled", false) == json(true) &&
           config_->setting("local_ai_backend", "llamacpp") == json("llamacpp");
}

std::string LlamaCppProvider::setting_id(const char* key) const {
    if (!config_) return {};
    const json v = config_->setting(key, "");
    return v.is_string() ? trim(v.get<std::string>()) : std::string();
}

std::optional<ModelEntry> LlamaCppProvider::resolve(const std::string& id) const {
    if (id.empty()) return std::nullopt;
    if (auto e = local::by_id(id)) return e;
    const auto slash = id.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string folder = id.substr(0, slash), file = id.substr(slash + 1);
    const std::string path = local::folder_path(folder, file);  // empty unless both are plain names inside
    if (path.empty()) return std::nullopt;
    ModelEntry e;
    e.name = file;
    e.hf_repo = folder;
    e.gguf_filename = file;
    e.blurb = "Installed model";
    if (!e.is_installed()) return std::nullopt;
    return e;
}

bool LlamaCppProvider::is_available() {
    if (!engine_present() || !enabled()) return false;
    const auto e = resolve(setting_id("local_model_name"));
    return e && e->is_installed();
}

std::vector<std::string> LlamaCppProvider::list_models() {
    std::vector<std::string> ids;
    for (const auto& e : local::installed_models()) ids.push_back(e.id());
    return ids;
}

json LlamaCppProvider::status() {
    const std::string primary = setting_id("local_model_name");
    const std::string vision = setting_id("local_vision_model_name");
    const auto pe = resolve(primary);
    const auto ve = resolve(vision);
    json out = json::object();
    out["reachable"] = engine_present() && enabled();
    out["models"] = list_models();
    out["selected_model"] = primary.empty() ? json(nullptr) : json(primary);
    out["selected_vision_model"] = vision.empty() ? json(nullptr) : json(vision);
    out["vision_capable"] = (pe && pe->vision_capable) || (ve && ve->vision_capable);
    out["endpoint"] = "(embedded)";
    const std::string last = last_error_.get();
    if (!engine_present()) out["error"] = engine_missing_message();
    else if (!enabled()) out["error"] = local::DISABLED_STATUS;
    else if (!pe || !pe->is_installed()) out["error"] = not_configured_message();
    else out["error"] = last.empty() ? json(nullptr) : json(last);
    return out;
}

local::LoadParams LlamaCppProvider::load_params(const ModelEntry& entry) const {
    local::LoadParams p;
    p.gguf_path = entry.gguf_path();
    p.n_ctx = DEFAULT_CTX;
    const unsigned cpus = cpus_ ? cpus_() : 0;
    p.n_threads = cpus == 0 ? 4 : std::max(1, static_cast<int>(cpus) - 1);
    if (entry.vision_capable && entry.mmproj_filename) {
        p.mmproj_path = entry.mmproj_path().value_or(std::string());
        if (!p.mmproj_path.empty()) p.n_ctx = VISION_CTX;
    }
    return p;
}

void LlamaCppProvider::close(Slot& slot) {
    if (!slot) return;
    if (slot->model) {
        try {
            engine_->close(slot->model);
        } catch (...) {
        }
        slot->model = nullptr;
    }
    slot.reset();
}

LlamaCppProvider::Slot LlamaCppProvider::load(const ModelEntry& entry) {
    if (!engine_present()) {
        last_error_.set(engine_missing_message());
        return nullptr;
    }
    const local::LoadParams p = load_params(entry);
    try {
        log::infof("Loading local model %s (%s)", entry.name, p.gguf_path);
        auto s = std::make_unique<Session>();
        s->entry = entry;
        s->model = engine_->load(p);
        if (!s->model) throw std::runtime_error("the engine gave no model");
        return s;
    } catch (const std::exception& e) {
        last_error_.set("failed to load " + entry.name + ": " + e.what());
        log::warningf("Local model %s failed to load: %s", entry.name, e.what());
        return nullptr;
    }
}

LlamaCppProvider::Session* LlamaCppProvider::text_session() {
    const auto e = resolve(setting_id("local_model_name"));
    if (!e || !e->is_installed()) {
        last_error_.set("primary model not installed");
        return nullptr;
    }
    std::lock_guard lock(mu_);
    if (text_ && text_->entry.id() == e->id()) return text_.get();
    close(text_);
    text_ = load(*e);
    return text_.get();
}

LlamaCppProvider::Session* LlamaCppProvider::vision_session(bool* failed) {
    const auto v = resolve(setting_id("local_vision_model_name"));
    if (v && v->is_installed() && v->vision_capable) {
        std::lock_guard lock(mu_);
        if (failed) *failed = false;
        if (vision_ && vision_->entry.id() == v->id()) return vision_.get();
        close(vision_);
        vision_ = load(*v);
        if (!vision_ && failed) *failed = true;
        return vision_.get();
    }
    const auto p = resolve(setting_id("local_model_name"));
    if (p && p->vision_capable && p->is_installed()) return text_session();
    return nullptr;
}

bool LlamaCppProvider::vision_available() const {
    const auto p = resolve(setting_id("local_model_name"));
    if (p && p->vision_capable && p->is_installed()) return true;
    const auto v = resolve(setting_id("local_vision_model_name"));
    return v && v->vision_capable && v->is_installed();
}

json LlamaCppProvider::convert_messages(const json& messages, bool images_allowed) {
    json out = json::array();
    if (!messages.is_array()) return out;
    for (const auto& m : messages) {
        const json role = m.is_object() ? m.value("role", json("user")) : json("user");
        const json content = m.is_object() ? m.value("content", json("")) : json("");
        if (content.is_string()) {
            out.push_back(json{{"role", role}, {"content", content}});
            continue;
        }
        if (!content.is_array()) {
            out.push_back(json{{"role", role}, {"content", content.is_null() ? std::string("None") : content.dump()}});
            continue;
        }
        json blocks = json::array();
        for (const auto& b : content) {
            if (!b.is_object()) continue;
            const json type = b.value("type", json());
            if (type == json("text")) {
                const json t = b.value("text", json(""));
                blocks.push_back(json{{"type", "text"}, {"text", t}});
            } else if (type == json("image") && images_allowed) {
                const json src = b.value("source", json::object());
                if (!src.is_object() || src.value("type", json()) != json("base64")) continue;
                const json data = src.value("data", json(""));
                if (!data.is_string() || data.get<std::string>().empty()) continue;
                const json media = src.value("media_type", json("image/jpeg"));
                const std::string mt = media.is_string() ? media.get<std::string>() : "image/jpeg";
                blocks.push_back(json{{"type", "image_url"},
                                      {"image_url", {{"url", "data:" + mt + ";base64," + data.get<std::string>()}}}});
            } else if (type == json("image_url") && images_allowed) {
                blocks.push_back(b);
            }
        }
        if (blocks.empty()) blocks.push_back(json{{"type", "text"}, {"text", "(no readable content)"}});
        if (blocks.size() == 1 && blocks[0]["type"] == json("text"))
            out.push_back(json{{"role", role}, {"content", blocks[0]["text"]}});
        else out.push_back(json{{"role", role}, {"content", blocks}});
    }
    return out;
}

std::optional<std::string> LlamaCppProvider::complete(Session* session, const json& messages, int max_tokens,
                                                      double temperature) {
    std::lock_guard lock(mu_);
    if (!session || !session->model) return std::nullopt;
    try {
        const json answer = engine_->complete(session->model, convert_messages(messages, session->entry.vision_capable),
                                              max_tokens, temperature);
        if (!answer.is_object() || !answer.contains("choices") || !answer["choices"].is_array() ||
            answer["choices"].empty())
            return std::nullopt;
        const json& first = answer["choices"][0];
        std::string text;
        if (first.is_object() && first.contains("message") && first["message"].is_object()) {
            const json c = first["message"].value("content", json(""));
            if (c.is_string()) text = trim(c.get<std::string>());
        }
        last_error_.set("");
        if (text.empty()) return std::nullopt;
        return text;
    } catch (const std::exception& e) {
        last_error_.set(e.what());
        log::warningf("Local model completion failed: %s", e.what());
        return std::nullopt;
    }
}

std::optional<std::string> LlamaCppProvider::complete_on_entry(const ModelEntry& entry, const json& messages,
                                                               int max_tokens, double temperature) {
    std::lock_guard lock(mu_);
    if (!text_ || text_->entry.id() != entry.id()) {
        close(text_);
        text_ = load(entry);
    }
    return complete(text_.get(), messages, max_tokens, temperature);
}

std::optional<std::string> LlamaCppProvider::complete_routed(const json& messages, int max_tokens, double temperature) {
    std::lock_guard lock(mu_);
    bool images = false;
    for (const auto& m : messages)
        if (m.is_object() && has_image_block(m.value("content", json()))) images = true;
    if (images) {
        // The chosen vision model that fails to load answers nothing: the
        // picture is not quietly given to a model that cannot see it.
        bool failed = false;
        if (Session* v = vision_session(&failed)) return complete(v, messages, max_tokens, temperature);
        if (failed) return std::nullopt;
    }
    Session* t = text_session();
    if (!t) return std::nullopt;
    return complete(t, messages, max_tokens, temperature);
}

void LlamaCppProvider::unload(const std::optional<std::string>& id) {
    std::lock_guard lock(mu_);
    for (Slot* slot : {&text_, &vision_}) {
        if (!*slot) continue;
        if (id && (*slot)->entry.id() != *id) continue;
        close(*slot);
    }
}

void LlamaCppProvider::prewarm() {
    if (!is_available()) return;
    try {
        if (!text_session()) log::warningf("Local model prewarm failed: %s", last_error_.get());
    } catch (const std::exception& e) {
        log::warningf("Local model prewarm failed: %s", e.what());
    }
}

std::pair<bool, std::string> LlamaCppProvider::quick_test() {
    if (!engine_present()) return {false, "Embedded engine missing."};
    if (!enabled()) return {false, local::DISABLED_QUICK};
    const auto e = resolve(setting_id("local_model_name"));
    if (!e) return {false, local::PICK_MODEL};
    if (!e->is_installed()) return {false, "Selected model isn't downloaded yet."};
    const auto text =
        complete_on_entry(*e, json::array({json{{"role", "user"}, {"content", local::QUICK_TEST_PROMPT}}}), 8, 0.0);
    if (!text) {
        const std::string last = last_error_.get();
        return {false, last.empty() ? std::string("model returned no output") : last};
    }
    return {true, local::first_chars(*text, local::QUICK_ANSWER_CHARS)};
}

void LlamaCppProvider::attach_screenshot(json& messages) {
    if (!config_ || config_->setting("vision_chat", true) != json(true) || !privacy::screenshots_allowed(config_) ||
        !vision_available() || !screenshot_)
        return;
    for (std::size_t i = messages.size(); i-- > 0;) {
        json& m = messages[i];
        if (m.value("role", json()) != json("user")) continue;
        json& content = m["content"];
        if (has_image_block(content)) return;
        screen::Screenshot shot;
        try {
            shot = screenshot_();
        } catch (...) {
            return;
        }
        if (!shot.jpeg_base64) return;
        json blocks = json::array(
            {json{{"type", "image"},
                  {"source", {{"type", "base64"}, {"media_type", "image/jpeg"}, {"data", *shot.jpeg_base64}}}}});
        if (shot.hidden != 0) blocks.push_back(json{{"type", "text"}, {"text", screen::HIDDEN_WINDOWS_CHAT_NOTE}});
        blocks.push_back(json{{"type", "text"}, {"text", content.is_string() ? content : json("(see screen)")}});
        content = blocks;
        return;
    }
}

std::optional<json> LlamaCppProvider::chat(const json& history, const json& /*context*/, const json& options) {
    if (!is_available()) return std::nullopt;
    json messages = json::array({json{{"role", "system"}, {"content", local::chat_system_message(options, "  ")}}});
    const std::size_t n = history.is_array() ? history.size() : 0;
    for (std::size_t i = n > local::CHAT_HISTORY ? n - local::CHAT_HISTORY : 0; i < n; ++i) {
        const json& m = history[i];
        messages.push_back(json{{"role", m.is_object() ? m.value("role", json("user")) : json("user")},
                                {"content", m.is_object() ? m.value("content", json("")) : json("")}});
    }
    attach_screenshot(messages);
    const auto reply = complete_routed(messages, 500, 0.6);
    if (!reply) return std::nullopt;
    return json{{"reply", *reply}, {"changes", json::array()}};
}

std::optional<Verdict> LlamaCppProvider::classify_activity(const json& context, const json& mission) {
    if (!is_available()) return std::nullopt;
    const auto text = complete_routed(
        json::array({json{{"role", "user"}, {"content", local::classify_prompt(context, mission)}}}), 200, 0.2);
    if (!text) return std::nullopt;
    return local::read_classification(*text);
}

std::optional<std::string> LlamaCppProvider::generate_nudge(const json& context, const std::string&,
                                                            const std::string& main_goal, const std::string& tone) {
    if (!is_available()) return std::nullopt;
    return complete_routed(
        json::array({json{{"role", "user"}, {"content", local::nudge_prompt_embedded(context, main_goal, tone)}}}), 120,
        0.5);
}

std::optional<json> LlamaCppProvider::parse_daily_mission(const std::string& user_text, const json& profile) {
    if (!is_available()) return std::nullopt;
    const auto text = complete_routed(
        json::array({json{{"role", "user"}, {"content", local::mission_prompt(user_text, profile)}}}), 900, 0.3);
    if (!text) return std::nullopt;
    return local::read_mission(*text, user_text);
}

std::optional<std::string> LlamaCppProvider::summarize_day(const json& context) {
    if (!is_available()) return std::nullopt;
    return complete_routed(json::array({json{{"role", "user"}, {"content", local::summary_prompt(context)}}}), 400,
                           0.6);
}

}  // namespace orvane::ai
