// The one-line sync status of the Notes and Brain Dump tabs: the words for
// each set of facts, the widget's actions, and the main window's side
// (the facts it reads, dropping lines whose tab is gone, Turn on).
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include "core/session.h"
#include "dialog_script.h"
#include "gui/preferences/sync/tab_sync_lines.h"
#include "gui/preferences/sync_status_line/sync_status_line.h"
#include "oslayer/fake/fake_os.h"
#include "sync/sync_engine.h"
#include "sync_fixture.h"

using namespace orvane;
using namespace orvane::test::sync_driver;
namespace sl = orvane::gui::sync_status_line;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// The driver's facts and a line maker over them, with the session answer
// under the test's control unless the real credential check is wanted.
struct LinesFixture {
    DriverFixture f;
    std::optional<bool> session = true;
    int settings_opened = 0;
    int account_opened = 0;
    std::unique_ptr<gs::TabSyncLines> lines;

    explicit LinesFixture(bool ready = true) : f(ready) {
        gs::TabLineHooks h;
        h.now = [this] { return f.t; };
        h.open_settings_category = [this](const QString& category) {
            settings_opened += category == QStringLiteral("advanced");
            return false;
        };
        h.open_account = [this] { ++account_opened; };
        h.has_saved_session = [this] { return session.has_value() ? *session : gs::has_saved_session(f.config); };
        lines = std::make_unique<gs::TabSyncLines>(f.ui, *f.driver, std::move(h));
    }
};

}  // namespace

TEST(SyncStatusLine, FactsGiveTheLineInGateOrder) {
    const double now = 1'800'000'000.0;
    struct Case {
        const char* name;
        sl::SyncLineFacts facts;
        const char* state;
        const char* text;
        const char* action;
        bool enabled;
    };
    const Case cases[] = {
        {"toggle off, anything else",
         {false, true, false, now - 10, now, true, true},
         "off",
         "Sync is off",
         "Turn on",
         true},
        {"no consent",
         {true, false, false, now - 10, now, true, false},
         "off",
         "Sync is waiting on your okay",
         "Turn on",
         true},
        {"no session",
         {true, true, false, now - 10, now, true, false},
         "paused",
         "Sync paused, sign in again",
         "Sign in",
         true},
        {"last cycle signed out",
         {true, true, true, now - 10, now, false, true},
         "paused",
         "Sync paused, sign in again",
         "Sign in",
         true},
        {"syncing", {true, true, true, now - 10, now, true, false}, "syncing", "Syncing...", "Sync now", false},
        {"never synced", {true, true, true, 0.0, now, false, false}, "ready", "Not synced yet", "Sync now", true},
        {"a stamp that is not a number",
         {true, true, true, std::nan(""), now, false, false},
         "ready",
         "Not synced yet",
         "Sync now",
         true},
        {"59 s", {true, true, true, now - 59, now, false, false}, "ready", "Synced just now", "Sync now", true},
        {"3600 s", {true, true, true, now - 3600, now, false, false}, "ready", "Synced 1 hour ago", "Sync now", true},
    };
    for (const Case& c : cases) {
        const sl::SyncLineStatus s = sl::resolve_sync_line(c.facts);
        EXPECT_EQ(s.state, q(c.state)) << c.name;
        EXPECT_EQ(s.text, q(c.text)) << c.name;
        EXPECT_EQ(s.action, q(c.action)) << c.name;
        EXPECT_EQ(s.action_enabled, c.enabled) << c.name;
    }
}

TEST(SyncStatusLine, SyncedAgoStaysCoarse) {
    const double now = 1'800'000'000.0;
    const std::pair<double, const char*> cases[] = {
        {0, "Synced just now"},         {59, "Synced just now"},     {-300, "Synced just now"},
        {60, "Synced 1 min ago"},       {119, "Synced 1 min ago"},   {3599, "Synced 59 min ago"},
        {3600, "Synced 1 hour ago"},    {7199, "Synced 1 hour ago"}, {7200, "Synced 2 hours ago"},
        {86399, "Synced 23 hours ago"}, {86400, "Synced 1 day ago"}, {2 * 86400, "Synced 2 days ago"},
    };
    for (const auto& [delta, words] : cases) EXPECT_EQ(sl::format_synced_ago(now - delta, now), q(words)) << delta;
}

TEST(SyncStatusLine, TheWidgetShowsTheStatusAndClicksMatchTheState) {
    sl::SyncStatusLine line(nullptr, QStringLiteral("right"));
    EXPECT_EQ(line.objectName(), QStringLiteral("syncStatusLine"));
    EXPECT_EQ(line.accessibleName(), QStringLiteral("Sync status"));
    auto* text = line.findChild<QLabel*>(QStringLiteral("syncStatusLineText"));
    QPushButton* button = line.action_button();
    ASSERT_TRUE(text);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectName(), QStringLiteral("syncStatusLineAction"));
    // Right-aligned: the stretch comes first.
    auto* row = qobject_cast<QHBoxLayout*>(line.layout());
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->itemAt(0)->spacerItem());
    sl::SyncStatusLine left;
    EXPECT_TRUE(left.layout()->itemAt(left.layout()->count() - 1)->spacerItem());
    EXPECT_FALSE(left.layout()->itemAt(0)->spacerItem());

    QSignalSpy turn_on(&line, &sl::SyncStatusLine::turn_on_requested);
    QSignalSpy sign_in(&line, &sl::SyncStatusLine::sign_in_requested);
    QSignalSpy sync_now(&line, &sl::SyncStatusLine::sync_now_requested);
    // No status yet: a click does nothing.
    button->setEnabled(true);
    button->click();
    EXPECT_FALSE(line.status().has_value());

    struct Case {
        sl::SyncLineStatus status;
        int turn_on, sign_in, sync_now;
        const char* tip;
    };
    const Case cases[] = {
        {{"off", "Sync is off", "Turn on", true}, 1, 0, 0, sl::TOOLTIP_TURN_ON},
        {{"paused", "Sync paused, sign in again", "Sign in", true}, 1, 1, 0, sl::TOOLTIP_SIGN_IN},
        {{"ready", "Synced 3 min ago", "Sync now", true}, 1, 1, 1, sl::TOOLTIP_SYNC_NOW},
    };
    for (const Case& c : cases) {
        line.apply(c.status);
        EXPECT_EQ(text->text(), c.status.text);
        EXPECT_EQ(line.text(), c.status.text);
        EXPECT_EQ(line.accessibleDescription(), c.status.text);
        EXPECT_EQ(button->text(), c.status.action);
        EXPECT_EQ(button->toolTip(), q(c.tip));
        EXPECT_FALSE(button->isHidden());
        button->click();
        EXPECT_EQ(turn_on.count(), c.turn_on) << c.status.state.toStdString();
        EXPECT_EQ(sign_in.count(), c.sign_in) << c.status.state.toStdString();
        EXPECT_EQ(sync_now.count(), c.sync_now) << c.status.state.toStdString();
    }
    // Syncing: the button is disabled, and even a click that reaches the
    // line emits nothing.
    line.apply({"syncing", "Syncing...", "Sync now", false});
    EXPECT_FALSE(button->isEnabled());
    button->setEnabled(true);
    button->click();
    EXPECT_EQ(turn_on.count() + sign_in.count() + sync_now.count(), 3);
    // No action hides the button; an unknown one has no tooltip.
    line.apply({"ready", "Synced just now", "", true});
    EXPECT_TRUE(button->isHidden());
    line.apply({"ready", "Synced just now", "Elsewhere", true});
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_EQ(sl::static_texts().size(), 12);
    EXPECT_EQ(sl::static_texts().first(), q(sl::TEXT_OFF));
    EXPECT_EQ(sl::static_texts().last(), q(sl::TOOLTIP_SYNC_NOW));
}

TEST(TabSyncLines, TheFactsComeFromTheDriverAndTheConfiguration) {
    LinesFixture s;
    auto& d = *s.f.driver;
    sl::SyncStatusLine* line = s.lines->make_tab_sync_line();
    EXPECT_EQ(line->text(), q(sl::TEXT_NEVER_SYNCED));
    s.f.config.set({"state", osync::LAST_OK_KEY}, s.f.t - 3 * 60 - 5);
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->text(), QStringLiteral("Synced 3 min ago"));
    s.f.config.set({"state", osync::LAST_OK_KEY}, "yesterday");
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->text(), q(sl::TEXT_NEVER_SYNCED));

    d._sync_state = {"syncing", "", s.f.t};
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->status()->state, q(sl::STATE_SYNCING));
    EXPECT_FALSE(line->action_button()->isEnabled());
    d._sync_state = {"signed_out", "not signed in", s.f.t};
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->status()->state, q(sl::STATE_PAUSED));
    line->action_button()->click();
    EXPECT_EQ(s.account_opened, 1);

    d._sync_state = {"ok", "", s.f.t};
    s.session = false;
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->text(), q(sl::TEXT_PAUSED));
    // Sync off: the credential store is not even asked.
    osync::SYNC_ENABLED.set(s.f.config, false);
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->text(), q(sl::TEXT_OFF));
    delete line;
}

TEST(TabSyncLines, AnExpiredSessionPausesButAnUnreadableStoreDoesNot) {
    orvane::os::fake::ScopedFakePlatform platform;
    forget_session_memory();
    LinesFixture s;
    s.session.reset();  // the real check
    ASSERT_TRUE(save_session(s.f.config, "me@example.org", "token-123"));
    sl::SyncStatusLine* line = s.lines->make_tab_sync_line();
    EXPECT_EQ(line->status()->state, q(sl::STATE_READY));
    // The backend called the saved session expired: paused, token or not.
    s.f.config.set({"state", "session_expired"}, true);
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->text(), q(sl::TEXT_PAUSED));
    s.f.config.set({"state", "session_expired"}, false);
    // No session saved at all: paused.
    clear_session(s.f.config);
    forget_session_memory();
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->text(), q(sl::TEXT_PAUSED));
    // A store that cannot be read is no evidence of a missing session.
    platform.fake.credentials.set_mode(orvane::os::fake::FakeCredentialStore::Mode::Locked);
    s.lines->refresh_tab_sync_lines();
    EXPECT_EQ(line->status()->state, q(sl::STATE_READY));
    platform.fake.credentials.set_mode(orvane::os::fake::FakeCredentialStore::Mode::Absent);
    EXPECT_TRUE(gs::has_saved_session(s.f.config));
    delete line;
    forget_session_memory();
}

TEST(TabSyncLines, ALineWhoseTabWasDestroyedIsDroppedAtTheNextRefresh) {
    LinesFixture s;
    auto* tab_a = new QWidget;
    QWidget tab_b;
    sl::SyncStatusLine* a = s.lines->make_tab_sync_line(QStringLiteral("right"), tab_a);
    sl::SyncStatusLine* b = s.lines->make_tab_sync_line(QStringLiteral("left"), &tab_b);
    ASSERT_EQ(s.lines->_tab_sync_lines.size(), 2u);
    delete tab_a;
    s.f.config.set({"state", osync::LAST_OK_KEY}, s.f.t - 7200);
    s.lines->refresh_tab_sync_lines();
    ASSERT_EQ(s.lines->_tab_sync_lines.size(), 1u);
    EXPECT_EQ(s.lines->_tab_sync_lines.front().data(), b);
    EXPECT_EQ(b->text(), QStringLiteral("Synced 2 hours ago"));
    (void)a;
}

TEST(TabSyncLines, TheDriverRepaintsTheLinesWithItsOwnStatusLine) {
    LinesFixture s;
    auto* lines = s.lines.get();
    s.f.driver->seams().repaint_tab_lines = [lines] { lines->refresh_tab_sync_lines(); };
    QWidget tab;
    sl::SyncStatusLine* line = s.lines->make_tab_sync_line(QStringLiteral("left"), &tab);
    s.f.script.set_hold(true);
    ASSERT_TRUE(s.f.driver->start_sync_worker("manual"));
    EXPECT_EQ(line->text(), q(sl::TEXT_SYNCING));
    s.f.config.set({"state", osync::LAST_OK_KEY}, s.f.t);
    s.f.script.set_hold(false);
    ASSERT_TRUE(s.f.settle());
    EXPECT_EQ(line->text(), q(sl::TEXT_JUST_NOW));
    // Sync now from the line runs the same handler with the line's button.
    line->action_button()->click();
    EXPECT_EQ(s.f.driver->_sync_state.state, "syncing");
    EXPECT_FALSE(line->action_button()->isEnabled());
    ASSERT_TRUE(s.f.settle());
    QTRY_VERIFY_WITH_TIMEOUT(line->action_button()->isEnabled(), 10000);
    EXPECT_EQ(s.f.script.run_count(), 2);
}

TEST(TabSyncLines, TurnOnWithTheToggleOnAsksForConsentEvenAfterADecline) {
    LinesFixture s(false);
    osync::SYNC_ENABLED.set(s.f.config, true);
    const QString title = q(osync::CONSENT_TITLE);
    SyncPorts& ui = s.f.ui;
    ui.sheets = {{title, [](QDialog* dlg) { click_named(dlg, "consentDecline"); }}};
    EXPECT_FALSE(s.f.driver->maybe_ask_for_sync_consent());
    EXPECT_TRUE(ui.sheets_done());
    sl::SyncStatusLine* line = s.lines->make_tab_sync_line();
    EXPECT_EQ(line->text(), q(sl::TEXT_WAITING_FOR_OKAY));
    ui.sheets = {{title, [](QDialog* dlg) { click_named(dlg, "consentAccept"); }}};
    line->action_button()->click();
    EXPECT_EQ(s.settings_opened, 1);
    EXPECT_EQ(ui.dialogs.size(), 1u) << "the sheet waits for the next turn";
    ui.run_timers_of(0);
    EXPECT_TRUE(ui.sheets_done());
    EXPECT_TRUE(osync::has_consent(s.f.config));
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), q(sl::TEXT_NEVER_SYNCED), 10000);
    // With the toggle off, Turn on only opens Settings: the toggle asks.
    osync::SYNC_ENABLED.set(s.f.config, false);
    s.lines->refresh_tab_sync_lines();
    const std::size_t sheets_before = ui.dialogs.size();
    line->action_button()->click();
    ui.run_timers();
    EXPECT_EQ(ui.dialogs.size(), sheets_before) << "no sheet";
    EXPECT_EQ(s.settings_opened, 2);
    delete line;
}
