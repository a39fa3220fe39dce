#include "gui/developer/dev_tools/state_probes.h"

#include <QDate>
#include <cmath>

#include "gui/developer/dev_tools/fixtures.h"

namespace orvane::gui::dev_tools {

QString pause_until_text(double pause_until, double now) {
    if (!(pause_until > now)) return QStringLiteral("not set");
    const long long minutes = static_cast<long long>(std::floor((pause_until - now) / 60.0)) + 1;
    return QStringLiteral("in %1 min").arg(minutes);
}

std::vector<BrainDumpItem> brain_dump_month(double now) {
    std::vector<BrainDumpItem> out;
    const auto& samples = dev_brain_dump_samples();
    const int n_rows = std::min<int>(30, static_cast<int>(samples.size()));
    for (int n = 0; n < n_rows; ++n) {
        const BrainDumpSample& s = samples[static_cast<std::size_t>(n)];
        const int days_back = kBrainDumpSpread[n];
        const int hour = 9 + (n % 11);
        const double t = now - days_back * 86400.0 - (24 - hour) * 3600.0 + n * 37.0;
        BrainDumpItem item;  // a fresh id
        item.content = std::string(BRAIN_DUMP_SAMPLE_PREFIX) + s.text.toStdString();
        item.category = s.category.toStdString();
        item.topic = s.topic.toStdString();
        item.status = std::string(n % 9 == 0 ? CAPTURE_DONE : CAPTURE_OPEN);
        item.created_at = t;
        item.updated_at = t;
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<std::pair<DailyMission, DailyStats>> mission_history_samples(const QDate& today) {
    struct Row {
        int days_ago;
        const char* status;
        const char* mission;
        int minutes;
        int done;
        int tasks;
    };
    static constexpr Row rows[] = {
        {1, "completed", "Finish the quarterly report draft", 110, 3, 3},
        {2, "completed", "Inbox zero + reply to investors", 75, 2, 2},
        {3, "abandoned", "Refactor the settings loader", 20, 0, 4},
        {4, "completed", "Deep-work block on the new feature", 130, 1, 1},
        {6, "active", "Plan the launch checklist", 45, 1, 3},
    };
    std::vector<std::pair<DailyMission, DailyStats>> out;
    for (const Row& r : rows) {
        const std::string date = today.addDays(-r.days_ago).toString(Qt::ISODate).toStdString();
        DailyMission day;
        day.date = date;
        day.main_goal = r.mission;
        day.status = r.status;
        for (int i = 0; i < r.tasks; ++i) {
            Task t;
            t.title = "Task " + std::to_string(i + 1);
            t.status = i < r.done ? "completed" : "pending";
            day.tasks.push_back(std::move(t));
        }
        DailyStats stats;
        stats.date = date;
        stats.focused_minutes = r.minutes;
        stats.tasks_completed = r.done;
        out.emplace_back(std::move(day), std::move(stats));
    }
    return out;
}

const std::vector<std::pair<QString, QString>>& sample_learning_cards() {
    static const std::vector<std::pair<QString, QString>> cards = {
        {QStringLiteral("What does SM-2 schedule?"), QStringLiteral("When to next review a flashcard.")},
        {QStringLiteral("Capital of Japan?"), QStringLiteral("Tokyo.")},
        {QStringLiteral("'Serendipity' means\u2026"), QStringLiteral("Finding something good without looking for it.")},
        {QStringLiteral("2^10 = ?"), QStringLiteral("1024.")},
        {QStringLiteral("'Ephemeral' means\u2026"), QStringLiteral("Lasting a very short time.")},
    };
    return cards;
}

}  // namespace orvane::gui::dev_tools
