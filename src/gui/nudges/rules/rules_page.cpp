#include "gui/nudges/rules/rules_page.h"

#include <QBrush>
#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QApplication>
#include <QMetaObject>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/rule_words.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "gui/nudges/block_behavior_card/block_behavior_card.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/seams.h"
#include "gui/toolkit/controls/cell_sizing.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/responsive_row.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window_api/page_host.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/schedules_page.h"
#include "gui/nudges/rules/text_helpers.h"
#include "gui/toolkit/surfaces/animated_tabs.h"
#include "gui/theme/palettes.h"
#include "monitor/block_modes.h"
#include "monitor/block_windows.h"
#include "monitor/browser_seam.h"
#include "monitor/site_parts.h"
#include "oslayer/os.h"

namespace orvane::gui::rules {

namespace {

namespace bw = orvane::block_windows;
namespace ps = orvane::gui::theme::palettes;

constexpr char kPageName[] = "rulesPage";
constexpr char kTabsName[] = "appsSitesTabs";
constexpr char kSecureDnsNote[] =
    "Heads-up: if a blocked site still loads, your browser's <b>Secure DNS / DNS-over-HTTPS</b> is bypassing the "
    "system hosts file.  Turn it off to make blocks stick.  Chrome/Edge: Settings, Privacy, Security, <b>Use secure "
    "DNS</b> (off); Firefox: Settings, Privacy, <b>DNS over HTTPS</b>, Off.  Also fully quit and reopen the browser "
    "after blocking.";

std::pair<std::string, std::string> split_path(const std::string& path) {
    const auto dot = path.find('.');
    return {path.substr(0, dot), dot == std::string::npos ? std::string() : path.substr(dot + 1)};
}

bool is_site_list(const std::string& path) { return path == SITES_BLOCKED || path == SITES_MODERATED || path == NEVER_SITES; }
bool is_app_list(const std::string& path) { return !is_site_list(path); }

// The stored entries of one list: strings only; anything else cannot be a rule.
std::vector<std::string> read_entries(const ConfigManager& config, const std::string& path) {
    const auto [section, key] = split_path(path);
    const json list = config.get({section, key}, json::array());
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const json& v : list)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// A mapping stored beside the lists; anything else reads as empty.
json read_map(const ConfigManager& config, const char* section, const char* key) {
    const json v = config.get({section, key}, json::object());
    return v.is_object() ? v : json::object();
}

std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

bool window_on(const json& win) { return win.is_object() && win.contains("enabled") && truthy(win.at("enabled")); }

json window_under(const json& windows, const std::string& entry) {
    const std::string key = lower(entry);
    return windows.contains(key) ? windows.at(key) : json();
}

std::string hhmm_12(const json& v, const char* fallback) {
    const json raw = v.is_null() ? json(fallback) : v;
    const auto minutes = bw::parse_time(raw);
    if (!minutes) return app_names::text_of(raw);
    const int h = (*minutes / 60) % 24;
    const int m = *minutes % 60;
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d %s", h12, m, h < 12 ? "AM" : "PM");
    return buf;
}

void paint_grey(QListWidgetItem* item) { item->setForeground(QBrush(QColor(QLatin1String(ROW_GREY)))); }

QPushButton* styled_button(const QString& text, const char* role, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    if (role) b->setProperty(role, true);
    return b;
}

}  // namespace

// ------------------------------------------------------------------ rows

std::string empty_state_hint(std::string_view path) {
    if (path == APPS_BLOCKED)
        return "Nothing here yet. Click 'Add' to block an app outright. What happens when it opens is the choice at "
               "the top of this page.";
    if (path == APPS_MODERATED)
        return "Nothing here yet. Add an app you want time limited (e.g. Discord, Steam, Twitter).  You'll get a "
               "warning, then it is closed, at the default times in Settings, Nudges and blocking, or at a limit you "
               "give this one app.";
    if (path == SITES_BLOCKED)
        return std::string("Nothing here yet. Add a domain (e.g. ") + EXAMPLE_SITE +
               ") and it is blocked via the system hosts file. Requires admin to actually enforce.";
    if (path == SITES_MODERATED)
        return "Nothing here yet. Add a domain you want Orvane to keep an eye on in a browser. This one needs the "
               "Orvane extension, and a site is mentioned rather than closed.";
    if (path == APPS_FULLSCREEN)
        return "Nothing here yet. Add an app you only want nudges about when it's FULLSCREEN, e.g. keep YouTube in a "
               "window as a focus aid, but get nudged the moment it goes fullscreen.";
    if (path == NEVER_APPS)
        return "Nothing here yet. Add an app that should never be closed on you, whatever another rule says. Nothing "
               "on this list is ever closed or cut off.";
    if (path == NEVER_SITES)
        return "Nothing here yet. Add a site you should never be cut off from, whatever another rule says. Nothing "
               "on this list is ever closed or cut off.";
    return "Nothing here yet.";
}

std::string rule_row(std::string_view name, const std::vector<std::string>& facts) {
    std::string row(name);
    for (const std::string& f : facts) {
        const std::string t = trim(f);
        if (!t.empty()) row += RULE_ROW_SEP + t;
    }
    return row;
}

std::string rule_value(const QListWidgetItem* item) {
    if (!item) return {};
    const QVariant carried = item->data(Qt::UserRole);
    if (carried.isValid()) return carried.toString().toStdString();
    const QString text = item->text();
    const int cut = text.indexOf(QStringLiteral("  ("));
    return (cut >= 0 ? text.left(cut) : text).toStdString();
}

std::string app_row_name(const std::string& entry, const std::map<std::string, std::string>* names) {
    try {
        if (names)
            if (auto it = names->find(entry); it != names->end() && !it->second.empty()) return it->second;
        const std::string known = app_names::known_name(entry);
        return known.empty() ? entry : known;
    } catch (...) {
        return entry;
    }
}

std::string fmt_block_window(const json& window) {
    const std::string sentence = bw::describe(window, true);
    if (!sentence.empty()) return sentence;
    const json w = window.is_object() ? window : json::object();
    return hhmm_12(w.value("start", json()), "09:00") + " to " + hhmm_12(w.value("end", json()), "17:00");
}

std::string limits_phrase(std::string_view mode, double warn, double close, int warning_min) {
    using block_modes::minutes_text;
    if (mode == block_modes::NEVER_CLOSE) return "nudge at " + minutes_text(warn) + "m, again at " + minutes_text(close) + "m";
    if (mode == block_modes::CLOSE_NOW) return "nudge at " + minutes_text(warn) + "m, closes at " + minutes_text(close) + "m";
    return "nudge at " + minutes_text(warn) + "m, closes at " + minutes_text(close + warning_min) + "m after a " +
           std::to_string(warning_min) + "m warning";
}

// ------------------------------------------------------------ the window

int ask_choice(QWidget* parent, const QString& title, const QString& body, const QStringList& buttons,
               int default_index, const std::function<int(QDialog&)>& run) {
    if (buttons.isEmpty()) return -1;
    controls::ModalOptions options;
    options.ok_text = buttons.front();
    options.cancel_text = buttons.size() > 1 ? buttons.back() : QString();
    QPushButton* middle = nullptr;
    if (buttons.size() > 2) {
        middle = new QPushButton(buttons.at(1));
        middle->setProperty("secondary", true);
        options.extra_widget = middle;
    }
    controls::ZuveveModal modal(parent, title, controls::plain_html(body), options);
    if (middle) QObject::connect(middle, &QPushButton::clicked, &modal, [&modal] { modal.done(2); });
    QPushButton* chosen_default = default_index == 0                   ? modal.ok_button()
                                  : default_index == buttons.size() - 1 ? modal.cancel_button()
                                                                        : middle;
    if (chosen_default) {
        chosen_default->setDefault(true);
        chosen_default->setFocus();
    }
    const int result = run(modal);
    if (result == QDialog::Accepted) return 0;
    if (result == 2 && middle) return 1;
    // Cancel is the last button; the corner close and Escape answer nothing.
    return -1;
}

// ------------------------------------------------------------ the page

RulesPage::RulesPage(RulesWindow& window, QWidget* parent) : QScrollArea(parent), w_(window) {
    worker_ = new QThreadPool(this);
    worker_->setMaxThreadCount(1);  // hosts-file and DNS changes in the order asked
    read_conflicts = [](const ConfigManager& config) { return rule_conflicts::find_conflicts(config); };
    setObjectName(QLatin1String(kPageName));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);

    // 1. The conflict banner, hidden while nothing fights.
    col->addWidget(make_conflict_banner());

    // 2. What happens when something hits a block.
    block_behavior_card = block_behavior::build_block_behavior_card(
        *w_.config(), [this](const std::string& key, const json& value) { on_block_behavior_changed(key, value); },
        content);
    if (QLayout* inner = block_behavior_card->layout())
        inner->addWidget(w_.setting_conflict_slot({QStringLiteral("rules.block_behavior")}, block_behavior_card));
    if (auto it = block_behavior_card->radios.find(block_modes::NEVER_CLOSE); it != block_behavior_card->radios.end())
        w_.register_setting_target(QStringLiteral("rules.block_behavior"), it->second, QStringLiteral("rules"));
    col->addWidget(block_behavior_card);

    // 3-5. The app lists.
    col->addWidget(w_.setting_conflict_slot({QStringLiteral("rules.app_rules")}, content));
    auto* apps_row = new controls::ResponsiveRow(16, content);
    apps_row->addWidget(make_list_card(QStringLiteral("Blocked Apps"), QStringLiteral("Handled the way you chose above"),
                                       APPS_BLOCKED, true));
    apps_row->addWidget(make_list_card(QString::fromUtf8(rule_words::LIMITED_APPS),
                                       QStringLiteral("A heads up, then it closes at your limit"), APPS_MODERATED, true));
    w_.register_setting_target(QStringLiteral("rules.app_rules"), list_for(APPS_BLOCKED), QStringLiteral("rules"));
    col->addWidget(apps_row);
    col->addWidget(make_list_card(QString::fromUtf8(rule_words::FULLSCREEN_CARD),
                                  QStringLiteral("Left alone in a window \u00b7 nudged when fullscreen"), APPS_FULLSCREEN,
                                  true));
    col->addWidget(controls::h_line(content));

    // 7-8. Whole categories, and the DNS filter.
    col->addWidget(make_categories_card());
    col->addWidget(controls::h_line(content));

    // 9. Website blocks need the hosts file.
    if (!w_.admin()) col->addWidget(make_admin_banner());

    // 10-11. The website lists and the secure-DNS note.
    auto* sites_row = new controls::ResponsiveRow(16, content);
    sites_row->addWidget(make_list_card(QStringLiteral("Blocked Websites"),
                                        QStringLiteral("Redirected at system level (all browsers)"), SITES_BLOCKED,
                                        false));
    sites_row->addWidget(make_list_card(
        QString::fromUtf8(rule_words::LIMITED_WEBSITES),
        q(rule_words::moderated_sites_caption(rule_words::site_notice_minutes(*w_.config()))), SITES_MODERATED,
        false));
    col->addWidget(sites_row);
    auto* dns = new QLabel(QString::fromLatin1(kSecureDnsNote), content);
    dns->setObjectName(QStringLiteral("secureDnsNote"));
    dns->setTextFormat(Qt::RichText);
    dns->setWordWrap(true);
    dns->setProperty("muted", true);
    ps::set_stylesheet(dns, QStringLiteral("font-size: 11px; padding-top: 8px;"));
    col->addWidget(dns);
    col->addWidget(controls::h_line(content));

    // 13. Never block me for.
    col->addWidget(make_never_block_card());
    col->addStretch(1);
    setWidget(content);

    refresh_all_lists();
}

QListWidget* RulesPage::list_for(const std::string& config_path) const {
    for (const auto& [path, list] : lists_)
        if (path == config_path) return list;
    return nullptr;
}

QListWidget* RulesPage::make_list(const std::string& config_path) {
    auto* list = new QListWidget;
    list->setObjectName(q("ruleList_" + config_path));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    list->setWordWrap(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    lists_.emplace_back(config_path, list);
    controls::keep_fitted(list, {.floor = 0, .min_rows = 1, .pad = 0});
    return list;
}

QGroupBox* RulesPage::make_list_card(const QString& title, const QString& subtitle, const std::string& config_path,
                                     bool is_app) {
    auto* card = new QGroupBox(title);
    card->setObjectName(q("ruleCard_" + config_path));
    auto* col = new QVBoxLayout(card);
    col->setSpacing(8);
    auto* sub = muted_label(subtitle, card);
    col->addWidget(sub);
    if (config_path == SITES_MODERATED) moderated_sites_subtitle = sub;

    QString tip;
    std::vector<QString> middle;
    if (config_path == APPS_BLOCKED || config_path == SITES_BLOCKED) {
        tip = QStringLiteral("Tip: select a blocked %1 and click %2 to only block it during a daily time window (e.g. "
                             "work hours). Otherwise it's blocked around the clock.")
                  .arg(is_app ? QStringLiteral("app") : QStringLiteral("site"),
                       QString::fromUtf8(rule_words::BLOCK_HOURS_BUTTON));
        middle = {QString::fromUtf8(rule_words::BLOCK_HOURS_BUTTON)};
    } else if (config_path == APPS_MODERATED) {
        tip = QString::fromUtf8(rule_words::MODERATED_TIP);
        middle = {QString::fromUtf8(rule_words::TIME_LIMIT_BUTTON), QString::fromUtf8(rule_words::LIMIT_HOURS_BUTTON)};
    }
    if (!tip.isEmpty()) col->addWidget(muted_label(tip, card));

    QListWidget* list = make_list(config_path);
    list->setParent(card);
    col->addWidget(list);

    auto* button_row = new QWidget(card);
    auto* flow = new controls::FlowLayout(button_row, 0, 6, 6);
    auto& row_buttons = buttons_[config_path];
    row_buttons.push_back(styled_button(QStringLiteral("+ Add"), nullptr, button_row));
    for (const QString& label : middle) row_buttons.push_back(styled_button(label, "secondary", button_row));
    row_buttons.push_back(styled_button(QStringLiteral("Remove"), "danger", button_row));
    for (QPushButton* b : row_buttons) flow->addWidget(b);
    col->addWidget(button_row);
    col->addWidget(make_conflict_note(list, config_path));
    for (QPushButton* b : row_buttons) {
        const QString word = b->text();
        std::function<void()> act;
        if (word == QStringLiteral("+ Add"))
            act = [this, list, config_path, is_app] { add_item(list, config_path, is_app); };
        else if (word == QStringLiteral("Remove"))
            act = [this, list, config_path] { remove_item(list, config_path); };
        else if (word == QString::fromUtf8(rule_words::TIME_LIMIT_BUTTON))
            act = [this, list] { edit_threshold(list); };
        else if (word == QString::fromUtf8(rule_words::LIMIT_HOURS_BUTTON))
            act = [this, list] { edit_moderate_hours(list); };
        else if (word == QString::fromUtf8(rule_words::BLOCK_HOURS_BUTTON))
            act = [this, list, config_path] { edit_block_hours(list, config_path); };
        if (act) connect(b, &QPushButton::clicked, this, act);
    }

    if (config_path == APPS_FULLSCREEN) {
        col->addWidget(w_.setting_conflict_slot({QStringLiteral("rules.fullscreen_only")}, card));
        w_.register_setting_target(QStringLiteral("rules.fullscreen_only"), list, QStringLiteral("rules"));
    }
    col->addStretch(1);
    return card;
}

QWidget* RulesPage::make_never_block_column(const QString& caption, const std::string& config_path) {
    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* label = muted_label(caption, column);
    col->addWidget(label);
    QListWidget* list = make_list(config_path);
    list->setParent(column);
    col->addWidget(list);
    col->addWidget(make_conflict_note(list, config_path));
    // The two columns start level whatever their lengths.
    col->addStretch(1);
    return column;
}

QGroupBox* RulesPage::make_never_block_card() {
    auto* card = new QGroupBox(QStringLiteral("Never block me for"));
    card->setObjectName(QStringLiteral("neverBlockCard"));
    auto* col = new QVBoxLayout(card);
    col->setSpacing(8);
    col->addWidget(muted_label(QStringLiteral("Nothing on this list is ever closed or cut off, whatever another rule "
                                              "says. Put your work tools here so a broad rule cannot take one of them "
                                              "away mid-task."),
                               card));
    auto* row = new controls::ResponsiveRow(16, card);
    row->addWidget(make_never_block_column(QStringLiteral("Apps"), NEVER_APPS));
    row->addWidget(make_never_block_column(QStringLiteral("Websites"), NEVER_SITES));
    col->addWidget(row);
    auto* button_row = new QWidget(card);
    auto* flow = new controls::FlowLayout(button_row, 0, 6, 6);
    auto& row_buttons = buttons_["never_block"];
    row_buttons.push_back(styled_button(QStringLiteral("+ Add app"), nullptr, button_row));
    row_buttons.push_back(styled_button(QStringLiteral("+ Add website"), nullptr, button_row));
    row_buttons.push_back(styled_button(QStringLiteral("Remove"), "danger", button_row));
    for (QPushButton* b : row_buttons) flow->addWidget(b);
    connect(row_buttons[0], &QPushButton::clicked, this, [this] { add_item(list_for(NEVER_APPS), NEVER_APPS, true); });
    connect(row_buttons[1], &QPushButton::clicked, this,
            [this] { add_item(list_for(NEVER_SITES), NEVER_SITES, false); });
    connect(row_buttons[2], &QPushButton::clicked, this, [this] { remove_never_block(); });
    col->addWidget(button_row);
    return card;
}

QWidget* RulesPage::make_admin_banner() {
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("adminBanner"));
    ps::set_stylesheet(banner, QStringLiteral("QFrame#adminBanner { background: rgba(242, 194, 48, 0.10); border: 1px "
                                              "solid rgba(242, 194, 48, 0.30); border-radius: 8px; }"));
    auto* col = new QVBoxLayout(banner);
    col->setContentsMargins(14, 10, 14, 12);
    col->setSpacing(9);
    const bool can_restart = w_.can_relaunch_elevated();
    auto* notice = plain_label(QString::fromLatin1(can_restart ? ADMIN_NOTICE : ADMIN_NOTICE_NO_RESTART), banner);
    notice->setObjectName(QStringLiteral("adminNotice"));
    notice->setWordWrap(true);
    ps::set_stylesheet(notice, QStringLiteral("color: #f5d775; font-size: 12px; background: transparent; border: none;"));
    col->addWidget(notice);
    if (can_restart) {
        admin_button = new QPushButton(QStringLiteral("Restart as administrator"), banner);
        admin_button->setObjectName(QStringLiteral("adminRestart"));
        admin_button->setCursor(Qt::PointingHandCursor);
        ps::set_stylesheet(admin_button,
                           QStringLiteral("QPushButton { background: rgba(242, 194, 48, 0.18); color: #f5d775; border: "
                                          "1px solid rgba(242, 194, 48, 0.45); border-radius: 6px; padding: 6px 14px; "
                                          "font-size: 12px; font-weight: 600; }"
                                          "QPushButton:hover { background: rgba(242, 194, 48, 0.30); color: #ffe9a8; }"));
        connect(admin_button, &QPushButton::clicked, this, [this] { w_.restart_as_admin(); });
        col->addWidget(admin_button, 0, Qt::AlignRight);
    }
    admin_banner = banner;
    return banner;
}

void RulesPage::populate_list(QListWidget* list, const std::string& config_path,
                              const std::vector<rule_conflicts::Conflict>* conflicts) {
    if (!list || !w_.config()) return;
    const ConfigManager& config = *w_.config();
    std::vector<rule_conflicts::Conflict> read;
    if (!conflicts) {
        read = all_conflicts();
        conflicts = &read;
    }
    list->clear();
    // The selection went with the rows, and so does its note.
    if (auto it = notes_.find(config_path); it != notes_.end()) it->second.holder->hide();
    const std::vector<std::string> entries = read_entries(config, config_path);
    if (entries.empty()) {
        auto* item = new QListWidgetItem(q(empty_state_hint(config_path)), list);
        item->setFlags(Qt::NoItemFlags);
        paint_grey(item);
        return;
    }
    const auto [section, key] = split_path(config_path);
    const json thresholds = read_map(config, "apps", "thresholds");
    const json own_windows = read_map(config, section.c_str(), "block_windows");
    const json moderate_windows = read_map(config, "apps", "moderate_windows");
    const double default_warn = settings::warn_after_minutes.get(config);
    const double default_close = settings::hard_block_after_minutes.get(config);
    const block_modes::BlockSettings block = block_modes::settings_from_config(config);

    std::map<std::string, std::string> names;
    if (is_app_list(config_path)) {
        try {
            app_names::load_labels(config.get({"apps", "labels"}, json::object()));
            const std::vector<std::string> rows = app_names::row_names(entries);
            for (std::size_t i = 0; i < entries.size() && i < rows.size(); ++i) names.emplace(entries[i], rows[i]);
        } catch (...) {
            log_caught("rules page: row names");
        }
    }
    const ConflictIndex marks = index_conflicts(config_path, *conflicts);
    // Asked once per list, and only when a part of a site is listed.
    std::optional<std::pair<bool, std::string>> availability;

    for (const std::string& entry : entries) {
        std::string text;
        bool live = true;
        json window;
        if (is_site_list(config_path) && site_parts::is_part(entry)) {
            std::string note;
            if (config_path == SITES_BLOCKED) {
                if (!availability) availability = site_parts::availability(w_.browsers(), *w_.config());
                note = site_parts::row_note(w_.browsers(), *w_.config(), entry);
                live = availability->first;
            } else {
                note = PART_ELSEWHERE;
                live = false;
            }
            const json hours = window_under(own_windows, entry);
            text = rule_row(entry, {note, window_on(hours) ? fmt_block_window(hours) : std::string()});
            if (config_path == SITES_BLOCKED) window = hours;
        } else if (config_path == APPS_MODERATED) {
            const json own = thresholds.contains(entry) && thresholds.at(entry).is_object() ? thresholds.at(entry)
                                                                                           : json::object();
            const json own_warn = own.value("warn_min", json());
            const json own_close = own.value("hard_min", json());
            const auto limits = block_modes::resolve_time_limits(own_warn.is_null() ? json(default_warn) : own_warn,
                                                                 own_close.is_null() ? json(default_close) : own_close);
            const bool own_limit = !own_warn.is_null() || !own_close.is_null();
            const std::string fact = (own_limit || limits.adjusted)
                                         ? limits_phrase(block.mode, limits.warn, limits.hard, block.warning_min)
                                         : std::string("default times");
            window = window_under(moderate_windows, entry);
            text = rule_row(app_row_name(entry, &names), {fact, window_on(window) ? fmt_block_window(window) : ""});
        } else if (config_path == APPS_BLOCKED || config_path == SITES_BLOCKED) {
            window = window_under(own_windows, entry);
            const std::string name = config_path == APPS_BLOCKED ? app_row_name(entry, &names) : entry;
            text = rule_row(name, {window_on(window) ? fmt_block_window(window) : ""});
        } else {
            text = is_app_list(config_path) ? app_row_name(entry, &names) : entry;
        }
        auto* item = new QListWidgetItem(q(text), list);
        item->setData(Qt::UserRole, q(entry));
        if (!live || (window_on(window) && bw::is_expired(window))) paint_grey(item);
        mark_conflict_row(item, entry, marks);
    }
}

void RulesPage::refresh_all_lists() {
    const std::vector<rule_conflicts::Conflict> conflicts = all_conflicts();
    for (const auto& [path, list] : lists_) {
        try {
            populate_list(list, path, &conflicts);
        } catch (...) {
            log_caught("rules page: fill a list");
        }
    }
    refresh_conflict_banner(&conflicts);
    try {
        if (block_behavior_card) block_behavior_card->refresh();
    } catch (...) {
        log_caught("rules page: block behaviour card");
    }
    try {
        refresh_category_checkboxes();
    } catch (...) {
        log_caught("rules page: category boxes");
    }
    for (auto* hook : {&refresh_schedules, &refresh_history}) {
        if (!*hook) continue;
        try {
            (*hook)();
        } catch (...) {
            log_caught("rules page: repaint");
        }
    }
}

void RulesPage::on_block_behavior_changed(const std::string& key, const json& value) {
    w_.autosave(key, value);
    if (key != "block_behavior") return;
    // Switching into never-close lifts website blocks at once, and out of it
    // restores them, rather than at the monitor's next tick.
    sync_hosts_soon();
}

void RulesPage::run_hosts_job(std::function<void()> work, std::function<void()> done) {
    ++jobs_in_flight_;
    const QPointer<RulesPage> self(this);
    std::function<void()> finish = [self, done = std::move(done)] {
        if (!self) return;
        --self->jobs_in_flight_;
        if (!done) return;
        try {
            done();
        } catch (...) {
            log_caught("rules page: a worker's answer");
        }
    };
    // The window outlives the page, whose worker finishes its jobs before
    // the page goes.
    auto job = [work = std::move(work), finish = std::move(finish), host = &w_]() mutable {
        try {
            work();
        } catch (...) {
            log_caught("rules page: worker");
        }
        host->run_on_main(std::move(finish));
    };
    if (run_in_background)
        run_in_background(std::move(job));
    else start_on(*worker_, std::move(job));
}

void RulesPage::wait_for_worker() {
    if (!worker_) return;
    worker_->clear();
    worker_->waitForDone(10000);
}

void RulesPage::sync_hosts_soon() {
    companion::CompanionMonitor* monitor = nullptr;
    try {
        monitor = w_.monitor();
    } catch (...) {
        log_caught("rules page: the monitor");
    }
    if (!monitor || !monitor->present()) return;
    run_hosts_job([monitor] { monitor->sync_blocked_sites(); }, {});
}

// --------------------------------------------------- the Apps & Sites page

QTabWidget* build_apps_sites(RulesWindow& window) {
    auto* tabs = new surfaces::AnimatedTabWidget;
    tabs->setObjectName(QLatin1String(kTabsName));
    auto* page = new RulesPage(window);
    const QPointer<RulesPage> guard(page);
    auto* schedules = new SchedulesPage(window, [guard] {
        if (guard) guard->refresh_conflict_marks();
    });
    const QPointer<SchedulesPage> schedules_guard(schedules);
    page->refresh_schedules = [schedules_guard] {
        if (schedules_guard) schedules_guard->refresh_schedules();
    };
    page->select_schedule_row = [schedules_guard](const rule_conflicts::Rule& rule) {
        return schedules_guard ? schedules_guard->select_schedule_row(rule) : false;
    };
    tabs->addTab(page, QStringLiteral("Block && limit"));
    tabs->addTab(schedules, QStringLiteral("Schedules"));
    return tabs;
}

namespace {

// What the window asks of its Apps & Sites page; a child of the inner tabs,
// so it goes with the page.
class AppsSitesLink : public QObject, public dashboard::RulesLink {
public:
    AppsSitesLink(QTabWidget& tabs, QPointer<RulesPage> rules) : QObject(&tabs), tabs_(tabs), rules_(rules) {}
    void refresh_all_lists() override {
        if (rules_) rules_->refresh_all_lists();
    }
    void show_tab(bool schedules) override { tabs_.setCurrentIndex(schedules ? 1 : 0); }

private:
    QTabWidget& tabs_;
    QPointer<RulesPage> rules_;
};

}  // namespace

QWidget* make_apps_sites_tab(dashboard::PageHost& window, RulesWindow& rules) {
    const dashboard::HostPtr win(&window);
    auto* tabs = build_apps_sites(rules);
    const QPointer<RulesPage> guard(tabs->findChild<RulesPage*>(QLatin1String(kPageName)));
    if (guard) {
        guard->refresh_history = [win] {
            if (win) win->refresh_history();
        };
        wiring::note("RulesPage", *guard);
    }
    if (qApp)
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, tabs, [guard] {
            if (guard) guard->wait_for_worker();
        });
    auto* link = new AppsSitesLink(*tabs, guard);
    window.attach_rules(*link, *link);
    return tabs;
}

RulesPage* rules_page_of(dashboard::PageHost& window) {
    return window.widget().findChild<RulesPage*>(QLatin1String(kPageName));
}

SchedulesPage* schedules_page_of(dashboard::PageHost& window) { return window.widget().findChild<SchedulesPage*>(); }

QTabWidget* apps_sites_tabs_of(dashboard::PageHost& window) {
    return window.widget().findChild<QTabWidget*>(QLatin1String(kTabsName));
}

void warn_selected_item(controls::UiPorts& ui, dashboard::PageHost& window, QListWidget* list) {
    QString target;
    if (list) {
        const auto items = list->selectedItems();
        if (!items.isEmpty()) target = q(rule_value(items.front()));
    }
    ManualWarningDialog dialog(target, &window.widget());
    const int result = ui.run_dialog(dialog);
    if (result != QDialog::Accepted) return;
    const auto [message, severity] = dialog.get_warning();
    if (message.isEmpty()) return;
    window.warn_manually(message, severity);
}

}  // namespace orvane::gui::rules
