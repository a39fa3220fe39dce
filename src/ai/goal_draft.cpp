#include "ai/goal_draft.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <optional>
#include <set>

#include "ai/ai_state.h"
#include "ai/custom_instructions.h"
#include "core/config_manager.h"
#include "core/emoji.h"
#include "core/onboarding_questions.h"
#include "core/prose.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/goal_reads.h"

namespace orvane::ai::goal_draft {

namespace {

// Where an answer is read back from the profile, by the bank's target: a
// profile field (a list field joined with ", "), a custom-instructions
// stanza, or the instructions' free text.
struct Source {
    std::string field;
    std::string stanza;
    bool list = false;
    bool free_text = false;
};
std::optional<Source> source_of(const std::string& key) {
    const auto it = onboarding::QUESTIONS.find(key);
    if (it == onboarding::QUESTIONS.end()) return std::nullopt;
    const std::vector<std::string>& t = it->second.target;
    if (t.size() < 2) return std::nullopt;
    if (t[0] == "profile" && t[1] == "user_custom_instructions") return Source{.free_text = true};
    if (t[0] == "profile") return Source{.field = t[1]};
    if (t[0] == "profile_list") return Source{.field = t[1], .list = true};
    if (t[0] == "custom_instr") return Source{.stanza = t[1]};
    return std::nullopt;
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string std_text(const QString& q) { return q.toStdString(); }

// Trims these characters from the end.
std::string trim_end(std::string text, std::string_view chars) {
    while (!text.empty() && chars.find(text.back()) != std::string_view::npos) text.pop_back();
    return text;
}

std::u32string u32(const std::string& text) {
    const QList<uint> points = q(text).toUcs4();
    return std::u32string(points.begin(), points.end());
}
std::string utf8(const std::u32string& text) {
    return std_text(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())));
}

bool is_space32(char32_t c) { return QChar::isSpace(c); }

std::string answer_text(const json& profile, const char* key) {
    const json v = profile.value(key, json());
    return v.is_string() ? trim(v.get<std::string>()) : std::string();
}

bool valid_iso_day(const std::string& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(q(text)).hasMatch()) return false;
    return QDate::fromString(q(text), Qt::ISODate).isValid();
}

bool has_answer(const json& profile) {
    return answers_from_profile(profile, {"current_project"}).contains("current_project");
}

json raw(const ConfigManager& config, const orvane::settings::Entry& e) {
    if (e.section().empty()) return config.get({e.key()});
    return config.get({e.section(), e.key()});
}

}  // namespace

std::string one_line(const json& value) {
    if (value.is_null() || value.is_object() || value.is_array()) return {};
    std::string text;
    if (value.is_string()) text = value.get<std::string>();
    else if (value.is_boolean()) text = to_text(value.get<bool>());
    else if (value.is_number_float()) text = to_text(value.get<double>());
    else text = value.dump();
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    return trim(std_text(q(text).replace(runs, QStringLiteral(" "))));
}

std::string plain_dashes(const std::string& text) {
    static const QRegularExpression range(QStringLiteral("(?<=\\d)[ \\t]*[\\x{2012}-\\x{2015}][ \\t]*(?=\\d)"));
    static const QRegularExpression aside(QStringLiteral("[ \\t]*[\\x{2012}-\\x{2015}][ \\t]*"));
    static const QRegularExpression mark_comma(QStringLiteral("([,;:.!?])[ \\t]*,[ \\t]+"));
    static const QRegularExpression comma_end(QStringLiteral(",[ \\t]*([.!?])"));
    static const QRegularExpression line_start(QStringLiteral("^[ \\t]*,[ \\t]*"), QRegularExpression::MultilineOption);
    static const QRegularExpression line_end(QStringLiteral("[ \\t]*,[ \\t]*$"), QRegularExpression::MultilineOption);
    QString t = q(text);
    t.replace(range, QStringLiteral("-"));
    t.replace(aside, QStringLiteral(", "));
    t.replace(mark_comma, QStringLiteral("\\1 "));
    t.replace(comma_end, QStringLiteral("\\1"));
    t.replace(line_start, QString());
    t.replace(line_end, QString());
    std::string out = std_text(t);
    const std::size_t b = out.find_first_not_of(" ,");
    if (b == std::string::npos) return {};
    return out.substr(b, out.find_last_not_of(" ,") - b + 1);
}

std::string clean_title(const json& value, std::size_t limit) {
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    const std::string line =
        trim(std_text(q(strip_emoji(plain_dashes(one_line(value)))).replace(runs, QStringLiteral(" "))));
    std::u32string t = u32(line);
    if (t.size() <= limit) return line;
    const std::u32string head = t.substr(0, limit + 1);
    const std::size_t space = head.rfind(U' ');
    if (space != std::u32string::npos && static_cast<double>(space) >= static_cast<double>(limit) / 2.0)
        t = head.substr(0, space);
    else t = t.substr(0, limit);
    return trim_end(utf8(t), " ,;:-");
}

json answers_from_profile(const json& profile, const std::vector<std::string>& keys) {
    json out = json::object();
    if (!profile.is_object()) return out;
    const json ci = profile.value("user_custom_instructions", json());
    const std::string instructions = ci.is_string() ? ci.get<std::string>() : std::string();
    for (const auto& key : keys) {
        const std::optional<Source> src = source_of(key);
        if (!src) continue;
        std::string text;
        if (src->list) {
            const json v = profile.value(src->field, json());
            if (v.is_array()) {
                std::vector<std::string> items;
                for (const auto& i : v)
                    if (const std::string one = one_line(i); !one.empty()) items.push_back(one);
                for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
            } else {
                text = answer_text(profile, src->field.c_str());
            }
        } else if (!src->field.empty()) {
            text = answer_text(profile, src->field.c_str());
        } else if (!src->stanza.empty()) {
            text = trim(custom_instructions::stanza(instructions, src->stanza));
        } else {
            text = trim(custom_instructions::free_text(instructions));
        }
        if (!text.empty()) out[key] = text;
    }
    return out;
}

std::string in_words(const std::string& key, const json& value) {
    const std::string text = value.is_string() ? value.get<std::string>() : one_line(value);
    const auto it = onboarding::QUESTIONS.find(key);
    if (it == onboarding::QUESTIONS.end()) return text;
    const std::string& type = it->second.type;
    if (type != onboarding::TYPE_CHIPS && type != onboarding::TYPE_MULTICHIPS) return text;
    const std::string wanted = trim(text);
    for (const onboarding::Option& o : it->second.options)
        if ((o.value.is_string() ? o.value.get<std::string>() : one_line(o.value)) == wanted) return o.label;
    return text;
}

bool is_fully_local(const ConfigManager* config) {
    if (!config) return true;
    try {
        const json mode = raw(*config, orvane::settings::privacy_mode);
        if (mode.is_null()) return orvane::settings::privacy_mode.get(*config) == "fully_local";
        return !mode.is_string() || mode.get<std::string>() == "fully_local";
    } catch (...) {
        return true;
    }
}

bool can_offer(const json& profile, const ConfigManager* config) {
    return config && !is_fully_local(config) && has_answer(profile);
}

std::string page_text(const ConfigManager& config) {
    try {
        const json v = raw(config, orvane::settings::goals);
        return v.is_string() ? trim(v.get<std::string>()) : std::string();
    } catch (...) {
        return {};
    }
}

bool page_drafted(const ConfigManager& config) {
    try {
        const json v = raw(config, orvane::settings::my_goals_drafted_from_onboarding);
        if (v.is_null()) return false;
        return !v.is_boolean() || v.get<bool>();
    } catch (...) {
        return true;
    }
}

void mark_page_drafted(ConfigManager& config) { orvane::settings::my_goals_drafted_from_onboarding.set(config, true); }

void save_page(ConfigManager& config, const std::string& text) { orvane::settings::goals.set(config, text); }

std::string page_skip_reason(const json& profile, const ConfigManager* config, bool force) {
    if (!config) return "no_config";
    if (is_fully_local(config)) return "fully_local";
    if (!has_answer(profile)) return "no_answer";
    if (force) return {};
    if (page_drafted(*config)) return "already_drafted";
    if (!page_text(*config).empty()) return "has_words";
    return {};
}

bool should_draft_page(const json& profile, const ConfigManager* config) {
    return page_skip_reason(profile, config).empty();
}

std::string clean_page(const json& reply) {
    if (!reply.is_string()) return {};
    QString t = q(reply.get<std::string>());
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    std::string text = trim(std_text(t));
    if (text.empty() || text[0] == '{' || text[0] == '[' || text[0] == '<' || text.rfind("```", 0) == 0) return {};
    text = trim(strip_emoji(plain_dashes(text)));

    // One pair of quotes around the whole page.
    const std::u32string whole = u32(text);
    if (whole.size() >= 2) {
        const char32_t a = whole.front(), b = whole.back();
        if ((a == U'"' && b == U'"') || (a == U'\'' && b == U'\'') || (a == U'\u201C' && b == U'\u201D'))
            text = trim(utf8(whole.substr(1, whole.size() - 2)));
    }

    // Headings go; runs of white space in a line become one blank; at most
    // one empty line between paragraphs.
    static const QRegularExpression runs(QStringLiteral("[^\\S\\n]+"));
    static const QRegularExpression gaps(QStringLiteral("\\n{3,}"));
    QStringList kept;
    for (const QString& line : q(text).split(u'\n')) {
        if (line.trimmed().startsWith(u'#')) continue;
        kept.push_back(QString(line).replace(runs, QStringLiteral(" ")));
    }
    text = trim(std_text(kept.join(u'\n').replace(gaps, QStringLiteral("\n\n"))));

    std::u32string page = u32(text);
    if (page.size() > PAGE_MAX_CHARS) {
        const std::u32string head = page.substr(0, PAGE_MAX_CHARS);
        // The end of the last sentence: . ! or ?, maybe one closing mark,
        // then white space or the end of what is kept.
        std::size_t end = 0;
        for (std::size_t i = 0; i < head.size(); ++i) {
            const char32_t c = head[i];
            if (c != U'.' && c != U'!' && c != U'?') continue;
            std::size_t after = i + 1;
            if (after < head.size() && std::u32string_view(U"\"')]").find(head[after]) != std::u32string_view::npos)
                ++after;
            if (after == head.size() || is_space32(head[after])) end = after;
        }
        if (end >= PAGE_SENTENCE_FLOOR) {
            page = head.substr(0, end);
        } else {
            const std::size_t space = head.rfind(U' ');
            page = space != std::u32string::npos && space > 0 ? head.substr(0, space) : head;
        }
        text = trim_end(utf8(page), " ,;:-");
    }
    if (u32(text).size() < PAGE_MIN_CHARS) return {};
    return text;
}

std::string skip_reason(const json& profile, const GoalReader* goals, const ConfigManager* config) {
    if (!goals) return "no_store";
    if (!config) return "no_config";
    if (is_fully_local(config)) return "fully_local";
    if (!has_answer(profile)) return "no_answer";
    return {};
}

namespace {

struct Cleaner {
    int budget = MAX_GOALS - 1;
    std::optional<QDate> floor;

    json node(const json& in, int depth) {
        json out = json::object();
        out["title"] = clean_title(in.value("title", json()));
        const std::string label = clean_title(in.value("custom_label", json()), LABEL_CHARS);
        std::string horizon = in.value("horizon", json()).is_string() ? in["horizon"].get<std::string>() : "";
        const bool known = std::any_of(std::begin(VALID_HORIZONS), std::end(VALID_HORIZONS),
                                       [&](const char* h) { return horizon == h; });
        if (!known || (horizon == "custom" && label.empty())) horizon = "month";
        out["horizon"] = horizon;
        std::string date =
            in.value("target_date", json()).is_string() ? trim(in["target_date"].get<std::string>()) : "";
        if (!valid_iso_day(date) || (floor && QDate::fromString(q(date), Qt::ISODate) < *floor)) date.clear();
        out["target_date"] = date;
        out["custom_label"] = horizon == "custom" ? label : std::string();
        json children = json::array();
        const json given = in.value("children", json());
        if (depth < MAX_DEPTH && given.is_array()) {
            // Every goal's own sub-goals are admitted before any of their
            // steps, so a long first branch cannot crowd out its siblings.
            std::vector<const json*> admitted;
            for (const auto& c : given) {
                if (admitted.size() >= MAX_CHILDREN || budget <= 0) break;
                if (!c.is_object() || clean_title(c.value("title", json())).empty()) continue;
                --budget;
                admitted.push_back(&c);
            }
            for (const json* c : admitted) children.push_back(node(*c, depth + 1));
        }
        out["children"] = std::move(children);
        return out;
    }
};

}  // namespace

json clean_plan(const json& tree, const std::string& today) {
    if (!tree.is_object() || clean_title(tree.value("title", json())).empty()) return json::object();
    Cleaner c;
    if (valid_iso_day(trim(today))) c.floor = QDate::fromString(q(trim(today)), Qt::ISODate);
    return c.node(tree, 1);
}

int count_goals(const json& tree) {
    if (!tree.is_object()) return 0;
    int n = one_line(tree.value("title", json())).empty() ? 0 : 1;
    const json children = tree.value("children", json());
    if (children.is_array())
        for (const auto& c : children) n += count_goals(c);
    return n;
}

std::vector<std::string> StoreTarget::root_ids() const {
    std::vector<std::string> ids;
    for (const auto& g : store_.children_of(std::nullopt)) ids.push_back(g.id);
    return ids;
}

std::string StoreTarget::add(const std::string& title, const NewGoal& more) { return store_.add(title, more).id; }

void StoreTarget::remove(const std::string& id) { store_.remove(id); }

int create_plan(GoalTarget& target, const json& node, const std::optional<std::string>& parent_id,
                const std::string& notes) {
    if (!node.is_object()) return 0;
    const json t = node.value("title", json());
    const std::string title = cut_chars(trim(t.is_string() ? t.get<std::string>() : std::string()), STORED_TITLE_CHARS);
    if (title.empty()) return 0;
    NewGoal more;
    const json h = node.value("horizon", json());
    more.horizon = h.is_string() && !h.get<std::string>().empty() ? h.get<std::string>() : std::string("month");
    more.parent_id = parent_id;
    const json label = node.value("custom_label", json());
    more.custom_label = label.is_string() ? label.get<std::string>() : std::string();
    const json date = node.value("target_date", json());
    more.target_date = date.is_string() ? date.get<std::string>() : std::string();
    more.notes = notes;
    const std::string id = target.add(title, more);
    int made = 1;
    const json children = node.value("children", json());
    if (children.is_array())
        for (const auto& c : children) made += create_plan(target, c, id);
    return made;
}

int apply_draft(GoalTarget& target, const json& tree, const json& why) {
    if (!tree.is_object()) return 0;
    const json t = tree.value("title", json());
    if (!t.is_string() || trim(t.get<std::string>()).empty()) return 0;
    const std::string notes = why.is_string() ? cut_chars(trim(why.get<std::string>()), NOTES_CHARS) : std::string();
    const std::vector<std::string> before = target.root_ids();
    try {
        return create_plan(target, tree, std::nullopt, notes);
    } catch (...) {
        const std::set<std::string> had(before.begin(), before.end());
        for (const auto& id : target.root_ids())
            if (!had.count(id)) target.remove(id);
        throw;
    }
}

}  // namespace orvane::ai::goal_draft
