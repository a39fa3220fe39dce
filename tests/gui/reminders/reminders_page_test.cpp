// The Reminders page over a real reminder store in a temporary folder, a
// manual clock and a fixed time zone, offscreen: paging, order, the time a
// card shows, the form, the fire-mode choice, delete with the window's undo
// and redo, and the page without a store or without reminders.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <ctime>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/reminders.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "local_time.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/undo.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/calendar_clock/reminders/reminders_page.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::reminders {
namespace {

using test_time::local;
using test_time::Tz;

class PageTest : public ::testing::Test {
protected:
    PageTest() { clock.set(local(2026, 6, 3, 15, 0)); }

    RemindersPage& build(ReminderStore* with = nullptr, bool no_store = false) {
        RemindersWindow w;
        w.push_undo = [this](const QString& label, std::function<void()> undo, std::function<void()> redo,
                             const QString& toast) { window->push_undo(label, undo, redo, toast); };
        page = std::make_unique<RemindersPage>(ui, &config, no_store ? nullptr : (with ? with : &store), w);
        page->resize(720, 900);
        return *page;
    }
    Reminder add(const std::string& content, double fire_at) {
        NewReminder n;
        n.content = content;
        n.fire_at = fire_at;
        return store.add(n);
    }
    // The store's signals arrive queued; the page repaints once after.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static QString time_of(QFrame* card) {
        return card->findChild<QLabel*>(QStringLiteral("reminderTime"))->text();
    }
    static QString body_of(QFrame* card) {
        return card->findChild<QLabel*>(QStringLiteral("reminderBody"))->text();
    }

    Tz tz{"America/New_York"};
    os::fake::ScopedFakePlatform fp;
    ManualClock clock;
    ScopedClock use_clock{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    ReminderStore store{dir.file("data/reminders.json")};
    // The page's and the window's ports.
    test::FakeUiPorts ui;
    std::unique_ptr<dashboard::Dashboard> window =
        std::make_unique<dashboard::Dashboard>(ui, orvane::test::bare_frame(), &config, true, dashboard::WindowStores{}, orvane::test::placeholder_pages());
    std::unique_ptr<RemindersPage> page;
    // The page's toasts, "kind:text".
    QStringList toasts() const {
        QStringList out;
        for (const auto& [kind, text] : ui.toasts) out << QString::fromStdString(kind + ":" + text);
        return out;
    }
};

TEST(ReminderTimeText, ReadsLikeAPersonWritesIt) {
    Tz tz{"America/New_York"};
    EXPECT_EQ(reminder_time_text(local(2026, 6, 3, 15, 5)), "Wed Jun 3, 3:05 PM");
    EXPECT_EQ(reminder_time_text(local(2026, 12, 24, 0, 0)), "Thu Dec 24, 12:00 AM");
    EXPECT_EQ(reminder_time_text(local(2026, 1, 10, 10, 30)), "Sat Jan 10, 10:30 AM");
    EXPECT_EQ(reminder_time_text(std::nan("")), "?");
    EXPECT_EQ(reminder_time_text(1e300), "?");
    EXPECT_EQ(normalise_fire_mode(""), "capsule");
    EXPECT_EQ(normalise_fire_mode(" TRAY "), "tray");
}

TEST_F(PageTest, ThirtyRemindersShowTwentyFiveCardsUntilThePersonAsksForMore) {
    for (int i = 0; i < 30; ++i) add("r" + std::to_string(i), clock.now() + 60.0 * (i + 1));
    build();
    EXPECT_EQ(page->cards().size(), 25u);
    ASSERT_NE(page->earlier_button(), nullptr);
    EXPECT_EQ(page->earlier_button()->text(), "Show earlier reminders");
    EXPECT_EQ(page->earlier_button()->toolTip(), "Load another batch of older reminders onto this page.");
    // Soonest first.
    EXPECT_EQ(body_of(page->cards().front()), "r0");
    page->earlier_button()->click();
    EXPECT_EQ(page->cards().size(), 30u);
    EXPECT_EQ(page->earlier_button(), nullptr);
    // The number built stays: a change repaints all thirty.
    add("one more", clock.now() + 30);
    settle();
    EXPECT_EQ(page->cards().size(), 31u);
}

TEST_F(PageTest, CardsListByStatusAndShowTheTimeThatMattersForEach) {
    const Reminder pending_late = add("pending late", local(2026, 6, 3, 18, 0));
    const Reminder pending_soon = add("pending soon", local(2026, 6, 3, 16, 0));
    const Reminder snoozed = add("snoozed", local(2026, 6, 3, 14, 0));
    store.snooze(snoozed.id, 5);  // due sooner than any pending one
    const Reminder fired = add("fired", local(2026, 6, 3, 9, 0));
    clock.set(local(2026, 6, 3, 9, 7));
    store.mark_fired(fired.id);
    clock.set(local(2026, 6, 3, 15, 0));
    const Reminder dismissed = add("dismissed <b>never</b> fired", local(2026, 6, 4, 8, 5));
    store.dismiss(dismissed.id);
    build();
    const auto cards = page->cards();
    ASSERT_EQ(cards.size(), 5u);
    QStringList bodies, times, statuses;
    for (QFrame* c : cards) {
        bodies << body_of(c);
        times << time_of(c);
        statuses << c->property("status").toString();
    }
    EXPECT_EQ(bodies, (QStringList{"pending soon", "pending late", "snoozed", "fired", "dismissed <b>never</b> fired"}));
    EXPECT_EQ(times, (QStringList{"Wed Jun 3, 4:00 PM", "Wed Jun 3, 6:00 PM", "Wed Jun 3, 3:05 PM",
                                  "Wed Jun 3, 9:07 AM", "Thu Jun 4, 8:05 AM"}));
    EXPECT_EQ(statuses, (QStringList{"pending", "pending", "snoozed", "fired", "dismissed"}));
    // The words are plain text, in the card and its tooltip.
    EXPECT_EQ(cards[4]->findChild<QLabel*>(QStringLiteral("reminderBody"))->textFormat(), Qt::PlainText);
    EXPECT_TRUE(cards[4]->toolTip().contains("&lt;b&gt;never&lt;/b&gt;"));
    // Waiting ones offer snooze and dismiss; every one offers delete.
    auto buttons = [](QFrame* c) {
        QStringList out;
        for (QPushButton* b : c->findChildren<QPushButton*>()) out << b->text();
        return out;
    };
    EXPECT_EQ(buttons(cards[2]), (QStringList{"Snooze 10 min", "Dismiss", "\u2715"}));
    EXPECT_EQ(buttons(cards[3]), QStringList{"\u2715"});
    auto menu_of = [this](const Reminder& r) {
        std::unique_ptr<QMenu> m(page->card_menu(*store.get(r.id), nullptr));
        QStringList out;
        for (QAction* a : m->actions()) out << (a->isSeparator() ? "-" : a->text());
        return out;
    };
    EXPECT_EQ(menu_of(snoozed), (QStringList{"Snooze 10 min", "Snooze 1 hour", "Dismiss", "-", "Delete"}));
    EXPECT_EQ(menu_of(fired), QStringList{"Delete"});

    // The card's buttons change the store and the page follows.
    cards[0]->findChildren<QPushButton*>()[1]->click();  // Dismiss "pending soon"
    settle();
    EXPECT_EQ(store.get(pending_soon.id)->status, REMINDER_DISMISSED);
    std::unique_ptr<QMenu> m(page->card_menu(*store.get(pending_late.id), nullptr));
    m->actions()[1]->trigger();  // Snooze 1 hour
    settle();
    EXPECT_NEAR(store.get(pending_late.id)->snoozed_until, clock.now() + 3600, 1.0);
    EXPECT_EQ(body_of(page->cards()[0]), "snoozed");
}

TEST_F(PageTest, TheFormSetsAReminderAndAPastTimeFiresAtTheNextCheck) {
    build();
    EXPECT_EQ(page->when_picker()->dateTime().toSecsSinceEpoch(), static_cast<qint64>(clock.now()) + 3600);
    EXPECT_EQ(page->when_picker()->displayFormat(), "ddd MMM d, h:mm AP");
    // Empty words: nothing.
    page->text_field()->setText("   ");
    page->set_button()->click();
    EXPECT_TRUE(store.all().empty());
    EXPECT_TRUE(toasts().isEmpty());
    // A time in the past is taken.
    page->text_field()->setText("  call the bank  ");
    page->when_picker()->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(clock.now()) - 600));
    page->set_button()->click();
    ASSERT_EQ(store.all().size(), 1u);
    const Reminder r = store.all().front();
    EXPECT_EQ(r.content, "call the bank");
    EXPECT_EQ(r.status, REMINDER_PENDING);
    EXPECT_EQ(r.source, "manual");
    EXPECT_EQ(r.fire_mode, "default");
    EXPECT_EQ(toasts(), QStringList{"success:Got it - I'll nudge you then."});
    EXPECT_TRUE(page->text_field()->text().isEmpty());
    // It is due at once, so the next check fires it.
    ASSERT_EQ(store.due().size(), 1u);
    install_reminder_firing(*window, &store)->fire_due_reminders(store.due());
    ASSERT_EQ(ui.capsules.size(), 1u);
    EXPECT_EQ(ui.capsules[0].first, "Reminder: call the bank");
    settle();
    EXPECT_EQ(page->cards().front()->property("status").toString(), "fired");
}

// The form proposes an hour from when it opens, not from the program's
// start; a time the person picked stays.
TEST_F(PageTest, TheFormProposesAnHourFromWhenItOpens) {
    build();
    clock.advance(5 * 3600);
    page->show();
    EXPECT_EQ(page->when_picker()->dateTime().toSecsSinceEpoch(), static_cast<qint64>(clock.now()) + 3600);
    page->hide();
    const QDateTime picked = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(local(2026, 6, 9, 8, 30)));
    page->when_picker()->setDateTime(picked);
    clock.advance(3600);
    page->show();
    EXPECT_EQ(page->when_picker()->dateTime(), picked);
}

TEST_F(PageTest, DeleteUndoesAndRedoesThroughTheWindow) {
    const Reminder r = add("dentist", local(2026, 6, 3, 16, 0));
    store.snooze(r.id, 20);
    const Reminder before = *store.get(r.id);
    build();
    page->cards().front()->findChildren<QPushButton*>().back()->click();  // ✕
    settle();
    EXPECT_FALSE(store.get(r.id));
    EXPECT_NE(page->empty_state(), nullptr);
    window->dashboard_undo();
    settle();
    ASSERT_TRUE(store.get(r.id));
    const Reminder back = *store.get(r.id);
    EXPECT_EQ(back.to_dict(), before.to_dict());
    ASSERT_EQ(page->cards().size(), 1u);
    window->dashboard_redo();
    settle();
    EXPECT_FALSE(store.get(r.id));
    EXPECT_EQ(window->undo_manager()->peek_undo(), "deleted a reminder");
    // Deleting what is not there pushes nothing.
    const std::size_t entries = window->undo_manager()->undo_size();
    page->delete_reminder("no-such-id");
    EXPECT_EQ(window->undo_manager()->undo_size(), entries);
}

TEST_F(PageTest, TheFireModeChoiceShowsTheStoredValueAndStoresAChoice) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {Case{"TOAST", "toast"}, Case{"", "capsule"}, Case{"sparkles", "capsule"},
                          Case{"Tray", "tray"}}) {
        settings::reminder_fire_mode.set(config, std::string(c.stored));
        build();
        EXPECT_EQ(page->mode_box()->currentData().toString(), c.shown) << c.stored;
        EXPECT_EQ(page->mode_box()->count(), 4);
    }
    EXPECT_EQ(page->mode_box()->itemText(0), "Notification at the top of the screen  (recommended)");
    page->mode_box()->setCurrentIndex(1);
    EXPECT_EQ(settings::reminder_fire_mode.get(config), "overlay");
}

TEST_F(PageTest, WithoutAStoreOrWithoutRemindersThePageSaysSo) {
    build(nullptr, true);
    ASSERT_NE(page->unavailable_label(), nullptr);
    EXPECT_EQ(page->unavailable_label()->text(),
              "Reminders aren't available right now.  Restarting Orvane usually reconnects them.");
    page->text_field()->setText("anything");
    page->set_button()->click();  // nothing to set it in, and no toast
    EXPECT_TRUE(toasts().isEmpty());

    build();
    auto* empty = qobject_cast<controls::EmptyState*>(page->empty_state());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title_label()->text(), "No reminders yet");
    EXPECT_TRUE(page->cards().empty());
}

}  // namespace
}  // namespace orvane::gui::reminders
