// The companion activity window offscreen, over a real applied-changes log
// in a temporary folder and, for its Undo, the real dispatcher with a real
// day store.
#include "gui/companion_chat/companion_activity_dialog/companion_activity_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "core/clock.h"
#include "data/mission_store.h"
#include "dispatch_fixture.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/empty_state.h"

namespace orvane::gui::companion::test {
namespace {

using companion_activity::CompanionActivityDialog;

double activity_at(int y, int mo, int d, int h, int mi) {
    return static_cast<double>(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toMSecsSinceEpoch()) / 1000.0;
}

QStringList heading_texts(const std::vector<QLabel*>& labels) {
    QStringList out;
    for (QLabel* l : labels) out << l->text();
    return out;
}

QString sentence_of(QWidget* row) {
    auto* l = row->findChild<QLabel*>(QStringLiteral("activitySentence"));
    return l ? l->text() : QString();
}
QPushButton* undo_of(QWidget* row) { return row->findChild<QPushButton*>(QStringLiteral("activityUndo")); }
bool shows_undone(QWidget* row) { return row->findChild<QLabel*>(QStringLiteral("activityUndone")) != nullptr; }

class ActivityDialog : public DispatchTest {
protected:
    ActivityDialog() : scoped_(clk_) {
        clk_.set_local(QDateTime(QDate(2026, 6, 14), QTime(10, 30)));  // a Sunday
        d.set_mission_store(&missions);
    }
    // Logs one entry at a local time.
    void log_at(double t, const std::string& action, const std::string& summary, const json& undo = json::array()) {
        clk_.set(t);
        action_log.log(action, summary, "chat", undo);
        clk_.set_local(QDateTime(QDate(2026, 6, 14), QTime(10, 30)));
    }
    std::unique_ptr<CompanionActivityDialog> open(CompanionActivityDialog::UndoFn undo = {}) {
        return std::make_unique<CompanionActivityDialog>(ui, &action_log, nullptr, std::move(undo));
    }
    std::vector<Task> today_tasks() const { return missions.today_mission().value_or(DailyMission{}).tasks; }

    ManualClock clk_;
    ScopedClock scoped_;
    MissionStore missions{dir.file("missions.json")};
    // Clear history's question goes to the fixture's `ui`: No unless scripted.
};

TEST_F(ActivityDialog, EmptyLogShowsTheEmptyStateWithoutClear) {
    for (ai::AIActionLog* log : {&action_log, static_cast<ai::AIActionLog*>(nullptr)}) {
        CompanionActivityDialog w(ui, log, nullptr, [](const json&) {});
        EXPECT_TRUE(w.showing_empty());
        EXPECT_TRUE(w.clear_button()->isHidden());
        EXPECT_TRUE(w.rows().empty());
        auto* empty = w.findChild<controls::EmptyState*>();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->title_label()->text(), "No changes yet");
        EXPECT_EQ(empty->body_label()->text().toStdString(), companion_activity::kEmptyBody);
        EXPECT_EQ(w.windowTitle(), "Companion activity");
    }
}

// Headings by local day, newest first, in English whatever the language;
// times in the 12-hour form without a leading zero.
TEST_F(ActivityDialog, DayHeadingsAndTimesInEnglishUnderAnyLocale) {
    log_at(activity_at(2026, 6, 11, 21, 40), "set_setting", "Three days ago");
    log_at(activity_at(2026, 6, 13, 13, 0), "add_task", "Yesterday");
    log_at(activity_at(2026, 6, 14, 9, 5), "set_reminder", "This morning");
    log_at(activity_at(2026, 6, 14, 0, 7), "log_win", "Just after midnight");
    for (const char* locale : {"en_US", "de_DE"}) {
        const QLocale before;
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        auto w = open();
        QLocale::setDefault(before);
        EXPECT_EQ(heading_texts(w->headings()), QStringList({"TODAY", "YESTERDAY", "THU, JUN 11"})) << locale;
        const auto rows = w->rows();
        ASSERT_EQ(rows.size(), 4u);
        QStringList order, times;
        for (QWidget* r : rows) {
            order << sentence_of(r);
            times << r->findChild<QLabel*>(QStringLiteral("activityTime"))->text();
        }
        // Newest first by when they were logged.
        EXPECT_EQ(order, QStringList({"Just after midnight", "This morning", "Yesterday", "Three days ago"}));
        // The system's 12 or 24 hours, the same form as the chat's.
        const QStringList want = std::string(locale) == "en_US"
                                     ? QStringList({"12:07 AM", "9:05 AM", "1:00 PM", "9:40 PM"})
                                     : QStringList({"00:07", "09:05", "13:00", "21:40"});
        EXPECT_EQ(times, want) << locale;
        EXPECT_FALSE(w->clear_button()->isHidden());
    }
    EXPECT_EQ(companion_activity::day_heading(json("x")), "");
    EXPECT_EQ(companion_activity::time_text(json(nullptr)), "");
    EXPECT_EQ(companion_activity::day_key(json(-5)), "?");
}

TEST_F(ActivityDialog, GlyphsByAction) {
    struct Case {
        const char* action;
        const char* icon;
        const char* text;
    } cases[] = {
        {"set_setting", "settings", ""}, {"set_reminder", "bell", ""},   {"log_win", "trophy", ""},
        {"update_main_goal", "goals", ""}, {"start_cowork", "people", ""}, {"pause_monitoring", "pause", ""},
        {"add_task", "", "\uff0b"},       {"complete_task", "", "\u2713"}, {"remove_tasks", "", "\uff0d"},
        {"let_go_tasks", "", "\uff0d"},   {"add_blocked_app", "", "\u2022"}, {"", "", "\u2022"},
    };
    for (const Case& c : cases) {
        const auto g = companion_activity::glyph_for(c.action);
        EXPECT_EQ(g.icon, QString::fromUtf8(c.icon)) << c.action;
        EXPECT_EQ(g.text, QString::fromUtf8(c.text)) << c.action;
    }
    // An icon row shows the painted icon, a text row its sign.
    log_at(activity_at(2026, 6, 14, 9, 0), "set_reminder", "Reminder set");
    log_at(activity_at(2026, 6, 14, 9, 1), "remove_tasks", "Cleared two tasks");
    auto w = open();
    const auto rows = w->rows();
    ASSERT_EQ(rows.size(), 2u);
    // The full-width sign, or the plain one where no font has it.
    const QString sign = rows[0]->findChild<QLabel*>(QStringLiteral("activityGlyph"))->text();
    EXPECT_TRUE(sign == QStringLiteral("\uff0d") || sign == QStringLiteral("\u2212")) << sign.toStdString();
    EXPECT_FALSE(rows[1]->findChild<QLabel*>(QStringLiteral("activityGlyph"))->pixmap().isNull());
}

TEST_F(ActivityDialog, UndoOnlyWhereThereIsAnInverseAndACallback) {
    log_at(activity_at(2026, 6, 14, 9, 0), "add_blocked_app", "Couldn't block steam.", json::array());
    log_at(activity_at(2026, 6, 14, 9, 1), "add_blocked_app", "steam is blocked.",
           json::array({{{"action", "remove_blocked_app"}, {"value", "steam"}}}));
    auto with = open([](const json&) {});
    ASSERT_EQ(with->rows().size(), 2u);
    ASSERT_NE(undo_of(with->rows()[0]), nullptr);
    EXPECT_EQ(undo_of(with->rows()[0])->toolTip(), "Reverse this change");
    EXPECT_EQ(undo_of(with->rows()[1]), nullptr);
    auto without = open();
    EXPECT_EQ(undo_of(without->rows()[0]), nullptr);
}

// Undo of an added task removes that very task by its id, through the
// dispatcher; its own entry tops the list without an Undo, and the undone
// entry says so, also in a window opened later: it never runs twice.
TEST_F(ActivityDialog, UndoOfAnAddedTaskRemovesItByIdOnce) {
    apply(json::array({{{"action", "add_task"}, {"title", "Write report"}}}));
    apply(json::array({{{"action", "add_task"}, {"title", "Write report draft"}}}));
    ASSERT_EQ(today_tasks().size(), 2u);
    const std::string first_id = today_tasks()[0].id;

    std::vector<std::pair<json, std::string>> dispatched;
    const auto undo = [&](const json& changes) {
        dispatched.emplace_back(changes, change_sources::ACTIVITY_UNDO);
        d.apply_ai_changes(changes, change_sources::ACTIVITY_UNDO);
    };
    auto w = open(undo);
    QWidget* older = w->rows()[1];
    ASSERT_EQ(sentence_of(older), "Added task: Write report");
    QPushButton* btn = undo_of(older);
    ASSERT_NE(btn, nullptr);
    QTest::mouseClick(btn, Qt::LeftButton);

    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].first[0]["id"], first_id);
    ASSERT_EQ(today_tasks().size(), 1u);
    EXPECT_EQ(today_tasks()[0].title, "Write report draft");
    auto rows = w->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(sentence_of(rows[0]), "Removed task: Write report");
    EXPECT_EQ(undo_of(rows[0]), nullptr);
    EXPECT_TRUE(shows_undone(rows[2]));
    EXPECT_EQ(undo_of(rows[2]), nullptr);
    ASSERT_NE(undo_of(rows[1]), nullptr);  // the other task's entry keeps its Undo

    // A press that still reaches the undone entry runs nothing.
    w->undo_entry(rows[2]->property("entryId").toString());
    EXPECT_EQ(dispatched.size(), 1u);
    auto later = open(undo);
    EXPECT_TRUE(shows_undone(later->rows()[2]));
    EXPECT_EQ(undo_of(later->rows()[2]), nullptr);
}

TEST_F(ActivityDialog, ClearHistoryAsksAndUndoesNothing) {
    apply(json::array({{{"action", "add_task"}, {"title", "Write report"}},
                       {{"action", "add_blocked_app"}, {"value", "steam"}}}));
    const json config_before = config.data();
    const auto tasks_before = today_tasks();
    auto w = open([](const json&) {});
    ASSERT_EQ(w->rows().size(), 2u);

    ui.confirms = {false, true};
    QTest::mouseClick(w->clear_button(), Qt::LeftButton);
    ASSERT_EQ(ui.count("confirm: Clear history"), 1);
    EXPECT_EQ(w->rows().size(), 2u);
    EXPECT_EQ(action_log.count(), 2u);

    QTest::mouseClick(w->clear_button(), Qt::LeftButton);
    EXPECT_TRUE(w->showing_empty());
    EXPECT_TRUE(w->clear_button()->isHidden());
    EXPECT_EQ(action_log.count(), 0u);
    EXPECT_EQ(config.data(), config_before);
    EXPECT_EQ(today_tasks(), tasks_before);
}

TEST_F(ActivityDialog, AFullLogListsItsTwoHundredNewest) {
    for (int i = 1; i <= 300; ++i) action_log.log("set_setting", "Change " + std::to_string(i));
    auto w = open();
    const auto rows = w->rows();
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(sentence_of(rows.front()), "Change 300");
    EXPECT_EQ(sentence_of(rows.back()), "Change 101");
}

}  // namespace
}  // namespace orvane::gui::companion::test
