#include "gui/day/daily_mission/form_rules.h"

#include <QRegularExpression>
#include <unordered_set>

#include "core/numbers.h"
#include "data/today_tasks.h"

namespace orvane::gui::daily_mission {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString first_upper_rest_lower(const QString& s) {
    if (s.isEmpty()) return s;
    return s.left(1).toUpper() + s.mid(1).toLower();
}

// A leading `prefix` matched in any case is taken off; the rest keeps its case.
QString drop_prefix(const QString& s, const QString& prefix) {
    return s.startsWith(prefix, Qt::CaseInsensitive) ? s.mid(prefix.size()) : s;
}

QString title_of(const json& task) {
    if (task.is_object()) return qs(get_str(task, "title"));
    return {};
}

}  // namespace

FormState form_state_of(const FormFlags& f) {
    if (f.edit) return FormState::Edit;
    if (f.next_mission) return FormState::Next;
    if (f.embedded && !f.allow_skip && !f.planned) return FormState::Later;
    return FormState::Morning;
}

QString state_name(FormState state) {
    switch (state) {
        case FormState::Edit: return QStringLiteral("edit");
        case FormState::Next: return QStringLiteral("next");
        case FormState::Later: return QStringLiteral("later");
        case FormState::Morning: break;
    }
    return QStringLiteral("morning");
}

QString energy_label(FormState state) {
    return state == FormState::Morning ? QStringLiteral("ENERGY TODAY") : QStringLiteral("ENERGY NOW");
}

QString why_label(FormState state) {
    return state == FormState::Morning ? QStringLiteral("WHY DOES THIS MATTER TO YOU TODAY?")
                                       : QStringLiteral("WHY DOES THIS MATTER TO YOU?");
}

QString confirm_label(FormState state) {
    switch (state) {
        case FormState::Morning: return QString::fromUtf8(kConfirmAndStart);
        case FormState::Edit: return QString::fromUtf8(kSaveChanges);
        case FormState::Next:
        case FormState::Later: break;
    }
    return QString::fromUtf8(kConfirm);
}

QString button_text(const QString& label) {
    QString t = label;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString window_title_of(FormState state) {
    return QString::fromUtf8(state == FormState::Edit ? kEditWindowTitle : kWindowTitle);
}

Footer footer_for(int step, const FormFlags& flags, bool parse_running) {
    const FormState state = form_state_of(flags);
    Footer f;
    if (step == 0) {
        f.skip = flags.allow_skip;
        f.create_prompt = true;
        f.primary = QString::fromUtf8(parse_running ? kThinking : kSuggestForMe);
        return f;
    }
    if (state == FormState::Edit) {
        f.primary = QString::fromUtf8(kSaveChanges);
    } else if (flags.planned) {
        f.primary = QString::fromUtf8(kConfirmAndStart);
    } else {
        f.back = true;
        f.primary = confirm_label(state);
    }
    return f;
}

bool gate_holds(FormState state, int step, bool list_empty) {
    return state == FormState::Next && step == 1 && list_empty;
}

int code_points(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

QString cut_code_points(const QString& text, int n) {
    if (n <= 0) return {};
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count == n) return text.left(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++count;
    }
    return text;
}

QString count_line(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const int words = static_cast<int>(t.split(blanks, Qt::SkipEmptyParts).size());
    const int chars = code_points(t);
    QString line = QStringLiteral("%1 word%2, %3 characters").arg(words).arg(words == 1 ? "" : "s").arg(chars);
    if (chars >= kReadingPromiseChars) line += QString::fromUtf8(kReadingPromise);
    return line;
}

int energy_of(const json& value) {
    const std::optional<double> v = json_number(value);
    if (!v) return 0;
    return to_whole<int>(*v, 0, 10, 0);
}

QString energy_text(const json& value) {
    const std::optional<double> n = json_number(value);
    if (!n || *n <= 0 || std::isnan(*n)) return QStringLiteral("Not set yet");
    const int v = to_whole<int>(*n, 1, 10, 1);
    const char* word = v <= 2 ? "drained" : v <= 4 ? "low" : v <= 6 ? "steady" : v <= 8 ? "strong" : "on fire";
    return QStringLiteral("%1 / 10  \u00b7  %2").arg(v).arg(QLatin1String(word));
}

bool smaller_version_offered(int energy) { return energy >= 1 && energy <= 3; }

QString meta_line(const json& m) {
    QString strict = qs(get_str(m, "strictness"));
    if (strict.isEmpty()) strict = QStringLiteral("medium");
    long long focus = get_int(m, "suggested_focus_minutes", 45);
    if (focus == 0) focus = 45;
    QString tone = qs(get_str(m, "coaching_preferences"));
    if (tone.isEmpty()) tone = QStringLiteral("gentle");
    tone.replace(QLatin1Char('_'), QLatin1Char(' '));
    return QStringLiteral("Strictness: %1    \u2022    Suggested focus session: %2 min    \u2022    Tone: %3")
        .arg(first_upper_rest_lower(strict))
        .arg(focus)
        .arg(tone.left(1).toUpper() + tone.mid(1));
}

int tone_index(const json& mission) {
    const std::string tone = get_str(mission, "coaching_preferences", "gentle");
    const QString lower = qs(tone).toLower();
    for (int i = 0; i < static_cast<int>(std::size(kTones)); ++i)
        if (lower == QLatin1String(kTones[i].value)) return i;
    return 0;
}

QString task_row_text(const json& task) {
    if (task.is_object()) return qs(get_str(task, "title"));
    if (task.is_string()) return qs(task.get<std::string>());
    return qs(task.dump());
}

json manual_mission(const QString& text) {
    const std::string t = text.trimmed().toStdString();
    json m = json::object();
    m["why"] = "";
    m["tasks"] = json::array();
    m["distraction_rules"] = json::array();
    m["strictness"] = "medium";
    m["suggested_focus_minutes"] = 45;
    m["coaching_preferences"] = "gentle";
    m["energy_level"] = 0;
    m["main_goal"] = t;
    m["source_text"] = t;
    return m;
}

bool id_listed(const json& tasks, const json& task) {
    if (!task.is_object() || !task.contains("id") || task["id"].is_null()) return false;
    if (!tasks.is_array()) return false;
    for (const json& t : tasks)
        if (t.is_object() && t.contains("id") && t["id"] == task["id"]) return true;
    return false;
}

json fold_carried(const json& tasks, const json& carried) {
    json out = json::array();
    const json own = tasks.is_array() ? tasks : json::array();
    if (carried.is_array())
        for (const json& c : carried)
            if (!id_listed(own, c)) out.push_back(c);
    for (const json& t : own) out.push_back(t);
    return out;
}

json new_suggestions(const json& listed, const json& answer) {
    json out = json::array();
    if (!answer.is_array()) return out;
    std::unordered_set<std::string> keys;
    if (listed.is_array())
        for (const json& t : listed) {
            const std::string k = task_title_key(task_row_text(t).toStdString());
            if (!k.empty()) keys.insert(k);
        }
    for (const json& s : answer) {
        if (!s.is_object()) continue;
        const QString title = cut_code_points(title_of(s).simplified(), kSuggestedTitleChars);
        const std::string key = task_title_key(title.toStdString());
        if (key.empty() || keys.contains(key)) continue;
        keys.insert(key);
        json copy = s;
        copy["title"] = title.toStdString();
        out.push_back(std::move(copy));
    }
    return out;
}

PlanSummary plan_summary(const QString& goal, const QString& why, const json& tasks) {
    PlanSummary p;
    p.goal = goal.trimmed();
    p.goal_empty = p.goal.isEmpty();
    if (p.goal_empty) p.goal = QString::fromUtf8(kNoMissionToday);
    p.why = why.trimmed();
    int titled = 0;
    if (tasks.is_array())
        for (const json& t : tasks) {
            if (!t.is_object()) continue;
            const QString title = title_of(t);
            if (title.trimmed().isEmpty()) continue;
            ++titled;
            if (titled > kPlanSummaryRows) continue;
            const QString status = qs(get_str(t, "status")).toLower();
            const bool ticked = status == QLatin1String("completed") || status == QLatin1String("done");
            p.tasks.append((ticked ? QStringLiteral("\u2713  ") : QStringLiteral("\u25cb  ")) + title);
        }
    if (titled > kPlanSummaryRows)
        p.more = QStringLiteral("and %1 more below").arg(titled - kPlanSummaryRows);
    else if (titled == 0)
        p.more = QString::fromUtf8(kNoTasksPlanned);
    return p;
}

json distraction_rule(const QString& text, const QString& action) {
    QString s = text.simplified();
    s = drop_prefix(s, QStringLiteral("https://"));
    s = drop_prefix(s, QStringLiteral("http://"));
    s = drop_prefix(s, QStringLiteral("www."));
    QString type;
    QString pattern;
    // A dot inside the entry, not only at its ends: "..." or ".com" is no address.
    QString inner = s;
    while (inner.startsWith(QLatin1Char('.'))) inner.remove(0, 1);
    while (inner.endsWith(QLatin1Char('.'))) inner.chop(1);
    if (s.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        type = QStringLiteral("app");
        pattern = s;
    } else if (!s.contains(QLatin1Char(' ')) && inner.contains(QLatin1Char('.'))) {
        type = QStringLiteral("website");
        pattern = s.section(QLatin1Char('/'), 0, 0).toLower();
    } else {
        type = QStringLiteral("title");
        pattern = s;
    }
    json rule = json::object();
    rule["type"] = type.toStdString();
    rule["pattern"] = pattern.trimmed().toStdString();
    rule["allowed_if_keywords"] = json::array();
    rule["action"] = action.trimmed().compare(QLatin1String("block"), Qt::CaseInsensitive) == 0 ? "block" : "nudge";
    return rule;
}

QString rule_row_text(const json& rule) {
    if (!rule.is_object()) return task_row_text(rule);
    QString action = qs(get_str(rule, "action"));
    if (action.isEmpty()) action = QStringLiteral("nudge");
    QString line = qs(get_str(rule, "pattern")) + QStringLiteral("  \u00b7  ") + action;
    QStringList words;
    const json kw = rule.value("allowed_if_keywords", json::array());
    if (kw.is_array())
        for (const json& w : kw)
            if (w.is_string() && !w.get<std::string>().empty()) words.append(qs(w.get<std::string>()));
    if (!words.isEmpty()) line += QStringLiteral("  \u00b7  allowed if: ") + words.join(QStringLiteral(", "));
    return line;
}

json add_rule(const json& rules, const json& rule) {
    json out = rules.is_array() ? rules : json::array();
    const QString pattern = qs(get_str(rule, "pattern"));
    for (json& r : out) {
        if (!r.is_object()) continue;
        if (qs(get_str(r, "pattern")).compare(pattern, Qt::CaseInsensitive) == 0) {
            r["action"] = rule.value("action", json("nudge"));
            return out;
        }
    }
    out.push_back(rule);
    return out;
}

}  // namespace orvane::gui::daily_mission
