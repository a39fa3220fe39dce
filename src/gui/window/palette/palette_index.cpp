#include "gui/window/palette/palette_index.h"

#include "gui/preferences/settings/memory_profile.h"
#include "gui/window/palette/palette_words.h"

#include <QLineEdit>
#include <algorithm>

#include "ai/conversation_store.h"
#include "core/autostart.h"
#include "core/caught.h"
#include "data/brain_dump_store.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/tab_names.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/window/features_directory/catalogue.h"
#include "gui/window/features_directory/features_directory.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::palette {

using dashboard::Dashboard;
using Items = std::vector<CommandPaletteItem>;

namespace {

QString str(const std::string& s) { return QString::fromStdString(s); }

// The first page whose lower-cased label passes the test, or -1.
int first_page(Dashboard& w, const std::function<bool(const QString&)>& test) {
    if (!w.tabs()) return -1;
    for (int i = 0; i < w.tabs()->count(); ++i)
        if (test(w.tabs()->tabText(i).toLower())) return i;
    return -1;
}

void select_page(Dashboard& w, int index) {
    if (index >= 0 && w.tabs()) w.tabs()->setCurrentIndex(index);
}

void show_chat(Dashboard& w) {
    if (auto* chat = qobject_cast<chat::ChatWidget*>(w.chat_widget())) chat->show_and_raise();
}

today::TodayPage* today_page(Dashboard& w) { return w.findChild<today::TodayPage*>(); }

// The former names whose content now lives in this page as a whole.
QString former_names(const QString& label) {
    QStringList names;
    for (const auto& [old_name, new_name] : dashboard::tab_names::RENAMED_TABS())
        if (new_name == label) names.append(old_name.toLower());
    for (const auto& [old_name, target] : dashboard::tab_names::REMOVED_TABS())
        if (QString::fromLatin1(target.page) == label && QString::fromLatin1(target.category).isEmpty())
            names.append(old_name.toLower());
    return names.join(QLatin1Char(' '));
}

void pages_group(Dashboard& w, Items& out) {
    if (!w.tabs()) return;
    for (int i = 0; i < w.tabs()->count(); ++i) {
        const QString raw = w.tabs()->tabText(i).trimmed();
        const QString shown = QString(raw).replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (shown.isEmpty()) continue;
        QString keywords = QStringLiteral("tab navigate open");
        const QString former = former_names(raw);
        if (!former.isEmpty()) keywords += QLatin1Char(' ') + former;
        const QString label = QStringLiteral("Go to ") + shown;
        // A former name is a name the person knows the page by.
        QString common = common_words(label);
        if (!former.isEmpty()) common += QLatin1Char(' ') + former;
        out.push_back({label, QStringLiteral("Tab"),
                       [&w, i] {
                           select_page(w, i);
                           w.show_and_raise();
                       },
                       keywords, common.trimmed()});
    }
    if (w.tab_labels().contains(QStringLiteral("Settings")))
        out.push_back({QStringLiteral("Go to History"), QStringLiteral("Settings, History"),
                       [&w] {
                           w.open_settings_category(QStringLiteral("history"));
                           w.show_and_raise();
                       },
                       QStringLiteral("insights history past days missions app time co-working sessions")});
}

// The day's actions by their label in day_action_texts().
const CommandPaletteItem& day_text(const char* label) {
    for (const CommandPaletteItem& item : day_action_texts())
        if (item.label == QLatin1String(label)) return item;
    return day_action_texts().front();
}

void day_actions_group(Dashboard& w, Items& out) {
    const auto add = [&out](const char* label, std::function<void()> action) {
        CommandPaletteItem item = day_text(label);
        item.action = std::move(action);
        out.push_back(std::move(item));
    };
    if (day_page::day_pages_of(w))
        add("Add or edit today's mission", [&w] {
            if (auto* pages = day_page::day_pages_of(w)) pages->open_daily_mission_prompt();
        });
    today::TodayPage* today = today_page(w);
    const auto today_action = [&w](today::PageAction today::TodayActions::*slot) -> std::function<void()> {
        return [&w, slot] {
            if (auto* page = today_page(w); page && page->actions().*slot) (page->actions().*slot)(*page);
        };
    };
    if (today && today->actions().reset_today_mission)
        add("Reset today", today_action(&today::TodayActions::reset_today_mission));
    if (w.coworking())
        add("Start co-working session", [&w] {
            if (dashboard::CoworkLink* link = w.coworking()) link->open_cowork_dialog();
        });
    if (today && today->actions().open_calm_down_dialog)
        add("Take a breath (calm down)", today_action(&today::TodayActions::open_calm_down_dialog));
    if (today && today->actions().open_share_week_dialog)
        add("Share my week", today_action(&today::TodayActions::open_share_week_dialog));
}

void settings_group(Dashboard& w, Items& out) {
    static const std::pair<const char*, const char*> targets[] = {
        {"Settings: AI Mode (privacy)", "privacy ai mode local hosted cloud"},
        {"Settings: Daily reflection time", "reflection time evening 9pm"},
        {"Settings: Weekly retrospective", "weekly sunday retrospective"},
        {"Settings: Pattern surfacing", "rhythm pattern surfacing focus times calendar insights"},
        {"Settings: Co-working button", "cowork body-doubling button"},
        {"Settings: Reminders auto-detect", "reminder alarm detect"},
        {"Settings: Calm-down button", "calm down breath panic"},
        {"Settings: Companion active hours", "companion hours days schedule when"},
        {"Settings: Theme (dark / light)", "theme dark light appearance"},
        {"Settings: Chat widget mode", "chat companion floating sidebar bubble"},
    };
    for (const auto& [label, keywords] : targets)
        out.push_back({QString::fromLatin1(label), QStringLiteral("Settings"),
                       [&w] {
                           select_page(w, first_page(w, [](const QString& l) {
                                           return l.trimmed() == QStringLiteral("settings");
                                       }));
                           w.show_and_raise();
                       },
                       QString::fromLatin1(keywords)});
}

// A section's header ("AGENT ACCESS (MCP)") as a sentence: "Agent access
// (MCP)", the short names kept in capitals.
QString sentence_case(const QString& title) {
    QStringList words = title.toLower().split(QLatin1Char(' '));
    for (QString& word : words) {
        const QString bare = QString(word).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        if (bare == QLatin1String("ai") || bare == QLatin1String("api") || bare == QLatin1String("mcp"))
            word = word.toUpper();
        // The program's own name keeps its capital.
        if (bare == QLatin1String("orvane")) word[0] = word[0].toUpper();
    }
    QString out = words.join(QLatin1Char(' '));
    if (!out.isEmpty()) out[0] = out[0].toUpper();
    return out;
}

// Every Settings category and section by its name: "agent" finds the agent
// access section, "backup" its section, "account" the category.
void settings_places_group(Dashboard& w, Items& out) {
    if (!w.tab_labels().contains(QStringLiteral("Settings"))) return;
    const auto open = [&w](const QString& key) {
        return [&w, key] {
            w.open_settings_category(key);
            w.show_and_raise();
        };
    };
    QString category_label;
    for (const settings_page::SettingsCategory& c : settings_page::settings_categories())
        out.push_back({QStringLiteral("Settings: ") + c.label, QStringLiteral("Settings category"), open(c.key),
                       c.key + QLatin1Char(' ') + c.subtitle});
    const bool developer = autostart::is_dev_mode(nullptr);
    for (const settings_page::SectionRow& row : settings_page::section_rows()) {
        if (row.guard == settings_page::SectionGuard::Developer && !developer) continue;
        for (const settings_page::SettingsCategory& c : settings_page::settings_categories())
            if (c.key == row.category) category_label = c.label;
        out.push_back({QStringLiteral("Settings: ") + sentence_case(row.title),
                       QStringLiteral("Settings, ") + category_label, open(row.category),
                       QStringLiteral("settings section")});
    }
}

// The clock's tools, each by its own name.
void tools_group(Dashboard& w, Items& out) {
    static const std::pair<const char*, const char*> tools[] = {
        {"timers", "Timers"}, {"stopwatch", "Stopwatch"}, {"alarms", "Alarms"}, {"reminders", "Reminders"}};
    for (const auto& [page, name] : tools) {
        const QString key = QString::fromLatin1(page);
        out.push_back({QStringLiteral("Open ") + QString::fromLatin1(name), QStringLiteral("Clock"),
                       [&w, key] {
                           w.open_clock_tab(key);
                           w.show_and_raise();
                       },
                       key + QStringLiteral(" timer clock countdown tool")});
    }
}

// Everything All features lists, opened the way its Open button opens it.
void features_group(Dashboard& w, Items& out) {
    for (const features_directory::Category& category : features_directory::catalogue(w.config()))
        for (const features_directory::Feature& feature : category.features) {
            std::function<void()> open = features_directory::feature_opener(w, feature);
            if (!open) continue;
            out.push_back({feature.name, QStringLiteral("Feature \u00b7 ") + category.name, std::move(open),
                           features_directory::search_text(feature, category.name)});
        }
}

void window_group(Dashboard& w, Items& out) {
    if (w.monitor())
        out.push_back({QStringLiteral("Pause / resume monitoring"), QStringLiteral("Tray action"),
                       [&w] {
                           try {
                               w.toggle_monitoring_paused();
                           } catch (...) {
                               log_caught("palette pause");
                           }
                       },
                       QStringLiteral("pause stop start resume off on")});
    if (w.chat_widget())
        out.push_back({QStringLiteral("Open companion chat"), QStringLiteral("Chat surface"), [&w] { show_chat(w); },
                       QStringLiteral("chat companion talk message")});
    // The same question as the button under Settings, About & advanced.
    out.push_back({QStringLiteral("Quit Orvane"), QStringLiteral("Settings, About & advanced"),
                   [&w] {
                       if (auto* settings = w.memory_profile()) settings->quit_app();
                   },
                   QStringLiteral("quit end close")});
}

void developer_group(Dashboard& w, Items& out) {
    // Only the environment switch counts here, not the configuration flag.
    if (!autostart::is_dev_mode(nullptr)) return;
    dashboard::DeveloperSection* developer = w.developer();
    struct Dev {
        const char* label;
        const char* name;
        const char* keywords;
    };
    static const Dev devs[] = {
        {"Dev: Force daily reflection", "_dev_force_reflection", "reflection e5 trigger now"},
        {"Dev: Force compassion message", "_dev_force_compassion", "f5 compassion rough day"},
        {"Dev: Refresh rhythm", "_dev_force_rhythm", "f6 rhythm analyze now"},
        {"Dev: Force weekly retrospective", "_dev_force_weekly_retro", "f8 weekly sunday"},
        {"Dev: Open calm-down", "_open_calm_down_dialog", "f9 calm breath"},
        {"Dev: Run health check", "_dev_run_health_check", "diagnostic stores ai check"},
        {"Dev: Backup data now", "_dev_backup_data_now", "snapshot save backup"},
        {"Dev: Goal focus words", "_dev_roadmap_focus_tokens", "roadmap goal aware zuveve focus tokens distraction"},
        {"Dev: Busy-wait status", "_dev_busy_status", "busy wait build download steam transfer nudge suppress"},
        {"Dev: Open the Rhythm page", "_dev_open_rhythm", "rhythm peak focus weekday older page"},
        {"Dev: Open the Insights page", "_dev_open_insights", "insights rhythm history older page"},
        {"Dev: Open the Roadmap page", "_dev_open_roadmap", "roadmap goals tree break down older page"},
        {"Dev: Roadmap picker for today", "_dev_roadmap_picker", "roadmap picker today steps"},
        {"Dev: Immersion / break status", "_dev_immersion_status",
         "immersion game fullscreen menu break nudge hold"},
    };
    for (const Dev& d : devs) {
        std::function<void()> action;
        const std::string name = d.name;
        if (name == "_open_calm_down_dialog") {
            today::TodayPage* today = today_page(w);
            if (!today || !today->actions().open_calm_down_dialog) continue;
            action = [&w] {
                if (auto* page = today_page(w); page && page->actions().open_calm_down_dialog)
                    page->actions().open_calm_down_dialog(*page);
            };
        } else {
            const auto* found = developer ? developer->action(name) : nullptr;
            if (!found || !*found) continue;
            action = [&w, name] { w.run_dev_action(name); };
        }
        out.push_back({QString::fromLatin1(d.label), QStringLiteral("Developer"), action, QString::fromLatin1(d.keywords)});
    }
}

void captures_group(Dashboard& w, Items& out) {
    BrainDumpStore* store = w.stores().brain_dump_store;
    if (!store) return;
    auto open = store->all(std::string(CAPTURE_OPEN));
    std::stable_sort(open.begin(), open.end(),
                     [](const BrainDumpItem& a, const BrainDumpItem& b) { return a.created_at > b.created_at; });
    if (open.size() > static_cast<std::size_t>(kMaxCaptures)) open.resize(kMaxCaptures);
    for (const BrainDumpItem& c : open) {
        const QString content = str(c.content).trimmed();
        if (content.isEmpty()) continue;
        const QString category = c.category.empty() ? QStringLiteral("note") : str(c.category);
        const QString search = first_chars(content, kSearchChars);
        out.push_back({clip_label(content), QStringLiteral("Brain dump \u00b7 ") + category,
                       [&w, search] {
                           const int index = first_page(w, [](const QString& l) { return l.contains("brain"); });
                           select_page(w, index);
                           w.show_and_raise();
                           if (index < 0) return;
                           const QString name = QString::fromLatin1(dashboard::kBrainDumpSearchName);
                           if (auto* field = w.tabs()->widget(index)->findChild<QLineEdit*>(name))
                               field->setText(search);
                       },
                       content});
    }
}

void reminders_group(Dashboard& w, Items& out) {
    ReminderStore* store = w.stores().reminder_store;
    if (!store) return;
    auto waiting = store->waiting();
    if (waiting.size() > static_cast<std::size_t>(kMaxReminders)) waiting.resize(kMaxReminders);
    for (const Reminder& r : waiting) {
        const QString content = str(r.content).trimmed();
        if (content.isEmpty()) continue;
        out.push_back({clip_label(content), QStringLiteral("Reminder"),
                       [&w] {
                           select_page(w, first_page(w, [](const QString& l) {
                                           return l.contains("clock") || l.contains("reminder");
                                       }));
                           w.show_clock_page(QStringLiteral("reminders"));
                           w.show_and_raise();
                       },
                       str(r.content) + QStringLiteral(" reminder alarm")});
    }
}

void templates_group(Dashboard& w, Items& out) {
    MissionTemplateStore* store = w.stores().template_store;
    if (!store || !w.templates_link()) return;
    auto all = store->all();
    if (all.size() > static_cast<std::size_t>(kMaxTemplates)) all.resize(kMaxTemplates);
    for (const MissionTemplate& t : all) {
        const QString name = (t.name.empty() ? QStringLiteral("(unnamed)") : str(t.name)).trimmed();
        const QString id = str(t.id);
        out.push_back({QStringLiteral("Apply template: ") + name, QStringLiteral("Mission template"),
                       [&w, id] {
                           if (dashboard::TemplatesLink* templates = w.templates_link())
                               templates->apply_mission_template(id);
                       },
                       name + QLatin1Char(' ') + str(t.main_goal) + QStringLiteral(" template apply mission")});
    }
}

void chat_group(Dashboard& w, Items& out) {
    ai::ConversationStore* store = w.stores().conversation;
    if (!store) return;
    std::vector<QString> said;
    for (const json& m : store->recent(kChatWindow)) {
        if (!m.is_object() || m.value("role", std::string()) != "user") continue;
        const json content = m.value("content", json());
        said.push_back(content.is_string() ? str(content.get<std::string>()) : QString());
    }
    if (said.size() > static_cast<std::size_t>(kMaxChatLines))
        said.erase(said.begin(), said.end() - kMaxChatLines);
    for (const QString& line : said) {
        if (line.trimmed().isEmpty()) continue;
        out.push_back({clip_label(line), QStringLiteral("Chat (you said)"),
                       [&w] {
                           try {
                               show_chat(w);
                           } catch (...) {
                               log_caught("palette chat");
                           }
                       },
                       line});
    }
}

}  // namespace

QString first_chars(const QString& text, int n) {
    QString out;
    int count = 0;
    for (int i = 0; i < text.size() && count < n; ++i, ++count) {
        out.append(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size()) out.append(text[++i]);
    }
    return out;
}

QString clip_label(const QString& text) {
    const QString t = text.trimmed();
    const QString head = first_chars(t, kLabelChars);
    return head.size() < t.size() ? head + QStringLiteral("\u2026") : head;
}

const std::vector<IndexGroup>& index_groups() {
    static const std::vector<IndexGroup> groups = {
        {"pages", pages_group},
        {"day actions", day_actions_group},
        {"settings", settings_group},
        {"settings places", settings_places_group},
        {"tools", tools_group},
        {"window", window_group},
        {"developer", developer_group},
        {"captures", captures_group},
        {"reminders", reminders_group},
        {"templates", templates_group},
        {"chat", chat_group},
        {"features", features_group},
    };
    return groups;
}

const std::vector<CommandPaletteItem>& day_action_texts() {
    // The subtitles say what the action is about in words: the function
    // keys the actions once had are no names a person knows.
    static const std::vector<CommandPaletteItem> texts = {
        {QStringLiteral("Add or edit today's mission"), QStringLiteral("Mission"), {},
         QStringLiteral("goal new mission edit set why start your day")},
        {QStringLiteral("Reset today"), QStringLiteral("Today"), {},
         QStringLiteral("clear delete drop start over mission tasks list")},
        {QStringLiteral("Start co-working session"), QStringLiteral("Co-working"), {},
         QStringLiteral("focus pomodoro timer block body doubling body-doubling coworking co-work together")},
        {QStringLiteral("Take a breath (calm down)"), QStringLiteral("Calm down"), {},
         QStringLiteral("pause break overwhelmed stressed quiet reset")},
        {QStringLiteral("Share my week"), QStringLiteral("Your week"), {},
         QStringLiteral("export markdown report partner share")},
    };
    return texts;
}

std::vector<CommandPaletteItem> build_index(Dashboard& window, const std::vector<IndexGroup>& groups) {
    Items out;
    for (const IndexGroup& g : groups) {
        try {
            g.fill(window, out);
        } catch (...) {
            log_caught(std::string("palette index: ") + g.name);
        }
    }
    for (CommandPaletteItem& item : out)
        if (item.common.isEmpty()) item.common = common_words(item.label);
    return out;
}

std::vector<CommandPaletteItem> build_command_palette_index(Dashboard& window) {
    return build_index(window, index_groups());
}

CommandPalette* palette_of(Dashboard& window) {
    if (auto* p = window.findChild<CommandPalette*>(QStringLiteral("commandPalette"), Qt::FindDirectChildrenOnly))
        return p;
    return new CommandPalette(&window);
}

void open_command_palette(Dashboard& window) {
    CommandPalette* palette = palette_of(window);
    palette->set_items(build_command_palette_index(window));
    palette->show_centered();
}

}  // namespace orvane::gui::palette
