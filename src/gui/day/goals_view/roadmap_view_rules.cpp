#include "gui/day/goals_view/roadmap_view_rules.h"

#include <QDate>
#include <algorithm>

#include "core/text.h"
#include "data/day_records.h"
#include "data/roadmap_rules.h"
#include "gui/day/goal_shape_chat/shape_rules.h"

namespace orvane::gui::goals_view {

namespace {

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString first_chars(const std::string& s, int n) { return QString::fromStdString(s).left(n); }

QString lower(const QString& s) { return s.toLower(); }

bool is_completed(const std::string& status) { return to_lower_ascii(trim(status)) == GOAL_COMPLETED; }

QString short_day(const QDate& d) {
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(kShortMonths[d.month() - 1])).arg(d.day());
}

}  // namespace

CardActions card_actions(const Goal& goal, bool has_children, bool complete, bool can_send_to_today) {
    CardActions a;
    a.finer = next_horizon(goal.horizon);
    a.break_down = a.finer.has_value() && !complete;
    a.to_today = can_send_to_today && !has_children && !complete;
    a.reopen = complete;
    return a;
}

std::string sub_goal_horizon(const Goal& goal) { return next_horizon(goal.horizon).value_or("day"); }

std::optional<QDate> target_day(const std::string& iso) {
    const std::string t = trim(iso);
    if (t.size() != 10) return std::nullopt;
    const QDate d = QDate::fromString(QString::fromStdString(t), Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString due_text(const std::string& iso) {
    const auto d = target_day(iso);
    return d ? QStringLiteral("by ") + short_day(*d) : QString();
}

QString chip_text(const Goal& goal) {
    if (!trim(goal.target_date).empty()) return {};
    QString text;
    if (goal.horizon == "custom" && !trim(goal.custom_label).empty()) text = QString::fromStdString(trim(goal.custom_label));
    else text = goal_shape::timeframe_or_word(goal.horizon);
    return text.toUpper();
}

QString delete_question(const Goal& goal, int children) {
    QString q = QStringLiteral("Delete \u201c") + first_chars(goal.title, 50) + QStringLiteral("\u201d?");
    if (children > 0) q += QStringLiteral("\n\nThis also deletes its %1 sub-goal(s).").arg(children);
    return q;
}

QString sub_goal_question(const Goal& parent) {
    return QStringLiteral("A ") + lower(goal_shape::timeframe_or_word(sub_goal_horizon(parent))) +
           QStringLiteral("-level step toward \u201c") + first_chars(parent.title, 40) + QStringLiteral("\u201d:");
}

QString break_down_tip(const std::string& finer) {
    return QStringLiteral("Split into ") + lower(goal_shape::timeframe_or_word(finer)) +
           QStringLiteral(" steps (auto or your own)");
}

QString break_down_heading(const Goal& goal, const std::string& finer) {
    return QStringLiteral("Split \u201c") + first_chars(goal.title, 60) + QStringLiteral("\u201d into ") +
           lower(goal_shape::timeframe_or_word(finer)) + QStringLiteral(" steps");
}

std::vector<Goal> picker_steps(const GoalStore& store, const DailyMission* today) {
    const std::vector<Goal> all = store.goals();
    std::vector<std::string> parents;
    for (const Goal& g : all)
        if (g.parent_id && !g.parent_id->empty()) parents.push_back(*g.parent_id);
    std::sort(parents.begin(), parents.end());
    std::vector<std::pair<QDate, Goal>> dated;
    std::vector<Goal> undated;
    for (const Goal& g : all) {
        if (is_completed(g.status)) continue;
        if (std::binary_search(parents.begin(), parents.end(), g.id)) continue;
        if (today && task_already_present(today, g.title, g.id)) continue;
        if (const auto d = target_day(g.target_date)) dated.emplace_back(*d, g);
        else undated.push_back(g);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Goal> out;
    for (auto& [d, g] : dated) out.push_back(std::move(g));
    for (auto& g : undated) out.push_back(std::move(g));
    if (out.size() > static_cast<std::size_t>(kPickerMaxSteps)) out.resize(kPickerMaxSteps);
    return out;
}

QString picker_label(const Goal& goal) {
    const std::string title = trim(goal.title);
    QString text = title.empty() ? QStringLiteral("(untitled)") : QString::fromStdString(title);
    if (const auto d = target_day(goal.target_date)) text += QStringLiteral("    (by ") + short_day(*d) + QLatin1Char(')');
    return text;
}

}  // namespace orvane::gui::goals_view
