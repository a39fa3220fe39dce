// The embedded engine's shim over llama.cpp: the interface of
// src/ai/local/llm_shim_api.h, and the only code of the program that
// includes llama.cpp.  CPU only, the model's own chat template, and for a
// vision model its projector through llama.cpp's multimodal library.
#include <llama.h>
#include <mtmd-helper.h>
#include <mtmd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/local/llm_shim_api.h"

#define SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using json = nlohmann::json;

struct Model {
    llama_model* model = nullptr;
    llama_context* ctx = nullptr;
    mtmd_context* vision = nullptr;
    int n_batch = 512;
};

void quiet(ggml_log_level, const char*, void*) {}

void write_error(char* error, size_t size, const std::string& text) {
    if (!error || size == 0) return;
    std::snprintf(error, size, "%s", text.c_str());
}

std::string base64_decode(const std::string& in) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int val = 0, bits = -8;
    for (unsigned char c : in) {
        if (c == '=') break;
        const auto pos = chars.find(static_cast<char>(c));
        if (pos == std::string::npos) continue;
        val = (val << 6) + static_cast<int>(pos);
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((val >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

// The text of a message and the images it carries (as file bytes); in the
// text each image stands where the multimodal library's marker is.
std::string flatten(const json& content, std::vector<std::string>& images) {
    if (content.is_string()) return content.get<std::string>();
    std::string text;
    if (!content.is_array()) return content.dump();
    for (const auto& b : content) {
        const std::string type = b.value("type", "");
        if (type == "text") {
            if (!text.empty()) text += "\n";
            text += b.value("text", "");
        } else if (type == "image_url") {
            const std::string url = b.contains("image_url") ? b["image_url"].value("url", "") : "";
            const auto comma = url.find(',');
            if (url.rfind("data:", 0) != 0 || comma == std::string::npos) continue;
            images.push_back(base64_decode(url.substr(comma + 1)));
            text += std::string(mtmd_default_marker()) + "\n";
        }
    }
    return text;
}

std::string apply_template(const Model& m, const json& messages, std::vector<std::string>& images) {
    std::vector<std::string> roles, texts;
    for (const auto& msg : messages) {
        roles.push_back(msg.value("role", "user"));
        texts.push_back(flatten(msg.value("content", json("")), images));
    }
    std::vector<llama_chat_message> chat;
    for (std::size_t i = 0; i < roles.size(); ++i) chat.push_back({roles[i].c_str(), texts[i].c_str()});
    const char* tmpl = llama_model_chat_template(m.model, nullptr);
    std::vector<char> buf(8192);
    int n = llama_chat_apply_template(tmpl, chat.data(), chat.size(), true, buf.data(), static_cast<int>(buf.size()));
    if (n > static_cast<int>(buf.size())) {
        buf.resize(static_cast<std::size_t>(n));
        n = llama_chat_apply_template(tmpl, chat.data(), chat.size(), true, buf.data(), static_cast<int>(buf.size()));
    }
    if (n < 0) throw std::runtime_error("the model's chat template could not be applied");
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string generate(Model& m, const std::string& prompt, const std::vector<std::string>& images, int max_tokens,
                     double temperature) {
    llama_memory_clear(llama_get_memory(m.ctx), true);
    const llama_vocab* vocab = llama_model_get_vocab(m.model);
    llama_pos n_past = 0;
    if (!images.empty()) {
        if (!m.vision) throw std::runtime_error("this model has no vision projector");
        std::vector<std::unique_ptr<mtmd_bitmap, void (*)(mtmd_bitmap*)>> owned;
        std::vector<const mtmd_bitmap*> bitmaps;
        for (const auto& bytes : images) {
            mtmd_bitmap* bmp = mtmd_helper_bitmap_init_from_buf(
                m.vision, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            if (!bmp) throw std::runtime_error("an image could not be read");
            owned.emplace_back(bmp, mtmd_bitmap_free);
            bitmaps.push_back(bmp);
        }
        std::unique_ptr<mtmd_input_chunks, void (*)(mtmd_input_chunks*)> chunks(mtmd_input_chunks_init(),
                                                                                mtmd_input_chunks_free);
        mtmd_input_text text{prompt.c_str(), true, true};
        if (mtmd_tokenize(m.vision, chunks.get(), &text, bitmaps.data(), bitmaps.size()) != 0)
            throw std::runtime_error("the prompt and images could not be tokenized");
        if (mtmd_helper_eval_chunks(m.vision, m.ctx, chunks.get(), 0, 0, m.n_batch, true, &n_past) != 0)
            throw std::runtime_error("the prompt could not be evaluated");
    } else {
        const int needed =
            -llama_tokenize(vocab, prompt.c_str(), static_cast<int32_t>(prompt.size()), nullptr, 0, true, true);
        std::vector<llama_token> tokens(static_cast<std::size_t>(needed));
        if (llama_tokenize(vocab, prompt.c_str(), static_cast<int32_t>(prompt.size()), tokens.data(), needed, true,
                           true) < 0)
            throw std::runtime_error("the prompt could not be tokenized");
        if (static_cast<uint32_t>(needed) >= llama_n_ctx(m.ctx)) throw std::runtime_error("the prompt is too long");
        for (int i = 0; i < needed; i += m.n_batch) {
            const int n = std::min(m.n_batch, needed - i);
            if (llama_decode(m.ctx, llama_batch_get_one(tokens.data() + i, n)) != 0)
                throw std::runtime_error("the prompt could not be evaluated");
        }
        n_past = needed;
    }
    std::unique_ptr<llama_sampler, void (*)(llama_sampler*)> sampler(
        llama_sampler_chain_init(llama_sampler_chain_default_params()), llama_sampler_free);
    if (temperature <= 0.0) {
        llama_sampler_chain_add(sampler.get(), llama_sampler_init_greedy());
    } else {
        llama_sampler_chain_add(sampler.get(), llama_sampler_init_top_p(0.95f, 1));
        llama_sampler_chain_add(sampler.get(), llama_sampler_init_temp(static_cast<float>(temperature)));
        llama_sampler_chain_add(sampler.get(), llama_sampler_init_dist(LLAMA_DEFAULT_SEED));
    }
    std::string out;
    for (int produced = 0; produced < max_tokens; ++produced) {
        if (static_cast<uint32_t>(n_past) >= llama_n_ctx(m.ctx)) break;
        llama_token id = llama_sampler_sample(sampler.get(), m.ctx, -1);
        if (llama_vocab_is_eog(vocab, id)) break;
        char piece[256];
        const int n = llama_token_to_piece(vocab, id, piece, sizeof piece, 0, false);
        if (n > 0) out.append(piece, static_cast<std::size_t>(n));
        if (llama_decode(m.ctx, llama_batch_get_one(&id, 1)) != 0) throw std::runtime_error("decoding failed");
        ++n_past;
    }
    return out;
}

void free_model(Model* m) {
    if (!m) return;
    if (m->vision) mtmd_free(m->vision);
    if (m->ctx) llama_free(m->ctx);
    if (m->model) llama_model_free(m->model);
    delete m;
}

}  // namespace

SHIM_EXPORT int orvane_llm_api_version(void) { return ORVANE_LLM_API_VERSION; }

SHIM_EXPORT void* orvane_llm_load(const char* gguf_path, const char* mmproj_path, int n_ctx, int n_threads, char* error,
                                  size_t error_size) {
    static const bool ready = [] {
        llama_log_set(quiet, nullptr);
        llama_backend_init();
        return true;
    }();
    (void)ready;
    auto* m = new Model();
    llama_model_params mp = llama_model_default_params();
    mp.n_gpu_layers = 0;
    m->model = llama_model_load_from_file(gguf_path, mp);
    if (!m->model) {
        free_model(m);
        write_error(error, error_size, "the model file could not be loaded");
        return nullptr;
    }
    llama_context_params cp = llama_context_default_params();
    cp.n_ctx = static_cast<uint32_t>(n_ctx);
    cp.n_threads = n_threads;
    cp.n_threads_batch = n_threads;
    m->ctx = llama_init_from_model(m->model, cp);
    if (!m->ctx) {
        free_model(m);
        write_error(error, error_size, "the model's context could not be made");
        return nullptr;
    }
    m->n_batch = static_cast<int>(llama_n_batch(m->ctx));
    if (mmproj_path && *mmproj_path) {
        mtmd_context_params vp = mtmd_context_params_default();
        vp.use_gpu = false;
        vp.n_threads = n_threads;
        vp.print_timings = false;
        m->vision = mtmd_init_from_file(mmproj_path, m->model, vp);
        if (!m->vision) {
            free_model(m);
            write_error(error, error_size, "the vision projector could not be loaded");
            return nullptr;
        }
    }
    return m;
}

SHIM_EXPORT char* orvane_llm_complete(void* model, const char* request_json, char* error, size_t error_size) {
    try {
        auto* m = static_cast<Model*>(model);
        if (!m) throw std::runtime_error("no model");
        const json request = json::parse(request_json);
        std::vector<std::string> images;
        const std::string prompt = apply_template(*m, request.at("messages"), images);
        const std::string text =
            generate(*m, prompt, images, request.value("max_tokens", 500), request.value("temperature", 0.6));
        const json answer = {{"choices", json::array({json{{"index", 0},
                                                           {"message", {{"role", "assistant"}, {"content", text}}},
                                                           {"finish_reason", "stop"}}})}};
        return strdup(answer.dump().c_str());
    } catch (const std::exception& e) {
        write_error(error, error_size, e.what());
        return nullptr;
    }
}

SHIM_EXPORT void orvane_llm_free_text(char* text) { std::free(text); }

SHIM_EXPORT void orvane_llm_close(void* model) { free_model(static_cast<Model*>(model)); }
