// The rules page's test rig: a temporary configuration on the fake OS layer,
// a real enforcer over a hosts file in the temporary folder behind the
// monitor view the change dispatcher uses (counting its reconciliations),
// and the page's window slots recorded; and the page inside a main window.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QListWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/app_names.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/event_wait.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion/dispatch_fixture.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/rules_window.h"
#include "gui/rules/plain_rules_window.h"
#include "gui/nudges/rules/rules_page.h"
#include "monitor/browser_seam.h"
#include "monitor/enforcer.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::rules::test {

inline std::vector<std::string> page_rows(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

inline bool row_grey(QListWidgetItem* item) { return item->foreground().color() == QColor(QLatin1String(ROW_GREY)); }
inline QColor row_colour(QListWidgetItem* item) { return item->foreground().color(); }

struct PageRig {
    os::fake::ScopedFakePlatform fake;
    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    std::string hosts_path = dir.file("hosts");
    std::shared_ptr<SystemEnforcer> enforcer;
    std::shared_ptr<block_modes::BlockController> blocks = std::make_shared<block_modes::BlockController>();
    std::shared_ptr<companion::test::CountingMonitor> monitor;
    // What the page is told of the browsers (none by default).
    BrowserServices browsers = with_defaults({});
    std::vector<std::pair<std::string, json>> saved;
    std::vector<bool> pages_shown;  // each show_page: schedules or not
    // Answers every rule dialog the page runs (none: cancelled); the dialogs
    // it saw, by title.
    std::function<int(QDialog&)> answer_dialog;
    std::vector<std::string> dialogs_run;
    // The boxes the page showed (title, body), the questions it asked with
    // their buttons, and the answer to each (none: closed).
    std::vector<std::pair<std::string, std::string>> informs;
    struct Asked {
        std::string title, body;
        std::vector<std::string> buttons;
        int default_index = 0;
    };
    std::vector<Asked> asked;
    std::function<int(const Asked&)> answer_ask;
    int restarts = 0;
    int setting_polls = 0;
    bool with_monitor = true;

    // Whether the run may change the system (the fake hosts file is written either way).
    bool system_changes = true;

    PageRig() {
        managed_machine::forget();
        orvane::test::write_bytes(hosts_path, "127.0.0.1 localhost\n");
        SystemEnforcer::Options o;
        o.hosts_path = hosts_path;
        o.backup_path = dir.file("hosts.backup.txt");
        enforcer = std::make_shared<SystemEnforcer>(config, o);
        monitor = std::make_shared<companion::test::CountingMonitor>(
            std::make_shared<companion::MonitorAdapter>(config, enforcer, blocks));
        app_names::forget_learned();
    }
    ~PageRig() { managed_machine::forget(); }

    // The page's window: the rig's configuration and browsers, and every
    // call recorded or answered here.
    struct RigWindow final : PlainRulesWindow {
        RigWindow(PageRig& rig, bool admin, bool can_restart)
            : PlainRulesWindow(&rig.config, admin, can_restart), r(rig) {
            browsers_ = &rig.browsers;
        }
        PageRig& r;
        bool system_changes_allowed() override { return r.system_changes; }
        companion::CompanionMonitor* monitor() override { return r.with_monitor ? r.monitor.get() : nullptr; }
        void restart_as_admin() override { ++r.restarts; }
        void autosave(const std::string& key, const json& value) override {
            r.saved.emplace_back(key, value);
            r.config.set({"settings", key}, value);
        }
        void show_page(bool schedules) override { r.pages_shown.push_back(schedules); }
        void poll_setting_notes() override { ++r.setting_polls; }
        void inform(const QString& title, const QString& body) override {
            r.informs.emplace_back(title.toStdString(), body.toStdString());
        }
        int ask(const QString& title, const QString& body, const QStringList& buttons, int def) override {
            Asked a{title.toStdString(), body.toStdString(), {}, def};
            for (const QString& b : buttons) a.buttons.push_back(b.toStdString());
            r.asked.push_back(a);
            return r.answer_ask ? r.answer_ask(a) : -1;
        }
        int run_dialog(QDialog& d) override {
            r.dialogs_run.push_back(d.windowTitle().toStdString());
            return r.answer_dialog ? r.answer_dialog(d) : int(QDialog::Rejected);
        }
    };
    // One window per page made, kept as long as the rig.
    std::deque<std::unique_ptr<RigWindow>> windows;
    RulesWindow& window(bool admin = true, bool can_restart = false) {
        windows.push_back(std::make_unique<RigWindow>(*this, admin, can_restart));
        return *windows.back();
    }
    std::unique_ptr<RulesPage> page(bool admin = true, bool can_restart = false) {
        return std::make_unique<RulesPage>(window(admin, can_restart));
    }
    void set(const char* section, const char* key, json value) { config.set({section, key}, std::move(value)); }
    // Waits for the page's worker to answer everything asked of it.
    static bool settled(RulesPage& page) {
        QElapsedTimer clock;
        clock.start();
        while (page.hosts_jobs_in_flight() > 0 && clock.elapsed() < 10000) {
            orvane::test::run_events_once();
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
        return page.hosts_jobs_in_flight() == 0;
    }
    std::string hosts_text() const { return orvane::test::read_bytes(hosts_path).toStdString(); }
};

struct WindowRig : PageRig {
    orvane::test::BareFrame parts;
    // The window's ports: the program's own, its dialogs answered here
    // (none: cancelled) and their titles noted.
    orvane::test::AnsweredDialogs ports;
    std::unique_ptr<dashboard::Dashboard> make(bool admin = true) {
        dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        pages.apps_sites = [](dashboard::Dashboard& w) { return make_apps_sites_tab(w, dashboard::rules_window(w)); };
        auto window = std::make_unique<dashboard::Dashboard>(ports, parts, &config, admin, dashboard::WindowStores{},
                                                             std::move(pages));
        window->dispatcher().set_monitor(monitor);
        window->dispatcher().set_asker([](const companion::Question&) { return true; });
        return window;
    }
};

}  // namespace orvane::gui::rules::test
