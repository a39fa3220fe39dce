#include "gui/preferences/sync/sync_status.h"

#include <cmath>
#include <ctime>

namespace orvane::gui::sync {

QString local_clock(double epoch_s) {
    if (!std::isfinite(epoch_s)) return QStringLiteral("--:--");
    // The C library's local time reads TZ afresh, so the line follows a
    // change of zone without a restart.
    ::tzset();
    const std::time_t t = static_cast<std::time_t>(epoch_s);
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return QStringLiteral("--:--");
    char buf[8];
    if (std::strftime(buf, sizeof buf, "%H:%M", &tm) == 0) return QStringLiteral("--:--");
    return QString::fromLatin1(buf);
}

QString sync_status_text(bool toggle_on, bool ready, const SyncStatus& status, double last_ok_at) {
    if (!toggle_on) return QStringLiteral("Sync is off.  Nothing leaves this computer.");
    if (!ready) return QStringLiteral("Sync is waiting on your okay.  Nothing has left this computer.");
    const std::string& s = status.state;
    const QString msg = QString::fromStdString(status.msg);
    if (s == "syncing") return QStringLiteral("Syncing right now...");
    if (s == "purged") return msg.isEmpty() ? QStringLiteral("The server copy is deleted.") : msg;
    if (s == "signed_out") return QStringLiteral("Sync is waiting until you sign in again (the Account tab).");
    if (s == "offline") return QStringLiteral("The sync service can't be reached right now.  Sync will retry.");
    if (s == "rate_limited") return QStringLiteral("The sync service asked Orvane to slow down.  Sync will retry.");
    if (s == "error")
        return QStringLiteral("Sync didn't finish: %1.  It will retry.")
            .arg(msg.isEmpty() ? QStringLiteral("something went wrong") : msg);
    if (!(last_ok_at > 0.0)) return QStringLiteral("Sync is on.  Nothing has synced yet.");
    QString line = QStringLiteral("Last synced at %1.").arg(local_clock(last_ok_at));
    if (!msg.isEmpty()) line += QStringLiteral("  ") + msg;
    return line;
}

}  // namespace orvane::gui::sync
