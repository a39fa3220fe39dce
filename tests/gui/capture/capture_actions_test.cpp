// The capture actions offscreen over real stores in a temporary folder:
// delete with the toast's Undo and the undo stack, the bulk bar, edit mode,
// the edit dialog, and a capture made into a note, today's mission or a
// reminder.
#include "gui/notes/capture/capture_actions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "capture_rig.h"
#include "fakes/ui_ports.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "gui/window_api/undo.h"
#include "gui/toolkit/surfaces/toast.h"

namespace orvane::gui::capture {
namespace {

struct ActionRig : rig::Stores {
    NotesStore notes{dir.file("notes.json")};
    MissionStore missions{dir.file("missions.json")};
    dashboard::UndoManager undo;
    // The edit dialog (answered by `dialog`) and the toasts go through these.
    orvane::test::FakeUiPorts ui;
    QWidget window;
    BrainDumpTab* tab = nullptr;
    CaptureActionsController* actions = nullptr;
    bool with_engine = false;
    std::function<int(QDialog&)> dialog = [](QDialog&) { return int(QDialog::Rejected); };
    std::vector<std::pair<QString, double>> confirmed;

    ActionRig() { window.resize(1000, 800); }
    ~ActionRig() { rig::poll_until([] { return false; }, 30); }

    void make() {
        ActionServices a;
        a.store = &store;
        a.notes = &notes;
        a.missions = &missions;
        a.reminders = &reminders;
        a.window = &window;
        a.push_undo = [this](const QString& label, std::function<void()> u, std::function<void()> r) {
            undo.push(label, std::move(u), std::move(r));
        };
        a.engine = [this]() -> std::shared_ptr<ai::CaptureEngine> { return with_engine ? engine : nullptr; };
        a.run_on_main = rig::queued;
        a.confirm_reminder = [this](const QString& content, double fire_at, const QString& source, double appt,
                                    long long travel, long long buffer) {
            confirmed.emplace_back(content, fire_at);
            NewReminder r;
            r.content = content.toStdString();
            r.fire_at = fire_at;
            r.source = source.toStdString();
            r.appointment_at = appt;
            r.travel_minutes = travel;
            r.prep_buffer_minutes = buffer;
            reminders.add(r);
            return true;
        };
        a.tab = [this] { return tab; };
        ui.dialog_with = [this](QDialog& d) { return dialog(d); };
        actions = new CaptureActionsController(ui, std::move(a), &window);
        TabServices s;
        s.store = &store;
        s.config = &config;
        s.run_on_main = rig::queued;
        s.actions = actions->hooks();
        tab = new BrainDumpTab(ui, std::move(s), &window);
        tab->resize(900, 700);
    }
    std::string add(const std::string& text, const std::string& category = "note") {
        clock.advance(1);
        return store.add(text, category).id;
    }
    std::optional<BrainDumpItem> get(const std::string& id) const {
        for (auto& c : store.all(std::nullopt))
            if (c.id == id) return c;
        return std::nullopt;
    }
    // The last toast's words, and its kind and options.
    QString toast() const { return ui.toasts.empty() ? QString() : QString::fromStdString(ui.toasts.back().second); }
    std::string toast_kind() const { return ui.toasts.empty() ? std::string() : ui.toasts.back().first; }
    surfaces::ToastOptions toast_options() const {
        return ui.toast_options.empty() ? surfaces::ToastOptions{} : ui.toast_options.back();
    }
    void tick(const std::string& id) {
        QFrame* card = tab->card_for(id);
        ASSERT_TRUE(card);
        auto* box = card->findChild<QCheckBox*>(QStringLiteral("captureTick"));
        ASSERT_TRUE(box);
        box->setChecked(true);
    }
    void press(const char* name) {
        auto* b = tab->bulk_bar()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->click();
    }
};

TEST(CaptureActions, DeleteUndoRedoAndBulk) {
    struct Case {
        const char* name;
        std::function<void(ActionRig&)> run;
    };
    const std::vector<Case> cases = {
        {"one delete, the toast's Undo brings it back exactly; the stack's undo then restores 0",
         [](ActionRig& r) {
             const std::string id = r.add("call the dentist", "task");
             r.store.toggle_pin(id);
             r.store.merge_extra(id, json::object({{"alarm_at_ts", 1780003600.0}, {"when", "Friday"}}),
                                 json::object({{"topic", "Health"}}));
             const BrainDumpItem before = *r.get(id);
             r.make();
             r.actions->act(id, QStringLiteral("delete"));
             EXPECT_FALSE(r.get(id));
             EXPECT_EQ(r.store.tombstones().size(), 1u);
             EXPECT_EQ(r.toast(), QStringLiteral("Deleted 1 capture"));
             EXPECT_EQ(r.toast_kind(), "info");
             EXPECT_EQ(r.undo.peek_undo(), QStringLiteral("deleted 1 capture"));
             const surfaces::ToastOptions offered = r.toast_options();
             EXPECT_EQ(offered.action_label, QStringLiteral("Undo"));
             ASSERT_TRUE(offered.action_callback);
             offered.action_callback();  // the toast's Undo pressed
             ASSERT_TRUE(r.get(id).has_value());
             const auto after = r.get(id);
             ASSERT_TRUE(after);
             EXPECT_EQ(after->to_json(), before.to_json());
             EXPECT_TRUE(r.store.tombstones().empty());
             EXPECT_EQ(r.toast(), QStringLiteral("Restored 1 capture"));
             r.undo.undo();
             EXPECT_EQ(r.toast(), QStringLiteral("Restored 0 captures"));
             EXPECT_EQ(r.store.all(std::nullopt).size(), 1u);
         }},
        {"bulk delete of three: one toast, one undo entry; redo deletes all three again",
         [](ActionRig& r) {
             const std::string keep = r.add("keep me");
             std::vector<std::string> ids;
             for (int i = 0; i < 3; ++i) ids.push_back(r.add("gone " + std::to_string(i)));
             r.make();
             r.tab->set_select_mode(true);
             for (const auto& id : ids) r.tick(id);
             r.press("bulk_delete");
             EXPECT_EQ(r.store.all(std::nullopt).size(), 1u);
             EXPECT_EQ(r.toast(), QStringLiteral("Deleted 3 captures"));
             EXPECT_EQ(r.undo.peek_undo(), QStringLiteral("deleted 3 captures"));
             EXPECT_FALSE(r.tab->select_mode());
             EXPECT_TRUE(r.tab->selected().empty());
             r.undo.undo();
             EXPECT_FALSE(r.undo.can_undo());
             EXPECT_EQ(r.store.all(std::nullopt).size(), 4u);
             EXPECT_EQ(r.toast(), QStringLiteral("Restored 3 captures"));
             r.undo.redo();
             const auto left = r.store.all(std::nullopt);
             ASSERT_EQ(left.size(), 1u);
             EXPECT_EQ(left[0].id, keep);
             EXPECT_EQ(r.store.tombstones().size(), 3u);
         }},
        {"ticked captures hidden by a search are still archived",
         [](ActionRig& r) {
             const std::string a = r.add("apples");
             const std::string b = r.add("bananas");
             r.make();
             r.tab->set_select_mode(true);
             r.tick(a);
             r.tick(b);
             r.tab->search()->setText(QStringLiteral("apples"));
             EXPECT_FALSE(r.tab->card_for(b));
             r.press("bulk_archive");
             EXPECT_EQ(r.get(a)->status, std::string(CAPTURE_ARCHIVED));
             EXPECT_EQ(r.get(b)->status, std::string(CAPTURE_ARCHIVED));
             EXPECT_FALSE(r.tab->select_mode());
             EXPECT_FALSE(r.undo.can_undo());
         }},
        {"Select all on 25 of 60 shown selects those 25 and keeps edit mode; bulk Done marks them",
         [](ActionRig& r) {
             for (int i = 0; i < 60; ++i) r.add("thought " + std::to_string(i));
             r.make();
             r.tab->set_select_mode(true);
             r.press("bulk_select_all");
             EXPECT_EQ(r.tab->selected().size(), 25u);
             EXPECT_TRUE(r.tab->select_mode());
             r.press("bulk_done");
             EXPECT_EQ(r.store.all(std::string(CAPTURE_DONE)).size(), 25u);
             EXPECT_EQ(r.store.all().size(), 35u);
             EXPECT_FALSE(r.tab->select_mode());
         }},
        {"a bulk action with nothing ticked changes nothing and stays in edit mode",
         [](ActionRig& r) {
             r.add("one");
             r.make();
             r.tab->set_select_mode(true);
             r.press("bulk_delete");
             EXPECT_EQ(r.store.all().size(), 1u);
             EXPECT_TRUE(r.tab->select_mode());
             EXPECT_FALSE(r.undo.can_undo());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRig r;
        c.run(r);
    }
}

TEST(CaptureActions, EditModeAndEditDialog) {
    ActionRig r;
    const std::string id = r.add("first thought", "idea");
    const std::string odd = r.add("old file thought");
    r.store.update(odd, json::object({{"category", "musing"}, {"topic", "Home"}}));
    r.make();

    // Edit mode: ticks and the bar, no menus, "Done" on the toggle; a
    // double-click does nothing.
    r.tab->edit_button()->click();
    EXPECT_TRUE(r.tab->select_mode());
    EXPECT_EQ(r.tab->edit_button()->text(), QStringLiteral("Done"));
    EXPECT_FALSE(r.tab->bulk_bar()->isHidden());
    ASSERT_TRUE(r.tab->card_for(id));
    EXPECT_TRUE(r.tab->card_for(id)->findChild<QCheckBox*>(QStringLiteral("captureTick")));
    EXPECT_FALSE(r.tab->card_for(id)->findChild<QPushButton*>(QStringLiteral("captureMenu")));
    int dialogs = 0;
    r.dialog = [&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    r.actions->card_double_click(id);
    EXPECT_EQ(dialogs, 0);
    r.press("bulk_cancel");
    EXPECT_FALSE(r.tab->select_mode());
    EXPECT_TRUE(r.tab->bulk_bar()->isHidden());
    EXPECT_TRUE(r.tab->card_for(id)->findChild<QPushButton*>(QStringLiteral("captureMenu")));
    r.actions->card_double_click(id);
    EXPECT_EQ(dialogs, 1);

    // Only blanks: nothing changes.
    const double stamp = r.get(id)->updated_at;
    r.clock.advance(5);
    r.dialog = [](QDialog& d) {
        d.findChild<QPlainTextEdit*>(QStringLiteral("editCaptureText"))->setPlainText(QStringLiteral("  \n\t "));
        return int(QDialog::Accepted);
    };
    r.actions->act(id, QStringLiteral("edit"));
    EXPECT_EQ(r.get(id)->content, "first thought");
    EXPECT_EQ(r.get(id)->updated_at, stamp);

    // An unknown stored category shows "Note" and saves `note`; the topic stays.
    QString shown;
    r.dialog = [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit capture"));
        shown = d.findChild<QComboBox*>(QStringLiteral("editCaptureCategory"))->currentText();
        d.findChild<QPlainTextEdit*>(QStringLiteral("editCaptureText"))->setPlainText(QStringLiteral("  new words "));
        return int(QDialog::Accepted);
    };
    r.actions->act(odd, QStringLiteral("edit"));
    EXPECT_EQ(shown, QStringLiteral("Note"));
    EXPECT_EQ(r.get(odd)->category, "note");
    EXPECT_EQ(r.get(odd)->content, "new words");
    EXPECT_EQ(r.get(odd)->topic, "Home");

    // Done, pin, archive and an unknown action.
    r.actions->act(id, QStringLiteral("pin"));
    EXPECT_TRUE(r.get(id)->pinned);
    r.actions->act(id, QStringLiteral("done"));
    EXPECT_EQ(r.get(id)->status, std::string(CAPTURE_DONE));
    r.actions->act(id, QStringLiteral("archive"));
    EXPECT_EQ(r.get(id)->status, std::string(CAPTURE_ARCHIVED));
    r.actions->act(id, QStringLiteral("explode"));
    EXPECT_TRUE(r.get(id));
}

TEST(CaptureActions, Promotions) {
    struct Case {
        const char* name;
        std::function<void(ActionRig&)> run;
    };
    const std::vector<Case> cases = {
        {"Make a note adds the text as a note and leaves the capture archived",
         [](ActionRig& r) {
             const std::string id = r.add("a thought worth keeping\nsecond line");
             r.make();
             r.actions->act(id, QStringLiteral("to_note"));
             const auto notes = r.notes.all();
             ASSERT_EQ(notes.size(), 1u);
             EXPECT_EQ(notes[0].body_md, "a thought worth keeping\nsecond line");
             EXPECT_EQ(notes[0].title, "");
             EXPECT_EQ(r.get(id)->status, std::string(CAPTURE_ARCHIVED));
             EXPECT_TRUE(r.store.all().empty());
             EXPECT_EQ(r.store.all(std::string(CAPTURE_ARCHIVED)).size(), 1u);
         }},
        {"Make today's mission cuts to 140, marks done and keeps today's tasks",
         [](ActionRig& r) {
             DailyMission day;
             day.main_goal = "old goal";
             day.strictness = "high";
             Task t;
             t.title = "write report";
             day.tasks.push_back(t);
             r.missions.set_mission(day);
             const std::string text(200, 'x');
             const std::string id = r.add(text, "task");
             r.make();
             r.actions->act(id, QStringLiteral("promote"));
             const auto today = r.missions.today_mission();
             ASSERT_TRUE(today);
             EXPECT_EQ(today->id, day.id);
             EXPECT_EQ(today->main_goal, std::string(140, 'x'));
             EXPECT_EQ(today->status, "active");
             EXPECT_EQ(today->strictness, "high");
             ASSERT_EQ(today->tasks.size(), 1u);
             EXPECT_EQ(today->tasks[0].id, t.id);
             EXPECT_TRUE(r.missions.task_tombstones().empty());
             EXPECT_EQ(r.get(id)->status, std::string(CAPTURE_DONE));
             EXPECT_EQ(r.toast(), QString::fromUtf8(kMissionUpdated));
         }},
        {"Set a reminder twice with a stored alarm adds two reminders",
         [](ActionRig& r) {
             const std::string id = r.add("pay rent", "reminder");
             r.store.merge_extra(id, json::object({{"alarm_at_ts", r.clock.now() + 3600}}));
             r.make();
             r.actions->act(id, QStringLiteral("remind"));
             r.actions->act(id, QStringLiteral("remind"));
             const auto all = r.reminders.all();
             ASSERT_EQ(all.size(), 2u);
             EXPECT_EQ(all[0].content, "pay rent");
             EXPECT_EQ(all[0].source, "brain_dump");
             EXPECT_TRUE(r.toast().startsWith(QStringLiteral("Reminder set for "))) << r.toast().toStdString();
             EXPECT_TRUE(r.toast().endsWith(QLatin1Char('.')));
         }},
        {"no alarm and no engine warns and adds nothing",
         [](ActionRig& r) {
             const std::string id = r.add("pay rent", "reminder");
             r.make();
             r.actions->act(id, QStringLiteral("remind"));
             EXPECT_EQ(r.toast(), QString::fromUtf8(kNoAiForTime));
             EXPECT_EQ(r.toast_kind(), "warning");
             EXPECT_EQ(r.toast_options().position, QStringLiteral("top"));
             EXPECT_TRUE(r.reminders.all().empty());
         }},
        {"the engine's time is confirmed at once and merged into extra, keeping the rest",
         [](ActionRig& r) {
             const std::string id = r.add("dentist tomorrow 9am", "reminder");
             r.store.merge_extra(id, json::object({{"when", "tomorrow"}}));
             const double at = r.clock.now() + 86400;
             r.engine->answer("reminder", json::object({{"fire_at_ts", at},
                                                        {"appointment_at_ts", at + 1800},
                                                        {"travel_minutes", 20},
                                                        {"prep_buffer_minutes", 10}}));
             r.with_engine = true;
             r.make();
             r.actions->act(id, QStringLiteral("remind"));
             ASSERT_TRUE(rig::poll_until([&] { return !r.confirmed.empty(); }));
             EXPECT_EQ(r.confirmed[0].second, at);
             ASSERT_TRUE(rig::poll_until([&] { return r.get(id)->extra.contains("alarm_at_ts"); }));
             const json extra = r.get(id)->extra;
             EXPECT_EQ(extra.value("alarm_at_ts", 0.0), at);
             EXPECT_EQ(extra.value("appointment_at_ts", 0.0), at + 1800);
             EXPECT_EQ(extra.value("travel_minutes", 0), 20);
             EXPECT_EQ(extra.value("when", std::string()), "tomorrow");
         }},
        {"the engine finds no time: the no-time warning and nothing else",
         [](ActionRig& r) {
             const std::string id = r.add("someday maybe", "task");
             r.engine->answer("reminder", json::object({{"error_reason", "no time"}}));
             r.with_engine = true;
             r.make();
             r.actions->act(id, QStringLiteral("remind"));
             ASSERT_TRUE(rig::poll_until([&] { return r.toast() == QString::fromUtf8(kNoTimeFound); }));
             EXPECT_EQ(r.toast_kind(), "warning");
             EXPECT_EQ(r.toast_options().position, QStringLiteral("top"));
             EXPECT_TRUE(r.reminders.all().empty());
             EXPECT_FALSE(r.get(id)->extra.contains("alarm_at_ts"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRig r;
        c.run(r);
    }
}

}  // namespace
}  // namespace orvane::gui::capture
