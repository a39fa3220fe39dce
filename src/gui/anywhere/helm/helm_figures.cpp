#include "gui/anywhere/helm/helm_figures.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "data/day_records.h"
#include "data/reminders.h"
#include "data/roadmap_rules.h"
#include "data/task_in_hand.h"

namespace orvane::gui::helm {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString lower_trimmed(const std::string& s) { return q(s).trimmed().toLower(); }

long long whole(const json& section, const char* key) {
    if (!section.is_object()) return 0;
    const auto it = section.find(key);
    if (it == section.end() || !it->is_number()) return 0;
    return it->is_number_integer() ? it->get<long long>() : static_cast<long long>(it->get<double>());
}

}  // namespace

QString cut_text(const QString& text, int n) {
    if (text.size() <= n) return text;
    return text.left(std::max(0, n - 1)) + QStringLiteral("\u2026");
}

QString collapse_space(const QString& text) { return text.simplified(); }

Glance glance_of(const std::optional<DailyMission>& day) {
    Glance g;
    QString headline = QString::fromLatin1(kNothingToday);
    QString mission;
    if (day) {
        mission = collapse_space(q(mission_goal_of(*day)));
        const QString status = lower_trimmed(day->status);
        const bool wrapped = status == QLatin1String("completed") || status == QLatin1String("done");
        const auto in_hand = now_task(day->tasks);
        const bool any_open = std::any_of(day->tasks.begin(), day->tasks.end(),
                                          [](const Task& t) { return is_open(t); });
        if (!wrapped && in_hand) {
            QString title = collapse_space(q(in_hand->title));
            if (title.isEmpty()) title = QString::fromLatin1(kUntitled);
            headline = QStringLiteral("Current task: ") + title;
        } else if (!day->tasks.empty() && !any_open) {
            headline = QStringLiteral("Everything on today's list is done");
        } else if (!day->tasks.empty()) {
            headline = QStringLiteral("You wrapped up today");
        } else if (!mission.isEmpty()) {
            headline = mission;
            mission.clear();
        }
    }
    g.headline = cut_text(headline, kHeadlineChars);
    g.headline_tip = headline;
    if (!mission.isEmpty()) {
        const QString line = QStringLiteral("Mission: ") + mission;
        g.mission_line = cut_text(line, kMissionChars);
        g.mission_tip = line;
    }
    return g;
}

QString reminder_line(const std::vector<Reminder>& reminders, double now) {
    const Reminder* next = nullptr;
    for (const Reminder& r : reminders) {
        const QString status = lower_trimmed(r.status);
        if (!status.isEmpty() && status != QLatin1String(REMINDER_PENDING)) continue;
        if (!(r.fire_at > now)) continue;
        if (!next || r.fire_at < next->fire_at) next = &r;
    }
    if (!next) return QString::fromLatin1(kNoReminders);
    const long long minutes = std::max(1LL, static_cast<long long>(std::floor((next->fire_at - now) / 60.0)));
    if (minutes < 60) return QStringLiteral("Next reminder in %1m").arg(minutes);
    const QDateTime at = local_from_epoch(next->fire_at);
    return QStringLiteral("Next reminder at ") + QLocale::c().toString(at, QStringLiteral("h:mm AP"));
}

QString extra_counts(const json& snapshot) {
    if (!snapshot.is_object()) return {};
    const long long notes = whole(snapshot.value("brain_dump", json::object()), "open_count");
    const long long cards = whole(snapshot.value("learning", json::object()), "due");
    QStringList parts;
    if (notes > 0) parts << QStringLiteral("%1 %2").arg(notes).arg(notes == 1 ? "note" : "notes");
    if (cards > 0) parts << QStringLiteral("%1 %2 due").arg(cards).arg(cards == 1 ? "card" : "cards");
    return parts.join(QStringLiteral("  \u00b7  "));
}

QString focus_text(double minutes) {
    const double m = std::isfinite(minutes) ? std::max(0.0, minutes) : 0.0;
    return QStringLiteral("%1m focused").arg(static_cast<long long>(m));
}

bool task_done(const Task& task) { return status_of(task) == "completed"; }

QString task_row_text(const Task& task) {
    QString title = collapse_space(q(task.title));
    if (title.isEmpty()) title = QString::fromLatin1(kUntitled);
    return (task_done(task) ? QStringLiteral("  \u2713   ") : QStringLiteral("  \u25cb   ")) +
           cut_text(title, kTaskChars);
}

QString task_figure(const std::vector<Task>& tasks) {
    const auto done = std::count_if(tasks.begin(), tasks.end(), [](const Task& t) { return task_done(t); });
    return QStringLiteral("%1/%2").arg(done).arg(tasks.size());
}

std::vector<GoalStep> goal_steps(const std::vector<json>& goals, const DailyMission* today) {
    // Parents are known from the records themselves, one pass instead of a
    // lookup per goal.
    std::vector<std::string> parents;
    for (const json& g : goals)
        if (g.is_object() && g.contains("parent_id") && g["parent_id"].is_string())
            parents.push_back(g["parent_id"].get<std::string>());
    std::sort(parents.begin(), parents.end());
    std::vector<std::pair<std::string, GoalStep>> dated, undated;
    for (const json& g : goals) {
        if (!g.is_object()) continue;
        const std::string id = g.value("id", std::string());
        const std::string title = g.value("title", std::string());
        const std::string status = g.contains("status") && g["status"].is_string() ? g["status"].get<std::string>() : "";
        if (lower_trimmed(status) == QLatin1String("completed")) continue;
        if (!id.empty() && std::binary_search(parents.begin(), parents.end(), id)) continue;
        if (task_already_present(today, title, id)) continue;
        const std::string date =
            g.contains("target_date") && g["target_date"].is_string() ? g["target_date"].get<std::string>() : "";
        (date.empty() ? undated : dated).push_back({date, GoalStep{id, title}});
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GoalStep> out;
    for (auto* group : {&dated, &undated})
        for (auto& [date, step] : *group) {
            if (out.size() >= static_cast<std::size_t>(kMaxGoalSteps)) return out;
            out.push_back(std::move(step));
        }
    return out;
}

QString goal_row_text(const GoalStep& step) {
    QString title = collapse_space(q(step.title));
    if (title.isEmpty()) title = QString::fromLatin1(kUntitled);
    return QStringLiteral("  \uff0b   ") + cut_text(title, kGoalChars);
}

QString compute_copy_value(const QString& answer) {
    const qsizetype eq = answer.lastIndexOf(QLatin1Char('='));
    if (eq < 0) return answer;
    return answer.mid(eq + 1).trimmed();
}

HelmLayout helm_layout(QSize window, QSize rail_hint, int input_height_hint) {
    const int w = window.width(), h = window.height();
    const int m = kHelmMargin, g = kHelmGap;
    const int y0 = m + kGlanceHeight + g;
    const int hc = std::max(120, h - y0 - m);
    HelmLayout l;
    l.top = QRect(m, m, std::max(320, w - 2 * m), kGlanceHeight);
    l.rail = QRect(m, y0, rail_hint.width(), std::min(rail_hint.height(), hc));
    const int wt = std::min(330, std::max(220, w / 4));
    l.tasks = QRect(w - m - wt, y0, wt, hc);
    const int x1 = m + rail_hint.width() + g;
    const int x2 = w - m - wt - g;
    const int wc = std::max(320, x2 - x1);
    const int card_w = std::min(640, wc);
    l.input = QRect(x1 + (wc - card_w) / 2, y0 + static_cast<int>(hc * 0.26), card_w, input_height_hint);
    return l;
}

Offsets offsets_from_json(const json& value) {
    Offsets out;
    try {
        if (!value.is_object()) return out;
        for (auto it = value.begin(); it != value.end(); ++it) {
            const json& pair = it.value();
            if (!pair.is_array() || pair.size() != 2) continue;
            if (!pair[0].is_number() || !pair[1].is_number()) continue;
            const double dx = pair[0].get<double>(), dy = pair[1].get<double>();
            if (!std::isfinite(dx) || !std::isfinite(dy) || std::abs(dx) > 1e6 || std::abs(dy) > 1e6) continue;
            out[it.key()] = QPoint(static_cast<int>(dx), static_cast<int>(dy));
        }
    } catch (...) {
        out.clear();
    }
    return out;
}

json offsets_to_json(const Offsets& offsets) {
    json out = json::object();
    for (const auto& [name, p] : offsets) out[name] = json::array({p.x(), p.y()});
    return out;
}

QPoint clamp_offset(const QRect& base, QPoint offset, const QRect& area, int keep) {
    const int kx = std::min(keep, base.width());
    const int ky = std::min(keep, base.height());
    const int x = base.x() + offset.x();
    const int y = base.y() + offset.y();
    const int lo_x = area.left() + kx - base.width(), hi_x = area.left() + area.width() - kx;
    const int lo_y = area.top() + ky - base.height(), hi_y = area.top() + area.height() - ky;
    const int cx = std::clamp(x, std::min(lo_x, hi_x), std::max(lo_x, hi_x));
    const int cy = std::clamp(y, std::min(lo_y, hi_y), std::max(lo_y, hi_y));
    return {cx - base.x(), cy - base.y()};
}

}  // namespace orvane::gui::helm
