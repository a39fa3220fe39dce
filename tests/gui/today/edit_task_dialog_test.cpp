// The Edit task dialog: what it opens with, what Save writes and a blank
// title that keeps it open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "fakes/program_ports.h"
#include "gui/day/today/edit_task_dialog.h"

namespace orvane::gui::today {
namespace {

Task make(const char* title, const char* priority = "medium", const char* recurring = "", const char* note = "") {
    Task t;
    t.title = title;
    t.priority = priority;
    t.recurring = recurring;
    t.description = note;
    return t;
}

TEST(EditTaskDialog, OpensWithTheTasksChoices) {
    struct Case {
        const char* priority;
        const char* recurring;
        QString priority_shown, repeat_shown, repeat_saved;
    };
    const std::vector<Case> cases = {
        {"HIGH", "daily", QStringLiteral("High"), QStringLiteral("Daily"), QStringLiteral("daily")},
        {"urgent", "Days:Sat,Sun", QStringLiteral("Medium"), QStringLiteral("Weekends"), QStringLiteral("days:sat,sun")},
        {"low", "days:mon,thu", QStringLiteral("Low"), QStringLiteral("Custom (mon, thu)"), QStringLiteral("days:mon,thu")},
        {"", "monthly", QStringLiteral("Medium"), QStringLiteral("Doesn't repeat"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recurring);
        EditTaskDialog dialog(make("Write", c.priority, c.recurring));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit task"));
        EXPECT_GE(dialog.minimumWidth(), 420);
        EXPECT_EQ(dialog.priority_box()->currentText(), c.priority_shown);
        EXPECT_EQ(dialog.repeat_box()->currentText(), c.repeat_shown);
        EXPECT_EQ(dialog.edit().recurring, c.repeat_saved);
    }
    EditTaskDialog plain(make("Write"));
    EXPECT_EQ(plain.repeat_box()->count(), 5);
    EXPECT_EQ(plain.title_field()->selectedText(), QStringLiteral("Write"));
    EXPECT_TRUE(plain.save_button()->isDefault());
}

TEST(EditTaskDialog, SaveCutsAndTrimsAndABlankTitleKeepsItOpen) {
    EditTaskDialog dialog(make("Write"));
    dialog.title_field()->setText(QStringLiteral("  ") + QString(200, QLatin1Char('t')) + QStringLiteral("  "));
    dialog.notes_box()->setPlainText(QStringLiteral("  ") + QString(1200, QLatin1Char('n')));
    const TaskEdit e = dialog.edit();
    EXPECT_EQ(e.title, QString(160, QLatin1Char('t')));
    EXPECT_EQ(e.description, QString(1000, QLatin1Char('n')));
    EXPECT_EQ(e.priority, QStringLiteral("medium"));

    // Run modally: Save with a blank title does nothing, then a real one saves.
    bool open_after_blank = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<EditTaskDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->title_field()->setText(QStringLiteral("   "));
        d->save_button()->click();
        open_after_blank = d->isVisible();
        d->title_field()->setText(QStringLiteral(" Ship it "));
        d->save_button()->click();
    });
    const auto saved = run_edit_task_dialog(orvane::test::program_ports(), nullptr, make("Write"));
    EXPECT_TRUE(open_after_blank);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, QStringLiteral("Ship it"));

    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<EditTaskDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->cancel_button()->click();
    });
    EXPECT_FALSE(run_edit_task_dialog(orvane::test::program_ports(), nullptr, make("Write")));
}

}  // namespace
}  // namespace orvane::gui::today
