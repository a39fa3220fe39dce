#include "monitor/app_catalog.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <set>

#include "core/app_names.h"
#include "core/caught.h"
#include "oslayer/os.h"
#include "oslayer/process_life.h"
#include "oslayer/system_names.h"

namespace orvane::app_catalog {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool is_system(const std::string& pattern) {
    const auto& s = SYSTEM_PROCESSES();
    return std::find(s.begin(), s.end(), pattern) != s.end();
}

// Teaches the display-name memory what was found, then names the app the
// way every other screen will; without a name found, `fallback` (the
// executable's own name).
std::string name_for(const std::string& pattern, const std::string& found, const std::string& fallback) {
    try {
        app_names::remember(pattern, found);
        std::string known = app_names::known_name(pattern);
        if (!known.empty()) return known;
    } catch (...) {
        log_caught("app_catalog: name_for");
    }
    if (!found.empty()) return found;
    return !fallback.empty() ? fallback : pattern;
}

// The executable's own name as the system gives it, case kept, without a
// folder or ".exe".
std::string executable_name(const std::string& raw) {
    QString s = q(os::executable_base_name(raw)).trimmed();
    if (s.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) s.chop(4);
    return s.toStdString();
}

bool name_less(const AppEntry& a, const AppEntry& b) {
    return q(a.name).compare(q(b.name), Qt::CaseInsensitive) < 0;
}

}  // namespace

std::string AppEntry::exe() const { return pattern.empty() ? std::string() : pattern + os::executable_suffix(); }

bool is_this_program(const std::string& pattern) {
    if (pattern.empty()) return false;
    if (pattern == "orvane") return true;
    // Read afresh: the file may have been renamed since the start.
    const std::string own = normalise(os::executable_base_name(os::executable_path()));
    return !own.empty() && pattern == own;
}

std::string AppEntry::label() const {
    const std::string e = exe();
    if (!e.empty() && q(name).compare(q(pattern), Qt::CaseInsensitive) != 0) return name + "  (" + e + ")";
    return !e.empty() ? e : name;
}

const std::vector<std::string>& SYSTEM_PROCESSES() {
    static const std::vector<std::string> names = {
        "memory compression", "system idle process", "dwm", "idle", "smss", "csrss", "lsass", "ctfmon",
        "sihost", "system", "audiodg", "conhost", "dllhost", "spoolsv", "svchost", "wininit", "registry",
        "services", "winlogon", "taskhostw", "searchhost", "fontdrvhost", "runtimebroker", "textinputhost",
        "systemsettings", "useroobebroker", "backgroundtaskhost", "shellexperiencehost", "applicationframehost",
        "startmenuexperiencehost",
    };
    return names;
}

std::string normalise(std::string_view raw) {
    QString s = q(raw).trimmed();
    while (s.startsWith(QLatin1Char('"'))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('"'))) s.chop(1);
    s = s.toLower();
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s = s.mid(s.lastIndexOf(QLatin1Char('/')) + 1);
    if (s.endsWith(QLatin1String(".exe"))) s.chop(4);
    return s.trimmed().toStdString();
}

std::string friendly_name(const std::string& path) {
    try {
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
        os::InstalledApps* apps = os::platform().installed_apps;
        if (!apps) return {};
        return q(apps->file_description(path)).trimmed().toStdString();
    } catch (...) {
        log_caught("app_catalog: friendly_name");
        return {};
    }
}

std::vector<AppEntry> running_entries(const std::vector<RunningProcess>& processes) {
    std::vector<AppEntry> out;
    std::set<std::string> seen;
    for (const auto& p : processes) {
        const std::string pattern = normalise(p.name);
        if (pattern.empty() || is_system(pattern) || is_this_program(pattern) || !seen.insert(pattern).second)
            continue;
        out.push_back(AppEntry{pattern, name_for(pattern, friendly_name(p.path), executable_name(p.name)), p.path, true});
    }
    std::stable_sort(out.begin(), out.end(), name_less);
    return out;
}

std::vector<AppEntry> installed_entries(const std::optional<std::vector<std::string>>& folders) {
    std::vector<AppEntry> out;
    os::InstalledApps* apps = os::platform().installed_apps;
    if (!apps) return out;
    std::vector<os::InstalledApp> found;
    try {
        found = apps->list(folders ? *folders : apps->default_folders());
    } catch (...) {
        log_caught("app_catalog: installed_entries");
        return out;
    }
    std::set<std::string> seen;
    for (const auto& f : found) {
        const std::string pattern = normalise(f.target);
        if (pattern.empty() || is_system(pattern) || is_this_program(pattern) || !seen.insert(pattern).second)
            continue;
        std::string label = q(f.label).trimmed().toStdString();
        if (label.empty()) label = friendly_name(f.target);
        AppEntry e{pattern, name_for(pattern, label, executable_name(f.target)), f.target, false};
        for (const std::string& other : f.runs_as)
            if (std::string alias = normalise(other); !alias.empty() && alias != pattern) e.aliases.push_back(alias);
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(), name_less);
    return out;
}

std::vector<AppEntry> merge(const std::vector<AppEntry>& running, const std::vector<AppEntry>& installed) {
    std::vector<AppEntry> out = running;
    for (const auto& s : installed) {
        auto it = std::find_if(out.begin(), out.end(), [&](const AppEntry& e) { return e.pattern == s.pattern; });
        if (it != out.end()) {
            *it = AppEntry{it->pattern, s.name, it->path.empty() ? s.path : it->path, true, s.aliases};
            continue;
        }
        // A process under one of the names the entry declares (a launcher's
        // helper, a window class): the menu's name, the entry still offered.
        for (AppEntry& e : out)
            if (e.running && std::find(s.aliases.begin(), s.aliases.end(), e.pattern) != s.aliases.end()) e.name = s.name;
        out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(), [](const AppEntry& a, const AppEntry& b) {
        if (a.running != b.running) return a.running;
        return name_less(a, b);
    });
    return out;
}

std::vector<AppEntry> entries(const std::vector<RunningProcess>& processes,
                              const std::optional<std::vector<std::string>>& folders) {
    return merge(running_entries(processes), installed_entries(folders));
}

std::vector<AppEntry> matches(std::string_view pattern, const std::vector<AppEntry>& pool) {
    const std::string p = normalise(pattern);
    std::vector<AppEntry> out;
    if (p.empty()) return out;
    for (const auto& e : pool)
        if (e.pattern.find(p) != std::string::npos) out.push_back(e);
    return out;
}

std::string describe(std::string_view pattern, const std::vector<AppEntry>& pool) {
    const std::string p = normalise(pattern);
    if (p.empty()) return "Nothing typed yet.";
    const auto found = matches(p, pool);
    if (found.empty())
        return "Nothing on this computer is called " + p + " right now. The rule still works if you install it later.";
    if (found.size() == 1) return "Matches " + found[0].name + " (" + found[0].exe() + ").";
    std::string names;
    for (std::size_t i = 0; i < found.size() && i < 3; ++i) names += (i ? ", " : "") + found[i].name;
    const std::string more = found.size() > 3 ? ", and " + std::to_string(found.size() - 3) + " more" : "";
    return "Matches " + std::to_string(found.size()) + " apps: " + names + more + ".";
}

}  // namespace orvane::app_catalog
