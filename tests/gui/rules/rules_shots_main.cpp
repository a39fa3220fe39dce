// Screenshots on a private X display with openbox, in <build>/screenshots:
// the Block & limit page empty, full of rules and narrow; the app picker,
// the website dialog, the time limit dialog showing its order error, the
// hours dialog on certain days, the schedule dialog and the manual warning.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDate>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <deque>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/window/dashboard/neighbours.h"
#include "gui/nudges/rules/app_picker.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/rules/plain_rules_window.h"
#include "gui/nudges/rules/schedules_page.h"
#include "gui/toolkit/surfaces/animated_tabs.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"
#include "oslayer/fake/fake_dns.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;
namespace rules = orvane::gui::rules;
namespace shots = orvane::test::shots;

// The Apps & Sites page as the window holds it: the inner tabs over the
// page, each over a window of its own that outlives it.
std::unique_ptr<QTabWidget> apps_sites(ConfigManager& config, int w, int h, bool admin) {
    static std::deque<std::unique_ptr<rules::test::PlainRulesWindow>> windows;
    windows.push_back(std::make_unique<rules::test::PlainRulesWindow>(&config, admin, false));
    std::unique_ptr<QTabWidget> tabs(rules::build_apps_sites(*windows.back()));
    tabs->setWindowTitle(QStringLiteral("Apps & Sites"));
    tabs->resize(w, h);
    tabs->move(20, 20);
    return tabs;
}

void fill_rules(ConfigManager& config) {
    const std::string gone = QDate::currentDate().addDays(-12).toString(Qt::ISODate).toStdString();
    config.set({"apps", "labels"}, {{"discord", "Discord"}, {"slack", "Slack"}});
    config.set({"apps", "blocked"}, {"steam", "steamwebhelper", "arena", "Chrome.EXE"});
    config.set({"apps", "block_windows"},
               {{"steam", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}}},
                {"arena", {{"enabled", true}, {"start", "20:00"}, {"end", "23:00"}, {"on", gone}}}});
    config.set({"apps", "moderated"}, {"discord", "slack"});
    config.set({"apps", "thresholds"}, {{"discord", {{"warn_min", 10}, {"hard_min", 25}}}});
    config.set({"apps", "moderate_windows"},
               {{"discord", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"days", {"monday", "friday"}}}}});
    config.set({"apps", "fullscreen_only"}, {"vlc"});
    config.set({"websites", "blocked"}, {"reddit.com", "youtube.com/shorts", "news.example"});
    config.set({"websites", "block_windows"},
               {{"news.example", {{"enabled", true}, {"start", "22:00"}, {"end", "06:00"}}}});
    config.set({"websites", "moderated"}, {"x.com"});
    config.set({"never_block", "apps"}, {"code", "zoom"});
    config.set({"never_block", "websites"}, {"docs.example"});
}

void show_dialog(QDialog& d, const QString& name, int w = 0, int h = 0) {
    d.move(40, 40);
    if (w > 0) d.resize(w, h > 0 ? h : d.sizeHint().height());
    d.show();
    shots::settle(450);
    shots::save_window(&d, name);
    d.hide();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("rules-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1900x24", "rules")) return 77;

    QApplication app(argc, argv);
    os::fake::ScopedFakePlatform fake;
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    {  // Nothing written yet, not elevated.
        auto page = apps_sites(config, 1040, 1800, false);
        page->show();
        shots::settle(700);
        shots::save_window(page.get(), QStringLiteral("rules-empty"));
    }
    fill_rules(config);
    {
        auto page = apps_sites(config, 1040, 1800, true);
        page->show();
        shots::settle(700);
        shots::save_window(page.get(), QStringLiteral("rules-full"));
    }
    {  // Narrow: the paired cards stack.
        auto page = apps_sites(config, 620, 1800, true);
        page->show();
        shots::settle(700);
        shots::save_window(page.get(), QStringLiteral("rules-narrow"));
    }

    {  // Rules that fight, and the note under a marked row.
        ConfigManager clash(home.path().toStdString() + "/clash.json", default_config());
        clash.set({"never_block", "apps"}, {"chrome", "code"});
        clash.set({"apps", "blocked"}, {"chrome", "steam"});
        clash.set({"apps", "moderated"}, {"discord"});
        clash.set({"websites", "blocked"}, {"youtube.com", "youtube.com/shorts", "reddit.com"});
        auto page = apps_sites(clash, 1040, 1000, true);
        page->show();
        shots::settle(700);
        shots::save_window(page.get(), QStringLiteral("rules-conflicts"));
        auto* rules_page = page->findChild<rules::RulesPage*>();
        rules_page->list_for(rules::APPS_BLOCKED)->item(0)->setSelected(true);
        shots::settle(500);
        shots::save_window(page.get(), QStringLiteral("rules-conflict-note"));
    }
    {  // Whole categories with their hours, and the DNS filter refused.
        os::fake::ScopedFakeDns dns;
        dns.fake.may = false;
        dns.fake.adapters = {{"eth0", 2, {}, false}};
        ConfigManager cats(home.path().toStdString() + "/categories.json", default_config());
        cats.set({"categories", "blocked"}, {"adult", "social_media", "gambling"});
        cats.set({"categories", "block_windows"},
                 {{"shopping", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"days", {"monday", "friday"}}}},
                  {"streaming",
                   {{"enabled", true},
                    {"start", "20:00"},
                    {"end", "22:00"},
                    {"on", QDate::currentDate().addDays(-9).toString(Qt::ISODate).toStdString()}}}});
        auto page = apps_sites(cats, 1040, 1800, true);
        page->show();
        shots::settle(700);
        auto* rules_page = page->findChild<rules::RulesPage*>();
        auto* card = page->findChild<QWidget*>(QStringLiteral("categoriesCard"));
        rules_page->ensureWidgetVisible(card);
        shots::settle(300);
        shots::save_widget(card, QStringLiteral("rules-categories"));
        rules_page->dns_switch->setChecked(true);
        QElapsedTimer clock;
        clock.start();
        while (rules_page->hosts_jobs_in_flight() > 0 && clock.elapsed() < 10000) shots::settle(50);
        shots::settle(300);
        shots::save_widget(card, QStringLiteral("rules-dns-amber"));
    }
    {  // One part of a site, with a browser that can keep it.
        rules::ask_choice(nullptr, QStringLiteral("One part of a site"),
                          QStringLiteral("Just /shorts on youtube.com can be blocked, only in Chrome: Orvane's browser "
                                         "extension does that part, so other browsers are not affected.\n\nOr all of "
                                         "youtube.com can be blocked, in every browser."),
                          {QStringLiteral("Just /shorts"), QStringLiteral("All of youtube.com"), QStringLiteral("Cancel")},
                          0, [](QDialog& d) {
                              d.move(40, 40);
                              d.show();
                              shots::settle(450);
                              shots::save_window(&d, QStringLiteral("one-part-of-site"));
                              d.hide();
                              return -1;
                          });
    }
    {  // The Schedules tab, empty and with three schedules.
        ConfigManager plans(home.path().toStdString() + "/schedules.json", default_config());
        auto page = apps_sites(plans, 900, 520, true);
        page->setCurrentIndex(1);
        page->show();
        shots::settle(700);
        shots::save_window(page.get(), QStringLiteral("schedules-empty"));
        auto schedule = [](const char* id, const char* name, json days, const char* from, const char* to, bool on) {
            return json{{"id", id}, {"name", name}, {"enabled", on}, {"days", std::move(days)},
                        {"start_time", from}, {"end_time", to}, {"apps_blocked", {"steam"}},
                        {"apps_moderated", json::array()}, {"websites_blocked", {"reddit.com"}},
                        {"websites_moderated", json::array()}};
        };
        plans.set({"schedules"},
                  json::array({schedule("a", "Deep work", {"monday", "wednesday", "friday"}, "09:00", "11:00", true),
                               schedule("b", "Evening reading", {"tuesday", "thursday"}, "20:00", "22:00", true),
                               schedule("c", "Weekend reset", json::array(), "10:00", "12:00", false)}));
        page->findChild<rules::SchedulesPage*>()->refresh_schedules();
        shots::settle(500);
        shots::save_window(page.get(), QStringLiteral("schedules-three"));
    }

    {
        std::vector<app_catalog::AppEntry> pool = {
            {"steam", "Steam", "/usr/games/steam", true},
            {"firefox-esr", "Firefox ESR", "/usr/lib/firefox-esr/firefox-esr", true},
            {"code", "Visual Studio Code", "/usr/share/code/code", false},
            {"discord", "Discord", "/usr/share/discord/Discord", false},
            {"gimp", "GNU Image Manipulation Program", "/usr/bin/gimp", false},
            {"vlc", "VLC media player", "/usr/bin/vlc", false},
        };
        rules::AppPickerDialog picker(nullptr, QString::fromLatin1(rules::PICKER_TITLE),
                                      QString::fromLatin1(rules::PICKER_PAGE_INTRO), pool);
        picker.resize(560, 460);
        picker.list->item(0)->setSelected(true);
        show_dialog(picker, QStringLiteral("app-picker"), 560, 460);
    }
    {
        rules::AddItemDialog site;
        site.input->setText(QStringLiteral("youtube.com/shorts"));
        show_dialog(site, QStringLiteral("website-dialog"));
    }
    {
        rules::ThresholdDialog limit("discord", std::nullopt, std::nullopt, 5, 10);
        limit.warn_box->setText(QStringLiteral("30"));
        limit.try_save();
        show_dialog(limit, QStringLiteral("time-limit-error"));
    }
    {
        rules::BlockHoursDialog hours("steam", json{{"enabled", true}, {"start", "09:00"}, {"end", "17:30"},
                                                    {"days", {"monday", "wednesday", "friday"}}});
        show_dialog(hours, QStringLiteral("block-hours-days"));
    }
    {
        rules::ScheduleDialog schedule(json{{"name", "Deep work mornings"},
                                            {"enabled", true},
                                            {"days", {"monday", "tuesday", "wednesday", "thursday", "friday"}},
                                            {"start_time", "08:30"},
                                            {"end_time", "12:00"},
                                            {"apps_blocked", {"steam", "discord"}},
                                            {"websites_blocked", {"reddit.com"}}});
        show_dialog(schedule, QStringLiteral("schedule-dialog"), 560, 560);
    }
    {
        rules::ManualWarningDialog warning(QStringLiteral("steam"));
        show_dialog(warning, QStringLiteral("manual-warning"));
    }
    return shots::finish("rules");
}
