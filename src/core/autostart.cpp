#include "core/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/config_manager.h"
#include "core/launch_mode.h"
#include "core/settings.h"
#include "core/text.h"
#include "oslayer/logon_entry.h"

namespace orvane::autostart {

namespace {

std::string executable_path() {
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) path = QStringLiteral("orvane");
    return QDir::toNativeSeparators(path).toStdString();
}

}  // namespace

std::string command_for(std::string_view program, std::string_view mode) {
    std::string out = os::logon_program(program);
    for (const std::string& flag : launch::flags_for_mode(mode)) out += " " + flag;
    return out;
}

std::string default_command(std::string_view mode) { return command_for(executable_path(), mode); }

std::optional<std::string> current_command() {
    try {
        os::LogonEntry& entry = os::logon_entry();
        if (auto c = entry.read(ENTRY_NAME)) return c;
        return entry.read(EARLIER_ENTRY_NAME);
    } catch (...) {
        return std::nullopt;
    }
}

bool is_enabled() { return current_command().has_value(); }

std::string current_mode() {
    const auto c = current_command();
    return c ? launch::mode_of_command(*c) : std::string(launch::DEFAULT_MODE);
}

bool set_enabled(bool on, const std::optional<std::string>& command, std::string_view mode) {
    try {
        os::LogonEntry& entry = os::logon_entry();
        if (!entry.remove(EARLIER_ENTRY_NAME)) return false;
        if (on) return entry.write(ENTRY_NAME, command ? *command : default_command(mode));
        return entry.remove(ENTRY_NAME);
    } catch (...) {
        return false;
    }
}

bool set_mode(std::string_view mode) {
    const auto current = current_command();
    if (!current) return false;
    const std::string rewritten = launch::apply_mode(*current, mode, default_command(mode));
    if (rewritten == *current) return true;
    return set_enabled(true, rewritten);
}

std::string reconcile(bool enabled, std::string_view mode) {
    const auto current = current_command();
    if (!enabled) {
        if (!current) return "absent";
        return set_enabled(false) ? "removed" : "failed";
    }
    if (!current) return "absent";
    const std::string rewritten = launch::apply_mode(*current, mode, default_command(mode));
    if (rewritten == *current) return "unchanged";
    return set_enabled(true, rewritten) ? "updated" : "failed";
}

bool is_dev_mode(const ConfigManager* config) {
    if (const char* v = std::getenv(DEV_VARIABLE)) {
        std::string word = trim(v);
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (word == "1" || word == "on" || word == "yes" || word == "true") return true;
    }
    if (!config) return false;
    try {
        return settings::dev_mode.get(*config);
    } catch (...) {
        return false;
    }
}

}  // namespace orvane::autostart
