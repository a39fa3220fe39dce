#include "core/app_names.h"

#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>

#include "core/text.h"

namespace orvane::app_names {

namespace {

const std::map<std::string, std::string, std::less<>>& known_table() {
    static const std::map<std::string, std::string, std::less<>> t = {
        {"chrome", "Google Chrome"},      {"msedge", "Microsoft Edge"},
        {"firefox", "Firefox"},           {"opera", "Opera"},
        {"brave", "Brave"},               {"arc", "Arc"},
        {"explorer", "File Explorer"},    {"notepad", "Notepad"},
        {"code", "Visual Studio Code"},   {"devenv", "Visual Studio"},
        {"pycharm64", "PyCharm"},         {"idea64", "IntelliJ"},
        {"sublime_text", "Sublime Text"}, {"windowsterminal", "Windows Terminal"},
        {"powershell", "PowerShell"},     {"pwsh", "PowerShell"},
        {"cmd", "Command Prompt"},        {"python", "Python"},
        {"pythonw", "Python"},            {"discord", "Discord"},
        {"slack", "Slack"},               {"teams", "Microsoft Teams"},
        {"ms-teams", "Microsoft Teams"},  {"outlook", "Outlook"},
        {"whatsapp", "WhatsApp"},         {"telegram", "Telegram"},
        {"signal", "Signal"},             {"spotify", "Spotify"},
        {"vlc", "VLC"},                   {"obs64", "OBS"},
        {"steam", "Steam"},               {"steamwebhelper", "Steam"},
        {"epicgameslauncher", "Epic Games"}, {"battle.net", "Battle.net"},
        {"roblox", "Roblox"},             {"robloxplayerbeta", "Roblox"},
        {"minecraft", "Minecraft"},       {"javaw", "Java"},
        {"photoshop", "Photoshop"},       {"illustrator", "Illustrator"},
        {"blender", "Blender"},           {"unity", "Unity"},
        {"figma", "Figma"},               {"notion", "Notion"},
        {"obsidian", "Obsidian"},         {"claude", "Claude"},
        {"chatgpt", "ChatGPT"},
    };
    return t;
}

std::mutex g_mu;
std::unordered_map<std::string, std::string> g_learned;
std::unordered_map<std::string, std::string> g_cache;
// Bumped whenever the learned labels change, so a name worked out before a
// change is not put back into the cache after it.
std::uint64_t g_generation = 0;

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Trimmed, with every double quote at either end removed.
QString unquote(const QString& s) {
    QString t = s.trimmed();
    qsizetype a = 0, b = t.size();
    while (a < b && t[a] == QLatin1Char('"')) ++a;
    while (b > a && t[b - 1] == QLatin1Char('"')) --b;
    return t.mid(a, b - a);
}

QString last_part(QString s) {
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = s.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? s.mid(slash + 1) : s;
}

QString drop_program_ending(const QString& s) {
    for (const char* ext : {".exe", ".app"})
        if (s.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return s.left(s.size() - 4);
    return s;
}

}  // namespace

std::string text_of(const json& v) {
    if (v.is_null()) return {};
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

std::string stem(std::string_view process) {
    QString s = unquote(q(process)).toLower();
    s = drop_program_ending(last_part(s)).trimmed();
    return s.toStdString();
}

std::string tidy(std::string_view process) {
    const QString whole = unquote(q(process));
    if (whole.isEmpty()) return {};
    QString s = drop_program_ending(last_part(whole));
    s.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    s = s.trimmed();
    if (s.isEmpty()) return whole.toStdString();
    bool has_upper = false;
    for (QChar c : s)
        if (c.isUpper()) has_upper = true;
    if (has_upper) return s.toStdString();
    QStringList words;
    for (const QString& w : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Upper-case the first code point only; a surrogate pair stays whole.
        const qsizetype first = (w.size() > 1 && w[0].isHighSurrogate()) ? 2 : 1;
        words << w.left(first).toUpper() + w.mid(first);
    }
    return words.join(QLatin1Char(' ')).toStdString();
}

bool looks_like_site(std::string_view value) {
    const QString v = q(value).toLower().trimmed();
    if (v.isEmpty() || v.contains(QLatin1Char(' ')) || v.endsWith(QLatin1String(".exe")) ||
        v.endsWith(QLatin1String(".app")))
        return false;
    static const QRegularExpression re(QStringLiteral("\\A[a-z0-9-]+(\\.[a-z0-9-]+)+(/\\S*)?\\z"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re.match(v).hasMatch();
}

std::string known_name(std::string_view process) {
    const std::string key = stem(process);
    if (key.empty()) return {};
    const auto& t = known_table();
    if (auto it = t.find(key); it != t.end()) return it->second;
    std::lock_guard lock(g_mu);
    if (auto it = g_learned.find(key); it != g_learned.end()) return it->second;
    return {};
}

std::string app_name(std::string_view process) {
    const std::string key(process);
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(g_mu);
        if (auto it = g_cache.find(key); it != g_cache.end()) return it->second;
        generation = g_generation;
    }
    std::string name = known_name(process);
    if (name.empty()) name = tidy(process);
    std::lock_guard lock(g_mu);
    if (generation != g_generation) return name;  // a label was learned meanwhile: do not cache a stale answer
    if (g_cache.size() >= kCacheMax) g_cache.clear();
    g_cache.emplace(key, name);
    return name;
}

std::string shown_name(std::string_view process) {
    std::string n = app_name(process);
    return n.empty() ? trim(process) : n;
}

std::string name_or_site(std::string_view value) {
    if (looks_like_site(value)) return q(value).toLower().trimmed().toStdString();
    return app_name(value);
}

void remember(std::string_view process, std::string_view name) {
    const std::string key = stem(process);
    const QString label_q = q(name).simplified();
    const std::string label = label_q.toStdString();
    if (key.empty() || label.empty()) return;
    if (static_cast<std::size_t>(label_q.toUcs4().size()) > kMaxLearned) return;
    const std::string lower = label_q.toLower().toStdString();
    if (lower == key || lower == key + ".exe") return;
    std::lock_guard lock(g_mu);
    auto it = g_learned.find(key);
    if (it != g_learned.end() && it->second == label) return;
    g_learned[key] = label;
    g_cache.clear();
    ++g_generation;
}

void load_labels(const json& labels) {
    if (!labels.is_object()) return;
    for (auto it = labels.begin(); it != labels.end(); ++it) remember(it.key(), text_of(it.value()));
}

void forget_learned() {
    std::lock_guard lock(g_mu);
    g_learned.clear();
    g_cache.clear();
    ++g_generation;
}

std::size_t cache_size() {
    std::lock_guard lock(g_mu);
    return g_cache.size();
}

std::vector<std::string> row_names(const std::vector<std::string>& patterns) {
    std::vector<std::string> names;
    std::map<QString, int> counts;
    for (const auto& p : patterns) {
        names.push_back(known_name(p));
        if (!names.back().empty()) ++counts[q(names.back()).toCaseFolded()];
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const std::string& n = names[i];
        if (n.empty()) {
            out.push_back(patterns[i]);
        } else if (counts[q(n).toCaseFolded()] > 1) {
            const std::string s = stem(patterns[i]);
            out.push_back(n + " (" + (s.empty() ? patterns[i] : s) + ")");
        } else {
            out.push_back(n);
        }
    }
    return out;
}

}  // namespace orvane::app_names
