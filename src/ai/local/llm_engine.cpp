#include "ai/local/llm_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <mutex>
#include <stdexcept>

#include "ai/local/llm_shim_api.h"
#include "oslayer/dynamic_library.h"

namespace orvane::ai::local {

namespace {

class MissingEngine final : public LlmEngine {
public:
    explicit MissingEngine(std::string why) : why_(std::move(why)) {}
    std::string missing_reason() const override { return why_; }
    Handle load(const LoadParams&) override { throw std::runtime_error(why_); }
    json complete(Handle, const json&, int, double) override { throw std::runtime_error(why_); }
    void close(Handle) override {}

private:
    std::string why_;
};

class ShimEngine final : public LlmEngine {
public:
    std::unique_ptr<os::DynamicLibrary> library;
    orvane_llm_load_fn load_fn = nullptr;
    orvane_llm_complete_fn complete_fn = nullptr;
    orvane_llm_free_text_fn free_fn = nullptr;
    orvane_llm_close_fn close_fn = nullptr;

    std::string missing_reason() const override { return {}; }
    Handle load(const LoadParams& p) override {
        char error[1024] = {0};
        void* model =
            load_fn(p.gguf_path.c_str(), p.mmproj_path.c_str(), p.n_ctx, p.n_threads, error, sizeof error - 1);
        if (!model) throw std::runtime_error(error[0] ? error : "the engine could not load the model");
        return model;
    }
    json complete(Handle model, const json& messages, int max_tokens, double temperature) override {
        const std::string request =
            json{{"messages", messages}, {"max_tokens", max_tokens}, {"temperature", temperature}}.dump();
        char error[1024] = {0};
        char* text = complete_fn(model, request.c_str(), error, sizeof error - 1);
        if (!text) throw std::runtime_error(error[0] ? error : "the engine gave no answer");
        std::string answer(text);
        free_fn(text);
        json j = json::parse(answer, nullptr, false);
        if (j.is_discarded()) throw std::runtime_error("the engine's answer is not JSON");
        return j;
    }
    void close(Handle model) override {
        if (model) close_fn(model);
    }
};

template <class F>
F entry(os::DynamicLibrary& lib, const char* name) {
    return reinterpret_cast<F>(lib.symbol(name));
}

}  // namespace

std::shared_ptr<LlmEngine> open_llm_shim(const std::string& path) {
    std::string why;
    auto library = os::dynamic_libraries().open(path, &why);
    if (!library) return std::make_shared<MissingEngine>(why.empty() ? "the engine library cannot be opened" : why);
    auto engine = std::make_shared<ShimEngine>();
    const auto version = entry<orvane_llm_api_version_fn>(*library, "orvane_llm_api_version");
    engine->load_fn = entry<orvane_llm_load_fn>(*library, "orvane_llm_load");
    engine->complete_fn = entry<orvane_llm_complete_fn>(*library, "orvane_llm_complete");
    engine->free_fn = entry<orvane_llm_free_text_fn>(*library, "orvane_llm_free_text");
    engine->close_fn = entry<orvane_llm_close_fn>(*library, "orvane_llm_close");
    if (!version || !engine->load_fn || !engine->complete_fn || !engine->free_fn || !engine->close_fn)
        return std::make_shared<MissingEngine>("the engine library lacks an entry point");
    if (version() != ORVANE_LLM_API_VERSION)
        return std::make_shared<MissingEngine>("the engine library speaks another interface version");
    engine->library = std::move(library);
    return engine;
}

std::shared_ptr<LlmEngine> shared_llm_engine() {
    static std::mutex mu;
    static std::shared_ptr<LlmEngine> engine;
    std::lock_guard lock(mu);
    if (engine) return engine;
    // Only the program's own folder: never a folder a setting or the
    // environment names, so nothing else can be made to run here.
    if (!QCoreApplication::instance()) return std::make_shared<MissingEngine>("the program's folder is not known yet");
    const QString dir = QCoreApplication::applicationDirPath();
    const std::string path =
        QDir(dir).filePath(QString::fromStdString(os::dynamic_libraries().file_name(kLlmShimName))).toStdString();
    engine = open_llm_shim(path);
    return engine;
}

}  // namespace orvane::ai::local
