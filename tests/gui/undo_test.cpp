// The app-wide undo stack and the window's glue: its edge cases as one table
// of scripted steps, and the toasts the window shows.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/log_capture.h"
#include "fakes/frame_parts.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/undo.h"

using namespace orvane;
using namespace orvane::gui::dashboard;

namespace {

// One scripted step against a window: push, undo or redo, and what the
// person is told.
struct Step {
    enum Kind { Push, PushRedoless, PushThrowing, PushThrowingRedo, PushNoUndo, Undo, Redo } kind;
    QString label;
    std::string toast;  // "kind: text" of the toast the step asked for ("" for none)
    QString state;    // after the step: what the fake data holds
};

struct UndoWindow {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    test::FakeUiPorts ui;
    std::unique_ptr<Dashboard> make(PageBuilders pages = orvane::test::placeholder_pages()) {
        return std::make_unique<Dashboard>(ui, orvane::test::bare_frame(), &config, false, WindowStores{}, std::move(pages));
    }
    // "kind: text" of the toasts asked for since the last call, one a line.
    std::string new_toasts() {
        std::string out;
        for (; seen < ui.toasts.size(); ++seen)
            out += (out.empty() ? "" : "\n") + ui.toasts[seen].first + ": " + ui.toasts[seen].second;
        return out;
    }
    std::size_t seen = 0;
};

}  // namespace

TEST(UndoStack, EdgeCasesThroughTheWindow) {
    struct Case {
        const char* what;
        int limit;
        std::vector<Step> steps;
    };
    using S = Step;
    const Case cases[] = {
        {"undo, redo and undo again",
         25,
         {{S::Push, "removed a rule", "info: removed a rule \u00b7 Ctrl+Z to undo", "ab"},
          {S::Undo, "", "success: Undone: removed a rule", "a"},
          {S::Redo, "", "success: Redone: removed a rule", "ab"},
          {S::Undo, "", "success: Undone: removed a rule", "a"},
          {S::Undo, "", "info: Nothing to undo", "a"}}},
        {"a push after an undo empties the redo stack",
         25,
         {{S::Push, "edited a task", "info: edited a task \u00b7 Ctrl+Z to undo", "ab"},
          {S::Undo, "", "success: Undone: edited a task", "a"},
          {S::Push, "removed a task", "info: removed a task \u00b7 Ctrl+Z to undo", "ab"},
          {S::Redo, "", "info: Nothing to redo", "ab"}}},
        {"an entry without redo leaves nothing to redo",
         25,
         {{S::PushRedoless, "a plan", "info: a plan \u00b7 Ctrl+Z to undo", "ab"},
          {S::Undo, "", "success: Undone: a plan", "a"},
          {S::Redo, "", "info: Nothing to redo", "a"}}},
        {"an empty label reads as action",
         25,
         {{S::Push, "", "info: action \u00b7 Ctrl+Z to undo", "ab"}, {S::Undo, "", "success: Undone: action", "a"}}},
        {"an undo that cannot be called changes nothing",
         25,
         {{S::PushNoUndo, "removed a rule", "", ""}, {S::Undo, "", "info: Nothing to undo", ""}}},
        {"a failed undo says so and keeps its entry",
         25,
         {{S::PushThrowing, "deleted a goal", "info: deleted a goal \u00b7 Ctrl+Z to undo", "ab"},
          {S::Undo, "", "warning: Couldn't undo: deleted a goal", "ab"},
          {S::Undo, "", "warning: Couldn't undo: deleted a goal", "ab"},
          {S::Redo, "", "info: Nothing to redo", "ab"}}},
        {"a failed redo says so and keeps its entry",
         25,
         {{S::PushThrowingRedo, "cleared a day's plan", "info: cleared a day's plan \u00b7 Ctrl+Z to undo", "ab"},
          {S::Undo, "", "success: Undone: cleared a day's plan", "a"},
          {S::Redo, "", "warning: Couldn't redo: cleared a day's plan", "a"},
          {S::Redo, "", "warning: Couldn't redo: cleared a day's plan", "a"}}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UndoWindow win;
        auto w = win.make();
        QString data;  // "a" grows to "ab" on a push and back on an undo
        QSignalSpy changed(w->undo_manager(), &UndoManager::changed);
        int expected_changes = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(static_cast<int>(i));
            const Step& s = c.steps[i];
            auto undo = [&data] { data = "a"; };
            auto redo = [&data] { data = "ab"; };
            auto fail = [] { throw std::runtime_error("the store refused"); };
            const int before_undo = static_cast<int>(w->undo_manager()->undo_size());
            const int before_redo = static_cast<int>(w->undo_manager()->redo_size());
            switch (s.kind) {
            case S::Push: data = "ab"; w->push_undo(s.label, undo, redo); break;
            case S::PushRedoless: data = "ab"; w->push_undo(s.label, undo); break;
            case S::PushThrowing: data = "ab"; w->push_undo(s.label, fail, redo); break;
            case S::PushThrowingRedo: data = "ab"; w->push_undo(s.label, undo, fail); break;
            case S::PushNoUndo: w->push_undo(s.label, {}, redo); break;
            case S::Undo: w->dashboard_undo(); break;
            case S::Redo: w->dashboard_redo(); break;
            }
            EXPECT_EQ(win.new_toasts(), s.toast);
            EXPECT_EQ(data, s.state);
            // `changed` comes exactly when the stacks changed.
            if (static_cast<int>(w->undo_manager()->undo_size()) != before_undo ||
                static_cast<int>(w->undo_manager()->redo_size()) != before_redo || s.kind == S::Push ||
                s.kind == S::PushRedoless || s.kind == S::PushThrowing || s.kind == S::PushThrowingRedo)
                ++expected_changes;
            EXPECT_EQ(changed.size(), expected_changes);
        }
    }
}

TEST(UndoStack, LimitsAndPeeks) {
    // After 26 pushes the first is gone: 25 undos answer newest first, the
    // 26th finds nothing.
    UndoManager undo;
    EXPECT_EQ(undo.limit(), 25);
    for (int i = 1; i <= 26; ++i) undo.push(QStringLiteral("step %1").arg(i), [] {}, [] {});
    EXPECT_EQ(undo.peek_undo(), QStringLiteral("step 26"));
    for (int i = 26; i >= 2; --i) {
        const auto r = undo.undo();
        EXPECT_EQ(r.outcome, UndoManager::Outcome::Done);
        EXPECT_EQ(r.label, QStringLiteral("step %1").arg(i));
    }
    EXPECT_EQ(undo.undo().outcome, UndoManager::Outcome::Empty);
    EXPECT_EQ(undo.redo_size(), 25u);
    EXPECT_EQ(undo.peek_redo(), QStringLiteral("step 2"));

    // A limit of 0 behaves as 1; the two stacks together never exceed it.
    UndoManager one(0);
    EXPECT_EQ(one.limit(), 1);
    one.push("first", [] {}, [] {});
    one.push("second", [] {}, [] {});
    EXPECT_EQ(one.undo_size(), 1u);
    EXPECT_EQ(one.undo().label, QStringLiteral("second"));
    EXPECT_EQ(one.undo_size() + one.redo_size(), 1u);

    QSignalSpy changed(&one, &UndoManager::changed);
    one.clear();
    one.clear();  // nothing left: no signal
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(one.push("no undo", {}, [] {}));
    EXPECT_EQ(changed.size(), 1);
}

TEST(UndoStack, AFailureIsLoggedWithItsLabelOnly) {
    UndoManager undo;
    undo.push("removed a rule", [] { throw std::runtime_error("secret-host.example"); });
    test::LogCapture log;
    EXPECT_EQ(undo.undo().outcome, UndoManager::Outcome::Failed);
    EXPECT_EQ(log.warnings("undo failed: removed a rule"), 1);
    EXPECT_FALSE(log.mentions("secret-host.example"));
    EXPECT_TRUE(undo.can_undo());
}

TEST(UndoStack, APushBeforeTheStackExistsIsDroppedQuietly) {
    UndoWindow win;
    bool pushed_during_build = false;
    PageBuilders pages = orvane::test::placeholder_pages();
    pages.notes = [&](Dashboard& w) {
        EXPECT_EQ(w.undo_manager(), nullptr);
        w.push_undo("deleted a reminder", [] {}, [] {});
        pushed_during_build = true;
        return placeholder_page("Notes");
    };
    auto w = win.make(std::move(pages));
    ASSERT_TRUE(pushed_during_build);
    EXPECT_EQ(win.new_toasts(), "");
    ASSERT_NE(w->undo_manager(), nullptr);
    EXPECT_FALSE(w->undo_manager()->can_undo());
    w->dashboard_undo();
    EXPECT_EQ(win.new_toasts(), "info: Nothing to undo");
    // The window's own toast text may be replaced by a feature's.
    w->push_undo("removed a rule", [] {}, [] {}, QStringLiteral("Rule removed \u00b7 Ctrl+Z to undo"));
    EXPECT_EQ(win.new_toasts(), "info: Rule removed \u00b7 Ctrl+Z to undo");
}
