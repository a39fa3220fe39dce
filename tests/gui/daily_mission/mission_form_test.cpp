// The Start your day form offscreen on a scripted engine: the states and
// their footers, the mission payload, carried tasks, the confirm gate, the
// plan summary, the engine's failures, late answers that must not wipe the
// person's edits, task suggestions, the smaller version, the distraction
// rules and the fully-local notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <memory>

#include "core/config_manager.h"
#include "core/settings.h"
#include "ai/model_setup.h"
#include "fakes/scripted_engine.h"
#include "fakes/ui_ports.h"
#include "fakes/test_util.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/day/daily_mission/mission_workers.h"

namespace orvane::gui::daily_mission {
namespace {

using test::ScriptedEngine;

template <class F>
bool form_eventually(F pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

// What the person reads on a button (a doubled ampersand shows as one).
QString shown(const QPushButton* b) {
    QString t = b->text();
    return t.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QStringList form_rows(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

json titled(const std::string& title, const std::string& id = {}) {
    json t{{"title", title}};
    if (!id.empty()) t["id"] = id;
    return t;
}

// A record to edit or a plan, with the keys a stored day carries.
json day_record(json tasks) {
    return json{{"id", "day-1"},
                {"date", "2026-12-15"},
                {"status", "active"},
                {"created_at", "2026-12-15T08:00:00"},
                {"updated_at", "2026-12-15T08:30:00"},
                {"user_today_allowlist", json::array({"figma"})},
                {"no_goal_day", false},
                {"main_goal", "Ship the deck"},
                {"why", "Board on Friday"},
                {"source_text", "Ship the deck today"},
                {"energy_level", 6},
                {"coaching_preferences", "firm"},
                {"strictness", "high"},
                {"suggested_focus_minutes", 50},
                {"tasks", std::move(tasks)},
                {"distraction_rules", json::array()}};
}

struct FormRig {
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    std::unique_ptr<MissionForm> form;
    std::vector<json> created;
    int skipped = 0;
    struct Alert {
        QString title, body;
    };
    std::vector<Alert> alerts;
    // The form's ports: its boxes kept in `alerts`.
    struct Ports : orvane::test::FakeUiPorts {
        explicit Ports(std::vector<Alert>& kept) : kept_(kept) {}
        void alert(QWidget*, const QString& t, const QString& b, const QString&) override { kept_.push_back({t, b}); }
        std::vector<Alert>& kept_;
    } ui{alerts};

    MissionForm& make(MissionFormOptions o = {}, bool with_engine = true) {
        if (with_engine && !o.ai_engine) o.ai_engine = engine;
        form = std::make_unique<MissionForm>(ui, std::move(o));
        QObject::connect(form.get(), &MissionForm::created, [this](const json& m) { created.push_back(m); });
        QObject::connect(form.get(), &MissionForm::skipped, [this] { ++skipped; });
        form->resize(760, 900);
        form->show();
        return *form;
    }
    // Types into the intent box and takes the write-myself door.
    void write_myself(const QString& text) {
        form->intent_input()->setPlainText(text);
        form->write_tasks_myself();
    }
    void type_task(const QString& title) {
        form->new_task_input()->setText(title);
        form->add_task_from_field();
    }
    bool parse_done() {
        return form_eventually([&] { return !form->parse_running() && form->current_step() == 1; });
    }
    ~FormRig() {
        engine->release();
        form.reset();
        form_eventually([] { return live_workers() == 0; });
    }
};

// ------------------------------------------------------------ states, footer

TEST(MissionForm, StatesOpenWithTheirWordsAndFooter) {
    struct Case {
        const char* name;
        MissionFormOptions options;
        const char* state;
        int step;
        bool back, skip, create;
        const char* primary;
        const char* title;
    };
    const json record = day_record(json::array({titled("Draft slides", "t1")}));
    const Case cases[] = {
        {"morning window", {}, "morning", 0, false, false, true, "Suggest tasks for me", "Today's Mission"},
        {"morning embedded with skip", {.allow_skip = true, .embedded = true}, "morning", 0, false, true, true,
         "Suggest tasks for me", "Today's Mission"},
        {"later", {.embedded = true}, "later", 0, false, false, true, "Suggest tasks for me", "Today's Mission"},
        {"next", {.embedded = true, .next_mission = true}, "next", 0, false, false, true, "Suggest tasks for me",
         "Today's Mission"},
        {"edit", {.existing_mission = record, .embedded = true}, "edit", 1, false, false, false, "Save changes",
         "Edit Today's Mission"},
        {"planned", {.allow_skip = true, .embedded = true, .planned_mission = record}, "morning", 1, false, false,
         false, "Confirm & Start", "Today's Mission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRig rig;
        MissionForm& f = rig.make(c.options);
        EXPECT_EQ(f.form_state(), QString::fromUtf8(c.state));
        EXPECT_EQ(f.current_step(), c.step);
        EXPECT_EQ(f.back_button()->isVisible(), c.back);
        EXPECT_EQ(f.skip_button()->isVisible(), c.skip);
        EXPECT_EQ(f.create_prompt()->isVisible(), c.create);
        EXPECT_EQ(f.write_myself_button()->isVisible(), c.create);
        EXPECT_EQ(shown(f.primary_button()), QString::fromUtf8(c.primary));
        EXPECT_EQ(f.window_title(), QString::fromUtf8(c.title));
    }
}

TEST(MissionForm, ReviewFooterByStateAndTheAmpersandShows) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.write_myself(QStringLiteral("Ship it"));
    EXPECT_EQ(f.primary_button()->text(), QStringLiteral("Confirm && Start"));
    EXPECT_EQ(shown(f.primary_button()), QStringLiteral("Confirm & Start"));
    EXPECT_TRUE(f.back_button()->isVisible());
    EXPECT_FALSE(f.create_prompt()->isVisible());
    f.go_back();
    EXPECT_EQ(f.current_step(), 0);
    EXPECT_EQ(shown(f.primary_button()), QStringLiteral("Suggest tasks for me"));

    FormRig later;
    later.make({.embedded = true});
    later.write_myself(QStringLiteral("Ship it"));
    EXPECT_EQ(shown(later.form->primary_button()), QStringLiteral("Confirm"));
}

TEST(MissionForm, GateHintOnlyForAGateAndTheCountLine) {
    FormRig rig;
    MissionForm& f = rig.make({.is_gate = true});
    EXPECT_TRUE(f.gate_hint()->isVisible());
    EXPECT_TRUE(f.example_label()->isVisible());
    EXPECT_FALSE(f.count_label()->isVisible());
    f.intent_input()->setPlainText(QStringLiteral("abc"));
    EXPECT_FALSE(f.example_label()->isVisible());
    EXPECT_EQ(f.count_label()->text(), QStringLiteral("1 word, 3 characters"));
    FormRig plain;
    EXPECT_FALSE(plain.make().gate_hint()->isVisible());
}

// -------------------------------------------------------------------- payload

TEST(MissionForm, WriteMyselfDoorGivesExactlyTheDefaults) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.write_myself(QStringLiteral("  Finish deck. Call Ana \n"));
    EXPECT_EQ(f.current_step(), 1);
    f.confirm();
    ASSERT_EQ(rig.created.size(), 1u);
    EXPECT_EQ(rig.created[0], (json{{"why", ""},
                                    {"tasks", json::array()},
                                    {"distraction_rules", json::array()},
                                    {"strictness", "medium"},
                                    {"suggested_focus_minutes", 45},
                                    {"coaching_preferences", "gentle"},
                                    {"energy_level", 0},
                                    {"main_goal", "Finish deck. Call Ana"},
                                    {"source_text", "Finish deck. Call Ana"}}));
    EXPECT_TRUE(rig.engine->calls().empty());  // no AI call of any kind
}

TEST(MissionForm, EnergyFromTheIntentStepReachesTheParseAndThePayload) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.engine->answer("parse", json{{"main_goal", "Ship the deck"},
                                     {"tasks", json::array({json{{"title", "Draft slides"}, {"priority", "high"}}})},
                                     {"strictness", "medium"},
                                     {"team_note", json{{"kept", true}}}});
    f.intent_input()->setPlainText(QStringLiteral("Ship the deck"));
    f.intent_energy()->setValue(7);
    EXPECT_EQ(f.review_energy()->value(), 7);
    f.suggest_for_me();
    EXPECT_EQ(shown(f.primary_button()), QStringLiteral("Thinking\u2026"));
    EXPECT_FALSE(f.primary_button()->isEnabled());
    ASSERT_TRUE(rig.parse_done());
    const auto calls = rig.engine->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].energy, json(7));
    EXPECT_EQ(calls[0].text, "Ship the deck");
    EXPECT_EQ(f.intent_energy_words()->text(), QStringLiteral("7 / 10  \u00b7  strong"));
    EXPECT_EQ(f.review_energy_words()->text(), QStringLiteral("7 / 10  \u00b7  strong"));
    EXPECT_TRUE(f.primary_button()->isEnabled());
    EXPECT_EQ(shown(f.primary_button()), QStringLiteral("Confirm & Start"));
    f.confirm();
    ASSERT_EQ(rig.created.size(), 1u);
    const json& m = rig.created[0];
    EXPECT_EQ(m["energy_level"], 7);
    EXPECT_EQ(m["team_note"], (json{{"kept", true}}));  // the answer's own keys pass untouched
    EXPECT_EQ(m["source_text"], "Ship the deck");
    EXPECT_EQ(m["tasks"][0], (json{{"title", "Draft slides"}, {"priority", "high"}}));
}

TEST(MissionForm, EditKeepsTheRecordsOwnKeysAndATypedTaskIsATitleOnly) {
    FormRig rig;
    const json record = day_record(json::array({titled("Draft slides", "t1")}));
    MissionForm& f = rig.make({.existing_mission = record, .embedded = true});
    EXPECT_EQ(f.mission_input()->toPlainText(), QStringLiteral("Ship the deck"));
    EXPECT_EQ(f.tone_list()->currentData().toString(), QStringLiteral("firm"));
    EXPECT_EQ(f.meta_label()->text(), QStringLiteral("Strictness: High    \u2022    Suggested focus session: 50 "
                                                     "min    \u2022    Tone: Firm"));
    rig.type_task(QStringLiteral("  Send it  "));
    f.why_input()->setPlainText(QStringLiteral("  Friday  "));
    f.confirm();
    ASSERT_EQ(rig.created.size(), 1u);
    const json& m = rig.created[0];
    for (const char* key : {"id", "date", "status", "created_at", "updated_at", "user_today_allowlist", "no_goal_day",
                            "strictness", "suggested_focus_minutes"})
        EXPECT_EQ(m[key], record[key]) << key;
    EXPECT_EQ(m["why"], "Friday");
    EXPECT_EQ(m["source_text"], "Ship the deck today");
    EXPECT_EQ(m["energy_level"], 6);
    EXPECT_EQ(m["tasks"], json::array({titled("Draft slides", "t1"), json{{"title", "Send it"}}}));
}

TEST(MissionForm, UnreadableRecordValuesFallBack) {
    FormRig rig;
    json record = day_record(json::array({"just text", titled("Real")}));
    record["energy_level"] = "lots";
    record["coaching_preferences"] = "savage";
    MissionForm& f = rig.make({.existing_mission = record});
    EXPECT_EQ(f.review_energy()->value(), 0);
    EXPECT_EQ(form_rows(f.task_list()), (QStringList{QStringLiteral("just text"), QStringLiteral("Real")}));
    f.confirm();
    ASSERT_EQ(rig.created.size(), 1u);
    EXPECT_EQ(rig.created[0]["coaching_preferences"], "gentle");
    EXPECT_EQ(rig.created[0]["energy_level"], 0);
}

// -------------------------------------------------------------- carried tasks

TEST(MissionForm, CarriedTasksFirstAfterTheParseOnceAndLastOnTheReviewStep) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.engine->answer("parse", json{{"main_goal", "Ship"}, {"tasks", json::array({titled("Parsed one")})}});
    f.append_task(titled("Carried", "c1"));
    f.append_task(titled("Carried again", "c1"));  // same id
    f.append_task(json{{"id", "c2"}});             // no title
    f.append_task(titled("", "c3"));
    f.intent_input()->setPlainText(QStringLiteral("Ship"));
    f.suggest_for_me();
    ASSERT_TRUE(rig.parse_done());
    f.append_task(titled("Late", "c4"));
    f.append_task(titled("Late twice", "c4"));
    EXPECT_EQ(form_rows(f.task_list()),
              (QStringList{QStringLiteral("Carried"), QStringLiteral("Parsed one"), QStringLiteral("Late")}));
    f.confirm();
    ASSERT_EQ(rig.created.size(), 1u);
    EXPECT_EQ(rig.created[0]["tasks"][0], titled("Carried", "c1"));
}

// ---------------------------------------------------------------- confirm gate

TEST(MissionForm, NextStateGateHoldsUntilATaskIsListed) {
    FormRig rig;
    MissionForm& f = rig.make({.embedded = true, .next_mission = true});
    rig.write_myself(QStringLiteral("Evening push"));
    EXPECT_TRUE(f.gate_holds_confirm());
    EXPECT_FALSE(f.primary_button()->isEnabled());
    EXPECT_TRUE(f.needs_task_note()->isVisible());
    f.confirm();
    EXPECT_TRUE(rig.created.empty());

    rig.type_task(QStringLiteral("Reply to Sam"));
    EXPECT_TRUE(f.primary_button()->isEnabled());
    EXPECT_FALSE(f.needs_task_note()->isVisible());

    f.task_list()->setCurrentRow(0);
    QTest::keyClick(f.task_list(), Qt::Key_Delete);
    EXPECT_EQ(form_rows(f.task_list()), QStringList{QString::fromUtf8(kNoTasksRow)});
    EXPECT_FALSE(f.primary_button()->isEnabled());
    EXPECT_TRUE(f.needs_task_note()->isVisible());
    // The empty-list row cannot be selected, so Delete does nothing more.
    f.task_list()->setCurrentRow(0);
    QTest::keyClick(f.task_list(), Qt::Key_Delete);
    EXPECT_EQ(f.task_list()->count(), 1);
}

TEST(MissionForm, GateNeverEnablesAButtonARunningParseHolds) {
    FormRig rig;
    MissionForm& f = rig.make({.embedded = true, .next_mission = true});
    rig.write_myself(QStringLiteral("Evening push"));
    ASSERT_FALSE(f.primary_button()->isEnabled());  // the gate holds it
    f.go_back();
    EXPECT_TRUE(f.primary_button()->isEnabled());   // the gate lets its own hold go
    rig.engine->answer("parse", json{{"main_goal", "Evening push"}, {"tasks", json::array({titled("Inbox")})}});
    rig.engine->hold();
    f.suggest_for_me();
    ASSERT_TRUE(rig.engine->wait_for_calls(1));
    f.append_task(titled("Carried", "c1"));  // redraws the rows: the gate is evaluated again
    EXPECT_FALSE(f.primary_button()->isEnabled());
    EXPECT_EQ(shown(f.primary_button()), QStringLiteral("Thinking\u2026"));
    rig.engine->release();
    ASSERT_TRUE(rig.parse_done());
    EXPECT_TRUE(f.primary_button()->isEnabled());
}

TEST(MissionForm, OtherStatesConfirmAnEmptyList) {
    const json empty_record = day_record(json::array());
    const MissionFormOptions cases[] = {{}, {.embedded = true}, {.existing_mission = empty_record}};
    for (const MissionFormOptions& o : cases) {
        FormRig rig;
        MissionForm& f = rig.make(o);
        if (f.current_step() == 0) rig.write_myself(QStringLiteral("Ship"));
        EXPECT_TRUE(f.primary_button()->isEnabled()) << f.form_state().toStdString();
        f.primary_button()->click();
        EXPECT_EQ(rig.created.size(), 1u) << f.form_state().toStdString();
    }
}

// ---------------------------------------------------------------- plan summary

TEST(MissionForm, PlanSummaryFollowsTheBoxesBelow) {
    json tasks = json::array();
    for (int i = 1; i <= 8; ++i) tasks.push_back(titled("Step " + std::to_string(i), "p" + std::to_string(i)));
    tasks[0]["status"] = "DONE";
    tasks[1]["status"] = "Completed";
    FormRig rig;
    MissionForm& f = rig.make({.allow_skip = true, .embedded = true, .planned_mission = day_record(tasks)});
    EXPECT_TRUE(f.plan_summary_frame()->isVisible());
    EXPECT_EQ(f.plan_goal_label()->text(), QStringLiteral("Ship the deck"));
    EXPECT_EQ(f.plan_goal_label()->textFormat(), Qt::PlainText);
    const QStringList lines = f.plan_tasks_label()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("\u2713  Step 1"));
    EXPECT_EQ(lines[1], QStringLiteral("\u2713  Step 2"));
    EXPECT_EQ(lines[2], QStringLiteral("\u25cb  Step 3"));
    EXPECT_EQ(f.plan_more_label()->text(), QStringLiteral("and 2 more below"));
    f.mission_input()->setPlainText(QStringLiteral("Ship the <b>deck</b> today"));
    EXPECT_EQ(f.plan_goal_label()->text(), QStringLiteral("Ship the <b>deck</b> today"));
    f.mission_input()->setPlainText(QString());
    EXPECT_EQ(f.plan_goal_label()->text(), QStringLiteral("No mission today, just the list."));
    f.plan_aside_button()->click();
    EXPECT_EQ(rig.skipped, 1);
    f.plan_confirm_button()->click();
    EXPECT_EQ(rig.created.size(), 1u);

    FormRig none;
    MissionForm& g = none.make({.embedded = true, .planned_mission = day_record(json::array())});
    EXPECT_EQ(g.plan_more_label()->text(), QStringLiteral("No tasks planned yet."));
    EXPECT_FALSE(g.back_button()->isVisible());
}

// --------------------------------------------------------------- engine faults

TEST(MissionForm, AThrowGivesTheRuleBuiltMissionAndNoEngineTheTextAlone) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.engine->fail("parse", "model down");
    f.intent_input()->setPlainText(QStringLiteral("Finish deck. Call Ana."));
    f.suggest_for_me();
    ASSERT_TRUE(rig.parse_done());
    EXPECT_TRUE(f.primary_button()->isEnabled());
    EXPECT_TRUE(rig.alerts.empty());
    const auto calls = rig.engine->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].op, "fallback");
    EXPECT_EQ(form_rows(f.task_list()), (QStringList{QStringLiteral("Finish deck."), QStringLiteral("Call Ana.")}));
    EXPECT_EQ(f.mission_input()->toPlainText(), QStringLiteral("Finish deck."));

    FormRig bare;
    MissionForm& g = bare.make({}, /*with_engine=*/false);
    g.intent_input()->setPlainText(QStringLiteral("  Finish deck. Call Ana. "));
    g.suggest_for_me();
    ASSERT_TRUE(bare.parse_done());
    EXPECT_TRUE(g.primary_button()->isEnabled());
    ASSERT_TRUE(g.working_mission().has_value());
    EXPECT_EQ(*g.working_mission(), (json{{"main_goal", "Finish deck. Call Ana."},
                                          {"why", ""},
                                          {"tasks", json::array()},
                                          {"energy_level", 0}}));
}

TEST(MissionForm, AFormThrownAwayMidParseDropsTheAnswer) {
    auto engine = std::make_shared<ScriptedEngine>();
    engine->answer("parse", json{{"main_goal", "late"}});
    engine->hold();
    QPointer<QThread> worker;
    orvane::test::FakeUiPorts ui;
    {
        MissionForm form(ui, {.ai_engine = engine});
        form.intent_input()->setPlainText(QStringLiteral("Ship"));
        form.suggest_for_me();
        ASSERT_TRUE(engine->wait_for_calls(1));
        ASSERT_EQ(live_workers(), 1);
    }
    engine->release();
    EXPECT_TRUE(form_eventually([] { return live_workers() == 0; }));
}

// ------------------------------------------- late answers never wipe edits

TEST(MissionForm, AnOvertakenParseAnswerIsDropped) {
    struct Case {
        const char* name;
        std::function<void(FormRig&)> overtake;
    };
    const Case cases[] = {
        {"write-myself door",
         [](FormRig& r) {
             r.form->write_tasks_myself();
             r.form->mission_input()->setPlainText(QStringLiteral("My own words"));
             r.type_task(QStringLiteral("My task"));
         }},
        {"skip", [](FormRig& r) { r.form->skip(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRig rig;
        MissionForm& f = rig.make({.allow_skip = true});
        rig.engine->answer("parse", json{{"main_goal", "From the model"}, {"tasks", json::array({titled("Model")})}});
        rig.engine->hold();
        f.intent_input()->setPlainText(QStringLiteral("Ship"));
        f.suggest_for_me();
        ASSERT_TRUE(rig.engine->wait_for_calls(1));
        c.overtake(rig);
        EXPECT_TRUE(f.primary_button()->isEnabled());
        rig.engine->release();
        ASSERT_TRUE(form_eventually([] { return live_workers() == 0; }));
        QTest::qWait(20);
        EXPECT_FALSE(f.parse_running());
        EXPECT_NE(f.mission_input()->toPlainText(), QStringLiteral("From the model"));
        EXPECT_FALSE(form_rows(f.task_list()).contains(QStringLiteral("Model")));
    }
}

TEST(MissionForm, BackAndANewRequestDropTheFirstAnswer) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.engine->answer("parse", json{{"main_goal", "First"}, {"tasks", json::array({titled("One")})}});
    rig.engine->answer("parse", json{{"main_goal", "Second"}, {"tasks", json::array({titled("Two")})}});
    rig.engine->hold();
    f.intent_input()->setPlainText(QStringLiteral("Ship"));
    f.suggest_for_me();
    ASSERT_TRUE(rig.engine->wait_for_calls(1));
    f.write_tasks_myself();
    f.go_back();
    f.suggest_for_me();
    ASSERT_TRUE(rig.engine->wait_for_calls(2));
    rig.engine->release();
    ASSERT_TRUE(form_eventually([] { return live_workers() == 0; }));
    ASSERT_TRUE(rig.parse_done());
    QTest::qWait(20);
    // Whichever worker came back first, only the newer request's answer is shown.
    EXPECT_EQ(form_rows(f.task_list()).size(), 1);
    EXPECT_TRUE(f.mission_input()->toPlainText() == QStringLiteral("First") ||
                f.mission_input()->toPlainText() == QStringLiteral("Second"));
    const auto calls = rig.engine->calls();
    ASSERT_EQ(calls.size(), 2u);
}

TEST(MissionForm, SuggestionsForAReplacedMissionAreDropped) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.write_myself(QStringLiteral("Ship"));
    rig.engine->answer("split", json::array({titled("Stale step")}));
    rig.engine->answer("downscale", json{{"revised_goal", "Stale smaller"}});
    rig.engine->hold();
    f.review_energy()->setValue(2);
    f.suggest_subtasks();
    f.offer_downscale();
    ASSERT_TRUE(rig.engine->wait_for_calls(2));
    f.go_back();
    f.write_tasks_myself();  // a new working mission
    rig.engine->release();
    ASSERT_TRUE(form_eventually([&] { return f.suggest_tasks_button()->isEnabled() && f.downscale_button()->isEnabled(); }));
    EXPECT_EQ(form_rows(f.task_list()), QStringList{QString::fromUtf8(kNoTasksRow)});
    EXPECT_FALSE(f.downscale_card()->isVisible());
    EXPECT_EQ(shown(f.suggest_tasks_button()), QStringLiteral("Suggest tasks"));
}

// ------------------------------------------------------------ suggest tasks

TEST(MissionForm, SuggestTasksAddsOnlyNewCleanedTitlesAtTheEnd) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.write_myself(QStringLiteral("Ship the deck, and call Ana"));
    rig.type_task(QStringLiteral("Call Ana"));
    rig.type_task(QStringLiteral("Draft slides"));
    const std::string long_title(200, 'x');
    rig.engine->answer("split", json::array({titled("call   ANA"), titled("Book room"), titled(long_title),
                                             titled("book room")}));
    f.review_energy()->setValue(5);
    f.suggest_subtasks();
    EXPECT_FALSE(f.suggest_tasks_button()->isEnabled());
    ASSERT_TRUE(form_eventually([&] { return f.suggest_tasks_button()->isEnabled(); }));
    const QStringList got = form_rows(f.task_list());
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0], QStringLiteral("Call Ana"));
    EXPECT_EQ(got[1], QStringLiteral("Draft slides"));
    EXPECT_EQ(got[2], QStringLiteral("Book room"));
    EXPECT_EQ(got[3].size(), 160);
    const auto call = rig.engine->calls().back();
    EXPECT_EQ(call.text, "Ship the deck, and call Ana");
    EXPECT_EQ(call.context, std::optional<std::string>("Ship the deck, and call Ana"));
    EXPECT_EQ(call.existing, (std::optional<std::vector<std::string>>({"Call Ana", "Draft slides"})));
    EXPECT_EQ(call.energy, json(5));

    // Nothing new: the note shows and the list stays as it was.
    rig.engine->answer("split", json::array({titled("DRAFT slides")}));
    f.suggest_subtasks();
    ASSERT_TRUE(form_eventually([&] { return f.no_new_tasks_note()->isVisible(); }));
    EXPECT_EQ(form_rows(f.task_list()), got);
    rig.type_task(QStringLiteral("Another"));  // a redraw hides the note
    EXPECT_FALSE(f.no_new_tasks_note()->isVisible());

    // An empty mission box asks nothing.
    const std::size_t asked = rig.engine->calls().size();
    f.mission_input()->setPlainText(QStringLiteral("   "));
    f.suggest_subtasks();
    QTest::qWait(20);
    EXPECT_EQ(rig.engine->calls().size(), asked);
}

TEST(MissionForm, ASuggestionFailureRestoresTheButtonAndShowsTheNote) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.write_myself(QStringLiteral("Ship"));
    rig.engine->fail("split", "down");
    f.suggest_subtasks();
    ASSERT_TRUE(form_eventually([&] { return f.suggest_tasks_button()->isEnabled(); }));
    EXPECT_TRUE(f.no_new_tasks_note()->isVisible());
    EXPECT_EQ(shown(f.suggest_tasks_button()), QStringLiteral("Suggest tasks"));
}

// With no model set up, nothing is asked and the line says so and names both
// ways to set one up: not "Try again", which cannot help.
TEST(MissionForm, WithoutAModelSuggestTasksSaysSoAndAsksNothing) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.write_myself(QStringLiteral("Ship"));
    rig.engine->set_can_serve(false);
    const std::size_t asked = rig.engine->calls().size();
    f.suggest_subtasks();
    EXPECT_TRUE(f.no_new_tasks_note()->isVisible());
    EXPECT_EQ(f.no_new_tasks_note()->text(), QString::fromUtf8(ai::NO_MODEL_SET_UP));
    EXPECT_FALSE(f.no_new_tasks_note()->text().contains(QStringLiteral("Try again")));
    EXPECT_TRUE(f.suggest_tasks_button()->isEnabled());
    QTest::qWait(20);
    EXPECT_EQ(rig.engine->calls().size(), asked);
    EXPECT_TRUE(rig.alerts.empty());  // a line, not a box

    // A model again: the ordinary note comes back for an answer with nothing new.
    rig.engine->set_can_serve(true);
    rig.engine->answer("split", json::array());
    f.suggest_subtasks();
    ASSERT_TRUE(form_eventually([&] { return f.suggest_tasks_button()->isEnabled(); }));
    EXPECT_EQ(f.no_new_tasks_note()->text(), QString::fromUtf8(kNoNewTasks));
}

// ----------------------------------------------------------- smaller version

TEST(MissionForm, SmallerVersionOfferFollowsTheEnergy) {
    FormRig rig;
    MissionForm& f = rig.make();
    rig.write_myself(QStringLiteral("Ship"));
    EXPECT_FALSE(f.downscale_button()->isVisible());  // 0, not set
    f.review_energy()->setValue(3);
    EXPECT_TRUE(f.downscale_button()->isVisible());
    rig.engine->answer("downscale", json{{"revised_goal", "Just the <i>outline</i>"}, {"reasoning", "Enough today."}});
    f.offer_downscale();
    ASSERT_TRUE(form_eventually([&] { return f.downscale_card()->isVisible(); }));
    EXPECT_EQ(f.downscale_goal_label()->text(), QStringLiteral("Just the <i>outline</i>"));
    EXPECT_EQ(f.downscale_goal_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(f.downscale_reason_label()->text(), QStringLiteral("Enough today."));
    f.review_energy()->setValue(4);
    EXPECT_FALSE(f.downscale_button()->isVisible());
    EXPECT_FALSE(f.downscale_card()->isVisible());
    EXPECT_EQ(f.intent_energy()->value(), 4);
}

TEST(MissionForm, UseThisInsteadReplacesTheWholeListAndKeepOriginalChangesNothing) {
    FormRig rig;
    MissionForm& f = rig.make();
    f.append_task(titled("Carried", "c1"));
    rig.write_myself(QStringLiteral("Ship everything"));
    rig.type_task(QStringLiteral("Typed"));
    f.review_energy()->setValue(2);
    const json smaller{{"revised_goal", "Ship the outline"},
                       {"reasoning", ""},
                       {"revised_tasks", json::array({json{{"title", "Outline"}, {"priority", "high"},
                                                           {"estimated_minutes", 20}}})}};

    rig.engine->answer("downscale", smaller);
    f.offer_downscale();
    ASSERT_TRUE(form_eventually([&] { return f.downscale_card()->isVisible(); }));
    EXPECT_FALSE(f.downscale_reason_label()->isVisible());
    f.keep_original();
    EXPECT_FALSE(f.downscale_card()->isVisible());
    EXPECT_EQ(form_rows(f.task_list()), (QStringList{QStringLiteral("Carried"), QStringLiteral("Typed")}));
    EXPECT_EQ(f.mission_input()->toPlainText(), QStringLiteral("Ship everything"));

    rig.engine->answer("downscale", smaller);
    f.offer_downscale();
    ASSERT_TRUE(form_eventually([&] { return f.downscale_card()->isVisible(); }));
    EXPECT_EQ(rig.engine->calls().back().tasks.size(), 2u);
    f.apply_downscale();
    EXPECT_FALSE(f.downscale_card()->isVisible());
    EXPECT_EQ(f.mission_input()->toPlainText(), QStringLiteral("Ship the outline"));
    EXPECT_EQ(form_rows(f.task_list()), QStringList{QStringLiteral("Outline")});

    // No revised tasks: only the mission line changes; no revised goal: no card.
    rig.engine->answer("downscale", json{{"revised_goal", "Even less"}});
    f.offer_downscale();
    ASSERT_TRUE(form_eventually([&] { return f.downscale_card()->isVisible(); }));
    f.apply_downscale();
    EXPECT_EQ(f.mission_input()->toPlainText(), QStringLiteral("Even less"));
    EXPECT_EQ(form_rows(f.task_list()), QStringList{QStringLiteral("Outline")});
    rig.engine->answer("downscale", json{{"reasoning", "no goal"}});
    f.offer_downscale();
    ASSERT_TRUE(form_eventually([&] { return f.downscale_button()->isEnabled(); }));
    EXPECT_FALSE(f.downscale_card()->isVisible());
}

// -------------------------------------------------------------------- rules

TEST(MissionForm, TypedRulesAddChangeAndRemove) {
    FormRig rig;
    MissionForm& f = rig.make();
    EXPECT_EQ(form_rows(f.rules_list()), QStringList{QString::fromUtf8(kNoRulesRow)});
    rig.write_myself(QStringLiteral("Ship"));
    const auto add = [&](const QString& text, int action) {
        f.new_distraction_input()->setText(text);
        f.distraction_action()->setCurrentIndex(action);
        f.add_distraction_manual();
    };
    add(QStringLiteral("https://www.YouTube.com/watch?v=1"), 0);
    add(QStringLiteral("Notepad.EXE"), 1);
    add(QStringLiteral("   "), 0);
    add(QStringLiteral("YOUTUBE.COM"), 1);
    EXPECT_EQ(form_rows(f.rules_list()), (QStringList{QStringLiteral("youtube.com  \u00b7  block"),
                                                 QStringLiteral("Notepad.EXE  \u00b7  block")}));
    EXPECT_TRUE(f.new_distraction_input()->text().isEmpty());
    add(QStringLiteral("news sites"), 0);
    add(QStringLiteral("reddit"), 1);
    // Both lists are as tall as their rows: the last row shows whole.
    QApplication::processEvents();
    for (QListWidget* list : {f.rules_list(), f.task_list()}) {
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        EXPECT_LE(last.bottom(), list->viewport()->height()) << list->objectName().toStdString();
    }
    f.rules_list()->setCurrentRow(2);
    QTest::keyClick(f.rules_list(), Qt::Key_Delete);
    f.rules_list()->setCurrentRow(2);
    QTest::keyClick(f.rules_list(), Qt::Key_Delete);
    f.rules_list()->setCurrentRow(0);
    QTest::keyClick(f.rules_list(), Qt::Key_Delete);
    EXPECT_EQ(form_rows(f.rules_list()), QStringList{QStringLiteral("Notepad.EXE  \u00b7  block")});
    f.confirm();
    ASSERT_EQ(rig.created.size(), 1u);
    EXPECT_EQ(rig.created[0]["distraction_rules"],
              json::array({json{{"type", "app"}, {"pattern", "Notepad.EXE"}, {"allowed_if_keywords", json::array()},
                                {"action", "block"}}}));
}

// --------------------------------------------------------------- fully local

TEST(MissionForm, FullyLocalModeShowsTheNoticeAndAsksNothing) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    settings::privacy_mode.set(config, "fully_local");
    FormRig rig;
    rig.engine->set_config(&config);
    MissionForm& f = rig.make();
    rig.write_myself(QStringLiteral("Ship"));
    f.review_energy()->setValue(2);
    f.suggest_subtasks();
    f.offer_downscale();
    ASSERT_EQ(rig.alerts.size(), 2u);
    EXPECT_EQ(rig.alerts[0].title, QStringLiteral("Suggest tasks"));
    EXPECT_EQ(rig.alerts[1].title, QStringLiteral("A smaller version"));
    for (const auto& a : rig.alerts)
        EXPECT_EQ(a.body, QStringLiteral("That needs cloud AI, and Orvane is in Fully local mode. Switch modes in "
                                         "Settings, Companion to use it."));
    EXPECT_TRUE(rig.engine->calls().empty());
    EXPECT_TRUE(f.suggest_tasks_button()->isEnabled());
    EXPECT_TRUE(f.downscale_button()->isEnabled());

    // The rules work the same in every mode.
    f.new_distraction_input()->setText(QStringLiteral("reddit"));
    f.add_distraction_manual();
    EXPECT_EQ(form_rows(f.rules_list()), QStringList{QStringLiteral("reddit  \u00b7  nudge")});
}

}  // namespace
}  // namespace orvane::gui::daily_mission
