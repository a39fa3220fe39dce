// Co-working sessions mirrored as timers, over the real co-work, timer,
// conversation and mission stores, a real companion window, scripted
// lines on real worker threads and a manual clock: the start path, the
// end path and its mirror, a Stop pulled from the phone, the timed lines
// and their gates, and the ring of a finished countdown.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/sync_clock.h"
#include "data/cowork.h"
#include "data/mission_store.h"
#include "data/timers.h"
#include "fakes/frame_parts.h"
#include "fakes/later_parts.h"
#include "fakes/log_watch.h"
#include "fakes/scripted_day_lines.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/cowork_flow/cowork_flow.h"
#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"
#include "gui/companion_chat/cowork_forms/duration_picker.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/motion.h"
#include "monitor/quieting.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::cowork_flow {
namespace {

const QRect kScreen(0, 0, 1920, 1040);

// The window's sync side as the flow reaches it: local timer changes
// counted, the phone's rings kept by timer id (and failing when asked).
struct FlowSync : test::BareSync {
    std::vector<std::string> ids;
    const bool* fails = nullptr;
    void timer_push_ring(dashboard::Dashboard&, const json& t) override {
        ids.push_back(get_str(t, "id"));
        if (fails && *fails) throw std::runtime_error("ring for " + get_str(t, "label"));
    }
};
struct FlowFrame : test::BareFrame {
    FlowSync flow_sync;
    dashboard::SyncSide& sync() override { return flow_sync; }
};

class CoworkFlowTest;

// The window's UI ports as the flow reaches them: the start form answered
// from the test's script (its defaults noted), the boxes, sounds, capsules
// and messages kept in the test's lists.
class FlowPorts : public orvane::test::FakeUiPorts {
public:
    explicit FlowPorts(CoworkFlowTest& t) : t_(t) {}
    void alert(QWidget*, const QString& title, const QString&, const QString&) override;
    void play_sound(const std::string& name, ConfigManager*) override;
    surfaces::DesktopCapsule* capsule(const QString& text, const surfaces::CapsuleOptions& o) override;
    bool say(QWidget*, const QString& text, const surfaces::SayOptions&) override;
    int run_dialog(QDialog& dialog) override;

private:
    CoworkFlowTest& t_;
};

class CoworkFlowTest : public ::testing::Test {
    friend class FlowPorts;

protected:
    CoworkFlowTest() {
        clock.set_local(QDateTime(QDate(2026, 1, 14), QTime(9, 0)));
        theme::motion::set_reduce_motion(true);
        chat::ChatWidget::install_screen_choice([](const std::optional<QPoint>&) { return kScreen; });
        DailyMission day;
        day.date = today_str();
        day.main_goal = "Ship the beta";
        missions.set_mission(day);
    }
    ~CoworkFlowTest() override {
        window.reset();
        chat.reset();
        chat::ChatWidget::install_screen_choice({});
        theme::motion::set_reduce_motion(false);
        quiet::reset_gate_memory();
    }

    void build(bool with_chat = true, bool with_engine = true) {
        dashboard::WindowStores stores;
        stores.cowork_store = &cowork;
        stores.timer_store = &timers;
        stores.conversation = &conversation;
        stores.mission_store = &missions;
        parts.flow_sync.fails = &ring_fails;
        window = std::make_unique<dashboard::Dashboard>(ui, parts, &config, true, stores, orvane::test::placeholder_pages());
        window->attach_reminder_toast(toast_channel, toast_channel);
        if (with_chat) {
            chat = std::make_unique<chat::ChatWidget>(ui, config, &conversation);
            window->set_chat_widget(chat.get());
        }
        FlowSeams s;
        s.lines = [this, with_engine]() -> std::shared_ptr<ai::DayLines> {
            return with_engine ? lines : nullptr;
        };
        s.current_app = [] { return std::string("Writer"); };
        flow = install_cowork_flow(*window, s);
    }

    // Starts a session through the form and waits for its opening line.
    CoworkSession start(long long minutes, bool suggestions = false, const QString& intent = "Write the report") {
        answer = CoworkAnswer{intent, static_cast<int>(minutes), suggestions};
        const int intros = lines->count("intro");
        flow->open_cowork_dialog();
        EXPECT_TRUE(QTest::qWaitFor([&] { return lines->count("intro") > intros && !posted().empty(); }, 5000));
        QTest::qWait(20);
        return *cowork.active();
    }
    // The companion's lines in the conversation, oldest first.
    std::vector<std::string> posted() const {
        std::vector<std::string> out;
        for (const json& m : conversation.all())
            if (get_str(m, "role") == "assistant") out.push_back(get_str(m, "content"));
        return out;
    }
    bool wait_posted(std::size_t n) {
        return QTest::qWaitFor([&] { return posted().size() >= n; }, 5000);
    }
    std::optional<Timer> mirror() const {
        for (const Timer& t : timers.all())
            if (t.preset == "cowork") return t;
        return std::nullopt;
    }
    CoworkSession last_ended() const { return cowork.history(1).front(); }

    os::fake::ScopedFakePlatform fp;
    ManualClock clock;
    ScopedClock use_clock{clock};
    OffsetSyncClock shared{0.0};
    ScopedSyncClock use_shared{shared};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    CoworkStore cowork{dir.file("data/cowork.json")};
    TimerStore timers{dir.file("data/timers.json")};
    ai::ConversationStore conversation{dir.file("data/conversation.json")};
    MissionStore missions{dir.file("data/missions.json")};
    std::shared_ptr<test::ScriptedDayLines> lines = std::make_shared<test::ScriptedDayLines>();
    std::unique_ptr<chat::ChatWidget> chat;
    std::unique_ptr<dashboard::Dashboard> window;
    CoworkFlow* flow = nullptr;

    std::optional<CoworkAnswer> answer;
    struct Form {
        QString intent;
        int minutes;
        bool suggestions;
    };
    std::vector<Form> forms;
    FlowFrame parts;
    int& syncs = parts.flow_sync.timer_changes;
    bool ring_fails = false;
    bool capsule_shows = true;
    int capsule_ms = 0;
    std::vector<std::string>& rings = parts.flow_sync.ids;
    std::vector<std::string> sounds;
    QStringList capsules, warned, said;
    FlowPorts ui{*this};
    test::ReminderToastSet toast_channel;
    QStringList& toasts = toast_channel.said;
};

void FlowPorts::alert(QWidget*, const QString& title, const QString&, const QString&) { t_.warned << title; }
void FlowPorts::play_sound(const std::string& name, ConfigManager*) { t_.sounds.push_back(name); }
surfaces::DesktopCapsule* FlowPorts::capsule(const QString& text, const surfaces::CapsuleOptions& o) {
    t_.capsules << text;
    t_.capsule_ms = o.duration_ms;
    capsule_appears = t_.capsule_shows;
    return FakeUiPorts::capsule(text, o);
}
bool FlowPorts::say(QWidget*, const QString& text, const surfaces::SayOptions&) {
    t_.said << text;
    return true;
}
int FlowPorts::run_dialog(QDialog& dialog) {
    auto* form = qobject_cast<cowork_forms::CoworkStartDialog*>(&dialog);
    if (!form) return QDialog::Rejected;
    t_.forms.push_back({form->selected_intent(), form->selected_duration(), form->selected_suggestions_enabled()});
    if (!t_.answer) return QDialog::Rejected;
    form->intent_input()->setText(t_.answer->intent);
    form->duration()->spin_box()->setValue(t_.answer->minutes);
    form->suggestions_box()->setChecked(t_.answer->suggestions);
    return QDialog::Accepted;
}

TEST_F(CoworkFlowTest, StartingMirrorsTheSessionOnTheSharedClock) {
    shared.set_offset(2.5);
    build();
    const CoworkSession s = start(25, true, "  Write the report ");
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].intent, "Ship the beta");  // today's goal by default
    EXPECT_EQ(forms[0].minutes, 50);
    EXPECT_FALSE(forms[0].suggestions);
    EXPECT_EQ(s.intent, "Write the report");
    EXPECT_EQ(s.duration_minutes, 25);
    EXPECT_TRUE(s.suggestions_enabled);
    const auto m = timers.active_by_preset("cowork");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mode, "countdown");
    EXPECT_EQ(m->label, "Write the report");
    EXPECT_EQ(m->length_sec, 1500);
    EXPECT_EQ(m->device, "desktop");
    EXPECT_EQ(m->lane, SHARED_LANE);
    EXPECT_DOUBLE_EQ(m->started_at, s.started_at + 2.5);
    EXPECT_EQ(syncs, 1);
    EXPECT_TRUE(chat->is_cowork_active());
    EXPECT_EQ(chat->cowork_time_label()->text(), "25:00");
    EXPECT_EQ(posted(), std::vector<std::string>{"Let's do this."});
    // The form's choices are the next form's defaults.
    EXPECT_EQ(settings::cowork_default_minutes.get(config), 25);
    EXPECT_TRUE(settings::cowork_suggestions_enabled.get(config));
    // A blank intent gives the mirror its plain name.
    CoworkSession blank = s;
    blank.intent = "  ";
    EXPECT_EQ(mirror_of(blank, 0).label, "Co-work");
    blank.started_at = 0;
    EXPECT_EQ(mirror_of(blank, 9).started_at, 0.0);  // the store's own now
}

TEST_F(CoworkFlowTest, PressingCoWorkPastTheTargetEndsTheSessionAndOpensTheForm) {
    build();
    start(50);
    clock.advance(52 * 60);
    answer.reset();  // the form is cancelled
    flow->open_cowork_dialog();
    EXPECT_EQ(forms.size(), 2u);
    EXPECT_FALSE(cowork.active());
    EXPECT_EQ(last_ended().status, COWORK_COMPLETED);
    EXPECT_EQ(mirror()->outcome, "finished");
    EXPECT_FALSE(chat->is_cowork_active());
}

TEST_F(CoworkFlowTest, PressingCoWorkDuringAShownSessionOnlyRaisesTheChat) {
    build();
    const CoworkSession s = start(50);
    chat->hide();
    flow->open_cowork_dialog();
    EXPECT_EQ(forms.size(), 1u);
    EXPECT_TRUE(chat->isVisible());
    EXPECT_EQ(cowork.all().size(), 1u);
    EXPECT_EQ(timers.all().size(), 1u);
    // After a restart the window shows no banner: Co-work shows the
    // session again with a new opening line, still without a form.
    chat->clear_cowork_session();
    flow->open_cowork_dialog();
    EXPECT_TRUE(chat->is_cowork_active());
    EXPECT_TRUE(wait_posted(2));
    EXPECT_EQ(forms.size(), 1u);
    EXPECT_EQ(cowork.active()->id, s.id);
}

TEST_F(CoworkFlowTest, AnErasedIntentStartsNothing) {
    build();
    answer = CoworkAnswer{"   ", 25, true};
    flow->open_cowork_dialog();
    QTest::qWait(50);
    EXPECT_FALSE(cowork.active());
    EXPECT_TRUE(timers.all().empty());
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(settings::cowork_default_minutes.get(config), 50);
}

TEST_F(CoworkFlowTest, WithoutTheChatWindowTheSessionWaitsForTheNextPress) {
    build(false);
    answer = CoworkAnswer{"Write the report", 50, false};
    flow->open_cowork_dialog();
    EXPECT_EQ(warned, QStringList{kNotReadyTitle});
    EXPECT_TRUE(cowork.active());
    EXPECT_TRUE(timers.active_by_preset("cowork"));
}

TEST_F(CoworkFlowTest, TheLengthDecidesTheHalfwayLineAndTheSuggestions) {
    struct Row {
        long long minutes;
        bool halfway;
        bool suggestions;
    };
    for (const Row row : {Row{50, true, true}, Row{25, false, true}, Row{20, false, false}}) {
        SCOPED_TRACE(row.minutes);
        build();
        start(row.minutes, true);
        clock.advance(row.minutes * 30 + 1);
        chat->cowork_tick_update();
        EXPECT_EQ(QTest::qWaitFor([&] { return lines->count("checkin") > 0; }, row.halfway ? 5000 : 200), row.halfway);
        EXPECT_EQ(chat->cowork_suggestion_timer() && chat->cowork_suggestion_timer()->isActive(), row.suggestions);
        if (row.halfway) {
            EXPECT_TRUE(wait_posted(2));
            EXPECT_EQ(posted().back(), "Halfway, nice.");
            EXPECT_TRUE(cowork.active()->halfway_checkin_done);
        }
        flow->on_cowork_chat_end_requested(true);
        window.reset();
        chat.reset();
        lines = std::make_shared<test::ScriptedDayLines>();
        conversation.clear();
    }
}

TEST_F(CoworkFlowTest, TimedSuggestionsStopAtTheCeiling) {
    settings::cowork_suggestion_max_per_session.set(config, 3);
    build();
    start(50, true);
    for (const char* s : {"Outline first.", "Draft the intro.", "Cut the list.", "Never asked."})
        lines->answer("suggestion", s);
    for (int i = 0; i < 4; ++i) {
        emit chat->cowork_suggestion_due();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !flow->suggestion_in_flight(); }, 5000));
    }
    EXPECT_EQ(lines->count("suggestion"), 3);
    EXPECT_EQ(cowork.active()->suggestions_fired, 3);
    EXPECT_EQ(posted(), (std::vector<std::string>{"Let's do this.", "Outline first.", "Draft the intro.",
                                                  "Cut the list."}));
    EXPECT_EQ(lines->calls().back().detail, "Writer");
}

TEST_F(CoworkFlowTest, ASuggestionThatMeetsAFullCeilingIsDropped) {
    settings::cowork_suggestion_max_per_session.set(config, 1);
    build();
    const CoworkSession s = start(50, true);
    lines->answer("suggestion", "Too late.");
    lines->hold();
    flow->on_cowork_chat_suggestion_due();
    flow->on_cowork_chat_suggestion_due();  // one call at a time
    cowork.bump_suggestion(s.id);           // the ceiling fills meanwhile
    lines->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !flow->suggestion_in_flight(); }, 5000));
    EXPECT_EQ(lines->count("suggestion"), 1);
    EXPECT_EQ(posted().size(), 1u);
    EXPECT_EQ(cowork.active()->suggestions_fired, 1);
}

TEST_F(CoworkFlowTest, WhileEverythingIsQuietOnlyTheStuckButtonAsks) {
    build();
    start(50, true);
    quiet::set_all(config, true);
    flow->on_cowork_chat_halfway(1500);
    EXPECT_EQ(posted().back(), kHalfwayLine);
    flow->on_cowork_chat_suggestion_due();
    EXPECT_FALSE(flow->suggestion_in_flight());
    lines->answer("help", "Write one sentence.");
    chat->cowork_stuck_button()->click();
    EXPECT_TRUE(wait_posted(3));
    EXPECT_EQ(posted().back(), "Write one sentence.");
    EXPECT_EQ(lines->count("checkin"), 0);
    EXPECT_EQ(lines->count("suggestion"), 0);
    EXPECT_EQ(lines->count("help"), 1);
    // A help answer that is empty says so at the top.
    lines->answer("help", "");
    flow->on_cowork_help_requested();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty(); }, 5000));
    EXPECT_EQ(said, QStringList{kHelpUnreachable});
}

TEST_F(CoworkFlowTest, EndRecordsTheOutcomeAndStopsTheMirrorTheSameWay) {
    struct Row {
        int minutes;
        const char* status;
        const char* outcome;
        const char* outro;
    };
    for (const Row row : {Row{41, COWORK_COMPLETED, "finished", "completed"},
                          Row{39, COWORK_ABANDONED, "stopped", "abandoned"}}) {
        SCOPED_TRACE(row.minutes);
        build();
        start(50);
        const int before = syncs;
        clock.advance(row.minutes * 60);
        chat->cowork_end_button()->click();
        EXPECT_EQ(last_ended().status, row.status);
        EXPECT_NEAR(last_ended().elapsed_seconds, row.minutes * 60, 1);
        EXPECT_EQ(mirror()->outcome, row.outcome);
        EXPECT_EQ(syncs, before + 1);
        EXPECT_FALSE(chat->is_cowork_active());
        EXPECT_TRUE(wait_posted(2));
        EXPECT_EQ(posted().back(), "Good session.");
        EXPECT_EQ(lines->calls().back().detail, row.outro);
        window.reset();
        chat.reset();
        timers.remove(mirror()->id);
        conversation.clear();
    }
}

TEST_F(CoworkFlowTest, AStopFromThePhoneEndsTheSessionOnce) {
    struct Row {
        int minutes;
        const char* status;
    };
    for (const Row row : {Row{45, COWORK_COMPLETED}, Row{30, COWORK_ABANDONED}}) {
        SCOPED_TRACE(row.minutes);
        build();
        start(50);
        clock.advance(row.minutes * 60);
        const int before = syncs;
        json pulled = mirror()->to_dict();
        pulled["ended_at"] = sync_clock().now();
        pulled["outcome"] = "stopped";
        pulled["updated_at"] = clock.now() + 1;
        ASSERT_TRUE(timers.sync_upsert(pulled));
        EXPECT_EQ(last_ended().status, row.status);
        EXPECT_FALSE(chat->is_cowork_active());
        EXPECT_EQ(mirror()->outcome, "stopped");  // not stopped again as finished
        EXPECT_EQ(syncs, before);                 // nor sync asked again
        EXPECT_TRUE(wait_posted(2));
        EXPECT_EQ(posted().back(), "Good session.");
        // The same record pulled again ends nothing more.
        pulled["updated_at"] = clock.now() + 2;
        timers.sync_upsert(pulled);
        QTest::qWait(50);
        EXPECT_EQ(lines->count("outro"), 1);
        // A mirror that runs out or is replaced leaves the session alone.
        window.reset();
        chat.reset();
        lines = std::make_shared<test::ScriptedDayLines>();
        conversation.clear();
    }
    build();
    start(50);
    json ran_out = mirror()->to_dict();
    ran_out["ended_at"] = sync_clock().now();
    ran_out["outcome"] = "finished";
    ran_out["updated_at"] = clock.now() + 5;
    flow->on_timer_record_changed(ran_out);
    EXPECT_TRUE(cowork.active());

    // The companion starts a session over this one (the store ends the old
    // one and starts the new, the old mirror still running); the phone's
    // Stop of the old mirror leaves the new session alone.
    json old_mirror = mirror()->to_dict();
    clock.advance(10 * 60);
    cowork.end(cowork.active()->id);
    const CoworkSession fresh = cowork.start("Answer the mail", 25, false);
    old_mirror["ended_at"] = sync_clock().now();
    old_mirror["outcome"] = "stopped";
    old_mirror["updated_at"] = clock.now() + 1;
    ASSERT_TRUE(timers.sync_upsert(old_mirror));
    ASSERT_TRUE(cowork.active().has_value());
    EXPECT_EQ(cowork.active()->id, fresh.id);
}

TEST(TimerDoneMessage, Table) {
    struct Row {
        const char* preset;
        const char* label;
        double length;
        const char* text;
    };
    const Row rows[] = {
        {"custom", "", 90, "Timer is done. 2 minutes."},
        {"custom", "  ", 150, "Timer is done. 2 minutes."},  // halves to even
        {"pomodoro", "Pomodoro", 1500, "Pomodoro is done. 25 minutes."},
        {"custom", "Tea", 60, "Tea is done. 1 minute."},
        {"cowork", " Write the report ", 3000, "Co-work: Write the report is done. 50 minutes."},
        {"cowork", "", 3000, "Co-work is done. 50 minutes."},
        {"custom", "Nap", 20, "Nap is done."},
    };
    for (const Row& r : rows)
        EXPECT_EQ(timer_done_message(json{{"preset", r.preset}, {"label", r.label}, {"length_sec", r.length}}),
                  QString::fromLatin1(r.text))
            << r.length;
}

TEST_F(CoworkFlowTest, AFinishedCountdownRingsThePhoneEvenWhileRemindersAreQuiet) {
    build();
    const json t{{"id", "t1"}, {"preset", "custom"}, {"label", ""}, {"length_sec", 90}};
    flow->on_timer_finished_here(t);
    EXPECT_EQ(rings, std::vector<std::string>{"t1"});
    EXPECT_EQ(sounds, std::vector<std::string>{"reminder_bell"});
    EXPECT_EQ(capsules, QStringList{"Timer is done. 2 minutes."});
    EXPECT_EQ(capsule_ms, kTimerDoneMs);
    // No capsule: the reminder's toast instead.
    capsule_shows = false;
    flow->on_timer_finished_here(t);
    EXPECT_EQ(toasts, QStringList{"Timer is done. 2 minutes."});
    // Reminders quiet: the phone still rings, nothing here.
    quiet::set_muted(config, quiet::REMINDERS, true);
    flow->on_timer_finished_here(t);
    EXPECT_EQ(rings.size(), 3u);
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_EQ(capsules.size(), 2u);
    EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(CoworkFlowTest, FailuresLogTheirKindNeverTheWords) {
    test::LogWatch log;
    build();
    lines->answer("intro", "!");
    answer = CoworkAnswer{"Write the secret report", 50, false};
    flow->open_cowork_dialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines->count("intro") == 1; }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(posted().empty());  // a failed opening line is not posted
    ring_fails = true;
    flow->on_timer_finished_here(mirror()->to_dict());
    EXPECT_EQ(log.line_with("secret"), "");
    EXPECT_NE(log.line_with("timer: push ring failed: std::runtime_error"), "");
    EXPECT_EQ(capsules.size(), 1u);  // the ring's failure stops nothing here
}

TEST_F(CoworkFlowTest, TheSwitchHidesThePillAtOnce) {
    build();
    window->show();
    QWidget* pill = window->header_parts().cowork_main_btn;
    ASSERT_TRUE(pill);
    ASSERT_EQ(window->coworking(), flow);
    window->coworking()->on_cowork_toggle(false);
    EXPECT_FALSE(pill->isVisible());
    EXPECT_FALSE(settings::cowork_enabled.get(config));
    // The search palette's way still opens the form.
    window->coworking()->open_cowork_dialog();
    EXPECT_EQ(forms.size(), 1u);
    window->coworking()->on_cowork_toggle(true);
    EXPECT_TRUE(pill->isVisible());
    // A flow that goes lets go of the window.
    delete flow;
    flow = nullptr;
    EXPECT_EQ(window->coworking(), nullptr);
}

}  // namespace
}  // namespace orvane::gui::cowork_flow
