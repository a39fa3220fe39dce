// The maker's surveys in the program offscreen: the panel one question at a
// time, the popover's survey rows, the bell's count, sending the answers
// once, and the poll against the backend stand-in (a failed poll keeps
// what the window holds).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>

#include "core/bell_settings.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/handover.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/survey_client.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/notifications/message_poll.h"
#include "gui/preferences/notifications/notifications_popover.h"
#include "gui/preferences/notifications/survey_panel.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/motion.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::notifications::survey_tests {
namespace {

using test::FakeBackend;

bool wait_until(const std::function<bool()>& pred, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        orvane::test::run_events_once();
    }
    return true;
}

json four_questions(const std::string& id = "pulse") {
    return json{{"id", id},
                {"title", "How is Orvane treating you?"},
                {"intro", "Four quick ones."},
                {"questions",
                 json::array({json{{"id", "words"}, {"type", "text"}, {"prompt", "What would make mornings easier?"}},
                              json{{"id", "when"},
                                   {"type", "choice"},
                                   {"prompt", "When do you plan your day?"},
                                   {"choices", {"The night before", "First thing", "I don't"}}},
                              json{{"id", "stars"},
                                   {"type", "rating"},
                                   {"prompt", "How likely are you to keep using it?"},
                                   {"low_label", "Not likely"},
                                   {"high_label", "Very likely"}},
                              json{{"id", "else"}, {"type", "text"}, {"prompt", "Anything else?"}}})}};
}

json vetted(const json& raw) { return *survey::normalize_survey(raw); }

struct Sent {
    int calls = 0;
    std::string id;
    json answers;
    SurveyPanel::Submit submit() {
        return [this](const std::string& survey_id, const json& a) {
            ++calls;
            id = survey_id;
            answers = a;
        };
    }
};

TEST(SurveyPanelSteps, OneQuestionAtATimeThenTheAnswersOnce) {
    theme::motion::set_reduce_motion(true);
    Sent sent;
    SurveyPanel panel(vetted(four_questions()), sent.submit());
    panel.show();
    QApplication::processEvents();
    EXPECT_EQ(panel.title_label()->text(), QStringLiteral("How is Orvane treating you?"));
    EXPECT_EQ(panel.panel_card()->width(), PANEL_WIDTH);
    struct Step {
        const char* step;
        const char* next;
    };
    const Step steps[] = {{"QUESTION 1 OF 4", "Next"},
                          {"QUESTION 2 OF 4", "Next"},
                          {"QUESTION 3 OF 4", "Next"},
                          {"QUESTION 4 OF 4", "Send"}};
    // 1: free text, the intro above it, focused.
    EXPECT_EQ(panel.step_label()->text(), QString::fromLatin1(steps[0].step));
    EXPECT_EQ(panel.next_button()->text(), QString::fromLatin1(steps[0].next));
    EXPECT_TRUE(panel.intro_label()->isVisible());
    EXPECT_FALSE(panel.next_button()->isDefault());
    EXPECT_FALSE(panel.skip_button()->isDefault());
    ASSERT_NE(panel.text_box(), nullptr);
    EXPECT_EQ(panel.text_box()->placeholderText(), QStringLiteral("However much or little you feel like saying."));
    EXPECT_TRUE(wait_until([&] { return panel.text_box()->hasFocus(); }, 10000));
    panel.text_box()->setPlainText(QStringLiteral("  Fewer decisions before coffee  "));
    panel.next();
    // 2: one of the choices; only the question on screen has controls.
    EXPECT_EQ(panel.step_label()->text(), QString::fromLatin1(steps[1].step));
    EXPECT_FALSE(panel.intro_label()->isVisible());
    EXPECT_EQ(panel.text_box(), nullptr);
    ASSERT_EQ(panel.choice_buttons().size(), 3u);
    EXPECT_EQ(panel.choice_buttons()[2]->text(), QStringLiteral("I don't"));
    panel.choice_buttons()[0]->setChecked(true);
    panel.choice_buttons()[1]->setChecked(true);  // one pick at a time
    EXPECT_FALSE(panel.choice_buttons()[0]->isChecked());
    panel.next();
    // 3: the rating row with its two labels.
    EXPECT_EQ(panel.step_label()->text(), QString::fromLatin1(steps[2].step));
    ASSERT_EQ(panel.rating_buttons().size(), 5u);
    QStringList scale;
    for (QLabel* l : panel.findChildren<QLabel*>(QStringLiteral("svScaleLabel"))) scale << l->text();
    EXPECT_EQ(scale, (QStringList{"Not likely", "Very likely"}));
    panel.rating_buttons()[3]->click();
    panel.rating_buttons()[4]->click();
    EXPECT_FALSE(panel.rating_buttons()[3]->isChecked());
    panel.next();
    // 4: the last reads "Send"; skipping it finishes.
    EXPECT_EQ(panel.step_label()->text(), QString::fromLatin1(steps[3].step));
    EXPECT_EQ(panel.next_button()->text(), QString::fromLatin1(steps[3].next));
    EXPECT_EQ(sent.calls, 0);
    EXPECT_EQ(panel.answers(),
              (json{{"words", "Fewer decisions before coffee"}, {"when", "First thing"}, {"stars", 5}}));
    panel.skip();
    EXPECT_EQ(sent.calls, 1);
    EXPECT_EQ(sent.id, "pulse");
    EXPECT_EQ(sent.answers, (json{{"words", "Fewer decisions before coffee"}, {"when", "First thing"}, {"stars", 5}}));
    EXPECT_TRUE(panel.was_sent());
    EXPECT_FALSE(panel.question().has_value());
    // The thanks in place; "Done" closes it as accepted, and nothing goes twice.
    EXPECT_EQ(panel.title_label()->text(), QStringLiteral("Thank you"));
    EXPECT_EQ(panel.thanks_label()->text(), QString::fromUtf8(THANKS_BODY));
    EXPECT_FALSE(panel.skip_button()->isVisible());
    EXPECT_FALSE(panel.step_label()->isVisible());
    EXPECT_FALSE(panel.prompt_label()->isVisible());
    EXPECT_EQ(panel.next_button()->text(), QStringLiteral("Done"));
    panel.skip();
    panel.next_button()->click();
    EXPECT_EQ(panel.result(), QDialog::Accepted);
    EXPECT_EQ(sent.calls, 1);
    theme::motion::set_reduce_motion(false);
}

TEST(SurveyPanelSteps, SkippedClosedAndEmptySurveys) {
    {  // Every question skipped: still sent, with nothing in it.
        Sent sent;
        SurveyPanel panel(vetted(four_questions()), sent.submit());
        panel.text_box()->setPlainText(QStringLiteral("typed, then skipped"));
        for (int i = 0; i < 4; ++i) panel.skip();
        EXPECT_EQ(sent.calls, 1);
        EXPECT_EQ(sent.answers, json::object());
    }
    {  // Next with nothing picked answers nothing; Skip takes back what Next kept... on the same question only.
        Sent sent;
        SurveyPanel panel(vetted(four_questions()), sent.submit());
        panel.next();  // empty text
        panel.next();  // no choice
        EXPECT_EQ(panel.answers(), json::object());
    }
    {  // Closed after two of four: nothing sent.
        Sent sent;
        auto panel = std::make_unique<SurveyPanel>(vetted(four_questions()), sent.submit());
        panel->show();
        panel->text_box()->setPlainText(QStringLiteral("One"));
        panel->next();
        panel->choice_buttons()[0]->setChecked(true);
        panel->next();
        QTest::keyClick(panel.get(), Qt::Key_Escape);
        EXPECT_FALSE(panel->isVisible());
        panel.reset();
        EXPECT_EQ(sent.calls, 0);
    }
    {  // Nothing to answer: the end at once, nothing sent.
        Sent sent;
        SurveyPanel panel(json{{"id", "empty"}, {"title", ""}, {"questions", json::array()}}, sent.submit());
        EXPECT_EQ(panel.title_label()->text(), QStringLiteral("Thank you"));
        EXPECT_EQ(panel.thanks_label()->text(),
                  QStringLiteral("There is nothing to answer here. Nothing went wrong on your side."));
        EXPECT_FALSE(panel.question().has_value());
        EXPECT_EQ(sent.calls, 0);
    }
}

// ------------------------------------------------------------ in the main window

struct WindowRig {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    FakeBackend fake;
    WindowRig() {
        forget_session_memory();
        theme::motion::set_reduce_motion(true);
        settings::zuveve_backend_url.set(config, fake.base_url());
        fake.add_account("sam@example.org", "a long password");
    }
    ~WindowRig() {
        for (surfaces::DesktopCapsule* c : surfaces::capsule_stack()) c->dismiss();
        QApplication::processEvents();
        theme::motion::set_reduce_motion(false);
        forget_session_memory();
    }
    void sign_in() { ASSERT_TRUE(save_session(config, "sam@example.org", fake.session_for("sam@example.org"))); }
    std::unique_ptr<dashboard::Dashboard> make() {
        auto w = std::make_unique<dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, dashboard::WindowStores{}, orvane::test::placeholder_pages());
        w->move(0, 0);
        w->resize(800, 600);
        w->show();
        QApplication::processEvents();
        return w;
    }
};

SurveyPanel* visible_panel() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<SurveyPanel*>(top); p && p->isVisible()) return p;
    return nullptr;
}

TEST(SurveysInTheWindow, TheBellCountsOpenSurveysAndTheRowsOpenThem) {
    WindowRig rig;
    rig.sign_in();
    test::LogWatch log;
    // Stored from an earlier run: one good, one that no longer passes.
    rig.config.set({"state", "surveys_open"},
                   json::array({vetted(four_questions("kept")), json{{"id", "-bad"}, {"title", "x"}}}));
    auto w = rig.make();
    QPushButton* bell = w->header_parts().notif_btn;
    EXPECT_EQ(w->open_survey_count(), 1);
    EXPECT_EQ(bell->text(), QStringLiteral(" 1"));
    EXPECT_EQ(bell->toolTip(), QStringLiteral("1 survey open."));

    // A poll: one answered on another device, one new.
    json elsewhere = four_questions("elsewhere");
    elsewhere["answered"] = true;
    w->receive_surveys(json::array({four_questions("kept"), elsewhere}));
    EXPECT_EQ(w->open_survey_count(), 1);
    EXPECT_EQ(settings::surveys_open.get(rig.config).size(), 2u);
    QPointer<NotificationsPopover> pop = w->open_notifications_inbox();
    ASSERT_TRUE(pop);
    ASSERT_NE(pop->survey_section(), nullptr);
    ASSERT_EQ(pop->survey_buttons().size(), 2u);
    ASSERT_NE(pop->survey_buttons()[0], nullptr);
    EXPECT_EQ(pop->survey_buttons()[0]->text(), QStringLiteral("Take it"));
    EXPECT_EQ(pop->survey_buttons()[1], nullptr);  // answered elsewhere: no "Take it"
    QStringList metas;
    for (QLabel* l : pop->findChildren<QLabel*>(QStringLiteral("notifSurveyMeta"))) metas << l->text();
    EXPECT_EQ(metas, (QStringList{"4 questions, about a minute", "Answered. Thank you."}));
    EXPECT_GT(pop->list_reserve(), LIST_RESERVE);

    // "Take it": the popover goes, then the panel opens under the bell.
    pop->survey_buttons()[0]->click();
    QApplication::processEvents();
    EXPECT_TRUE(!pop || !pop->isVisible());
    SurveyPanel* panel = visible_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->anchor(), bell);
    EXPECT_TRUE(panel->isModal());
    // Every question skipped: sent empty, answered here at once.
    for (int i = 0; i < 4; ++i) panel->skip();
    EXPECT_EQ(w->open_survey_count(), 0);
    EXPECT_EQ(bell->text(), QString());
    ASSERT_TRUE(wait_until([&] { return rig.fake.count("POST /v1/surveys/respond") == 1; }));
    EXPECT_EQ(rig.fake.requests("POST /v1/surveys/respond")[0].json_body()["answers"], json::object());
    EXPECT_EQ(rig.fake.requests("POST /v1/surveys/respond")[0].json_body()["survey_id"], "kept");
    panel->next_button()->click();
    QApplication::processEvents();

    // The row now reads "Answered. Thank you.", and the mark outlives a poll
    // that has not heard of the answer yet.
    w->receive_surveys(json::array({four_questions("kept")}));
    EXPECT_EQ(w->open_survey_count(), 0);
    pop = w->open_notifications_inbox();
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->survey_buttons(), std::vector<QPushButton*>{nullptr});
    metas.clear();
    for (QLabel* l : pop->findChildren<QLabel*>(QStringLiteral("notifSurveyMeta"))) metas << l->text();
    EXPECT_EQ(metas, QStringList{"Answered. Thank you."});
    pop->close();
    EXPECT_EQ(w->open_survey(json{{"id", "none"}, {"title", "t"}, {"questions", json::array()}}), nullptr);
}

TEST(SurveysInTheWindow, APanelClosedPartWaySendsNothingAndStaysOnTheBell) {
    WindowRig rig;
    rig.sign_in();
    auto w = rig.make();
    w->receive_surveys(json::array({four_questions("half")}));
    QPointer<SurveyPanel> panel = w->open_survey(w->bell_inbox().surveys[0]);
    ASSERT_TRUE(panel);
    panel->text_box()->setPlainText(QStringLiteral("First answer"));
    panel->next();
    panel->choice_buttons()[0]->setChecked(true);
    panel->next();
    panel->close_btn()->click();
    QApplication::processEvents();
    EXPECT_TRUE(!panel || !panel->isVisible());
    QTest::qWait(300);
    EXPECT_EQ(rig.fake.count("POST /v1/surveys/respond"), 0);
    EXPECT_EQ(w->open_survey_count(), 1);
    EXPECT_EQ(w->header_parts().notif_btn->text(), QStringLiteral(" 1"));
}

TEST(SurveysInTheWindow, AnswersGoOnTheirOwnThreadAndNeverToTheLog) {
    WindowRig rig;
    test::LogWatch log;
    auto w = rig.make();
    w->receive_surveys(json::array({four_questions("signed-out"), four_questions("signed-in")}));
    EXPECT_EQ(w->open_survey_count(), 2);
    // Taken while signed out: marked answered here, nothing sent.
    w->submit_survey("signed-out", json{{"words", "A secret answer"}});
    EXPECT_EQ(w->open_survey_count(), 1);
    QTest::qWait(300);
    EXPECT_EQ(rig.fake.count("POST /v1/surveys/respond"), 0);
    // Signed in: the send goes; the window never waits for it.
    rig.sign_in();
    rig.fake.add_survey(four_questions("signed-in"));
    w->submit_survey("signed-in", json{{"words", "Another private answer"}});
    EXPECT_EQ(w->open_survey_count(), 0);
    ASSERT_TRUE(wait_until([&] { return rig.fake.count("POST /v1/surveys/respond") == 1; }));
    EXPECT_EQ(rig.fake.requests("POST /v1/surveys/respond")[0].json_body()["answers"],
              (json{{"words", "Another private answer"}}));
    // An empty id sends nothing and marks nothing.
    w->submit_survey("", json::object());
    EXPECT_EQ(log.line_with("secret answer"), "");
    EXPECT_EQ(log.line_with("private answer"), "");
}

TEST(SurveysInTheWindow, AFailedPollKeepsWhatTheWindowHolds) {
    WindowRig rig;
    rig.sign_in();
    rig.fake.add_survey(four_questions("one"));
    rig.fake.add_survey(four_questions("two"));
    auto w = rig.make();
    w->kick_surveys();
    ASSERT_TRUE(wait_until([&] { return w->open_survey_count() == 2; }));
    w->mark_survey_answered("one");
    EXPECT_EQ(w->open_survey_count(), 1);
    // The server is down: the list and its marks stay as they were.
    rig.fake.queue("GET /v1/surveys", FakeBackend::json_reply(503, FakeBackend::error_body("down", "down")));
    w->kick_surveys();
    ASSERT_TRUE(wait_until([&] { return rig.fake.count("GET /v1/surveys") == 2; }));
    QTest::qWait(300);
    EXPECT_EQ(settings::surveys_open.get(rig.config).size(), 2u);
    EXPECT_EQ(w->open_survey_count(), 1);
    // A backend without the route is a failure too.
    rig.fake.absent("GET /v1/surveys");
    w->kick_surveys();
    ASSERT_TRUE(wait_until([&] { return rig.fake.count("GET /v1/surveys") == 3; }));
    QTest::qWait(300);
    EXPECT_EQ(w->open_survey_count(), 1);
    rig.fake.absent("GET /v1/surveys", false);
    // A poll that succeeds replaces the list: a survey no longer listed goes.
    rig.fake.queue("GET /v1/surveys", FakeBackend::json_reply(200, json{{"ok", true}, {"surveys", json::array()}}));
    w->kick_surveys();
    ASSERT_TRUE(wait_until([&] { return settings::surveys_open.get(rig.config).empty(); }));
    EXPECT_EQ(w->open_survey_count(), 0);

    // The polls' timer: the first survey poll 48 s after start, then with the messages.
    w->start_outreach_polls();
    EXPECT_EQ(w->outreach_polls()->first_survey_timer()->interval(), 48000);
    EXPECT_TRUE(w->outreach_polls()->first_survey_timer()->isSingleShot());
    EXPECT_EQ(w->outreach_polls()->shared_timer()->interval(), 300000);
}

TEST(SurveyPollThread, ItsNameAndTheHandOver) {
    WindowRig rig;
    rig.sign_in();
    auto thread_name = std::make_shared<std::pair<std::mutex, QString>>();
    QObject context;
    json got;
    bool on_gui = false;
    SurveyPollServices s;
    s.config = &rig.config;
    s.run_on_gui = [thread_name, &context](std::function<void()> fn) {
        {
            std::lock_guard lock(thread_name->first);
            thread_name->second = QThread::currentThread()->objectName();
        }
        orvane::queue_on(&context, std::move(fn));
    };
    s.receive = [&](const json& list) {
        on_gui = QThread::currentThread() == qApp->thread();
        got = list;
    };
    start_survey_poll(s);
    ASSERT_TRUE(wait_until([&] { return got.is_array(); }));
    EXPECT_EQ(got, json::array());  // an empty list is handed over too
    EXPECT_TRUE(on_gui);
    std::lock_guard lock(thread_name->first);
    EXPECT_EQ(thread_name->second, QStringLiteral("survey-poll"));
}

}  // namespace
}  // namespace orvane::gui::notifications::survey_tests
