#include "gui/day/goal_shape_chat/shape_rules.h"

#include <QDate>

#include "core/text.h"

namespace orvane::gui::goal_shape {

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

std::string text_of(const json& node, const char* key) {
    if (!node.is_object()) return {};
    const json v = node.value(key, json());
    return v.is_string() ? v.get<std::string>() : std::string();
}

void walk(const json& node, int depth, std::vector<PlanLine>& out) {
    if (!node.is_object()) return;
    const std::string title = trim(text_of(node, "title"));
    if (!title.empty()) {
        QString line = QString(depth * 4, QLatin1Char(' ')) + QStringLiteral("\u2022 ") + QString::fromStdString(title);
        const std::string horizon = trim(text_of(node, "horizon"));
        if (!horizon.empty()) line += QStringLiteral("   (") + timeframe_or_word(horizon) + QLatin1Char(')');
        const std::string date = trim(text_of(node, "target_date"));
        if (!date.empty()) line += QStringLiteral(" \u00b7 by ") + human_date(date);
        out.push_back({line, depth});
    }
    const json children = node.value("children", json());
    if (children.is_array())
        for (const json& c : children) walk(c, depth + 1, out);
}

}  // namespace

QString timeframe_label(const std::string& horizon) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"year", "12 months"}, {"half_year", "6 months"}, {"quarter", "3 months"}, {"month", "1 month"},
        {"week", "Week"},      {"day", "Day"},            {"custom", "Custom"}};
    for (const auto& [h, label] : kLabels)
        if (horizon == h) return QString::fromLatin1(label);
    return {};
}

QString timeframe_or_word(const std::string& horizon) {
    const QString label = timeframe_label(horizon);
    return label.isEmpty() ? QString::fromStdString(horizon) : label;
}

QString human_date(const std::string& iso) {
    const std::string t = trim(iso);
    if (t.empty()) return {};
    const QDate d = QDate::fromString(QString::fromStdString(t), Qt::ISODate);
    if (!d.isValid() || t.size() != 10) return QString::fromStdString(iso);
    return QStringLiteral("%1 %2, %3").arg(QString::fromLatin1(kMonths[d.month() - 1])).arg(d.day()).arg(d.year());
}

QString opening_message(const QString& seed, const std::string& horizon, const QString& custom_label,
                        const std::string& target_date) {
    const QString s = seed.trimmed();
    if (s.isEmpty()) return {};
    QString msg = QStringLiteral("My goal: ") + s;
    const std::string h = trim(horizon);
    if (!h.empty()) {
        QString tf;
        if (h == "custom" && !custom_label.trimmed().isEmpty()) tf = custom_label.trimmed();
        else tf = timeframe_or_word(h);
        msg += QStringLiteral("\nTimeframe: ") + tf;
    }
    if (!trim(target_date).empty()) msg += QStringLiteral("\nTarget date: ") + human_date(target_date);
    return msg;
}

json apply_seed(json plan, const std::string& horizon, const std::string& custom_label,
                const std::string& target_date) {
    if (!plan.is_object()) return plan;
    const std::string h = trim(horizon);
    if (!h.empty()) {
        plan["horizon"] = h;
        if (h == "custom" && !trim(custom_label).empty()) plan["custom_label"] = trim(custom_label);
    }
    if (!trim(target_date).empty()) plan["target_date"] = trim(target_date);
    return plan;
}

std::vector<PlanLine> plan_lines(const json& plan) {
    std::vector<PlanLine> out;
    walk(plan, 0, out);
    return out;
}

int plan_node_count(const json& plan) {
    if (!plan.is_object()) return 0;
    int n = 1;
    const json children = plan.value("children", json());
    if (children.is_array())
        for (const json& c : children) n += plan_node_count(c);
    return n;
}

bool plan_has_title(const json& plan) { return !trim(text_of(plan, "title")).empty(); }

}  // namespace orvane::gui::goal_shape
