// The "SYNC ACROSS DEVICES" section offscreen: the toggle with its consent
// sheet, turning off with the offer to delete the server copy, the sheets
// asked before a cycle, Sync now, and the purge against the fake backend.
// The sheets, the questions, the closing box and the toasts go through the
// fixture's UI ports, which work the sheets as scripted.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "fakes/fake_backend.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "sync/sync_engine.h"
#include "sync_fixture.h"

using namespace orvane;
using namespace orvane::test::sync_driver;

namespace {

const QString kConsentTitle = QString::fromUtf8(osync::CONSENT_TITLE);
const QString kRescopeTitle = QString::fromUtf8(osync::RECONSENT_TITLE);

// A question as the ports record it: "confirm: title | body [Yes/no]".
std::string question(const char* title, const char* body_html, const char* no) {
    return std::string("confirm: ") + title + " | " + body_html + " [Yes/" + no + "]";
}
std::string deleted_box(const std::string& msg) { return "alert: Deleted from the server | " + msg; }

// A window with the section built in it, over a driver whose purge goes to
// the fake backend with a session of its own (none when `signed_in` is false).
struct SectionFixture {
    QWidget window;
    test::FakeBackend backend;
    std::string token;
    std::unique_ptr<DriverFixture> f;
    gs::SyncDriver* d = nullptr;
    QPointer<gui::surfaces::CollapsibleSection> section;

    explicit SectionFixture(bool on_with_consent, bool signed_in = true) {
        window.resize(800, 600);
        window.show();
        backend.add_account("me@example.org", "pw");
        if (signed_in) token = backend.session_for("me@example.org");
        f = std::make_unique<DriverFixture>(on_with_consent, &window);
        d = f->driver.get();
        settings::zuveve_backend_url.set(f->config, backend.base_url());
        // The purge's session: the fixture's token through the option.
        rebuild_with_session();
        section = d->build_sync_section(QStringLiteral("#A7ADB8"), &window);
    }
    void rebuild_with_session() {
        // The driver reads the token through its option; the fixture made
        // the driver already, so swap it in before the section exists.
        gs::DriverWindow w;
        w.config = &f->config;
        w.window = &window;
        w.refresh_today = [this] { ++f->today_repaints; };
        w.refresh_notes_list = [this] { ++f->notes_repaints; };
        gs::DriverOptions o = gs::program_driver_options();
        o.now = [this] { return f->t; };
        o.run_cycle = f->script.runner();
        o.session_token = [this](ConfigManager&) { return token; };
        f->driver = std::make_unique<gs::SyncDriver>(f->ui, std::move(w), std::move(o));
        d = f->driver.get();
    }
    QCheckBox* toggle() const { return d->_sync_toggle; }
    SyncPorts& ui() const { return f->ui; }
    std::pair<std::string, std::string> last_toast() const {
        return ui().toasts.empty() ? std::pair<std::string, std::string>() : ui().toasts.back();
    }
};

}  // namespace

TEST(SyncSettings, TickingWithoutConsentAndNotSayingYesLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> answer;
    };
    const Case cases[] = {
        {"Not now", [](QDialog* dlg) { click_named(dlg, "consentDecline"); }},
        {"Escape", [](QDialog* dlg) { press_key(dlg, Qt::Key_Escape); }},
        {"Enter", [](QDialog* dlg) { press_key(dlg, Qt::Key_Return); }},
        {"the window's close", [](QDialog* dlg) { dlg->close(); }},
    };
    for (const Case& c : cases) {
        SectionFixture s(false);
        ASSERT_FALSE(s.toggle()->isChecked());
        QSignalSpy toggled(s.toggle(), &QCheckBox::toggled);
        s.ui().sheets = {{kConsentTitle, c.answer}};
        s.toggle()->click();
        EXPECT_TRUE(s.ui().sheets_done()) << c.name;
        EXPECT_FALSE(s.toggle()->isChecked()) << c.name;
        EXPECT_EQ(toggled.count(), 1) << c.name;  // the click's own, not the undo
        EXPECT_FALSE(osync::SYNC_ENABLED.get(s.f->config)) << c.name;
        EXPECT_FALSE(s.f->config.get({"settings", "sync_enabled"}).is_boolean()) << c.name;
        EXPECT_FALSE(osync::has_consent(s.f->config)) << c.name;
        EXPECT_EQ(s.d->workers_started(), 0) << c.name;
    }
}

TEST(SyncSettings, AcceptingRecordsEveryKindAndStartsAToggleCycleUnlessOneJustRan) {
    for (bool recent : {false, true}) {
        SectionFixture s(false);
        if (recent) s.d->_sync_last_started_at = s.f->t - 5;
        EXPECT_TRUE(s.d->_sync_consent_lbl->text().isEmpty());
        s.ui().sheets = {{kConsentTitle, [](QDialog* dlg) { click_named(dlg, "consentAccept"); }}};
        s.toggle()->click();
        EXPECT_TRUE(s.ui().sheets_done());
        EXPECT_TRUE(s.toggle()->isChecked());
        EXPECT_TRUE(osync::SYNC_ENABLED.get(s.f->config));
        EXPECT_EQ(osync::consented_kinds(s.f->config), osync::sync_scope());
        EXPECT_EQ(osync::consented_kinds(s.f->config).size(), 8u);
        EXPECT_EQ(s.d->_sync_consent_lbl->text().toStdString(), osync::consent_line(s.f->config));
        EXPECT_FALSE(s.d->_sync_consent_lbl->text().isEmpty());
        EXPECT_EQ(s.d->_sync_desc_lbl->text().toStdString(), osync::sync_section_copy(true, osync::sync_scope()));
        EXPECT_EQ(s.d->workers_started(), recent ? 0 : 1) << recent;
        if (!recent) {
            EXPECT_EQ(s.d->_sync_cycle_log.back().first, "toggle");
            ASSERT_TRUE(s.f->settle());
        }
    }
}

TEST(SyncSettings, UntickingOffersTheDeleteAndTickingAgainAsksNothing) {
    SectionFixture s(true);
    ASSERT_TRUE(s.toggle()->isChecked());
    const std::string offer = question(osync::OFF_PURGE_TITLE, osync::OFF_PURGE_BODY_HTML, "No");
    {
        const std::size_t sheets_before = s.ui().dialogs.size();
        s.toggle()->click();  // answered No
        EXPECT_EQ(s.ui().dialogs.size(), sheets_before) << "no sheet";
        ASSERT_EQ(s.ui().boxes, std::vector<std::string>{offer});
        ASSERT_EQ(s.ui().confirm_flags.size(), 1u);
        EXPECT_TRUE(s.ui().confirm_flags[0].cancel_default) << "Enter answers No";
        EXPECT_FALSE(s.ui().confirm_flags[0].danger);
        EXPECT_FALSE(osync::SYNC_ENABLED.get(s.f->config));
        EXPECT_EQ(s.d->_sync_state.state, "off");
        EXPECT_TRUE(osync::has_consent(s.f->config));  // turning off keeps the yes
    }
    EXPECT_EQ(s.backend.count("POST /v1/sync/purge"), 0);
    {
        const std::size_t sheets_before = s.ui().dialogs.size();
        s.f->t += 60;
        s.toggle()->click();
        EXPECT_EQ(s.ui().dialogs.size(), sheets_before) << "no sheet";
        EXPECT_EQ(s.ui().boxes.size(), 1u) << "ticking again asks nothing";
        EXPECT_TRUE(osync::SYNC_ENABLED.get(s.f->config));
        ASSERT_TRUE(s.f->settle());
    }
    {
        const std::size_t sheets_before = s.ui().dialogs.size();
        s.ui().confirms = {true};
        s.toggle()->click();
        EXPECT_EQ(s.ui().dialogs.size(), sheets_before) << "no sheet";
    }
    EXPECT_EQ(s.backend.count("POST /v1/sync/purge"), 1);
    EXPECT_EQ(s.d->_sync_state.state, "purged");
    // One decision, one question: the purge it starts asks nothing more.
    EXPECT_EQ(s.ui().boxes, (std::vector<std::string>{offer, offer, deleted_box(s.d->_sync_state.msg)}));
    EXPECT_TRUE(osync::has_consent(s.f->config));
}

TEST(SyncSettings, AToggleLeftOnWithoutConsentAsksOnceARunBeforeACycle) {
    SectionFixture s(false);
    osync::SYNC_ENABLED.set(s.f->config, true);
    {
        s.ui().sheets = {{kConsentTitle, [](QDialog* dlg) { click_named(dlg, "consentDecline"); }}};
        EXPECT_FALSE(s.d->sync_tick("startup"));
        EXPECT_TRUE(s.ui().sheets_done());
    }
    EXPECT_EQ(s.d->sync_status_text(),
              QStringLiteral("Sync is waiting on your okay.  Nothing has left this computer."));
    EXPECT_TRUE(osync::SYNC_ENABLED.get(s.f->config));
    {
        const std::size_t sheets_before = s.ui().dialogs.size();
        s.f->t += 60;
        EXPECT_FALSE(s.d->sync_tick("timer"));
        s.d->run_sync_now(nullptr);
        EXPECT_EQ(s.ui().dialogs.size(), sheets_before) << "no sheet";
    }
    EXPECT_EQ(s.d->_sync_state.state, "off");  // Sync now while not ready
    // Forced (the tab line's Turn on): asked again, and a yes lets cycles run.
    {
        s.ui().sheets = {{kConsentTitle, [](QDialog* dlg) { click_named(dlg, "consentAccept"); }}};
        EXPECT_TRUE(s.d->maybe_ask_for_sync_consent(true));
        EXPECT_TRUE(s.ui().sheets_done());
    }
    EXPECT_TRUE(s.d->sync_tick("timer"));
    ASSERT_TRUE(s.f->settle());
}

TEST(SyncSettings, ABrainDumpAndNotesYesIsAskedToWidenOnceAndAcceptingRewindsTheCursors) {
    for (bool accept : {true, false}) {
        SectionFixture s(false);
        osync::SYNC_ENABLED.set(s.f->config, true);
        osync::record_consent(s.f->config, std::nullopt, s.f->t - 50, osync::legacy_scope());
        s.f->config.set({"state", osync::CURSOR_KEY}, 50.0);
        s.f->config.set({"state", osync::LAST_PUSH_KEY}, 60.0);
        {
            s.ui().sheets = {
                {kRescopeTitle, [accept](QDialog* dlg) { click_named(dlg, accept ? "consentAccept" : "consentDecline"); }}};
            // The older yes still lets brain dump and notes move.
            EXPECT_TRUE(s.d->sync_tick("startup"));
            EXPECT_TRUE(s.ui().sheets_done());
        }
        ASSERT_TRUE(s.f->settle());
        if (accept) {
            EXPECT_EQ(osync::consented_kinds(s.f->config), osync::sync_scope());
            EXPECT_EQ(s.f->config.get({"state", osync::CURSOR_KEY}), json(0));
            EXPECT_EQ(s.f->config.get({"state", osync::LAST_PUSH_KEY}), json(0));
        } else {
            EXPECT_EQ(osync::consented_kinds(s.f->config), osync::legacy_scope());
            EXPECT_EQ(s.f->config.get({"state", osync::CURSOR_KEY}), json(50.0));
        }
        const std::size_t sheets_before = s.ui().dialogs.size();
        s.f->t += 60;
        EXPECT_TRUE(s.d->sync_tick("timer"));
        EXPECT_EQ(s.ui().dialogs.size(), sheets_before) << "no sheet";
        ASSERT_TRUE(s.f->settle());
    }
}

TEST(SyncSettings, SyncNowDuringACycleGivesItsButtonBackAtOnce) {
    SectionFixture s(true);
    QPushButton* now = s.d->_sync_now_btn;
    ASSERT_NE(now, nullptr);
    s.f->script.set_hold(true);
    ASSERT_TRUE(s.d->sync_tick("timer"));
    QTRY_COMPARE_WITH_TIMEOUT(s.f->script.run_count(), 1, 10000);
    now->click();
    EXPECT_TRUE(now->isEnabled());
    EXPECT_EQ(s.d->workers_started(), 1);
    s.f->script.set_hold(false);
    ASSERT_TRUE(s.f->settle());
    // Idle: the button waits for its own cycle, past the back-off and floor.
    s.d->_sync_next_allowed_at = s.f->t + 500;
    s.f->script.set_hold(true);
    now->click();
    EXPECT_FALSE(now->isEnabled());
    EXPECT_EQ(s.d->workers_started(), 2);
    EXPECT_EQ(s.d->_sync_cycle_log.back().first, "manual");
    s.f->script.set_hold(false);
    QTRY_VERIFY_WITH_TIMEOUT(now->isEnabled(), 10000);
}

TEST(SyncSettings, ThePurgeNeedsASessionButNotTheToggle) {
    const std::string ask = question(osync::PURGE_TITLE, osync::PURGE_BODY_HTML, "Cancel");
    {
        SectionFixture s(false, false);
        s.ui().confirms = {true};
        EXPECT_FALSE(s.d->purge_synced_data(true));
        EXPECT_EQ(s.ui().boxes, std::vector<std::string>{ask});
        ASSERT_EQ(s.ui().confirm_flags.size(), 1u);
        EXPECT_TRUE(s.ui().confirm_flags[0].cancel_default) << "Enter answers Cancel";
        EXPECT_TRUE(s.ui().confirm_flags[0].danger);
        EXPECT_EQ(s.backend.count("POST /v1/sync/purge"), 0);
        osync::PurgeResult signed_out;
        signed_out.signed_out = true;
        EXPECT_EQ(s.last_toast(), std::make_pair(std::string("warning"), osync::purge_failed_message(signed_out)));
    }
    {
        SectionFixture s(false);
        s.f->config.set({"state", osync::CURSOR_KEY}, 70.0);
        s.ui().confirms = {false};
        EXPECT_FALSE(s.d->purge_synced_data(true));
        EXPECT_EQ(s.backend.count("POST /v1/sync/purge"), 0);
        EXPECT_TRUE(s.ui().toasts.empty());
        s.ui().confirms = {true};
        EXPECT_TRUE(s.d->purge_synced_data(true));
        EXPECT_EQ(s.backend.count("POST /v1/sync/purge"), 1);
        EXPECT_FALSE(osync::SYNC_ENABLED.get(s.f->config));
        EXPECT_EQ(s.f->config.get({"state", osync::CURSOR_KEY}), json(0));
        EXPECT_EQ(s.d->_sync_state.state, "purged");
        EXPECT_EQ(s.last_toast(), std::make_pair(std::string("success"), s.d->_sync_state.msg));
        EXPECT_EQ(s.ui().boxes, (std::vector<std::string>{ask, ask, deleted_box(s.d->_sync_state.msg)}));
    }
    {
        // A refused purge touches no cursor.
        SectionFixture s(true);
        s.backend.queue("POST /v1/sync/purge", test::FakeBackend::json_reply(500, json::object()));
        s.f->config.set({"state", osync::CURSOR_KEY}, 70.0);
        EXPECT_FALSE(s.d->purge_synced_data(false));
        EXPECT_EQ(s.f->config.get({"state", osync::CURSOR_KEY}), json(70.0));
        EXPECT_NE(s.d->_sync_state.state, "purged");
        EXPECT_TRUE(s.ui().boxes.empty()) << "asked nothing when told not to";
        EXPECT_EQ(s.last_toast().first, "warning");
    }
}
