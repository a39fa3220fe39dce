// Screenshots of the Brain Dump page on a private X display with openbox,
// in the application's own look: the list with a card of each category (one
// pinned, one travel-aware), the calendar view with a day chosen, the
// empty page, the month grid alone, edit mode with ticks and the bulk bar,
// a card's menu and the edit dialog.  The clock is held still.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/handover.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/brain_dump_store.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/notes/capture/brain_dump_tab.h"
#include "gui/notes/capture/capture_actions.h"
#include "gui/notes/capture/month_grid.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

using namespace orvane;
using namespace orvane::test::shots;

namespace {

QFrame* shot_page(QWidget* content, const QSize& size) {
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("brainDumpShotPage"));
    gui::theme::palettes::set_stylesheet(page, QStringLiteral("QFrame#brainDumpShotPage { background: %1; }")
                                                   .arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(content);
    page->resize(size);
    page->move(40, 40);
    return page;
}

gui::capture::TabServices services(BrainDumpStore* store, ConfigManager* config) {
    gui::capture::TabServices s;
    s.store = store;
    s.config = config;
    s.run_on_main = [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); };
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("brain-dump-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x1000x24", "brain dump")) return 77;

    ManualClock clock;
    ScopedClock scoped(clock);
    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);
    // The page's chime stays silent.
    orvane::test::FakeUiPorts ports;

    // The empty page first, over a store of its own.
    BrainDumpStore empty_store(home.path().toStdString() + "/empty.json");
    clock.set_local(QDateTime(QDate(2026, 9, 14), QTime(10, 5)));
    auto* empty_tab = new gui::capture::BrainDumpTab(ports, services(&empty_store, &config));
    QFrame* empty_page = shot_page(empty_tab, QSize(980, 640));
    empty_page->show();
    save_window(empty_page, QStringLiteral("brain-dump-empty"));
    empty_page->hide();

    // A capture with no model set up to spot its reminder: the line under the input.
    {
        BrainDumpStore no_model_store(home.path().toStdString() + "/no_model.json");
        gui::capture::TabServices s = services(&no_model_store, &config);
        s.detect_reminder = [](const QString&, const std::string&) { return false; };
        auto* no_model_tab = new gui::capture::BrainDumpTab(ports, std::move(s));
        QFrame* no_model_page = shot_page(no_model_tab, QSize(980, 640));
        no_model_page->show();
        no_model_tab->input()->setPlainText(QStringLiteral("Call the dentist at 3pm tomorrow"));
        no_model_tab->capture();
        save_window(no_model_page, QStringLiteral("brain-dump-reminder-no-model"));
        no_model_page->hide();
    }

    BrainDumpStore store(home.path().toStdString() + "/brain_dump.json");
    auto add = [&](const QDateTime& when, const char* text, const char* category, const json& fields = {}) {
        clock.set_local(when);
        const auto c = store.add(text, category);
        if (!fields.empty()) store.update(c.id, fields);
    };
    const QDateTime today(QDate(2026, 9, 14), QTime(9, 0));
    add(QDateTime(QDate(2026, 8, 20), QTime(8, 15)), "Renew the passport before the October trip", "task",
        json{{"pinned", true}, {"topic", "Travel"}});
    for (int i = 0; i < 3; ++i)
        add(QDateTime(QDate(2026, 9, 2 + i * 3), QTime(11, 0)), "Sketch the onboarding flow on paper", "idea",
            json{{"topic", "Work"}});
    add(today.addSecs(-3600 * 3), "What does the lease say about repainting?", "question", json{{"topic", "Home"}});
    add(QDateTime(QDate(2026, 9, 6), QTime(14, 0)), "Book the boiler service", "task", json{{"topic", "Home"}});
    const double appointment = static_cast<double>(QDateTime(QDate(2026, 9, 15), QTime(15, 0)).toSecsSinceEpoch());
    add(today.addSecs(-3600 * 5), "Dentist at 3pm tomorrow, 25 min to get there", "reminder",
        json{{"topic", "Health"},
             {"extra",
              {{"when", "tomorrow 3pm"}, {"alarm_at_ts", appointment - 30 * 60}, {"appointment_at_ts", appointment}}}});
    add(today.addSecs(-1800), "Email Dud about the budget overrun", "task",
        json{{"topic", "Work"}, {"extra", {{"when", "Friday"}, {"estimated_minutes", 20}}}});
    add(today.addSecs(-600), "Voice journaling at the end of the day, two minutes", "idea");
    add(today.addSecs(-120), "Oat milk, lemons, the good coffee", "note");
    clock.set_local(QDateTime(QDate(2026, 9, 14), QTime(10, 5)));

    auto* tab = new gui::capture::BrainDumpTab(ports, services(&store, &config));
    QFrame* page = shot_page(tab, QSize(980, 900));
    page->show();
    save_window(page, QStringLiteral("brain-dump-list"));

    // A card's menu, caught while it is open.
    if (!tab->visible_ids().empty()) {
        QFrame* card = tab->card_for(tab->visible_ids().front());
        auto* more = card ? card->findChild<QPushButton*>(QStringLiteral("captureMenu")) : nullptr;
        if (more) {
            QTimer::singleShot(400, [] {
                if (QWidget* menu = QApplication::activePopupWidget()) {
                    save_window(menu, QStringLiteral("brain-dump-card-menu"));
                    menu->close();
                }
            });
            more->click();
        }
    }

    // Edit mode with two captures ticked.
    tab->set_select_mode(true);
    for (std::size_t i = 1; i < 3 && i < tab->visible_ids().size(); ++i) tab->toggle_selected(tab->visible_ids()[i], true);
    tab->refresh();
    save_window(page, QStringLiteral("brain-dump-edit-mode"));
    tab->set_select_mode(false);

    // The edit dialog of the newest capture.
    {
        gui::capture::ActionServices a;
        a.store = &store;
        a.window = page;
        a.run_on_main = [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); };
        a.confirm_reminder = [](auto&&...) { return false; };
        orvane::test::FakeUiPorts ui;
        ui.dialog_with = [](QDialog& d) {
            d.show();
            save_window(&d, QStringLiteral("brain-dump-edit-dialog"));
            return int(QDialog::Rejected);
        };
        gui::capture::CaptureActionsController actions(ui, a);
        if (!tab->visible_ids().empty()) actions.edit_item(tab->visible_ids().front());
    }

    tab->set_view(QStringLiteral("calendar"));
    tab->calendar()->set_selected(QDate(2026, 9, 6), true);
    save_window(page, QStringLiteral("brain-dump-calendar-day"));
    page->hide();

    // The month grid alone.
    auto* grid = new gui::capture::MonthGrid(store.all(std::nullopt), nullptr);
    grid->set_selected(QDate(2026, 9, 6));
    auto* holder = new QWidget;
    auto* pad = new QVBoxLayout(holder);
    pad->setContentsMargins(20, 20, 20, 20);
    pad->addWidget(grid);
    QFrame* grid_page = shot_page(holder, QSize(640, 460));
    grid_page->show();
    save_window(grid_page, QStringLiteral("brain-dump-month-grid"));
    return finish("brain dump");
}
