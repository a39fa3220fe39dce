// Screenshots of the maker's messages on a private X display with openbox,
// over the real main window, written to <build>/screenshots/:
// message-capsule.png (a new reply popping up at the top of the screen with
// its button), bell-badge.png (the header's bell counting what waits) and
// bell-popover.png (the popover open under the bell: unread and read
// messages, an announcement, buttons), bell-popover-surveys.png (two open
// surveys and an answered one above the messages), and a survey taken in
// its panel: survey-text.png, survey-choice.png, survey-rating.png and
// survey-thanks.png.  Exits 77 (skipped) where Xvfb or
// openbox is missing.
#include <QApplication>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/notifications/notifications_popover.h"
#include "gui/preferences/notifications/survey_panel.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

using namespace orvane;
using orvane::test::shots::settle;

namespace {

long long days_ago(int days) { return QDateTime::currentDateTime().addDays(-days).toMSecsSinceEpoch(); }

json stored(const std::string& id, const std::string& title, const std::string& body, const std::string& kind,
            long long at, bool read, const std::string& url = {}, const std::string& label = {}) {
    return json{{"id", id},         {"title", title}, {"body", body},      {"kind", kind},
                {"created_at", at}, {"read", read},   {"action_url", url}, {"action_label", label}};
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("notifications-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1440x1000x24", "notifications")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);
    gui::surfaces::configure(&config);

    // What earlier runs kept: two read, one announcement still unread.
    config.set(
        {"state", "notifications_inbox"},
        json::array({stored("b-1", "Timers now ring on your phone too",
                            "Turn on sync in Settings and a finished timer rings wherever you are.", "broadcast",
                            days_ago(3), false, "https://orvane.example/changelog", "See what changed"),
                     stored("d-0", "Thanks for the note about the calendar",
                            "The week view now starts on Monday when your system does.", "direct", days_ago(12), true),
                     stored("b-0", "Welcome to Orvane", "", "broadcast", 0, true)}));

    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.move(0, 120);
    window.resize(1400, 760);
    window.show_and_raise();
    settle(900);

    // A reply arrives: its capsule at the top of the screen.
    window.receive_notifications(
        json::array({json{{"id", "d-1"},
                          {"key", "k-1"},
                          {"kind", "direct"},
                          {"title", "Re: the break timer"},
                          {"body",
                           "Good catch. The second ring came from the paused timer; it is fixed in the next update. "
                           "If you still hear it, write back and tell me what you were doing."},
                          {"created_at", QDateTime::currentMSecsSinceEpoch()},
                          {"action_url", "mailto:quennet@orvane.example?subject=Re: the break timer"},
                          {"action_label", "Write back"}}}));
    settle(400);
    const auto stack = gui::surfaces::capsule_stack();
    if (stack.empty()) {
        std::printf("no capsule came up\n");
        ++orvane::test::shots::failures();
    } else {
        orvane::test::shots::save_window(stack.front(), QStringLiteral("message-capsule"));
        for (auto* c : stack) c->dismiss();
        settle(600);
    }

    // The bell counts the two unread messages.
    QPushButton* bell = window.header_parts().notif_btn;
    if (!bell) {
        std::printf("the header has no bell\n");
        return orvane::test::shots::finish("notifications");
    }
    window.activateWindow();
    settle(300);
    const QPoint bell_at = bell->mapToGlobal(QPoint(0, 0));
    const QRect around(bell_at.x() - 260, bell_at.y() - 12, bell->width() + 420, bell->height() + 24);
    orvane::test::shots::save_area(around, QStringLiteral("bell-badge"));

    // The popover under the bell.
    gui::notifications::NotificationsPopover* pop = window.open_notifications_inbox();
    settle(500);
    if (!pop) {
        std::printf("the popover did not open\n");
        ++orvane::test::shots::failures();
    } else {
        orvane::test::shots::settle_still(pop);
        const QRect area = pop->frameGeometry().united(QRect(bell_at, bell->size())).adjusted(-8, -8, 8, 8);
        orvane::test::shots::save_area(area, QStringLiteral("bell-popover"));
        pop->close();
        settle(200);
    }

    // Surveys: two open, one answered on another device.
    const json pulse{
        {"id", "spring-pulse"},
        {"title", "How are your mornings going?"},
        {"intro", "Three quick questions about starting the day. Skip any of them."},
        {"questions",
         json::array(
             {json{{"id", "hardest"}, {"type", "text"}, {"prompt", "What makes the first hour hardest?"}},
              json{{"id", "plan"},
                   {"type", "choice"},
                   {"prompt", "When do you usually plan your day?"},
                   {"choices",
                    {"The evening before", "First thing in the morning", "Whenever I remember", "I don't plan it"}}},
              json{{"id", "calm"},
                   {"type", "rating"},
                   {"prompt", "How calm does Orvane make your mornings feel?"},
                   {"low_label", "Not at all"},
                   {"high_label", "Very calm"}}})}};
    json longer = pulse;
    longer["id"] = "focus-blocks";
    longer["title"] = "Focus blocks, a few weeks in";
    json questions = json::array();
    for (int i = 0; i < 6; ++i)
        questions.push_back(json{{"id", "q" + std::to_string(i)}, {"type", "text"}, {"prompt", "Question"}});
    longer["questions"] = questions;
    json answered = pulse;
    answered["id"] = "welcome-check";
    answered["title"] = "Your first week";
    answered["answered"] = true;
    window.receive_surveys(json::array({pulse, longer, answered}));
    settle(300);
    if (auto* more = window.open_notifications_inbox()) {
        settle(500);
        orvane::test::shots::settle_still(more);
        const QRect area = more->frameGeometry().united(QRect(bell_at, bell->size())).adjusted(-8, -8, 8, 8);
        orvane::test::shots::save_area(area, QStringLiteral("bell-popover-surveys"));
        more->close();
        settle(200);
    } else {
        std::printf("the popover did not open\n");
        ++orvane::test::shots::failures();
    }

    gui::notifications::SurveyPanel* panel = window.open_survey(window.bell_inbox().surveys[0]);
    if (!panel) {
        std::printf("the survey panel did not open\n");
        ++orvane::test::shots::failures();
        return orvane::test::shots::finish("notifications");
    }
    settle(400);
    if (panel->text_box())
        panel->text_box()->setPlainText(QStringLiteral("Email. I open it to check one thing and lose forty minutes."));
    orvane::test::shots::save_window(panel, QStringLiteral("survey-text"));
    panel->next();
    if (panel->choice_buttons().size() > 1) panel->choice_buttons()[1]->setChecked(true);
    settle(300);
    orvane::test::shots::save_window(panel, QStringLiteral("survey-choice"));
    panel->next();
    if (panel->rating_buttons().size() == 5) panel->rating_buttons()[3]->click();
    settle(300);
    orvane::test::shots::save_window(panel, QStringLiteral("survey-rating"));
    panel->next();
    settle(300);
    orvane::test::shots::save_window(panel, QStringLiteral("survey-thanks"));
    panel->next_button()->click();
    settle(200);
    return orvane::test::shots::finish("notifications");
}
