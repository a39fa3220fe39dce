#include "gui/window/dashboard/tab_names.h"

#include <cmath>

namespace orvane::gui::dashboard::tab_names {

const QStringList& LEGACY_TAB_ORDER() {
    static const QStringList order = {
        QStringLiteral("Today"),      QStringLiteral("Roadmap"), QStringLiteral("My Goals"),
        QStringLiteral("Apps && Sites"), QStringLiteral("Companion"), QStringLiteral("Brain Dump"),
        QStringLiteral("Notes"),      QStringLiteral("Learning"), QStringLiteral("Clock"),
        QStringLiteral("Insights"),   QStringLiteral("Settings"), QStringLiteral("Account"),
    };
    return order;
}

const std::map<QString, RemovedTab>& REMOVED_TABS() {
    static const std::map<QString, RemovedTab> removed = {
        {QStringLiteral("Roadmap"), {"Calendar", ""}},
        {QStringLiteral("Insights"), {"Settings", "history"}},
        {QStringLiteral("History"), {"Settings", "history"}},
        {QStringLiteral("Rhythm"), {"Calendar", ""}},
    };
    return removed;
}

const std::map<QString, QString>& RENAMED_TABS() {
    static const std::map<QString, QString> renamed = {
        {QStringLiteral("My Goals"), QStringLiteral("About me")},
    };
    return renamed;
}

QString clean(const QString& name) { return name.simplified(); }

QString clean(const json& value) {
    if (value.is_null() || value.is_discarded()) return {};
    if (value.is_string()) return clean(QString::fromStdString(value.get<std::string>()));
    return clean(QString::fromStdString(value.dump()));
}

Target resolve(const QString& label, const std::optional<QStringList>& present) {
    const QString name = clean(label);
    if (name.isEmpty()) return {};
    if (present) {
        for (const QString& p : *present)
            if (clean(p) == name) return {name, {}};
    }
    if (auto it = RENAMED_TABS().find(name); it != RENAMED_TABS().end()) return {it->second, {}};
    if (auto it = REMOVED_TABS().find(name); it != REMOVED_TABS().end())
        return {QString::fromLatin1(it->second.page), QString::fromLatin1(it->second.category)};
    return {name, {}};
}

QStringList current_names(const QStringList& labels) {
    QStringList out;
    for (const QString& label : labels) {
        const auto it = RENAMED_TABS().find(clean(label));
        const QString name = it != RENAMED_TABS().end() ? it->second : label;
        if (!out.contains(name)) out.append(name);
    }
    return out;
}

QString legacy_label(const json& index) {
    long long n = 0;
    if (index.is_number_integer()) {
        n = index.get<long long>();
    } else if (index.is_number_float()) {
        const double d = index.get<double>();
        if (!std::isfinite(d) || d < -1e9 || d > 1e9) return {};
        n = static_cast<long long>(std::trunc(d));
    } else if (index.is_string()) {
        bool ok = false;
        n = QString::fromStdString(index.get<std::string>()).trimmed().toLongLong(&ok);
        if (!ok) return {};
    } else {
        return {};
    }
    if (n < 0 || n >= LEGACY_TAB_ORDER().size()) return {};
    return LEGACY_TAB_ORDER().at(static_cast<int>(n));
}

Target saved_tab(const json& state, const std::optional<QStringList>& present) {
    const json empty = json::object();
    const json& s = state.is_object() ? state : empty;
    const auto field = [&s](const char* key) -> json {
        const auto it = s.find(key);
        return it == s.end() ? json() : *it;
    };
    const QString last = clean(field(KEY_LAST_TAB));
    if (!last.isEmpty()) {
        Target t = resolve(last, present);
        if (t.category.isEmpty() && t.page == QStringLiteral("Settings")) t.category = clean(field(KEY_LAST_CATEGORY));
        return t;
    }
    // The old place counts only until a name has been saved.
    const QString old = legacy_label(field(KEY_LEGACY_INDEX));
    if (old.isEmpty()) return {};
    return resolve(old, present);
}

}  // namespace orvane::gui::dashboard::tab_names
