#include "safety/local_wipe.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

#include "core/caught.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/store_files.h"
#include "core/text.h"
#include "oslayer/os.h"
#include "oslayer/process.h"
#include "safety/encrypted_backup.h"

namespace orvane::safety::local_wipe {

namespace fs = std::filesystem;

namespace {


// Removes one file; whether it existed and went.
bool remove_file(const fs::path& path) {
    std::error_code ec;
    const auto st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return false;
    if (fs::remove(path, ec)) return true;
    if (ec) log::warningf("wipe: could not delete %s: %s", path.filename().string(), ec.message());
    return false;
}

// Removes a folder with everything inside; whether it was there and is gone.
bool remove_folder(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec))) return false;
    fs::remove_all(path, ec);
    if (ec) log::warningf("wipe: could not delete %s: %s", path.filename().string(), ec.message());
    return !fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

std::vector<std::string> stored_usernames(const std::string& service) {
    try {
        if (os::CredentialStore* store = os::platform().credentials)
            if (auto users = store->users(service)) return *users;
    } catch (...) {
        log_caught("wipe: listing the credential store");
    }
    return {};
}

std::vector<Target> credential_targets(const json& config_data, const UserLister& lister) {
    const std::string vardenne(kVardenneService);
    std::vector<Target> targets{
        {vardenne, std::string(kApiKeyUser)},
        {vardenne, kBackupPasswordUser},
        {kDataKeyService, kDataKeyUser},
        {std::string(kSessionService), std::string(kSessionTokenUser)},
    };
    std::vector<std::string> ids;
    std::set<std::string> seen;
    const auto add = [&](const std::string& id) {
        if (!id.empty() && seen.insert(id).second) ids.push_back(id);
    };
    const json& data = config_data.is_object() ? config_data : json::object();
    if (auto state = data.find("state"); state != data.end() && state->is_object())
        if (auto list = state->find("local_clients"); list != state->end() && list->is_array())
            for (const json& entry : *list)
                if (entry.is_object())
                    if (auto id = entry.find("id"); id != entry.end() && id->is_string()) add(trim(id->get<std::string>()));
    if (auto map = data.find("local_client_tokens"); map != data.end() && map->is_object())
        for (auto it = map->begin(); it != map->end(); ++it) add(it.key());
    std::vector<std::string> held;
    try {
        held = lister ? lister(vardenne) : stored_usernames(vardenne);
    } catch (...) {
        log_caught("wipe: listing the credential store");
    }
    for (const std::string& user : held)
        if (user.size() > kClientPrefix.size() && user.rfind(kClientPrefix, 0) == 0)
            add(user.substr(kClientPrefix.size()));
    for (const std::string& id : ids) targets.emplace_back(vardenne, std::string(kClientPrefix) + id);
    return targets;
}

int delete_credentials(const json& config_data, os::CredentialStore* backend, const UserLister& lister) {
    if (!backend) backend = os::platform().credentials;
    if (!backend) return 0;
    try {
        if (!backend->available()) return 0;
    } catch (...) {
        return 0;
    }
    int held = 0;
    for (const auto& [service, user] : credential_targets(config_data, lister)) {
        bool had = false;
        try {
            const os::CredResult got = backend->get(service, user);
            had = got.ok() && !got.value.empty();
        } catch (...) {
            had = false;
        }
        try {
            backend->remove(service, user);
        } catch (...) {
            // A missing entry and a refusal alike: the next target goes on.
        }
        if (had) ++held;
    }
    return held;
}

int delete_files(const std::string& root, const std::string& models_root) {
    const fs::path base(root);
    int gone = 0;
    for (std::string_view name : ROOT_FILES) {
        if (remove_file(base / std::string(name))) ++gone;
        if (remove_file(base / (std::string(name) + ".tmp"))) ++gone;
    }
    for (std::string_view name : CONFIG_COPIES)
        if (remove_file(base / std::string(name))) ++gone;
    for (std::string_view name : ROOT_DIRS)
        if (remove_folder(base / fs::path(std::string(name)))) ++gone;
    if (!models_root.empty() && remove_folder(models_root)) ++gone;
    return gone;
}

WipeResult wipe(const std::string& root, const json& config_data, const std::string& models_root,
                os::CredentialStore* backend, const UserLister& lister) {
    WipeResult r;
    r.files = delete_files(root, models_root);
    r.credentials = delete_credentials(config_data, backend, lister);
    log::infof("wipe: %d file(s) or folder(s) and %d credential(s) deleted", r.files, r.credentials);
    return r;
}

Remaining remaining(const std::string& root, const json& config_data, const std::string& models_root,
                    os::CredentialStore* backend, const UserLister& lister) {
    Remaining left;
    const fs::path base(root);
    std::error_code ec;
    const auto there = [&](const fs::path& p) { return fs::exists(fs::symlink_status(p, ec)); };
    for (std::string_view name : ROOT_FILES)
        for (const std::string& f : {std::string(name), std::string(name) + ".tmp"})
            if (there(base / f)) left.files.push_back(f);
    for (std::string_view name : CONFIG_COPIES)
        if (there(base / std::string(name)) &&
            std::find(left.files.begin(), left.files.end(), std::string(name)) == left.files.end())
            left.files.emplace_back(name);
    for (std::string_view name : ROOT_DIRS)
        if (there(base / fs::path(std::string(name)))) left.files.emplace_back(name);
    if (!models_root.empty() && there(models_root)) left.files.push_back(models_root);
    if (!backend) backend = os::platform().credentials;
    try {
        if (backend && backend->available())
            for (const Target& t : credential_targets(config_data, lister)) {
                const os::CredResult got = backend->get(t.first, t.second);
                if (got.ok() && !got.value.empty()) left.credentials.push_back(t);
            }
    } catch (...) {
        log_caught("wipe: checking the credential store");
    }
    return left;
}

std::optional<WipeResult> run_final_pass(const FinalPass& pass) {
    try {
        return wipe(pass.root, pass.config_data, pass.models_root);
    } catch (...) {
        log::warningf("wipe: final pass failed: %s", os::current_exception_type());
        return std::nullopt;
    }
}

std::vector<std::string> names(const std::vector<Target>& targets) {
    std::vector<std::string> out;
    for (const auto& [service, user] : targets) out.push_back(service + " / " + user);
    return out;
}

}  // namespace orvane::safety::local_wipe
