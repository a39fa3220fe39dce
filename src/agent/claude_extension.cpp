#include "agent/claude_extension.h"

#include <cctype>
#include <filesystem>
#include <utility>

#include "core/log.h"
#include "oslayer/claude_app.h"
#include "oslayer/files.h"
#include "oslayer/process.h"
#include "oslayer/process_life.h"

namespace orvane::agent::claude_extension {

namespace fs = std::filesystem;

namespace {

// The failure's class name without its namespaces, for the log.
std::string failure_class() {
    std::string name = os::current_exception_type();
    const auto cut = name.rfind("::");
    if (cut != std::string::npos) name = name.substr(cut + 2);
    return name;
}

std::string env_value(const std::optional<EnvMap>& env, const char* name) {
    if (!env) return os::process_env(name);
    auto it = env->find(name);
    return it == env->end() ? std::string() : it->second;
}

bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string candidate(const std::string& folder) {
    if (folder.empty()) return {};
    const fs::path file = fs::path(folder) / BUNDLE_DIR / BUNDLE_NAME;
    return is_file(file) ? file.string() : std::string();
}

// `LOCALAPPDATA`/`folders…`/`name` when the shell sees it, else empty.
std::string in_local_app_data(const std::optional<EnvMap>& env, std::initializer_list<const char*> folders,
                              const char* name) {
    const std::string base = env_value(env, "LOCALAPPDATA");
    if (base.empty()) return {};
    fs::path p(base);
    for (const char* f : folders) p /= f;
    p /= name;
    return os::claude_app_shell().file_or_link_exists(p.string()) ? p.string() : std::string();
}

}  // namespace

json Outcome::to_json() const { return json{{"how", how}, {"path", path}}; }

bool handed_over(const std::string& how) { return how == VIA_ASSOCIATION || how == VIA_ALIAS || how == VIA_EXE; }

std::string bundle_path(const BundleOverrides& o) {
    if (o.installed.value_or(true)) {
        const std::string data = o.data_folder.empty() ? os::claude_app_shell().installed_data_folder() : o.data_folder;
        if (std::string found = candidate(data); !found.empty()) return found;
    }
    std::string root = o.root;
    if (root.empty() && !o.program.empty()) root = fs::path(o.program).parent_path().string();
    if (root.empty()) root = os::executable_dir();
    return candidate(root);
}

std::string mcpb_handler() {
    std::string handler;
    try {
        handler = os::claude_app_shell().mcpb_handler();
    } catch (...) {
        return {};
    }
    // Windows' own box that asks which app to use is no association.
    const auto cut = handler.find_last_of("\\/");
    std::string name = cut == std::string::npos ? handler : handler.substr(cut + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "openwith.exe") return {};
    return handler;
}

std::string store_alias(const std::optional<EnvMap>& env) {
    return in_local_app_data(env, {"Microsoft", "WindowsApps"}, STORE_ALIAS);
}

std::string legacy_exe(const std::optional<EnvMap>& env) {
    return in_local_app_data(env, {LEGACY_DIR}, LEGACY_EXE);
}

ClaudeApp find_claude(const std::optional<EnvMap>& env) {
    if (std::string handler = mcpb_handler(); !handler.empty()) return {VIA_ASSOCIATION, std::move(handler)};
    if (std::string alias = store_alias(env); !alias.empty()) return {VIA_ALIAS, std::move(alias)};
    if (std::string exe = legacy_exe(env); !exe.empty()) return {VIA_EXE, std::move(exe)};
    return {};
}

bool is_elevated() {
    try {
        return os::claude_app_shell().is_elevated();
    } catch (...) {
        return false;
    }
}

bool start_as_user(const std::string& program, const std::string& argument) {
    try {
        os::claude_app_shell().start_as_user(program, argument);
        return true;
    } catch (...) {
        log::warning("could not start Claude through the desktop shell: " + failure_class());
        return false;
    }
}

HandOverSteps machine_steps() {
    HandOverSteps s;
    s.find_claude = [] { return find_claude(); };
    s.open_by_association = [](const std::string& path) { os::claude_app_shell().open_by_association(path); };
    s.start = [](const std::string& program, const std::string& path) {
        os::claude_app_shell().start_detached(program, path);
    };
    s.start_as_user = [](const std::string& program, const std::string& path) { return start_as_user(program, path); };
    s.is_elevated = [] { return is_elevated(); };
    return s;
}

Outcome open_bundle(const std::string& given, const HandOverSteps& steps) {
    const std::string path = given.empty() ? bundle_path() : given;
    if (path.empty()) {
        log::warning("Connect Claude: the extension file is missing");
        return {NO_BUNDLE, {}};
    }
    ClaudeApp app;
    try {
        app = steps.find_claude ? steps.find_claude() : find_claude();
    } catch (...) {
        app = {};
    }
    if (app.how.empty()) {
        log::warning("Connect Claude: no Claude app found to open it");
        return {NO_CLAUDE, path};
    }
    try {
        if (app.how == VIA_ASSOCIATION) {
            if (steps.open_by_association)
                steps.open_by_association(path);
            else
                os::claude_app_shell().open_by_association(path);
        } else {
            const bool elevated = steps.is_elevated ? steps.is_elevated() : is_elevated();
            if (elevated) {
                // Started directly, the Claude app would run as administrator
                // too; only the desktop shell's start runs it as the person.
                const bool started =
                    steps.start_as_user ? steps.start_as_user(app.program, path) : start_as_user(app.program, path);
                if (!started) {
                    log::warning("Connect Claude: could not open the Claude app: elevated, no start as the user");
                    return {FAILED, path};
                }
            } else if (steps.start) {
                steps.start(app.program, path);
            } else {
                os::claude_app_shell().start_detached(app.program, path);
            }
        }
    } catch (...) {
        log::warning("Connect Claude: could not open the Claude app: " + failure_class());
        return {FAILED, path};
    }
    log::info("Connect Claude: extension handed to the Claude app (" + app.how + ")");
    return {app.how, path};
}

void reveal(const std::string& path, std::function<void(bool shown)> answer) {
    auto told = [answer = std::move(answer)](bool shown) {
        if (!shown) log::warning("could not show the extension file");
        if (answer) answer(shown);
    };
    if (path.empty()) {
        told(false);
        return;
    }
    try {
        os::claude_app_shell().reveal(path, told);
    } catch (...) {
        log::warning("could not show the extension file: " + failure_class());
        told(false);
    }
}

std::string outcome_text(const std::string& how) {
    if (handed_over(how)) return HANDED_OVER_TEXT;
    std::string text;
    if (how == NO_CLAUDE) {
        text = "The Claude app was not found on this PC. Install it from ";
        text.append(DOWNLOAD_URL).append(", then press Connect Claude again.");
    } else if (how == NO_BUNDLE) {
        text = "The Claude extension file is missing from this copy of Orvane, so there is nothing to open. "
               "Reinstall Orvane from ";
        text.append(PRODUCT_DOWNLOAD_URL).append(", or use Set up by hand below.");
    } else {
        text = FAILED_TEXT;
    }
    return text;
}

}  // namespace orvane::agent::claude_extension
