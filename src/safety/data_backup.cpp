#include "safety/data_backup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "core/log.h"
#include "core/backup_settings.h"
#include "core/store_files.h"
#include "safety/data_export.h"

namespace orvane::safety {

namespace fs = std::filesystem;

namespace {

// Every secret key taken out, wherever it stands.
json without_secrets(const json& data) {
    if (data.is_object()) {
        json out = json::object();
        for (auto it = data.begin(); it != data.end(); ++it)
            if (!is_secret_key(it.key())) out[it.key()] = without_secrets(it.value());
        return out;
    }
    if (data.is_array()) {
        json out = json::array();
        for (const json& e : data) out.push_back(without_secrets(e));
        return out;
    }
    return data;
}

void write_private(const fs::path& dst, const std::string& bytes) {
    std::ofstream out(dst, std::ios::binary | std::ios::trunc);
    if (!out) throw std::system_error(errno, std::generic_category(), "cannot be written");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::system_error(errno, std::generic_category(), "cannot be written");
}

// One copy, keeping the source's modification time.  config.json goes in
// without its secrets; a config.json that is not JSON is left out rather
// than copied with whatever it holds.
void copy_one(const fs::path& src, const fs::path& dst, bool is_config) {
    const auto mtime = fs::last_write_time(src);  // throws for a file that went away
    if (is_config) {
        std::ifstream in(src, std::ios::binary);
        if (!in) throw std::system_error(errno, std::generic_category(), "cannot be read");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const json parsed = json::parse(text, nullptr, false);
        if (parsed.is_discarded())
            throw std::runtime_error("is not readable JSON, so it was left out to keep its secrets out");
        write_private(dst, without_secrets(parsed).dump(2, ' ', true));
    } else {
        fs::copy_file(src, dst, fs::copy_options::overwrite_existing);
    }
    std::error_code ec;
    fs::permissions(dst, fs::perms::owner_read | fs::perms::owner_write, ec);
    fs::last_write_time(dst, mtime, ec);
}

void prune(const fs::path& root) {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> folders;
    fs::directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_directory(fec)) continue;
        const auto t = it->last_write_time(fec);
        folders.emplace_back(fec ? fs::file_time_type::min() : t, it->path());
    }
    if (ec) return;  // the next run tries again
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = kSnapshotKeep; i < folders.size(); ++i) {
        std::error_code rec;
        fs::remove_all(folders[i].second, rec);
    }
}

}  // namespace

std::optional<std::string> snapshot_all_stores(const std::string& base_dir, const BeforeCopy& before_copy) {
    const fs::path base(base_dir);
    const fs::path root = base / kSnapshotRoot;
    if (!make_private_folder(root.string())) throw std::runtime_error("the snapshot folder cannot be made");
    const std::string stamp = local_now().toString(QStringLiteral("yyyy-MM-dd_HHmmss")).toStdString();
    const fs::path folder = root / stamp;

    std::vector<std::string> present;
    std::error_code ec;
    for (std::string_view rel : kSnapshotFiles)
        if (fs::exists(base / fs::path(std::string(rel)), ec)) present.emplace_back(rel);
    if (present.empty()) return std::nullopt;
    if (!make_private_folder(folder.string())) throw std::runtime_error("the snapshot folder cannot be made");

    std::vector<std::string> errors;
    for (const std::string& rel : present) {
        const fs::path src = base / fs::path(rel);
        const fs::path dst = folder / fs::path(rel);
        try {
            if (before_copy) before_copy(src.string());
            if (dst.has_parent_path() && dst.parent_path() != folder &&
                !make_private_folder(dst.parent_path().string()))
                throw std::runtime_error("its folder cannot be made");
            copy_one(src, dst, rel == "config.json");
        } catch (const fs::filesystem_error& e) {
            errors.push_back(fs::path(src).make_preferred().string() + " -> " +
                             fs::path(dst).make_preferred().string() + ": " + e.code().message());
        } catch (const std::exception& e) {
            errors.push_back(fs::path(src).make_preferred().string() + " -> " +
                             fs::path(dst).make_preferred().string() + ": " + e.what());
        }
    }
    if (!errors.empty()) {
        std::string text;
        for (std::size_t i = 0; i < errors.size(); ++i) text += (i ? "\n" : "") + errors[i];
        try {
            write_private(folder / kSnapshotErrors, text);
        } catch (...) {
            // The snapshot stands without its note.
        }
        log::infof("Data snapshot: %d file(s) could not be copied", static_cast<int>(errors.size()));
    }
    prune(root);
    return folder.string();
}

std::optional<std::string> maybe_run_weekly_snapshot(const std::string& base_dir, ConfigManager& config) {
    const double started = now();
    double last = 0;
    try {
        last = settings::last_data_backup_at.get(config);
    } catch (...) {
        last = 0;
    }
    if (started - last < kSnapshotIntervalSeconds) return std::nullopt;
    std::optional<std::string> folder = snapshot_all_stores(base_dir);
    try {
        settings::last_data_backup_at.set(config, started);
    } catch (...) {
        // The next launch simply looks again.
    }
    return folder;
}

}  // namespace orvane::safety
