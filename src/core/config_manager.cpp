#include "core/config_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "core/defaults.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane {

namespace {

constexpr const char* kSaveFailed = "Config save failed (%s); changes are only in-memory this session";

// Adds every default key missing from the tree, recursing into mappings that
// are mappings on both sides.  Never removes or overwrites a stored key.
void merge_defaults(json& tree, const json& defaults) {
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        auto found = tree.find(it.key());
        if (found == tree.end()) {
            tree[it.key()] = it.value();
        } else if (found->is_object() && it.value().is_object()) {
            merge_defaults(*found, it.value());
        }
    }
}

}  // namespace

struct ConfigManager::Impl {
    std::string path;
    json tree = json::object();
    mutable std::recursive_mutex mu;
    bool saves_off = false;
    bool hotkey_moved = false;
};

ConfigManager::ConfigManager(std::optional<std::string> path) : d_(new Impl) {
    d_->path = path ? *path : std::string();
    bool existed = false;
    QFile f(QString::fromStdString(d_->path));
    if (!d_->path.empty() && f.exists()) {
        std::string error;
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            f.close();
            const std::string text = trim(bytes.toStdString());
            if (!text.empty()) {
                json parsed = parse_or_discarded(text);
                if (parsed.is_object()) {
                    d_->tree = std::move(parsed);
                    existed = true;
                } else {
                    error = parsed.is_discarded() ? "invalid JSON" : "top level is not an object";
                }
            }
        } else {
            error = f.errorString().toStdString();
        }
        if (!error.empty()) {
            log::warningf("Config file unreadable (%s); backing up to .bad and using defaults", error);
            const QString bad = QString::fromStdString(d_->path + ".bad");
            QFile::remove(bad);
            QFile::rename(QString::fromStdString(d_->path), bad);
        }
    }
    if (!existed) d_->tree = default_config();
    merge_defaults(d_->tree, default_config());
    if (!existed) save();
}

ConfigManager::~ConfigManager() { delete d_; }

json ConfigManager::get(KeyPath path, const json& def) const {
    std::lock_guard lock(d_->mu);
    const json* node = &d_->tree;
    for (std::string_view key : path) {
        if (!node->is_object()) return def;
        auto it = node->find(key);
        if (it == node->end()) return def;
        node = &*it;
    }
    return *node;
}

json ConfigManager::setting(std::string_view key, const json& def) const {
    return get({"settings", key}, def);
}

void ConfigManager::set(KeyPath path, json value) {
    if (path.size() == 0) throw std::invalid_argument("ConfigManager::set needs a key");
    {
        std::lock_guard lock(d_->mu);
        json* node = &d_->tree;
        std::size_t i = 0;
        for (std::string_view key : path) {
            if (!node->is_object())
                throw std::runtime_error("configuration level is not a mapping: " + std::string(key));
            if (++i == path.size()) {
                (*node)[std::string(key)] = std::move(value);
                break;
            }
            auto it = node->find(key);
            if (it == node->end()) it = node->emplace(std::string(key), json::object()).first;
            node = &*it;
        }
    }
    save();
}

json ConfigManager::data() const {
    std::lock_guard lock(d_->mu);
    return d_->tree;
}

void ConfigManager::update(const std::function<void(json& tree)>& fn) {
    {
        std::lock_guard lock(d_->mu);
        fn(d_->tree);
    }
    save();
}

void ConfigManager::save() {
    std::lock_guard lock(d_->mu);
    if (d_->saves_off || d_->path.empty()) return;
    try {
        const QString path = QString::fromStdString(d_->path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        const std::string text = dump(d_->tree, 2, true);
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error(out.errorString().toStdString());
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(text.data(), static_cast<qint64>(text.size()));
        if (!out.commit()) throw std::runtime_error(out.errorString().toStdString());
    } catch (const std::exception& e) {
        log::warningf(kSaveFailed, e.what());
    }
}

void ConfigManager::stop_saving() {
    std::lock_guard lock(d_->mu);
    d_->saves_off = true;
}

std::string ConfigManager::get_api_key() { return get_str(get({}), "api_key"); }

void ConfigManager::set_api_key(const std::string& key) { set({"api_key"}, trim(key)); }

bool ConfigManager::dictation_hotkey_moved() const {
    std::lock_guard lock(d_->mu);
    return d_->hotkey_moved;
}

const std::string& ConfigManager::path() const { return d_->path; }

}  // namespace orvane
