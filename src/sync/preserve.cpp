#include "sync/preserve.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "core/caught.h"
#include "core/log.h"
#include "core/store_document.h"
#include "core/store_files.h"

namespace orvane::sync {

namespace {

constexpr const char* kUnreadable = "sync: kept unknown fields unreadable (%s); starting with none";
constexpr const char* kNotMoved = "sync: kept unknown fields left as they are and not written this run";

// A value JSON cannot hold (a number that is not finite) becomes its text.
json writable(const json& v) {
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return json(std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf"));
        return v;
    }
    if (v.is_object()) {
        json out = json::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = writable(it.value());
        return out;
    }
    if (v.is_array()) {
        json out = json::array();
        for (const json& e : v) out.push_back(writable(e));
        return out;
    }
    return v;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

PreservedFields::PreservedFields(std::string file_path) : path_(std::move(file_path)) { load(); }

void PreservedFields::load() {
    std::lock_guard lock(mu_);
    kinds_ = json::object();
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    if (file.state == FileState::Undecryptable) {
        // The store-file layer moves it aside at the next write; until then
        // it stays where it is, in case the key comes back.
        log::warningf(kUnreadable, "cannot be decrypted");
        return;
    }
    const LeftOutWatch repeated;  // a key written twice
    json doc;
    try {
        doc = store_document(file);
        records_member(doc, "kinds", json::value_t::object);  // a file without them lost them
    } catch (const std::exception& e) {
        log::warningf(kUnreadable, e.what());
        if (set_aside_bad(path_).empty()) {
            frozen_ = true;
            log::warning(kNotMoved);
        }
        return;
    }
    // Whatever the file holds beyond {"version": 1, "kinds": {kind: {id:
    // fields}}} (a kind or a record that is no mapping, an empty record, a
    // key of its own) is left out, and the next save keeps the file as it
    // was aside first.
    copy_first_ = repeated.any();
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!(it.key() == "kinds" || (it.key() == "version" && it.value() == json(1)))) copy_first_ = true;
    const json kinds = doc.value("kinds", json::object());
    if (!kinds.is_object()) {
        copy_first_ = true;
        return;
    }
    for (auto k = kinds.begin(); k != kinds.end(); ++k) {
        if (!k.value().is_object()) {
            copy_first_ = true;
            continue;
        }
        json records = json::object();
        for (auto r = k.value().begin(); r != k.value().end(); ++r) {
            if (r.value().is_object() && !r.value().empty()) records[r.key()] = r.value();
            else copy_first_ = true;
        }
        if (!records.empty()) kinds_[k.key()] = std::move(records);
        else copy_first_ = true;
    }
}

void PreservedFields::save_locked() {
    if (frozen_) return;
    if (kinds_.empty() && !file_exists(path_)) return;  // no empty file is made
    if (copy_first_) {
        if (!keep_copy_of(path_).ok) {
            frozen_ = true;
            log::warning(kNotMoved);
            return;
        }
        copy_first_ = false;
    }
    try {
        const std::string folder = QFileInfo(QString::fromStdString(path_)).absolutePath().toStdString();
        make_private_folder(folder);
        write_text_atomic(path_, dump(json{{"version", 1}, {"kinds", writable(kinds_)}}, 2, false));
    } catch (...) {
        // The fields stay in memory; the next change writes them again.
        log_caught("sync: writing the kept unknown fields");
    }
}

json PreservedFields::extras(const std::string& kind, const std::string& record_id) const {
    std::lock_guard lock(mu_);
    const auto k = kinds_.find(kind);
    if (k == kinds_.end()) return json::object();
    const auto r = k->find(record_id);
    return r == k->end() ? json::object() : *r;
}

json PreservedFields::merge_into(const std::string& kind, const std::string& record_id, json payload) {
    if (!payload.is_object()) return payload;
    std::lock_guard lock(mu_);
    const auto k = kinds_.find(kind);
    if (k == kinds_.end()) return payload;
    const auto r = k->find(record_id);
    if (r == k->end()) return payload;
    json kept = *r;
    bool dropped = false;
    for (auto it = kept.begin(); it != kept.end();) {
        if (payload.contains(it.key())) {
            it = kept.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    if (dropped) {
        if (kept.empty()) {
            k->erase(record_id);
            if (k->empty()) kinds_.erase(kind);
        } else {
            *r = kept;
        }
        save_locked();
    }
    for (auto it = kept.begin(); it != kept.end(); ++it) payload[it.key()] = it.value();
    return payload;
}

void PreservedFields::remember(const std::string& kind, const std::string& record_id, const json& extras) {
    if (kind.empty() || record_id.empty()) return;
    json fresh = json::object();
    if (extras.is_object())
        for (auto it = extras.begin(); it != extras.end(); ++it)
            if (!it.key().empty()) fresh[it.key()] = it.value();
    std::lock_guard lock(mu_);
    auto k = kinds_.find(kind);
    const bool held = k != kinds_.end() && k->contains(record_id);
    if (held && (*k)[record_id] == fresh) return;
    if (fresh.empty()) {
        if (!held) return;
        k->erase(record_id);
        if (k->empty()) kinds_.erase(kind);
        save_locked();
        return;
    }
    if (k == kinds_.end()) {
        kinds_[kind] = json::object();
        k = kinds_.find(kind);
    }
    // Removed and put back last, so it counts as the newest.
    if (held) k->erase(record_id);
    (*k)[record_id] = std::move(fresh);
    while (k->size() > MAX_RECORDS_PER_KIND) k->erase(k->begin());
    save_locked();
}

void PreservedFields::forget(const std::string& kind, const std::string& record_id) {
    std::lock_guard lock(mu_);
    const auto k = kinds_.find(kind);
    if (k == kinds_.end() || !k->contains(record_id)) return;
    k->erase(record_id);
    if (k->empty()) kinds_.erase(kind);
    save_locked();
}

std::size_t PreservedFields::count(const std::string& kind) const {
    std::lock_guard lock(mu_);
    const auto k = kinds_.find(kind);
    return k == kinds_.end() ? 0 : k->size();
}

// ------------------------------------------------------------------ the cache

namespace {

struct Cache {
    std::mutex mu;
    std::map<std::string, std::shared_ptr<PreservedFields>> by_folder;
};

Cache& preserved_by_folder() {
    static Cache c;
    return c;
}

}  // namespace

std::shared_ptr<PreservedFields> store_for(const std::string& store_path) {
    if (store_path.empty()) return nullptr;
    const QString folder = QDir::cleanPath(QFileInfo(QString::fromStdString(store_path)).absolutePath());
#ifdef _WIN32
    const std::string key = QDir::fromNativeSeparators(folder).toLower().toStdString();
#else
    const std::string key = folder.toStdString();
#endif
    Cache& c = preserved_by_folder();
    std::lock_guard lock(c.mu);
    auto& slot = c.by_folder[key];
    if (!slot)
        slot = std::make_shared<PreservedFields>(
            QDir(folder).filePath(QString::fromLatin1(PRESERVE_FILENAME)).toStdString());
    return slot;
}

void reset_cache() {
    Cache& c = preserved_by_folder();
    std::lock_guard lock(c.mu);
    c.by_folder.clear();
}

}  // namespace orvane::sync
