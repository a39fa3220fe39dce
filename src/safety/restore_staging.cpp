#include "safety/restore_staging.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/store_files.h"
#include "oslayer/os.h"
#include "oslayer/process.h"
#include "oslayer/process_life.h"
#include "safety/data_backup.h"
#include "safety/encrypted_backup.h"

namespace orvane::safety::restore_staging {

namespace fs = std::filesystem;

namespace {

fs::path files_dir(const std::string& base_dir) { return fs::path(pending_dir(base_dir)) / FILES_DIR; }
fs::path manifest_path(const std::string& base_dir) { return fs::path(pending_dir(base_dir)) / MANIFEST; }

// The manifest written whole: a ".tmp" sibling, flushed, forced to disk and
// renamed over it.
void write_manifest(const std::string& base_dir, const json& manifest) {
    write_file_atomic(manifest_path(base_dir).string(), manifest.dump(2));
}

std::int64_t own_pid() {
    if (os::System* s = os::platform().system) return s->process_id();
    return 0;
}

double start_of(std::int64_t pid) {
    try {
        if (auto t = os::process_life().start_time(pid)) return *t;
    } catch (...) {
        log_caught("restore staging: the process start");
    }
    return 0.0;
}

// Whether the program that staged the restore has gone.
bool staging_copy_gone(const json& manifest, double wait_seconds) {
    std::int64_t pid = 0;
    if (auto it = manifest.find("pid"); it != manifest.end() && it->is_number()) {
        const double v = it->get<double>();
        if (v >= 1 && v < 9.0e15) pid = static_cast<std::int64_t>(v);
    }
    if (pid <= 0 || pid == own_pid()) return true;
    os::ProcessLife* life = &os::process_life();
    try {
        double recorded = 0.0;
        if (auto it = manifest.find("pid_started"); it != manifest.end() && it->is_number())
            recorded = it->get<double>();
        if (recorded != 0.0)
            if (auto started = life->start_time(pid); started && std::abs(*started - recorded) > kPidStartTolerance)
                return true;  // the id belongs to another program now
        return life->wait_exit(pid, std::max(0.0, wait_seconds)) != os::ProcessWait::TimedOut;
    } catch (...) {
        log_caught("restore staging: waiting for the closing copy");
        return true;
    }
}

std::string local_stamp() { return local_now().toString(QStringLiteral("yyyy-MM-dd_HHmmss")).toStdString(); }

// A free folder name under backups/data for the stamp and suffix.
fs::path free_folder(const fs::path& root, const std::string& name) {
    fs::path candidate = root / name;
    std::error_code ec;
    for (int i = 2; fs::exists(candidate, ec); ++i) candidate = root / (name + "-" + std::to_string(i));
    return candidate;
}

// The copy of the current files the restore is about to replace, laid out
// like a snapshot; empty text when none of them exists.
std::string make_safety_copy(const std::string& base_dir, const std::string& data_dir,
                             const std::vector<std::string>& names) {
    std::vector<std::pair<fs::path, fs::path>> present;  // current file, place in the copy
    std::error_code ec;
    for (const std::string& name : names) {
        const fs::path current = store_path(name, data_dir);
        if (!fs::is_regular_file(current, ec)) continue;
        const bool root_store =
            std::find(ROOT_STORES.begin(), ROOT_STORES.end(), std::string_view(name)) != ROOT_STORES.end();
        present.emplace_back(current, root_store ? fs::path(name) : fs::path("data") / name);
    }
    if (present.empty()) return {};
    const fs::path root = fs::path(base_dir) / kSnapshotRoot;
    if (!make_private_folder(root.string())) throw std::runtime_error("the safety copy's folder cannot be made");
    const fs::path folder = free_folder(root, local_stamp() + kBeforeRestoreSuffix);
    if (!make_private_folder((folder / "data").string()))
        throw std::runtime_error("the safety copy's folder cannot be made");
    for (const auto& [current, rel] : present) {
        const fs::path target = folder / rel;
        fs::copy_file(current, target, fs::copy_options::overwrite_existing);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        const auto when = fs::last_write_time(current, ec);
        if (!ec) fs::last_write_time(target, when, ec);
    }
    return folder.string();
}

std::vector<std::string> manifest_names(const json& manifest) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const json& entry : manifest["files"])
        if (entry.is_string() && is_restorable(entry.get<std::string>()) && seen.insert(entry.get<std::string>()).second)
            names.push_back(entry.get<std::string>());
    return names;
}

std::string text_field(const json& manifest, const char* key) {
    const auto it = manifest.find(key);
    return it != manifest.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int failures_of(const json& manifest) {
    const auto it = manifest.find("failures");
    return it != manifest.end() && it->is_number_integer() ? std::max(0, it->get<int>()) : 0;
}

// The short kind of a failure for the log (never a file's content).
std::string kind_of(const std::exception& e) {
    if (dynamic_cast<const fs::filesystem_error*>(&e)) return "filesystem_error";
    if (dynamic_cast<const std::system_error*>(&e)) return "system_error";
    return os::current_exception_type();
}

}  // namespace

std::string pending_dir(const std::string& base_dir) { return (fs::path(base_dir) / PENDING_DIR).string(); }

std::optional<json> read_manifest(const std::string& base_dir) {
    const StoreFile file = read_plain_file(manifest_path(base_dir).string(), 1u << 20);
    if (file.state != FileState::Plain) return std::nullopt;
    json manifest = json::parse(file.text, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) return std::nullopt;
    const auto it = manifest.find("files");
    if (it == manifest.end() || !it->is_array()) return std::nullopt;
    return manifest;
}

std::vector<std::string> pending(const std::string& base_dir) {
    const auto manifest = read_manifest(base_dir);
    return manifest ? manifest_names(*manifest) : std::vector<std::string>{};
}

bool discard(const std::string& base_dir) {
    const fs::path dir = pending_dir(base_dir);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dir, ec))) return false;
    fs::remove_all(dir, ec);
    return true;
}

std::vector<std::string> stage(const std::string& zip_path, const std::string& base_dir,
                               const std::string& password) {
    // Every check of the backup happens here, before anything is touched.
    const std::map<std::string, std::string> stores = read_backup(zip_path, password);
    // The backup chosen last wins over one staged earlier and never applied.
    discard(base_dir);
    std::vector<std::string> names;
    try {
        const fs::path files = files_dir(base_dir);
        if (!make_private_folder(files.string())) throw std::runtime_error("the staging folder cannot be made");
        for (const auto& [name, text] : stores) {
            write_text_atomic((files / name).string(), text);
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        const std::int64_t pid = own_pid();
        // The staging counts only once this is written, after its last file.
        write_manifest(base_dir, json{{"version", MANIFEST_VERSION},
                                      {"state", "staged"},
                                      {"files", names},
                                      {"staged_at", now()},
                                      {"pid", pid},
                                      {"pid_started", pid > 0 ? start_of(pid) : 0.0}});
    } catch (...) {
        discard(base_dir);
        throw;
    }
    log::infof("restore staged: %d store(s), applied at the next start", static_cast<int>(names.size()));
    return names;
}

std::optional<ApplyResult> apply_pending(const std::string& base_dir, const std::string& data_dir_in,
                                         double wait_seconds) {
    const std::string data_dir = data_dir_in.empty() ? (fs::path(base_dir) / "data").string() : data_dir_in;
    std::optional<json> manifest = read_manifest(base_dir);
    if (!manifest) {
        if (discard(base_dir)) log::info("restore: an unfinished staging was removed");
        return std::nullopt;
    }
    const std::vector<std::string> names = manifest_names(*manifest);
    ApplyResult result;
    result.files = names;
    result.failures = failures_of(*manifest);
    if (!staging_copy_gone(*manifest, wait_seconds)) {
        log::info("restore waiting: the Orvane that staged it is still closing; trying again at the next start");
        result.status = WAITING;
        return result;
    }
    result.safety_dir = text_field(*manifest, "safety");
    try {
        // Every staged file is read before anything is replaced.
        std::vector<std::pair<std::string, std::string>> texts;
        for (const std::string& name : names) {
            const std::string path = (files_dir(base_dir) / name).string();
            const StoreFile file = read_store_file(path);
            if (file.state == FileState::Decrypted && file.text.empty())
                throw std::runtime_error(name + " could not be read back");
            if (file.state != FileState::Plain && file.state != FileState::Decrypted)
                throw std::runtime_error(name + " could not be read back");
            texts.emplace_back(name, file.text);
        }
        if (text_field(*manifest, "state") != "applying") {
            result.safety_dir = make_safety_copy(base_dir, data_dir, names);
            (*manifest)["state"] = "applying";
            (*manifest)["safety"] = result.safety_dir;
            write_manifest(base_dir, *manifest);
        }
        if (!make_private_folder(data_dir)) throw std::runtime_error("the data folder cannot be made");
        for (const auto& [name, text] : texts) write_text_atomic(store_path(name, data_dir), text);
    } catch (const std::exception& e) {
        log::warningf("restore failed part way (%s); the staged copies are kept and go back in at the next start",
                      kind_of(e));
        result.status = FAILED;
        result.failures += 1;
        try {
            (*manifest)["failures"] = result.failures;
            write_manifest(base_dir, *manifest);
        } catch (...) {
            // The count only decides when the report offers to set it aside.
        }
        return result;
    }
    discard(base_dir);
    log::infof("restore applied: %d store(s) put back", static_cast<int>(names.size()));
    result.status = APPLIED;
    return result;
}

std::optional<std::string> set_aside(const std::string& base_dir) {
    const fs::path from = pending_dir(base_dir);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) return std::nullopt;
    const fs::path root = fs::path(base_dir) / kSnapshotRoot;
    if (!make_private_folder(root.string())) return std::nullopt;
    const fs::path to = free_folder(root, local_stamp() + kSetAsideSuffix);
    fs::rename(from, to, ec);
    if (ec) {
        log::warningf("restore: the waiting backup could not be set aside: %s", ec.message());
        return std::nullopt;
    }
    log::info("restore: the waiting backup was set aside");
    return to.string();
}

std::vector<std::string> relaunch_command() {
    std::string exe = os::executable_path();
    return {exe, RELAUNCH_FLAG};
}

bool relaunch(const Starter& start) {
    const std::vector<std::string> argv = relaunch_command();
    const std::string folder = fs::path(argv.front()).parent_path().string();
    std::string error;
    bool started = false;
    try {
        if (argv.front().empty()) {
            error = "the program's own file was not found";
        } else if (start) {
            started = start(argv, folder, &error);
        } else {
            started = os::process_life().start_detached(argv, folder, &error);
        }
    } catch (...) {
        error = os::current_exception_type();
    }
    if (!started) log::warningf("could not start Orvane again to finish a restore: %s", error);
    return started;
}

}  // namespace orvane::safety::restore_staging
