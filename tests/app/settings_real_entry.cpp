// The whole program on a private X display, and a driver inside it that
// plays the person with xdotool: Settings in the sidebar by its name, then
// each of the seven categories in the Settings rail in turn, each written
// as build/screenshots/settings-real-<key>.png.  Then, for the sections of
// the account, data and advanced categories that are the tab's own, the
// category again with that section opened (settings-real-<key>-<name>.png).
// With developer mode on (ZUVEVE_DEV=1) only About & advanced is taken,
// as settings-real-advanced-dev.png, and it must hold the DEVELOPER section;
// the section is opened with a click and taken whole (dev-section-full.png),
// and its reminder tester is opened from its button (dev-reminder-tester.png).
// The driver prints "settings real e2e: PASSED" or its failures, then quits.
//
// Without ORVANE_SETTINGS_REAL_E2E_ROOT set it is the program as it ships.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <string>

#include "e2e_driver.h"
#include "fakes/screenshots.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/nudges/rules/app_picker.h"
#include "monitor/app_catalog.h"
#include "oslayer/os.h"
#include "oslayer/process_life.h"
#include "gui/toolkit/surfaces/collapsible.h"

namespace {

using namespace orvane;
using gui::dashboard::Dashboard;
using namespace orvane::test::e2e;
namespace gs = orvane::gui::settings_page;

bool developer_run() {
    const char* v = std::getenv("ZUVEVE_DEV");
    return v && std::string(v) == "1";
}

gui::surfaces::CollapsibleSection* section_titled(gs::SettingsPage* page, const QString& cat, const QString& title) {
    for (const auto& s : page->settings_cat_sections[cat])
        if (s && s->header()->text().trimmed().replace(QStringLiteral("&&"), QStringLiteral("&")) == title) return s;
    return nullptr;
}

// A click on the category's row of the Settings rail.
bool pick_category(Dashboard* w, gs::SettingsPage* page, int row) {
    QListWidget* rail = page->settings_rail;
    const QString key = rail->item(row)->data(Qt::UserRole).toString();
    const QRect at = rail->visualItemRect(rail->item(row));
    click_at(rail->viewport()->mapToGlobal(at.center()));
    if (!wait_for([&] { return page->settings_active_cat == key; }, 10000))
        return fail("a click on " + rail->item(row)->text().toStdString() + " did not open it");
    test::shots::settle(300);
    (void)w;
    return true;
}

// Opens one section with a click on its header and scrolls it to the top.
bool open_section(Dashboard* w, gs::SettingsPage* page, const QString& cat, const QString& title, const QString& shot) {
    auto* section = section_titled(page, cat, title);
    if (!section) return fail("no " + title.toStdString() + " section under " + cat.toStdString());
    click(section->header());
    if (!wait_for([&] { return section->is_expanded(); }, 10000))
        return fail("a click on " + title.toStdString() + " did not open it");
    test::shots::settle(400);
    page->settings_scroll->ensureWidgetVisible(section->header(), 0, 0);
    page->settings_scroll->verticalScrollBar()->setValue(section->y());
    test::shots::save_window(w, QStringLiteral("settings-real-%1-%2").arg(cat, shot));
    click(section->header());
    wait_for([&] { return !section->is_expanded(); }, 3000);
    return true;
}

// The DEVELOPER section opened with a click on its header and taken whole;
// then the reminder tester from its button, taken and closed from inside
// its own loop (it is modal).
bool developer_section(Dashboard*, gs::SettingsPage* page) {
    auto* section = section_titled(page, QStringLiteral("advanced"), QStringLiteral("DEVELOPER"));
    if (!section) return fail("About & advanced has no DEVELOPER section");
    if (!section->is_expanded()) click(section->header());
    if (!wait_for([&] { return section->is_expanded(); }, 10000)) return fail("a click on DEVELOPER did not open it");
    test::shots::settle(600);
    page->settings_scroll->verticalScrollBar()->setValue(section->y());
    test::shots::settle(300);
    int enabled = 0, buttons = 0;
    QPushButton* tester = nullptr;
    for (QPushButton* b : section->findChildren<QPushButton*>()) {
        ++buttons;
        if (b->isEnabled()) ++enabled;
        if (b->text() == QStringLiteral("Test reminder detection\u2026")) tester = b;
    }
    test::shots::save_widget(section, QStringLiteral("dev-section-full"));
    say("the developer section: " + std::to_string(enabled) + " of " + std::to_string(buttons) + " buttons enabled");
    if (!tester) return fail("the developer section has no reminder tester button");
    if (!tester->isEnabled()) return fail("the reminder tester's button is disabled");
    page->settings_scroll->ensureWidgetVisible(tester, 0, 80);
    test::shots::settle(300);
    bool taken = false;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || taken) return;
        taken = true;
        watch.stop();
        test::shots::settle(600);
        test::shots::save_window(modal, QStringLiteral("dev-reminder-tester"));
        modal->close();
    });
    watch.start();
    click(tester);
    if (!wait_for([&] { return taken; }, 8000)) return fail("the reminder tester did not open from its button");
    say("the reminder tester opened from its button");
    return true;
}

// Every category built: no text of Settings names Windows, "this PC" or a
// "Win" key on this desktop; the capture switch is greyed with the sentence
// that X11 has no such protection; and AI mode, the privacy page and About
// say the same about screenshots going to a cloud model.
bool own_words(Dashboard* w, gs::SettingsPage* page) {
    // The sections that hold them, opened with a click (a section builds
    // what it holds once it is first opened).
    struct Section {
        int row;
        const char* cat;
        const char* title;
    };
    for (const Section& o : {Section{4, "data", "PRIVACY"}, Section{0, "companion", "AI MODE"},
                             Section{6, "advanced", "ABOUT"}}) {
        if (!pick_category(w, page, o.row)) return false;
        auto* section = section_titled(page, QString::fromLatin1(o.cat), QString::fromLatin1(o.title));
        if (!section) return fail(std::string("no ") + o.title + " section");
        if (!section->is_expanded()) click(section->header());
        if (!wait_for([&] { return section->is_expanded(); }, 10000))
            return fail(std::string("a click on ") + o.title + " did not open it");
    }
    test::shots::settle(300);
    static const QRegularExpression windows_words(QStringLiteral("Windows|this PC|\\bWin\\b"));
    int looked = 0;
    for (QWidget* widget : w->findChildren<QWidget*>()) {
        QStringList texts{widget->toolTip()};
        if (auto* l = qobject_cast<QLabel*>(widget)) texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) texts << b->text();
        for (const QString& t : texts) {
            if (t.isEmpty()) continue;
            ++looked;
            if (windows_words.match(t).hasMatch())
                return fail("a Settings text names Windows on this desktop: " + t.left(160).toStdString());
        }
    }
    QCheckBox* stealth = nullptr;
    for (QCheckBox* box : w->findChildren<QCheckBox*>())
        if (box->text().startsWith(QStringLiteral("Hide Orvane from screen capture"))) stealth = box;
    if (!stealth) return fail("Privacy has no capture switch");
    if (stealth->isEnabled()) return fail("the capture switch is not greyed on X11");
    // The privacy page as the real boot shows it, at the capture switch.
    if (pick_category(w, page, 4)) {
        if (auto* privacy = section_titled(page, QStringLiteral("data"), QStringLiteral("PRIVACY"))) {
            if (!privacy->is_expanded()) click(privacy->header());
            wait_for([&] { return privacy->is_expanded(); }, 5000);
        }
        if (QWidget* chat = w->chat_widget()) chat->hide();
        test::shots::settle(400);
        page->settings_scroll->ensureWidgetVisible(stealth, 0, 260);
        test::shots::settle(300);
        test::shots::save_window(w, QStringLiteral("settings-real-data-privacy"));
    }
    auto* stealth_note = w->findChild<QLabel*>(QStringLiteral("privacyStealthNote"));
    if (!stealth_note || !stealth_note->text().contains(QStringLiteral("This desktop has no way to keep a window out")))
        return fail("the capture switch does not say this desktop has no capture protection (" +
                    stealth->toolTip().toStdString() + ")");
    auto* privacy_now = w->findChild<QLabel*>(QStringLiteral("privacyScreenshotsNow"));
    auto* mode_now = w->findChild<QLabel*>(QStringLiteral("aiModeScreenshotsNow"));
    auto* about = w->findChild<QLabel*>(QStringLiteral("aboutDescription"));
    if (!privacy_now || !mode_now || !about) return fail("a privacy text about screenshots is missing");
    const QString now = privacy_now->text().trimmed();
    if (now.isEmpty() || mode_now->text().trimmed() != now || !about->text().trimmed().endsWith(now))
        return fail("the privacy texts disagree about screenshots: \"" + now.toStdString() + "\" / \"" +
                    mode_now->text().toStdString() + "\" / \"" + about->text().toStdString() + "\"");
    say("the Settings texts (" + std::to_string(looked) + ") use this desktop's words; screenshots: " +
        now.toStdString());
    // The rules page's app picker, read by the running program with its own
    // window up: named as the desktop names programs, never with ".exe",
    // never the program itself.
    const std::string own = os::executable_base_name(os::executable_path());
    int open_now = 0;
    for (const app_catalog::AppEntry& e : gui::rules::read_app_catalog()) {
        if (e.running) ++open_now;
        if (app_catalog::is_this_program(e.pattern) || e.pattern == app_catalog::normalise(own))
            return fail("the app picker offers Orvane itself (" + e.label() + ")");
        if (e.label().find(".exe") != std::string::npos) return fail("the app picker names " + e.label());
    }
    say("the app picker offers " + std::to_string(open_now) + " open program(s), none of them this one");
    return true;
}

bool drive() {
    test::shots::open_folder();
    Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    if (QWidget* chat = w->chat_widget()) chat->hide();
    // Wide enough for the Settings rail beside the sections, as on a
    // laptop's maximised window.
    w->showMaximized();
    if (!wait_for([&] { return w->width() >= 1300; }, 5000)) return fail("the window did not take the screen's width");
    test::shots::settle(500);

    // Settings in the sidebar, by its name.
    int settings_index = -1;
    for (int i = 0; i < w->tabs()->count(); ++i)
        if (w->tabs()->tabText(i) == QStringLiteral("Settings")) settings_index = i;
    if (settings_index < 0) return fail("the sidebar has no Settings");
    auto* nav = w->tabs()->tabBar();
    click_at(nav->mapToGlobal(nav->tabRect(settings_index).center()));
    if (!wait_for([&] { return w->tabs()->currentIndex() == settings_index; }, 10000))
        return fail("a click on Settings in the sidebar did not show it");
    gs::SettingsPage* page = w->settings_page();
    if (!page || !page->settings_rail) return fail("the Settings page has no rail");
    if (page->settings_rail->isHidden()) return fail("the Settings rail is folded on a maximised window");
    say("Settings is up");

    const auto& cats = gs::settings_categories();
    if (developer_run()) {
        const int row = static_cast<int>(cats.size()) - 1;
        if (!pick_category(w, page, row)) return false;
        // The section is there whenever the program has a builder for it.
        const bool built = page->services().sections.count(QStringLiteral("DEVELOPER")) > 0;
        if (built != (section_titled(page, QStringLiteral("advanced"), QStringLiteral("DEVELOPER")) != nullptr))
            return fail("developer mode is on and About & advanced does not follow the developer builder");
        test::shots::save_window(w, QStringLiteral("settings-real-advanced-dev"));
        say("About & advanced with the developer section");
        return developer_section(w, page);
    }
    // From the last to the first, so every row's click is a change.
    for (int row = static_cast<int>(cats.size()) - 1; row >= 0; --row) {
        if (!pick_category(w, page, row)) return false;
        test::shots::save_window(w, QStringLiteral("settings-real-%1").arg(cats[static_cast<std::size_t>(row)].key));
        say("shown: " + cats[static_cast<std::size_t>(row)].label.toStdString());
    }
    if (section_titled(page, QStringLiteral("advanced"), QStringLiteral("DEVELOPER")))
        return fail("developer mode is off and About & advanced has a DEVELOPER section");
    auto* history = section_titled(page, QStringLiteral("history"), QStringLiteral("HISTORY"));
    if (history && !history->is_expanded()) return fail("HISTORY is not open");

    struct Open {
        int row;
        const char* cat;
        const char* title;
        const char* shot;
    };
    const Open opens[] = {{5, "account", "ANTHROPIC API KEY", "api-key"},
                          {4, "data", "BACKUP & RESTORE", "backup"},
                          {6, "advanced", "ABOUT", "about"}};
    for (const auto& o : opens) {
        if (!pick_category(w, page, o.row)) return false;
        if (!open_section(w, page, QString::fromLatin1(o.cat), QString::fromLatin1(o.title),
                          QString::fromLatin1(o.shot)))
            return false;
        say(std::string("opened ") + o.title);
    }
    if (!own_words(w, page)) return false;
    return test::shots::failures() == 0 || fail("a screenshot could not be written");
}

}  // namespace

int main(int argc, char** argv) {
    Driver d;
    d.name = "settings real";
    d.drive = drive;
    d.settle_ms = 150;
    return run_program(argc, argv, "ORVANE_SETTINGS_REAL_E2E_ROOT", std::move(d));
}
