// Calm down over the real mission, brain dump and conversation stores and
// a configuration on a temporary folder, on a manual clock: the pause and
// its reason, the brain-dump note, the activity line, the "Quiet until"
// notice in any locale, and the grounding line with and without an engine.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/mission_store.h"
#include "fakes/frame_parts.h"
#include "fakes/scripted_day_lines.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/companion_chat/cowork_flow/calm_down.h"
#include "gui/companion_chat/cowork_forms/calm_down_dialog.h"
#include "gui/companion_chat/cowork_forms/duration_picker.h"
#include "gui/window/dashboard/dashboard.h"

namespace orvane::gui::cowork_flow {
namespace {

double local(int h, int m) {
    return static_cast<double>(QDateTime(QDate(2026, 1, 14), QTime(h, m)).toMSecsSinceEpoch()) / 1000.0;
}

// What the calm-down form is answered with.
struct CalmAnswer {
    int minutes;
    QString text;
};

// The window's UI ports as calm down reaches them: the form answered from
// the test's script (its default length noted), the notices kept.
class CalmPorts : public orvane::test::FakeUiPorts {
public:
    CalmPorts(std::optional<CalmAnswer>& answer, std::vector<int>& asked, QStringList& said)
        : answer_(answer), asked_(asked), said_(said) {}
    int run_dialog(QDialog& dialog) override {
        auto* form = qobject_cast<cowork_forms::CalmDownDialog*>(&dialog);
        if (!form) return QDialog::Rejected;
        asked_.push_back(form->selected_duration());
        if (!answer_) return QDialog::Rejected;
        form->duration()->spin_box()->setValue(answer_->minutes);
        form->text_input()->setPlainText(answer_->text);
        return QDialog::Accepted;
    }
    bool say(QWidget*, const QString& text, const surfaces::SayOptions&) override {
        said_ << text;
        return true;
    }

private:
    std::optional<CalmAnswer>& answer_;
    std::vector<int>& asked_;
    QStringList& said_;
};

class CalmDownTest : public ::testing::Test {
protected:
    CalmDownTest() {
        clock.set(local(9, 0));
        // Another locale's words must not reach the notice.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~CalmDownTest() override {
        window.reset();
        QLocale::setDefault(QLocale::c());
    }

    void build(bool with_engine = true) {
        dashboard::WindowStores stores;
        stores.conversation = &conversation;
        stores.mission_store = &missions;
        stores.brain_dump_store = &dump;
        window = std::make_unique<dashboard::Dashboard>(ui, orvane::test::bare_frame(), &config, true, stores, orvane::test::placeholder_pages());
        CalmSeams s;
        s.lines = [this, with_engine]() -> std::shared_ptr<ai::DayLines> { return with_engine ? lines : nullptr; };
        calm = install_calm_down(*window, nullptr, s);
    }
    std::vector<std::string> posted() const {
        std::vector<std::string> out;
        for (const json& m : conversation.all()) out.push_back(get_str(m, "content"));
        return out;
    }
    std::vector<std::string> activity() const {
        std::vector<std::string> out;
        for (const ActivityEvent& e : missions.today_events())
            if (e.window_title == kCalmWindowTitle && e.app_name == SELF_APP_NAME && e.classification == "on_task")
                out.push_back(e.notes);
        return out;
    }

    ManualClock clock;
    ScopedClock use_clock{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("data/missions.json")};
    BrainDumpStore dump{dir.file("data/brain_dump.json")};
    ai::ConversationStore conversation{dir.file("data/conversation.json")};
    std::shared_ptr<test::ScriptedDayLines> lines = std::make_shared<test::ScriptedDayLines>();
    std::unique_ptr<dashboard::Dashboard> window;
    CalmDown* calm = nullptr;
    std::optional<CalmAnswer> answer;
    std::vector<int> asked;
    QStringList said;
    CalmPorts ui{answer, asked, said};
};

TEST_F(CalmDownTest, TheDefaultFormPausesHalfAnHourAndFilesNothing) {
    build();
    answer = CalmAnswer{30, ""};
    calm->open_calm_down_dialog();
    EXPECT_EQ(asked, std::vector<int>{30});
    EXPECT_DOUBLE_EQ(settings::pause_until.get(config), local(9, 30));
    EXPECT_EQ(settings::pause_reason.get(config), "calm down");
    EXPECT_EQ(activity(), std::vector<std::string>{"Calm-down: paused for 30 min"});
    EXPECT_TRUE(dump.all().empty());
    EXPECT_EQ(said, QStringList{"Quiet until 9:30 AM"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !posted().empty(); }, 5000));
    EXPECT_EQ(posted(), std::vector<std::string>{"Breathe."});
}

TEST_F(CalmDownTest, WhatWasWrittenGoesToTheBrainDumpAndTheNextFormKeepsTheLength) {
    build();
    answer = CalmAnswer{15, "  too many emails \n"};
    calm->open_calm_down_dialog();
    EXPECT_EQ(activity(), std::vector<std::string>{"Calm-down: paused for 15 min - wrote 15 chars of overwhelm"});
    const auto notes = dump.all();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].content, "too many emails");
    EXPECT_EQ(notes[0].category, "note");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines->count("grounding") == 1; }, 5000));
    EXPECT_EQ(lines->calls()[0].detail, "too many emails");
    // "Never mind" next time changes nothing, the remembered length included.
    answer.reset();
    clock.advance(60);
    calm->open_calm_down_dialog();
    EXPECT_EQ(asked, (std::vector<int>{30, 15}));
    EXPECT_EQ(settings::calm_down_default_minutes.get(config), 15);
    EXPECT_DOUBLE_EQ(settings::pause_until.get(config), local(9, 15));
    EXPECT_EQ(activity().size(), 1u);
}

TEST_F(CalmDownTest, ItSaysUntilWhenInTwelveHourTime) {
    clock.set(local(14, 57));
    build();
    answer = CalmAnswer{30, ""};
    calm->open_calm_down_dialog();
    EXPECT_EQ(said, QStringList{"Quiet until 3:27 PM"});
}

TEST_F(CalmDownTest, ItReplacesADoNotDisturbPause) {
    settings::pause_until.set(config, local(11, 0));
    settings::pause_reason.set(config, "Do Not Disturb");
    build();
    answer = CalmAnswer{60, ""};
    calm->open_calm_down_dialog();
    EXPECT_DOUBLE_EQ(settings::pause_until.get(config), local(10, 0));
    EXPECT_EQ(settings::pause_reason.get(config), "calm down");
}

TEST_F(CalmDownTest, WithoutAnEngineTheFixedLineIsPosted) {
    build(false);
    answer = CalmAnswer{30, "x"};
    calm->open_calm_down_dialog();
    EXPECT_EQ(posted(), std::vector<std::string>{kGroundingFallback});
    EXPECT_EQ(std::string(kGroundingFallback), "Going quiet.  I'm here when you're back.");
    // A failing engine gets the same line.
    build(true);
    lines->answer("grounding", "!");
    calm->open_calm_down_dialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted().size() == 2; }, 5000));
    EXPECT_EQ(posted().back(), kGroundingFallback);
}

TEST(FormatTimeHhmm, Table) {
    const std::pair<double, const char*> rows[] = {
        {local(12, 30), "12:30 PM"},
        {local(9, 5), "9:05 AM"},
        {local(0, 0), "12:00 AM"},
        {local(23, 59), "11:59 PM"},
        {std::nan(""), "soon"},
        {std::numeric_limits<double>::infinity(), "soon"},
        {-5, "soon"},
        {1e18, "soon"},
    };
    for (const auto& [t, text] : rows) EXPECT_EQ(format_time_hhmm(t), QString::fromLatin1(text)) << t;
}

}  // namespace
}  // namespace orvane::gui::cowork_flow
