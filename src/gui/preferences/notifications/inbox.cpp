#include "gui/preferences/notifications/inbox.h"

#include <QStringList>

#include "core/bell_settings.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/notify_client.h"
#include "core/text.h"

namespace orvane::gui::notifications {

namespace {

std::string text_of(const json& note, const char* key) {
    const auto it = note.find(key);
    return it != note.end() && it->is_string() ? it->get<std::string>() : std::string();
}

long long created_at_of(const json& note) {
    const auto it = note.find("created_at");
    if (it == note.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_unsigned()) return static_cast<long long>(it->get<unsigned long long>());
    return 0;
}

}  // namespace

Inbox load_inbox(const ConfigManager& config) {
    Inbox inbox;
    try {
        const json stored = settings::notifications_inbox.get(config);
        if (!stored.is_array()) return inbox;
        for (const json& e : stored) {
            if (!e.is_object()) continue;
            inbox.entries.push_back(e);
            const std::string id = notify::note_id(e);
            if (!id.empty()) inbox.seen.insert(id);
        }
    } catch (...) {
        log_caught("reading the message inbox");
        return Inbox{};
    }
    return inbox;
}

void save_inbox(ConfigManager& config, const Inbox& inbox) {
    try {
        settings::notifications_inbox.set(config, inbox.entries);
    } catch (...) {
        log_caught("saving the message inbox");
    }
}

json inbox_entry(const json& note) {
    std::string title = trim(text_of(note, "title"));
    if (title.empty()) title = DEFAULT_TITLE;
    const auto [url, label] = notify::action_from(note);
    return json{{"id", notify::note_id(note)},
                {"title", title},
                {"body", trim(text_of(note, "body"))},
                {"kind", notify::note_kind(note)},
                {"created_at", created_at_of(note)},
                {"read", false},
                {"action_url", url},
                {"action_label", label}};
}

Received receive(Inbox& inbox, const json& notes) {
    Received r;
    if (!notes.is_array()) return r;
    for (const json& note : notes) {
        if (!note.is_object()) continue;
        const std::string id = notify::note_id(note);
        if (id.empty()) continue;
        r.held.insert(id);
        if (!inbox.seen.insert(id).second) continue;
        json entry = inbox_entry(note);
        inbox.entries.insert(inbox.entries.begin(), entry);
        r.fresh.push_back(std::move(entry));
    }
    while (inbox.entries.size() > static_cast<std::size_t>(INBOX_MAX)) inbox.entries.erase(inbox.entries.end() - 1);
    return r;
}

int unread_count(const Inbox& inbox) {
    int n = 0;
    for (const json& e : inbox.entries)
        if (e.is_object() && !get_bool(e, "read")) ++n;
    return n;
}

bool mark_read(Inbox& inbox, const std::string& id) {
    bool changed = false;
    for (json& e : inbox.entries)
        if (e.is_object() && notify::note_id(e) == id && !get_bool(e, "read")) {
            e["read"] = true;
            changed = true;
        }
    return changed;
}

bool mark_all_read(Inbox& inbox) {
    bool changed = false;
    for (json& e : inbox.entries)
        if (e.is_object() && !get_bool(e, "read")) {
            e["read"] = true;
            changed = true;
        }
    return changed;
}

json find_entry(const Inbox& inbox, const std::string& id) {
    for (const json& e : inbox.entries)
        if (e.is_object() && notify::note_id(e) == id) return e;
    return nullptr;
}

QString body_preview(const std::string& body) {
    const QList<uint> points = QString::fromStdString(body).toUcs4();
    if (points.size() <= PREVIEW_MAX) return QString::fromStdString(body);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), PREVIEW_MAX - 1) +
           QStringLiteral("\u2026");
}

QString capsule_text(const json& entry) {
    const QString title = QString::fromStdString(get_str(entry, "title", DEFAULT_TITLE));
    const std::string body = get_str(entry, "body");
    if (body.empty()) return title;
    return title + QLatin1Char('\n') + body_preview(body);
}

QString bell_text(int waiting) {
    if (waiting <= 0) return {};
    return waiting >= 100 ? QStringLiteral(" 99+") : QStringLiteral(" %1").arg(waiting);
}

QString bell_tooltip(int unread, int surveys) {
    QStringList phrases;
    if (unread > 0)
        phrases << QStringLiteral("%1 unread message%2 from Orvane").arg(unread).arg(unread == 1 ? "" : "s");
    if (surveys > 0) phrases << QStringLiteral("%1 survey%2 open").arg(surveys).arg(surveys == 1 ? "" : "s");
    if (phrases.isEmpty()) return QString::fromLatin1(BELL_TIP);
    return phrases.join(QStringLiteral(" and ")) + QLatin1Char('.');
}

}  // namespace orvane::gui::notifications
