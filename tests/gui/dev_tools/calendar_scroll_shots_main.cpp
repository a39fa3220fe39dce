// Screenshots of the developer section's scroll and wheel surfaces on a
// private X display with openbox, in <build>/screenshots: the Start your day
// form on the nine-task sample at its review page (dev-nine-tasks.png) and
// the wheel guard playground scrolled part way down
// (dev-wheel-playground.png).  Exits 77 (skipped) where Xvfb or openbox is
// missing.
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/day/daily_mission/mission_prompt.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/scroll_probes.h"
#include "gui/developer/dev_tools/day_previews.h"

namespace {

using namespace orvane;
namespace shots = orvane::test::shots;

void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("check failed: %s\n", what);
    ++shots::failures();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("calendar-scroll-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "scroll and wheel")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.resize(1100, 800);
    window.show_and_raise();
    shots::settle(300);

    // The form the nine-task button opens, as it opens.
    {
        gui::daily_mission::DailyMissionPrompt prompt(window.ui(), nullptr, nullptr, {}, &window, false,
                                                      gui::presets::sample_mission_many_tasks());
        prompt.setWindowTitle(QString::fromLatin1(gui::presets::DEV_PROMPT_TITLE));
        prompt.show();
        shots::settle_still(&prompt);
        gui::daily_mission::MissionForm* form = prompt.form();
        check(form->current_step() == 1, "the form did not open on its review page");
        check(form->task_list()->count() == 9, "the review page does not list nine tasks");
        // Every row holds its lines inside the row's box (8 px of padding
        // above and below, a 1 px border, 6 px under it): the long task's
        // two lines and a one-line task's one, none cut off.
        {
            QListWidget* list = form->task_list();
            const int line = QFontMetrics(list->font()).height();
            for (int i = 0; i < list->count(); ++i) {
                const int lines = list->item(i)->text().size() > 60 ? 2 : 1;
                check(list->visualItemRect(list->item(i)).height() >= lines * line + 2 * 8 + 2 + 6,
                      "a task row is too low for its text");
            }
        }
        check(form->task_list()->verticalScrollBar()->maximum() == 0, "the task list scrolls inside itself");
        check(form->rules_list()->verticalScrollBar()->maximum() == 0, "the rules list scrolls inside itself");
        // Scrolled to the task list: the rows and the rules below it at
        // full height, the window's scroll bar part way.
        for (QScrollArea* area = nullptr; !area;) {
            for (QWidget* w = form->task_list()->parentWidget(); w && !area; w = w->parentWidget())
                area = qobject_cast<QScrollArea*>(w);
            if (!area) break;
            const int y = form->task_list()->mapTo(area->widget(), QPoint(0, 0)).y();
            area->verticalScrollBar()->setValue(y - 40);
        }
        shots::settle(200);
        shots::save_window(&prompt, QStringLiteral("dev-nine-tasks"));
        prompt.close();
    }

    // The playground, scrolled so the controls and the filler both show.
    {
        std::unique_ptr<QDialog> page(gui::dev_tools::make_wheel_playground(&window));
        page->show();
        shots::settle_still(page.get());
        auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("wheelPlaygroundScroll"));
        check(scroll && scroll->verticalScrollBar()->maximum() > 0, "the playground does not scroll");
        if (scroll) scroll->verticalScrollBar()->setValue(60);
        shots::settle(200);
        shots::save_window(page.get(), QStringLiteral("dev-wheel-playground"));
    }
    return shots::finish("scroll and wheel");
}
