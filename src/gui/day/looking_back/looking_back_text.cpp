#include "gui/day/looking_back/looking_back_text.h"

#include <QLabel>
#include <QLocale>
#include <cmath>

#include "core/clock.h"
#include "core/text.h"

namespace orvane::gui::looking_back {

namespace {
const QLocale& english() {
    static const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c;
}
}  // namespace

QString day_label(const std::string& iso) {
    const QDate d = QDate::fromString(QString::fromStdString(iso), Qt::ISODate);
    if (!d.isValid()) return QString::fromStdString(iso);
    return english().toString(d, QStringLiteral("ddd, MMM d"));
}

QString month_day(const QDate& d) { return english().toString(d, QStringLiteral("MMM d")); }

long long round_minutes(double minutes) {
    if (!std::isfinite(minutes)) return 0;
    return static_cast<long long>(std::nearbyint(minutes));
}

QString duration_text(long long minutes) {
    if (minutes < 0) minutes = 0;
    const long long h = minutes / 60, m = minutes % 60;
    if (h > 0 && m > 0) return QStringLiteral("%1h %2m").arg(h).arg(m);
    if (h > 0) return QStringLiteral("%1h").arg(h);
    return QStringLiteral("%1m").arg(m);
}

QString cut_with_ellipsis(const QString& text, int n) {
    const QList<uint> points = text.toUcs4();
    if (points.size() <= n) return text;
    const QList<uint> head = points.mid(0, n);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(head.constData()), head.size()) +
           QStringLiteral("\u2026");
}

QString goal_line(const std::string& goal, bool no_goal_day) {
    const std::string g = trim(goal);
    if (!g.empty()) return cut_with_ellipsis(QString::fromStdString(g), 160);
    if (no_goal_day) return QStringLiteral("Worked without a mission");
    return QStringLiteral("(no goal set)");
}

QLabel* plain(const QString& text, const char* object_name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(object_name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace orvane::gui::looking_back
