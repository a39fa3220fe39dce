// The Start your day form with the program's own engine against the
// loopback stand-in for the Messages API: with a key the parse is one
// request and its mission lands on the review step; without a key, and in
// fully local mode, the rule-built mission comes back with nothing sent,
// and the write-myself door never reaches the network.  "Nothing sent" is
// the server's own request count, not the form's word for it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <memory>

#include "ai/engine_fixture.h"
#include "ai/mission_engine.h"
#include "core/settings.h"
#include "monitor/privacy.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/day/daily_mission/mission_workers.h"

namespace orvane::gui::daily_mission {
namespace {

template <class F>
bool eventually(F pred, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

QStringList rows(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

struct FormOnEngine : test::EngineFixture {
    std::vector<std::pair<QString, QString>> alerts;
    // The form's ports: its boxes kept in `alerts`.
    struct Ports : orvane::test::FakeUiPorts {
        explicit Ports(std::vector<std::pair<QString, QString>>& kept) : kept_(kept) {}
        void alert(QWidget*, const QString& t, const QString& b, const QString&) override { kept_.emplace_back(t, b); }
        std::vector<std::pair<QString, QString>>& kept_;
    } ui{alerts};
    std::unique_ptr<MissionForm> form;

    MissionForm& open() {
        // The engine belongs to the fixture; the form's workers are waited for below.
        std::shared_ptr<ai::AIEngine> shared(engine.get(), [](ai::AIEngine*) {});
        form = std::make_unique<MissionForm>(ui, MissionFormOptions{.ai_engine = ai::mission_engine_of(shared)});
        form->resize(760, 900);
        form->show();
        return *form;
    }
    void parse(const QString& text) {
        form->intent_input()->setPlainText(text);
        form->suggest_for_me();
        ASSERT_TRUE(eventually([&] { return !form->parse_running() && form->current_step() == 1; }));
    }
    ~FormOnEngine() override {
        form.reset();
        eventually([] { return live_workers() == 0; });
    }
};

TEST_F(FormOnEngine, WithAKeyTheParseIsOneRequestAndItsMissionIsShown) {
    fake.push(says(R"({"main_goal": "Ship the deck", "why": "Board on Friday",
                      "tasks": [{"title": "Draft slides", "priority": "high", "estimated_minutes": 40}],
                      "strictness": "high"})"));
    MissionForm& f = open();
    parse(QStringLiteral("Ship the deck for the board"));
    EXPECT_EQ(fake.count(), 1u);
    EXPECT_EQ(fake.requests()[0].key(), "sk-personal-key");
    EXPECT_EQ(f.mission_input()->toPlainText(), QStringLiteral("Ship the deck"));
    EXPECT_EQ(f.why_input()->toPlainText(), QStringLiteral("Board on Friday"));
    EXPECT_EQ(rows(f.task_list()), QStringList{QStringLiteral("Draft slides")});
    EXPECT_TRUE(f.primary_button()->isEnabled());
}

TEST_F(FormOnEngine, WithoutAKeyTheRuleBuiltMissionAndSuggestTasksShowsTheNote) {
    drop_key();
    MissionForm& f = open();
    parse(QStringLiteral("Finish deck. Call Ana."));
    EXPECT_EQ(rows(f.task_list()), (QStringList{QStringLiteral("Finish deck."), QStringLiteral("Call Ana.")}));
    f.suggest_subtasks();
    ASSERT_TRUE(eventually([&] { return f.no_new_tasks_note()->isVisible(); }));
    EXPECT_TRUE(f.suggest_tasks_button()->isEnabled());
    EXPECT_EQ(fake.count(), 0u);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(FormOnEngine, FullyLocalShowsTheNoticeAndTheServerReceivesNothing) {
    settings::privacy_mode.set(config, "fully_local");
    MissionForm& f = open();
    parse(QStringLiteral("Finish deck. Call Ana."));
    EXPECT_EQ(rows(f.task_list()), (QStringList{QStringLiteral("Finish deck."), QStringLiteral("Call Ana.")}));
    f.suggest_tasks_button()->click();
    f.review_energy()->setValue(2);
    ASSERT_TRUE(f.downscale_button()->isVisible());
    f.downscale_button()->click();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].first, QStringLiteral("Suggest tasks"));
    EXPECT_EQ(alerts[1].first, QStringLiteral("A smaller version"));
    EXPECT_EQ(alerts[0].second.toStdString(), privacy::FULLY_LOCAL_NOTICE);
    QTest::qWait(50);
    EXPECT_EQ(fake.count(), 0u);
}

TEST_F(FormOnEngine, TheWriteMyselfDoorNeverReachesTheNetwork) {
    MissionForm& f = open();
    f.intent_input()->setPlainText(QStringLiteral("Finish deck. Call Ana"));
    f.write_myself_button()->click();
    EXPECT_EQ(f.current_step(), 1);
    f.primary_button()->click();
    QTest::qWait(50);
    EXPECT_EQ(fake.count(), 0u);
    EXPECT_EQ(live_workers(), 0);
}

}  // namespace
}  // namespace orvane::gui::daily_mission
