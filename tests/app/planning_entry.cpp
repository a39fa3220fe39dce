// The whole program over the OS layer's fake, with two planning clients
// registered before it starts: A (planning, asks first) and B (planning,
// without asking).  It prints one JSON line {"port", "a", "b", "b_id"}
// (tokens from the fake credential store), then serves agent access as it
// ships.  Lines on standard input run on the GUI thread as the person's
// own presses would:
//   confirm <id>   the review card's Confirm
//   undo <id>      Undo
//   today          prints "today: " and the Today page's task titles as JSON
//   where review   prints "where: " and the screen centre of the Review
//                  button of a plan's capsule on show, or null
//   where confirm  the same for Confirm on the plan card on the Calendar
// and each prints "done: " and the answer as JSON.  End of input quits.
//
// Without ORVANE_PLANNING_E2E_ROOT set it is the program as it ships (the
// first-config self-test runs that way).
#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "agent/agent_access.h"
#include "agent/client_registry.h"
#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/day/task_list/task_list_widget.h"
#include "gui/day/today/today_page.h"
#include "oslayer/fake/fake_os.h"
#include "calendar_wiring.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "planning_wiring.h"

namespace {

using namespace orvane;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

gui::dashboard::Dashboard* main_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<gui::dashboard::Dashboard*>(w)) return d;
    return nullptr;
}

json today_titles(gui::dashboard::Dashboard& window) {
    json titles = json::array();
    auto* page = window.findChild<gui::today::TodayPage*>();
    if (!page) return titles;
    page->refresh_today();
    QListWidget* list = page->tasks_list_widget();
    for (int i = 0; list && i < list->count(); ++i) {
        QWidget* row = list->itemWidget(list->item(i));
        auto* title = row ? row->findChild<gui::controls::ElidedLabel*>(QStringLiteral("taskRowTitle")) : nullptr;
        if (title) titles.push_back(title->full_text().toStdString());
    }
    return titles;
}

// Nothing while a capsule still slides in or the window still fades in,
// so a press lands where the button comes to rest.
json centre_of(const QWidget* w) {
    if (!w || !w->isVisible() || w->window()->windowOpacity() < 1.0) return nullptr;
    if (dynamic_cast<const gui::surfaces::DesktopCapsule*>(w->window()))
        for (const QAbstractAnimation* a : w->window()->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Running) return nullptr;
    const QPoint c = w->mapToGlobal(w->rect().center());
    return json::array({c.x(), c.y()});
}

// The button a person would press: Review on a plan's capsule, or Confirm
// on the plan card.
json where(const std::string& what) {
    if (what == "review") {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = dynamic_cast<gui::surfaces::DesktopCapsule*>(w))
                if (c->isVisible() && !c->closing() && c->action_button() &&
                    c->action_button()->text() == QStringLiteral("Review"))
                    return centre_of(c->action_button());
        return nullptr;
    }
    if (what == "confirm") {
        gui::dashboard::Dashboard* window = main_window();
        for (QPushButton* b : window ? window->findChildren<QPushButton*>(QStringLiteral("planConfirm"))
                                     : QList<QPushButton*>())
            if (b->isVisible()) {
                // As a person scrolls down to a card taller than the window.
                if (auto* page = app::calendar_of(*window)) page->scroll_area()->ensureWidgetVisible(b, 0, 40);
                const QPoint c = b->mapToGlobal(b->rect().center());
                if (!window->geometry().contains(c)) return nullptr;
                return centre_of(b);
            }
    }
    return nullptr;
}

void run_command(const std::string& line) {
    gui::dashboard::Dashboard* window = main_window();
    app::PlanningController* planning = app::PlanningController::of(window);
    if (!window || !planning) return say("error: no planning side yet");
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string arg = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (verb == "confirm") return say("done: " + dump(planning->confirm(arg), -1, false));
    if (verb == "undo") return say("done: " + dump(planning->undo(arg), -1, false));
    if (verb == "today") return say("today: " + dump(today_titles(*window), -1, false));
    if (verb == "where") return say("where: " + dump(where(arg), -1, false));
    if (verb == "state") {
        json st{{"open", planning->open_id() ? json(*planning->open_id()) : json(nullptr)},
                {"window", window->isVisible()},
                {"calendar", app::calendar_of(*window) != nullptr},
                {"confirm_buttons", window->findChildren<QPushButton*>(QStringLiteral("planConfirm")).size()},
                {"opacity", window->windowOpacity()},
                {"tabs", window->tab_labels().join(QStringLiteral(",")).toStdString()},
                {"chain", [&] {
                     json v = json::array();
                     for (QWidget* p = app::calendar_of(*window); p; p = p->parentWidget())
                         v.push_back(std::string(p->metaObject()->className()) + (p->isHidden() ? "-hidden" : ""));
                     return v;
                 }()},
                {"calendar_visible", app::calendar_of(*window) && app::calendar_of(*window)->isVisible()},
                {"confirm_visible", [&] {
                     json v = json::array();
                     for (QPushButton* b : window->findChildren<QPushButton*>(QStringLiteral("planConfirm")))
                         v.push_back(b->isVisible());
                     return v;
                 }()},
                {"capsules", json::array()}};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = dynamic_cast<gui::surfaces::DesktopCapsule*>(w))
                st["capsules"].push_back(json{{"visible", c->isVisible()}, {"closing", c->closing()},
                                              {"x", c->x()}, {"y", c->y()}, {"w", c->width()}, {"h", c->height()}});
        return say("state: " + dump(st, -1, false));
    }
    say("error: unknown command");
}

void read_commands() {
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.empty()) continue;
            QMetaObject::invokeMethod(qApp, [line] { run_command(line); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }).detach();
}

// Registers A and B on the configuration the program is about to load.
json register_clients(const std::string& root) {
    ConfigManager config(root + "/config.json");
    agent::LocalClientRegistry registry(config);
    const auto a = registry.register_client("Planner A", "agent", {}, {"planning"});
    const auto b = registry.register_client("Planner B", "agent", {}, {"planning"});
    registry.set_plans_without_asking(b.first.id, true);
    config.save();
    return json{{"port", agent::configured_port(config)}, {"a", a.second}, {"b", b.second}, {"b_id", b.first.id}};
}

}  // namespace

int main(int argc, char** argv) {
    const char* root = std::getenv("ORVANE_PLANNING_E2E_ROOT");
    std::unique_ptr<os::fake::FakePlatform> fake;
    if (root && *root) {
        fake = std::make_unique<os::fake::FakePlatform>();
        os::set_platform(&fake->platform);
        say(dump(register_clients(root), -1, false));
        qAddPreRoutine(read_commands);
    }
    app::BootOptions options;
    options.shell = test::entry_shell();
    const int rc = app::program_main(argc, argv, options);
    if (fake) os::set_platform(nullptr);
    return rc;
}
