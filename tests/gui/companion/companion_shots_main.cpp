// Screenshots of the companion's own windows on a private X display with
// openbox, in the product's look: the activity window with a few days of
// changes and empty, the friction card over another program's window, and
// the review of adaptive suggestions with three proposals and empty.
// Written to <build>/screenshots/; exits 77 (skipped) without a display.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWindow>

#include "ai/action_log.h"
#include "ai/ai_state.h"
#include "core/clock.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/companion_chat/companion/adaptive_review.h"
#include "gui/companion_chat/companion/friction_prompt.h"
#include "gui/companion_chat/companion_activity_dialog/companion_activity_dialog.h"

using namespace orvane;
using namespace orvane::gui;
namespace shots = orvane::test::shots;

namespace {

void show_and_save(QDialog* d, const char* name) {
    d->setWindowModality(Qt::NonModal);  // shown, not run: the program here takes the picture
    d->show();
    d->raise();
    // Mapped by the window manager first: a grab before that is empty.
    for (int i = 0; i < 50 && !(d->windowHandle() && d->windowHandle()->isExposed()); ++i) shots::settle(100);
    shots::settle(600);
    shots::save_window(d, QLatin1String(name));
}

// Another program's window for the friction card to sit over.
QMainWindow* other_program() {
    auto* w = new QMainWindow();
    w->setWindowTitle(QStringLiteral("Game launcher"));
    auto* body = new QLabel(QStringLiteral("Library  \u00b7  Store  \u00b7  Friends"));
    body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    body->setStyleSheet(QStringLiteral("QLabel { background: #1b2838; color: #c7d5e0; font-size: 18px; padding: 24px; }"));
    w->setCentralWidget(body);
    w->setGeometry(180, 120, 920, 600);
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("companion-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!shots::start_display(session, "1280x800x24", "companion")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json");
    shots::product_look(app, config);

    ManualClock clock;
    clock.set_local(QDateTime(QDate(2026, 6, 14), QTime(16, 20)));
    ScopedClock scoped(clock);
    test::FakeUiPorts ui;

    {
        ai::AIActionLog log(home.path().toStdString() + "/ai_actions.json");
        const auto at = [&](int day, int h, int m, const char* action, const char* summary, bool undo) {
            clock.set_local(QDateTime(QDate(2026, 6, day), QTime(h, m)));
            log.log(action, summary, "chat",
                    undo ? json::array({{{"action", "remove_task"}, {"id", "t1"}}}) : json::array());
        };
        at(11, 21, 40, "set_setting", "Nudges now wait at least 90 seconds between them.", true);
        at(11, 21, 41, "add_blocked_app", "Couldn't block steam: it is already on your list.", false);
        at(13, 13, 0, "start_cowork", "Started co-working: finish the slides (50 min).", false);
        at(13, 17, 45, "complete_task", "Marked done: Send the invoice", true);
        at(14, 9, 5, "set_reminder", "Reminder at 3:00 PM: call the dentist", true);
        at(14, 11, 30, "add_task", "Added task: Write report", true);
        at(14, 15, 58, "pause_monitoring", "Paused monitoring for 30 minutes (lunch walk).", true);
        clock.set_local(QDateTime(QDate(2026, 6, 14), QTime(16, 20)));
        // One entry whose Undo already ran.
        log.mark_undone(log.recent(3)[2]["id"].get<std::string>());

        companion_activity::CompanionActivityDialog full(ui, &log, nullptr, [](const json&) {});
        full.resize(580, 620);
        show_and_save(&full, "companion-activity");
        companion_activity::CompanionActivityDialog empty(ui, nullptr, nullptr, [](const json&) {});
        show_and_save(&empty, "companion-activity-empty");
    }

    {
        QMainWindow* behind = other_program();
        behind->show();
        behind->activateWindow();
        shots::settle(800);
        QDialog* card = nullptr;
        test::FakeUiPorts held;
        held.dialog_with = [&](QDialog& d) {
            card = &d;
            return int(QDialog::Rejected);
        };
        companion::FrictionPrompt prompt(held, &config, nullptr, nullptr);
        prompt.show_friction_prompt(QStringLiteral("steam"));
        if (card) {
            card->setWindowModality(Qt::NonModal);
            companion::place_over_foreground(card);
            card->show();
            card->raise();
            shots::settle(800);
            shots::settle_still(card);
            shots::save_area(card->frameGeometry().adjusted(-40, -40, 40, 40), QStringLiteral("friction-prompt"));
            card->reject();
        } else {
            ++shots::failures();
        }
        delete behind;
    }

    {
        companion::ReviewServices s;
        s.config = &config;
        settings::pending_adaptations.set(
            config,
            {{"generated_at", 1781000000},
             {"summary", "You focus best before noon and drift after 3 PM, mostly to video sites."},
             {"proposals",
              json::array({{{"action", "set_setting"}, {"key", "min_seconds_between_nudges"}, {"value", 90},
                            {"rationale", "You dismissed most nudges that came within two minutes of another."},
                            {"confidence", "high"}},
                           {{"action", "set_setting"}, {"key", "default_show_as"}, {"value", "notification"},
                            {"rationale", "Gentle notifications brought you back as often as full cards did."},
                            {"confidence", "medium"}},
                           {{"action", "set_setting"}, {"key", "self_care_interval_minutes"}, {"value", 75},
                            {"rationale", "You usually take a break on your own around the hour and a quarter."}}})}});
        companion::AdaptiveReviewDialog full(ui, s, nullptr);
        full.resize(660, 600);
        show_and_save(&full, "adaptive-review");
        settings::pending_adaptations.set(config, json::object());
        companion::AdaptiveReviewDialog empty(ui, s, nullptr);
        show_and_save(&empty, "adaptive-review-empty");
    }
    return shots::finish("companion");
}
