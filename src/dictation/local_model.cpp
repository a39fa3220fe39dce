#include "dictation/local_model.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::dictation {

namespace {

std::mutex& model_lock() {
    static auto* m = new std::mutex();
    return *m;
}
std::map<std::string, std::shared_ptr<SpeechModel>>& model_cache() {
    static auto* c = new std::map<std::string, std::shared_ptr<SpeechModel>>();
    return *c;
}

QString env(const char* name) { return qEnvironmentVariable(name).trimmed(); }

// The repository folders a model name may live in, the distilled one first.
std::vector<std::string> repositories(const std::string& name) {
    std::vector<std::string> out;
    const std::string distil = "distil-";
    if (name.rfind(distil, 0) == 0) out.push_back("models--Systran--faster-distil-whisper-" + name.substr(distil.size()));
    out.push_back("models--Systran--faster-whisper-" + name);
    return out;
}

}  // namespace

std::string resolve_whisper_model_name(const ConfigManager* config) {
    if (!config) return DEFAULT_WHISPER_MODEL;
    const std::string name = trim(settings::voice_whisper_model.get(*config));
    return name.empty() ? std::string(DEFAULT_WHISPER_MODEL) : name;
}

int decode_threads_for(int logical) {
    if (logical <= 0) logical = 4;
    return std::max(2, std::min(8, logical / 2));
}

int decode_threads() { return decode_threads_for(static_cast<int>(std::thread::hardware_concurrency())); }

std::string hub_cache_dir() {
    if (const QString c = env("HF_HUB_CACHE"); !c.isEmpty()) return c.toStdString();
    if (const QString h = env("HF_HOME"); !h.isEmpty()) return QDir(h).filePath("hub").toStdString();
    if (const QString x = env("XDG_CACHE_HOME"); !x.isEmpty()) return QDir(x).filePath("huggingface/hub").toStdString();
    return QDir(QDir::homePath()).filePath(".cache/huggingface/hub").toStdString();
}

std::string model_snapshot_dir(const std::string& raw_name) {
    const std::string name = trim(raw_name);
    if (name.empty()) return {};
    const QDir cache(QString::fromStdString(hub_cache_dir()));
    for (const std::string& repo : repositories(name)) {
        const QDir snapshots(cache.filePath(QString::fromStdString(repo) + "/snapshots"));
        if (!snapshots.exists()) continue;
        for (const QString& entry : snapshots.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString folder = snapshots.filePath(entry);
            if (QFileInfo(QDir(folder).filePath("model.bin")).isFile()) return folder.toStdString();
        }
    }
    return {};
}

bool model_is_downloaded(const std::string& name) { return !model_snapshot_dir(name).empty(); }

std::shared_ptr<SpeechModel> get_whisper_model(const ConfigManager* config) {
    return get_model(resolve_whisper_model_name(config));
}

std::shared_ptr<SpeechModel> get_model(const std::string& name) {
    auto engine = speech_engine();
    if (!engine || !local_engine_available()) return nullptr;
    std::lock_guard lock(model_lock());
    auto& cache = model_cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string dir;
    if (engine->uses_hub_models()) {
        dir = model_snapshot_dir(name);
        if (dir.empty()) {
            log::infof("Local speech model %s: no model (not in the model cache)", name);
            return nullptr;
        }
    }
    auto model = engine->load(name, dir, decode_threads(), true);
    if (!model) throw std::runtime_error("the local speech engine loaded no model");
    cache[name] = model;
    return model;
}

void prewarm_whisper(const ConfigManager* config) { prewarm_model(resolve_whisper_model_name(config)); }

void prewarm_model(const std::string& name) {
    try {
        get_model(name);
    } catch (...) {
        log::warning("Local speech model could not be loaded");
    }
}

bool local_model_is_loaded(const ConfigManager* config) {
    const std::string name = resolve_whisper_model_name(config);
    std::lock_guard lock(model_lock());
    return model_cache().count(name) > 0;
}

void clear_model_cache() {
    std::lock_guard lock(model_lock());
    model_cache().clear();
}

}  // namespace orvane::dictation
