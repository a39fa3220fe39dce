#include "dictation/speech_plugin.h"

#include <QDir>
#include <QString>

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/log.h"
#include "dictation/speech_plugin_api.h"
#include "oslayer/dynamic_library.h"

namespace orvane::dictation {

namespace {

struct Plugin {
    std::unique_ptr<os::DynamicLibrary> library;
    orvane_speech_available_fn available = nullptr;
    orvane_speech_load_fn load = nullptr;
    orvane_speech_transcribe_fn transcribe = nullptr;
    orvane_speech_free_fn free = nullptr;
    orvane_speech_describe_fn describe = nullptr;  // optional
};

template <class F>
F entry(os::DynamicLibrary& lib, const char* name) {
    return reinterpret_cast<F>(lib.symbol(name));
}

void collect(void* user, const char* text) {
    static_cast<std::vector<Segment>*>(user)->push_back({text ? std::string(text) : std::string()});
}

class PluginModel final : public SpeechModel {
public:
    PluginModel(std::shared_ptr<Plugin> plugin, void* handle) : plugin_(std::move(plugin)), handle_(handle) {}
    ~PluginModel() override { plugin_->free(handle_); }
    std::vector<Segment> transcribe(const std::vector<float>& samples, const DecodeOptions& o) override {
        const orvane_speech_options options{o.beam_size,         o.vad_filter ? 1 : 0,
                                            o.language.c_str(),  o.initial_prompt.c_str(),
                                            o.condition_on_previous_text ? 1 : 0, o.temperature};
        std::vector<Segment> out;
        char error[512] = {0};
        const int rc = plugin_->transcribe(handle_, samples.data(), samples.size(), &options, collect, &out, error,
                                           sizeof error - 1);
        if (rc != 0) throw std::runtime_error(error[0] ? error : "the local speech engine failed to decode");
        return out;
    }

private:
    std::shared_ptr<Plugin> plugin_;
    void* handle_;
};

class PluginEngine final : public SpeechEngine {
public:
    explicit PluginEngine(std::shared_ptr<Plugin> plugin) : plugin_(std::move(plugin)) {}
    bool available() override { return plugin_->available() != ORVANE_SPEECH_UNAVAILABLE; }
    bool uses_hub_models() override { return plugin_->available() == ORVANE_SPEECH_HUB_MODELS; }
    std::shared_ptr<SpeechModel> load(const std::string& name, const std::string& dir, int threads, bool int8) override {
        char error[512] = {0};
        void* handle = plugin_->load(name.c_str(), dir.c_str(), threads, int8 ? 1 : 0, error, sizeof error - 1);
        if (!handle) throw std::runtime_error(error[0] ? error : "the local speech engine could not load the model");
        return std::make_shared<PluginModel>(plugin_, handle);
    }
    std::string describe() override {
        char text[256] = {0};
        if (!plugin_->describe || plugin_->describe(text, sizeof text - 1) != 0) return {};
        return text;
    }

private:
    std::shared_ptr<Plugin> plugin_;
};

}  // namespace

std::shared_ptr<SpeechEngine> load_speech_plugin(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<SpeechEngine> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::string why;
    auto library = os::dynamic_libraries().open(path, &why);
    if (!library) return fail(why);
    auto plugin = std::make_shared<Plugin>();
    const auto version = entry<orvane_speech_api_version_fn>(*library, "orvane_speech_api_version");
    plugin->available = entry<orvane_speech_available_fn>(*library, "orvane_speech_available");
    plugin->load = entry<orvane_speech_load_fn>(*library, "orvane_speech_load");
    plugin->transcribe = entry<orvane_speech_transcribe_fn>(*library, "orvane_speech_transcribe");
    plugin->free = entry<orvane_speech_free_fn>(*library, "orvane_speech_free");
    plugin->describe = entry<orvane_speech_describe_fn>(*library, "orvane_speech_describe");
    if (!version || !plugin->available || !plugin->load || !plugin->transcribe || !plugin->free)
        return fail("the plug-in lacks an entry point");
    if (version() != ORVANE_SPEECH_API_VERSION) return fail("the plug-in speaks another interface version");
    plugin->library = std::move(library);
    return std::make_shared<PluginEngine>(std::move(plugin));
}

std::string default_speech_plugin_path(const std::string& program_dir) {
    return QDir(QString::fromStdString(program_dir))
        .filePath(QString::fromStdString(os::dynamic_libraries().file_name(kSpeechPluginName)))
        .toStdString();
}

bool install_local_speech_engine(const std::string& program_dir) {
    std::string why;
    auto engine = load_speech_plugin(default_speech_plugin_path(program_dir), &why);
    if (!engine) {
        log::info("Local speech engine: none (no usable plug-in beside the program)");
        return false;
    }
    set_speech_engine(std::move(engine));
    log::info("Local speech engine: plug-in loaded");
    return true;
}

}  // namespace orvane::dictation
