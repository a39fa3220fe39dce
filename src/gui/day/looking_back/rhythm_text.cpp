#include "gui/day/looking_back/rhythm_text.h"

#include <QDateTime>
#include <cmath>

#include "data/rhythm.h"

namespace orvane::gui::looking_back {

namespace {

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString or_unclear(const std::string& s) {
    return s.empty() ? QStringLiteral("(unclear)") : QString::fromStdString(s);
}

}  // namespace

QString rhythm_refreshed_at(double epoch_seconds) {
    // Years 1 to 9999 only: anything else is no time a person can read.
    if (!std::isfinite(epoch_seconds) || epoch_seconds <= 0 || epoch_seconds > 253402300799.0)
        return QStringLiteral("recently");
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(epoch_seconds * 1000.0), Qt::LocalTime);
    if (!t.isValid()) return QStringLiteral("recently");
    const QDate d = t.date();
    const QTime tm = t.time();
    int hour12 = tm.hour() % 12;
    if (hour12 == 0) hour12 = 12;
    return QStringLiteral("%1 %2, %3 at %4:%5 %6")
        .arg(QString::fromLatin1(kShortMonths[d.month() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.year())
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(tm.minute(), 2, 10, QLatin1Char('0'))
        .arg(tm.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString rhythm_meta(const RhythmReport& report) {
    return QStringLiteral("Last refreshed %1  \u00b7  window: %2 days")
        .arg(rhythm_refreshed_at(report.generated_at))
        .arg(report.window_days);
}

std::vector<QString> rhythm_numbers(const RhythmReport& report) {
    const std::string peak = format_hours_label(report.peak_focus_hours);
    QString completion = QStringLiteral("(no missions set in this window)");
    if (report.missions_set > 0) {
        const double pct = std::isfinite(report.mission_completion_rate) ? report.mission_completion_rate * 100.0 : 0.0;
        completion = QStringLiteral("%1 of %2 (%3%)")
                         .arg(report.missions_completed)
                         .arg(report.missions_set)
                         .arg(static_cast<long long>(std::llround(pct)));
    }
    return {peak.empty() ? QStringLiteral("(not enough signal yet)") : QString::fromStdString(peak),
            or_unclear(report.best_weekday), or_unclear(report.drift_weekday), completion};
}

std::vector<QString> rhythm_drift_lines(const RhythmReport& report) {
    std::vector<QString> out;
    for (const auto& [app, count] : report.top_drift_apps) {
        if (static_cast<int>(out.size()) >= kRhythmDriftLines) break;
        out.push_back(QStringLiteral("  %1  \u00b7  %2 drift events").arg(QString::fromStdString(app), QString::number(count)));
    }
    return out;
}

}  // namespace orvane::gui::looking_back
