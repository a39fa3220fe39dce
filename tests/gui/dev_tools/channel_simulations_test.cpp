// The developer section's backend channel buttons, offscreen, against a
// real main window: sample messages and surveys through the window's own
// delivery, the pretend expired session, the two polls against the fake
// backend, the daily reminders and the review ask through the start-up's
// asks, the rating capsule's dry-run dropdown and the first-launch note,
// each reset touching only its own keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "core/account_settings.h"
#include "core/bell_settings.h"
#include "core/config_manager.h"
#include "core/daily_reminders.h"
#include "core/defaults.h"
#include "core/rating_capsule.h"
#include "core/review_ask.h"
#include "core/session.h"
#include "core/settings.h"
#include "data/mission_store.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/ask_facts.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/channel_simulations.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/preview_services.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/preferences/feedback/feedback_welcome.h"
#include "gui/preferences/notifications/survey_panel.h"
#include "gui/preferences/rating/rating_capsule.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/once_asks.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/motion.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;
using orvane::test::FakeBackend;

namespace {

bool wait_until(const std::function<bool()>& done, int ms = 8000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (done()) return true;
        QTest::qWait(20);
    }
    return done();
}

std::vector<QString> capsule_texts() {
    std::vector<QString> out;
    for (auto* c : gui::surfaces::capsule_stack()) out.push_back(c->text_label()->text());
    return out;
}

struct ChannelRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("data/missions.json")};
    // The program's ports; the dialogs they run are answered here.
    orvane::test::AnsweredDialogs ports;
    std::unique_ptr<gui::dashboard::Dashboard> window;
    DevTools* dev = nullptr;
    test::DevResults results{ports.answer};

    ChannelRows() {
        forget_session_memory();
        gui::theme::motion::set_reduce_motion(true);
        gui::dashboard::WindowStores stores;
        stores.mission_store = &missions;
        window = std::make_unique<gui::dashboard::Dashboard>(ports, orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
        window->resize(900, 660);
        window->show();
        QApplication::processEvents();
        dev = new DevTools(*window);
    }
    ~ChannelRows() override {
        dismiss_capsules();
        window.reset();
        gui::theme::motion::set_reduce_motion(false);
        forget_session_memory();
    }
    static void dismiss_capsules() {
        for (auto* c : gui::surfaces::capsule_stack()) c->dismiss();
        QApplication::processEvents();
    }
    ChannelSimulations* sims() const {
        return dev->findChild<ChannelSimulations*>(QString(), Qt::FindDirectChildrenOnly);
    }
    std::vector<std::string> inbox_ids() const {
        std::vector<std::string> ids;
        for (const json& n : settings::notifications_inbox.get(config)) ids.push_back(n.value("id", std::string()));
        return ids;
    }
};

TEST_F(ChannelRows, EveryPressDeliversANewMessageWithItsCapsule) {
    ASSERT_TRUE(dev->run_handler("_dev_sim_direct_notification"));
    ASSERT_TRUE(dev->run_handler("_dev_sim_direct_notification"));
    const auto ids = inbox_ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    for (const auto& id : ids) EXPECT_EQ(id.rfind("dev-direct-", 0), 0u) << id;
    const auto texts = capsule_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].startsWith("Thanks for the bug report\n")) << texts[0].toStdString();
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(window->notif_unread_count(), 2);
    EXPECT_TRUE(results.shown().empty());

    struct Case {
        const char* handler;
        const char* prefix;
        const char* kind;
        std::string url;
    };
    for (const Case& c : {Case{"_dev_sim_broadcast_notification", "dev-bcast-", "broadcast", ""},
                          Case{"_dev_sim_action_notification", "dev-action-", "direct",
                               "orvane://feedback?subject=Two%20sentences%20about%20Orvane"},
                          Case{"_dev_sim_mailto_notification", "dev-mailto-", "direct",
                               "mailto:support@orvane.app?subject=Two%20sentences%20about%20Orvane"}}) {
        SCOPED_TRACE(c.handler);
        const json note = ChannelSimulations::sample_notification(std::string(c.prefix) == "dev-bcast-"    ? "broadcast"
                                                                  : std::string(c.prefix) == "dev-action-" ? "action"
                                                                                                           : "mailto",
                                                                  7);
        EXPECT_EQ(note.value("kind", ""), c.kind);
        EXPECT_EQ(note.value("action_url", ""), c.url);
        ASSERT_TRUE(dev->run_handler(c.handler));
        EXPECT_EQ(inbox_ids().front().rfind(c.prefix, 0), 0u) << inbox_ids().front();
    }
    EXPECT_EQ(inbox_ids().size(), 5u);
}

TEST_F(ChannelRows, ASimulatedExpiryShowsTheCapsuleEvenWhenAlreadyExpired) {
    // A flag left by an earlier run clears without an expiry seen in this one.
    settings::session_expired.set(config, true);
    ASSERT_TRUE(dev->run_handler("_dev_clear_session_expired"));
    EXPECT_FALSE(settings::session_expired.get(config));
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        dismiss_capsules();
        ASSERT_TRUE(dev->run_handler("_dev_sim_session_expired"));
        EXPECT_TRUE(settings::session_expired.get(config));
        EXPECT_EQ(gui::surfaces::capsule_stack().size(), 1u);
        ASSERT_TRUE(window->header_parts().signed_out_pill);
        EXPECT_FALSE(window->header_parts().signed_out_pill->isHidden());
    }
    ASSERT_TRUE(dev->run_handler("_dev_clear_session_expired"));
    EXPECT_FALSE(settings::session_expired.get(config));
    EXPECT_TRUE(window->header_parts().signed_out_pill->isHidden());
    EXPECT_EQ(results.last().title, "Session state");
    EXPECT_EQ(results.last().message, "Signed-out flag cleared and the pill hidden.");
}

TEST_F(ChannelRows, SimulatedSurveysComeAndGoBesideThePersonsOwn) {
    const std::string sample = sample_survey()["id"];
    json own = sample_survey();
    own["id"] = "real-one";
    window->receive_surveys(json::array({own}));
    ASSERT_EQ(window->open_survey_count(), 1);

    ASSERT_TRUE(dev->run_handler("_dev_sim_survey"));
    EXPECT_EQ(window->open_survey_count(), 2);
    EXPECT_EQ(settings::surveys_open.get(config).size(), 2u);
    EXPECT_TRUE(results.last().message.startsWith("One open survey is in the bell."));

    ASSERT_TRUE(dev->run_handler("_dev_sim_answered_survey"));
    EXPECT_EQ(window->open_survey_count(), 1);
    bool sample_answered = false;
    for (const json& s : settings::surveys_open.get(config))
        if (s["id"] == sample) sample_answered = s.value("answered", false);
    EXPECT_TRUE(sample_answered);

    // Only what the simulations delivered goes.
    ASSERT_TRUE(dev->run_handler("_dev_clear_surveys"));
    ASSERT_EQ(settings::surveys_open.get(config).size(), 1u);
    EXPECT_EQ(settings::surveys_open.get(config)[0]["id"], "real-one");
    EXPECT_EQ(results.last().message, "Cleared the sample. 1 survey(s) of your own stay in the bell.");

    window->receive_surveys(json::array());
    ASSERT_TRUE(dev->run_handler("_dev_sim_survey"));
    ASSERT_TRUE(dev->run_handler("_dev_clear_surveys"));
    EXPECT_EQ(settings::surveys_open.get(config), json::array());
    EXPECT_EQ(results.last().message, "Cleared. The bell is back to messages.");
}

TEST_F(ChannelRows, TheSurveyPanelSendsNothing) {
    ASSERT_TRUE(dev->run_handler("_dev_open_sample_survey"));
    gui::notifications::SurveyPanel* panel = sims()->survey_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isModal() || panel->windowModality() == Qt::ApplicationModal);
    // A rating, then the rest skipped.
    ASSERT_FALSE(panel->rating_buttons().empty());
    panel->rating_buttons().back()->click();
    panel->next();
    while (panel->question()) panel->skip();
    EXPECT_EQ(results.last().title, "Surveys");
    EXPECT_EQ(results.last().message, "Panel finished. 1 question(s) answered. Nothing was sent anywhere.");
    EXPECT_EQ(window->open_survey_count(), 0);
    EXPECT_EQ(settings::surveys_open.get(config), json::array());
}

TEST_F(ChannelRows, ThePollButtonsRunTheRealPolls) {
    FakeBackend fake;
    settings::zuveve_backend_url.set(config, fake.base_url());
    fake.add_account("sam@example.org", "a long password");
    ASSERT_TRUE(save_session(config, "sam@example.org", fake.session_for("sam@example.org")));
    fake.add_direct("sam@example.org",
                    json{{"id", "d1"}, {"key", "k1"}, {"title", "Hello"}, {"body", "From the maker."}});
    json survey = sample_survey();
    survey["id"] = "from-the-server";
    fake.add_survey(survey);

    ASSERT_TRUE(dev->run_handler("_dev_poll_notifications"));
    EXPECT_EQ(results.last().title, "Notifications");
    ASSERT_TRUE(wait_until([&] { return !inbox_ids().empty(); }));
    EXPECT_EQ(fake.count("GET /v1/notifications"), 1);

    ASSERT_TRUE(dev->run_handler("_dev_poll_surveys"));
    EXPECT_EQ(results.last().title, "Surveys");
    ASSERT_TRUE(wait_until([&] { return window->open_survey_count() == 1; }));
}

TEST_F(ChannelRows, DailyRemindersFireThroughTheStartUpsCheckAndResetOnlyTheirStamps) {
    ASSERT_TRUE(dev->run_handler("_dev_sim_no_mission_reminder"));
    EXPECT_EQ(results.last().title, "Daily reminders");
    EXPECT_TRUE(results.last().message.contains("not installed"));
    EXPECT_TRUE(results.last().error);

    test::AskFactsSet facts;
    gui::startup_appearance::DailyAsks asks(config, facts, test::program_ports());
    set_preview_services(*window, {.daily_reminder = [&asks](const std::string& name, bool force) {
        return asks.daily_reminder(name, force);
    }});
    ASSERT_TRUE(dev->run_handler("_dev_sim_no_mission_reminder"));
    ASSERT_EQ(capsule_texts().size(), 1u);
    EXPECT_EQ(capsule_texts()[0], gui::startup_appearance::NO_MISSION_TEXT);
    EXPECT_GT(daily_reminders::last_shown(config, "no_mission"), 0);
    EXPECT_EQ(daily_reminders::last_shown(config, "finish_setup"), 0);

    daily_reminders::stamp_shown(config, "finish_setup", 100);
    daily_reminders::stamp_shown(config, "sync_stuck", 200);
    settings::session_expired.set(config, true);
    json before = config.data();
    ASSERT_TRUE(dev->run_handler("_dev_reset_daily_reminder_stamps"));
    EXPECT_EQ(results.last().message,
              "Cleared: daily_reminder_finish_setup_shown_at, daily_reminder_no_mission_shown_at, "
              "daily_reminder_sync_stuck_shown_at.\n\nEach reminder is due again at the next check (about every 10 "
              "minutes) if its state still holds.");
    json after = config.data();
    for (const char* name : daily_reminders::REMINDERS) {
        EXPECT_EQ(daily_reminders::last_shown(config, name), 0);
        before["state"].erase(daily_reminders::state_key(name));
        after["state"].erase(daily_reminders::state_key(name));
    }
    EXPECT_EQ(before, after);
}

TEST_F(ChannelRows, TheReviewAskStateAfterAResetWaitsForTenFinishedDays) {
    settings::review_ask_at.set(config, 1700000000.0);
    settings::review_ask_never.set(config, true);
    ASSERT_TRUE(dev->run_handler("_dev_reset_review_ask"));
    EXPECT_TRUE(
        results.last().message.startsWith("Cleared: review_ask_at, review_ask_snoozed_until, review_ask_never.\n\n"));

    const auto state = [this] {
        EXPECT_TRUE(dev->run_handler("_dev_review_ask_state"));
        return results.last().message;
    };
    QString text = state();
    EXPECT_TRUE(text.startsWith("Finished days (last 365): 0 of the 10 it takes\n\n")) << text.toStdString();
    EXPECT_TRUE(
        text.contains("\nreview_ask_at: not set\nreview_ask_snoozed_until: not set\nreview_ask_never: no\n"
                      "quiet until: not set\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Would ask at the next check: no  (boot grace"));
    EXPECT_TRUE(text.endsWith(QString::fromStdString("Listing 'Sure' opens: " + review_ask::listing_url(config))));

    for (int i = 1; i <= 9; ++i) {
        DailyMission d;
        d.date = QDate::currentDate().addDays(-i).toString(Qt::ISODate).toStdString();
        d.main_goal = "Write";
        d.status = "completed";
        missions.set_mission(d);
    }
    EXPECT_TRUE(state().contains("Would ask at the next check: no "));
    DailyMission tenth;
    tenth.date = QDate::currentDate().addDays(-10).toString(Qt::ISODate).toStdString();
    tenth.main_goal = "Write";
    tenth.status = "completed";
    missions.set_mission(tenth);
    text = state();
    EXPECT_TRUE(text.startsWith("Finished days (last 365): 10 of the 10 it takes")) << text.toStdString();
    EXPECT_TRUE(text.contains("Would ask at the next check: yes "));
}

TEST_F(ChannelRows, TheReviewPreviewStampsNothing) {
    ASSERT_TRUE(dev->run_handler("_dev_preview_review_ask"));
    EXPECT_EQ(results.last().title, "Review ask");
    EXPECT_TRUE(results.last().error);

    gui::startup_appearance::OnceAskServices in;
    in.config = &config;
    gui::startup_appearance::OnceAsks asks(window->ui(), std::move(in));
    set_preview_services(*window, {.review_ask = [&asks](bool force) { return asks.review_ask(force); }});
    results.clear();
    ASSERT_TRUE(dev->run_handler("_dev_preview_review_ask"));
    ASSERT_EQ(capsule_texts().size(), 1u);
    EXPECT_EQ(capsule_texts()[0], gui::startup_appearance::REVIEW_ASK_TEXT);
    EXPECT_EQ(review_ask::asked_at(config), 0);
    EXPECT_TRUE(results.shown().empty());
    // Not now on the preview stamps nothing either.
    ASSERT_NE(gui::surfaces::capsule_stack()[0]->secondary_button(), nullptr);
    gui::surfaces::capsule_stack()[0]->secondary_button()->click();
    QApplication::processEvents();
    EXPECT_EQ(review_ask::snoozed_until(config), 0);
    EXPECT_EQ(review_ask::asked_at(config), 0);
}

TEST_F(ChannelRows, TheRatingCapsuleComesBackAndItsDropdownIsADryRun) {
    rating_capsule::mark_dismissed(config);
    rating_capsule::mark_rated(config, 5);
    settings::review_ask_never.set(config, true);
    ASSERT_TRUE(dev->run_handler("_dev_rating_capsule_state"));
    EXPECT_TRUE(results.last().message.startsWith(
        "rating_capsule_dismissed: yes\nrating_capsule_rated: 5\nsigned in (a session to send with): no"))
        << results.last().message.toStdString();

    ASSERT_TRUE(dev->run_handler("_dev_rating_capsule_show"));
    EXPECT_EQ(results.last().message.section('\n', 0, 0), "Cleared: rating_capsule_dismissed, rating_capsule_rated.");
    EXPECT_FALSE(rating_capsule::dismissed(config));
    EXPECT_EQ(rating_capsule::rated(config), 0);
    EXPECT_TRUE(review_ask::opted_out(config));

    ASSERT_TRUE(dev->run_handler("_dev_rating_capsule_dropdown"));
    gui::rating::RatingPopup* first = sims()->rating_popup();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(dev->run_handler("_dev_rating_capsule_dropdown"));
    gui::rating::RatingPopup* popup = sims()->rating_popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup, first);
    ASSERT_NE(popup->form, nullptr);
    popup->form->submit();
    EXPECT_TRUE(popup->form->submitted_ok());
    EXPECT_FALSE(rating_capsule::dismissed(config));
    EXPECT_EQ(rating_capsule::rated(config), 0);

    ASSERT_TRUE(dev->run_handler("_dev_rating_capsule_state"));
    EXPECT_TRUE(results.last().message.contains("\nwanted by the state: no\n")) << results.last().message.toStdString();
}

TEST_F(ChannelRows, TheFirstLaunchNoteShowsWithoutStampingAndResets) {
    int shown = 0;
    results.others = [&shown](QDialog& d) {
        if (dynamic_cast<gui::feedback::welcome::FeedbackWelcomeDialog*>(&d)) ++shown;
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(dev->run_handler("_dev_reset_feedback_welcome"));
    EXPECT_EQ(results.last().message,
              "feedback_welcome_shown was not set, and is cleared now. It shows again on a launch that has not "
              "finished setup.");
    ASSERT_TRUE(dev->run_handler("_dev_show_feedback_welcome"));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(gui::feedback::welcome::already_shown(config));

    gui::feedback::welcome::mark_shown(config);
    ASSERT_TRUE(dev->run_handler("_dev_show_feedback_welcome"));
    EXPECT_EQ(shown, 2);
    ASSERT_TRUE(dev->run_handler("_dev_reset_feedback_welcome"));
    EXPECT_TRUE(results.last().message.startsWith("feedback_welcome_shown was set, and is cleared now."));
    EXPECT_FALSE(gui::feedback::welcome::already_shown(config));
}

}  // namespace
