// The maker's messages in the program offscreen: the inbox's rules, the
// capsule's words, the bell, the popover under it, a message's button, and
// a poll against the backend stand-in that acknowledges only what the
// inbox has stored.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>

#include "core/bell_settings.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/handover.h"
#include "core/notify_client.h"
#include "core/session.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/ui_ports.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/preferences/notifications/inbox.h"
#include "gui/preferences/notifications/message_poll.h"
#include "gui/preferences/notifications/notifications_popover.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/motion.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::notifications {
namespace {

using test::FakeBackend;

bool wait_until(const std::function<bool()>& pred, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        orvane::test::run_events_once();
    }
    return true;
}

json note(const std::string& id, const std::string& title, const std::string& body = {}, json extra = json::object()) {
    json n{{"id", id}, {"title", title}, {"body", body}};
    for (auto& [k, v] : extra.items()) n[k] = v;
    return n;
}

// ------------------------------------------------------------ the inbox's rules

TEST(MessageInbox, EachIdOnceNewestFirstAndThirtyAtMost) {
    Inbox inbox;
    Received r =
        receive(inbox, json::array({note("a", "  First  ", "  body  "), note("b", ""), json("not an object"),
                                    json{{"title", "no id"}}, note("c", "Third", "", {{"kind", "broadcast"}})}));
    ASSERT_EQ(r.fresh.size(), 3u);
    EXPECT_EQ(r.held, (std::set<std::string>{"a", "b", "c"}));
    // The last new one of a poll ends up first.
    ASSERT_EQ(inbox.entries.size(), 3u);
    EXPECT_EQ(inbox.entries[0]["id"], "c");
    EXPECT_EQ(inbox.entries[2], (json{{"id", "a"},
                                      {"title", "First"},
                                      {"body", "body"},
                                      {"kind", "direct"},
                                      {"created_at", 0},
                                      {"read", false},
                                      {"action_url", ""},
                                      {"action_label", ""}}));
    EXPECT_EQ(inbox.entries[1]["title"], "Orvane");
    EXPECT_EQ(inbox.entries[0]["kind"], "broadcast");

    // Already in the inbox, or seen this run after it dropped out: nothing new,
    // though the poll may acknowledge it.
    r = receive(inbox, json::array({note("a", "Again"), note("c", "Again")}));
    EXPECT_TRUE(r.fresh.empty());
    EXPECT_EQ(r.held, (std::set<std::string>{"a", "c"}));
    EXPECT_EQ(inbox.entries.size(), 3u);

    // Thirty at most: the 31st pushes out the oldest, which stays seen.
    json many = json::array();
    for (int i = 0; i < 28; ++i) many.push_back(note("m" + std::to_string(i), "M"));
    receive(inbox, many);
    ASSERT_EQ(inbox.entries.size(), 30u);
    EXPECT_EQ(inbox.entries.back()["id"], "b");
    EXPECT_EQ(inbox.entries[29]["id"], "b");
    EXPECT_EQ(inbox.entries[0]["id"], "m27");
    EXPECT_FALSE(receive(inbox, json::array({note("a", "gone but seen")})).held.empty());
    EXPECT_EQ(inbox.entries.size(), 30u);
    EXPECT_EQ(inbox.entries.back()["id"], "b");

    // Read marks change only what is unread.
    EXPECT_EQ(unread_count(inbox), 30);
    EXPECT_TRUE(mark_read(inbox, "m3"));
    EXPECT_FALSE(mark_read(inbox, "m3"));
    EXPECT_FALSE(mark_read(inbox, "nobody"));
    EXPECT_EQ(unread_count(inbox), 29);
    EXPECT_TRUE(mark_all_read(inbox));
    EXPECT_FALSE(mark_all_read(inbox));
    EXPECT_EQ(unread_count(inbox), 0);
}

TEST(MessageInbox, StoredInboxLoadsWithItsIdsSeen) {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    Inbox inbox;
    receive(inbox, json::array({note("x", "X"), note("y", "Y")}));
    save_inbox(config, inbox);
    const Inbox again = load_inbox(config);
    EXPECT_EQ(again.entries, inbox.entries);
    EXPECT_EQ(again.seen, (std::set<std::string>{"x", "y"}));
    config.set({"state", "notifications_inbox"}, "not a list");
    EXPECT_TRUE(load_inbox(config).entries.empty());
}

TEST(MessageInbox, CapsuleWordsAndTheBell) {
    const std::string b140(140, 'w');
    const std::string b141(141, 'w');
    EXPECT_EQ(body_preview(b140), QString::fromStdString(b140));
    EXPECT_EQ(body_preview(b141), QString::fromStdString(std::string(139, 'w')) + QStringLiteral("\u2026"));
    // Characters, not bytes.
    std::string accents;
    for (int i = 0; i < 140; ++i) accents += "\u00e9";
    EXPECT_EQ(body_preview(accents), QString::fromStdString(accents));
    EXPECT_EQ(capsule_text(json{{"title", "Hi"}, {"body", ""}}), QStringLiteral("Hi"));
    EXPECT_EQ(capsule_text(json{{"title", "Hi"}, {"body", "There"}}), QStringLiteral("Hi\nThere"));

    struct Bell {
        int unread, surveys;
        const char* text;
        const char* tip;
    };
    const Bell bells[] = {
        {0, 0, "", "Messages from Orvane: replies and announcements."},
        {1, 0, " 1", "1 unread message from Orvane."},
        {0, 1, " 1", "1 survey open."},
        {3, 1, " 4", "3 unread messages from Orvane and 1 survey open."},
        {2, 2, " 4", "2 unread messages from Orvane and 2 surveys open."},
        {99, 0, " 99", "99 unread messages from Orvane."},
        {100, 0, " 99+", "100 unread messages from Orvane."},
        {98, 5, " 99+", "98 unread messages from Orvane and 5 surveys open."},
    };
    for (const Bell& b : bells) {
        EXPECT_EQ(bell_text(b.unread + b.surveys), QString::fromLatin1(b.text)) << b.unread << "+" << b.surveys;
        EXPECT_EQ(bell_tooltip(b.unread, b.surveys), QString::fromLatin1(b.tip));
    }
}

// ------------------------------------------------------------ the popover

TEST(MessagePopover, MetaLinesAndDatesUnderAnyLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Noon local time on 8 September, whatever the time zone.
    const qint64 sep8 = QDateTime(QDate(2025, 9, 8), QTime(12, 0)).toMSecsSinceEpoch();
    struct Case {
        json note;
        const char* want;
    };
    const std::vector<Case> cases = {
        {json{{"created_at", 0}}, "Message"},
        {json{{"created_at", 0}, {"kind", "broadcast"}}, "Announcement"},
        {json{{"created_at", -5}}, "Message"},
        {json{{"created_at", "yesterday"}}, "Message"},
        {json{{"kind", "direct"}}, "Message"},
        {json{{"created_at", sep8}}, "Sep 8 \u00b7 Message"},
        {json{{"created_at", sep8}, {"kind", "broadcast"}}, "Sep 8 \u00b7 Announcement"},
        {json{{"created_at", sep8}, {"kind", "reply"}}, "Sep 8 \u00b7 Message"},
    };
    for (const Case& c : cases) EXPECT_EQ(meta_line(c.note), QString::fromUtf8(c.want)) << c.note.dump();
    EXPECT_EQ(when_word(json(static_cast<double>(sep8))), QStringLiteral("Sep 8"));
    QLocale::setDefault(before);

    // The list's height: what it needs plus 2, within 70 and 520 less the reserve.
    EXPECT_EQ(list_height(100, 60), 102);
    EXPECT_EQ(list_height(2000, 60), 460);
    EXPECT_EQ(list_height(2000, 200), 320);
    EXPECT_EQ(list_height(10, 60), 70);
    EXPECT_EQ(list_height(2000, 500), 70);
}

struct PopoverCalls {
    std::vector<std::string> events;
    NotificationsPopover* make(const json& notes) {
        return new NotificationsPopover(
            notes, [this](const json& n) { events.push_back("action " + get_str(n, "id")); },
            [this] { events.push_back("mark all"); }, [this] { events.push_back("closed"); });
    }
};

json entries_of(const json& notes) {
    Inbox inbox;
    receive(inbox, notes);
    return inbox.entries;
}

TEST(MessagePopover, MarkAllReadOnlyWithSomethingUnread) {
    json entries = entries_of(json::array({note("a", "A", "Body a"), note("b", "B")}));
    {
        PopoverCalls calls;
        QPointer<NotificationsPopover> pop = calls.make(entries);
        pop->popup_under(nullptr);
        ASSERT_NE(pop->mark_all_button(), nullptr);
        EXPECT_EQ(pop->mark_all_button()->text(), QStringLiteral("Mark all read"));
        ASSERT_EQ(pop->unread_dots().size(), 2u);
        for (QWidget* d : pop->unread_dots()) EXPECT_TRUE(d && d->isVisible());
        pop->mark_all_button()->click();
        EXPECT_EQ(calls.events, std::vector<std::string>{"mark all"});
        EXPECT_TRUE(pop->isVisible());  // it stays open
        EXPECT_FALSE(pop->mark_all_button()->isVisible());
        for (QWidget* d : pop->unread_dots()) EXPECT_FALSE(d->isVisible());
        pop->close();
        EXPECT_EQ(calls.events, (std::vector<std::string>{"mark all", "closed"}));
        delete pop.data();
    }
    for (json& e : entries) e["read"] = true;
    PopoverCalls calls;
    std::unique_ptr<NotificationsPopover> pop(calls.make(entries));
    pop->popup_under(nullptr);
    EXPECT_EQ(pop->mark_all_button(), nullptr);
    EXPECT_EQ(pop->unread_dots(), (std::vector<QWidget*>{nullptr, nullptr}));
    // The top-left corner of the desktop without a bell.
    EXPECT_EQ(pop->pos(), QGuiApplication::primaryScreen()->availableVirtualGeometry().topLeft());
}

TEST(MessagePopover, EveryWayOfClosingTellsOnce) {
    const json entries = entries_of(json::array({note("a", "A")}));
    const std::vector<std::pair<const char*, std::function<void(NotificationsPopover&)>>> ways = {
        {"the X", [](NotificationsPopover& p) { p.close_button()->click(); }},
        {"Escape", [](NotificationsPopover& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
        {"hidden", [](NotificationsPopover& p) { p.hide(); }},
    };
    for (const auto& [name, way] : ways) {
        PopoverCalls calls;
        std::unique_ptr<NotificationsPopover> pop(calls.make(entries));
        pop->popup_under(nullptr);
        way(*pop);
        EXPECT_FALSE(pop->isVisible()) << name;
        pop->show();
        pop->close();
        EXPECT_EQ(calls.events, std::vector<std::string>{"closed"}) << name;
    }
}

TEST(MessagePopover, RowsButtonsAndTheListsHeight) {
    json notes = json::array();
    notes.push_back(note("mail", "Reply", "We fixed it.",
                         {{"action_url", "mailto:help@example.org?subject=Hi there"}, {"action_label", "Write back"}}));
    notes.push_back(note("web", "News", "", {{"action_url", "http://example.org"}, {"action_label", "Go"}}));
    PopoverCalls calls;
    std::unique_ptr<NotificationsPopover> pop(calls.make(entries_of(notes)));
    pop->popup_under(nullptr);
    ASSERT_EQ(pop->action_buttons().size(), 2u);
    EXPECT_EQ(pop->action_buttons()[0], nullptr);  // "web": plain http has no button
    ASSERT_NE(pop->action_buttons()[1], nullptr);
    EXPECT_EQ(pop->action_buttons()[1]->text(), QStringLiteral("Write back"));
    EXPECT_EQ(pop->list_area()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GE(pop->list_area()->height(), LIST_MIN_HEIGHT);
    // The body can be selected with the mouse.
    bool selectable = false;
    for (QLabel* l : pop->findChildren<QLabel*>(QStringLiteral("notifBody")))
        selectable = selectable || (l->text() == QStringLiteral("We fixed it.") &&
                                    (l->textInteractionFlags() & Qt::TextSelectableByMouse));
    EXPECT_TRUE(selectable);
    // An action closes the popover first, then runs.
    pop->action_buttons()[1]->click();
    EXPECT_EQ(calls.events, (std::vector<std::string>{"closed", "action mail"}));
    EXPECT_FALSE(pop->isVisible());

    // Thirty long messages: the list stops at 520 less the reserve and scrolls.
    json many = json::array();
    for (int i = 0; i < 30; ++i)
        many.push_back(note("n" + std::to_string(i), "A title that runs on for a while", std::string(300, 'x')));
    PopoverCalls more;
    std::unique_ptr<NotificationsPopover> big(more.make(entries_of(many)));
    big->popup_under(nullptr);
    EXPECT_EQ(big->list_area()->height(), POPOVER_MAX_HEIGHT - LIST_RESERVE);
    EXPECT_EQ(big->card()->width(), POPOVER_WIDTH);

    // Nothing at all: the one line instead of the list.
    PopoverCalls none;
    std::unique_ptr<NotificationsPopover> empty(none.make(json::array()));
    empty->popup_under(nullptr);
    EXPECT_EQ(empty->list_area(), nullptr);
    ASSERT_NE(empty->empty_label(), nullptr);
    EXPECT_EQ(empty->empty_label()->text(),
              QStringLiteral("Nothing yet. Replies and announcements from Orvane land here."));
    EXPECT_EQ(empty->mark_all_button(), nullptr);
}

// ------------------------------------------------------------ in the main window

struct WindowRig {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    FakeBackend fake;
    WindowRig() {
        forget_session_memory();
        theme::motion::set_reduce_motion(true);
        settings::zuveve_backend_url.set(config, fake.base_url());
        fake.add_account("sam@example.org", "a long password");
    }
    ~WindowRig() {
        theme::motion::set_reduce_motion(false);
        forget_session_memory();
    }
    void sign_in() { ASSERT_TRUE(save_session(config, "sam@example.org", fake.session_for("sam@example.org"))); }
    // The window's capsules, its feedback form and the browser and mail
    // program its messages open are the fake ports'.
    test::FakeUiPorts ui;
    // The capsules asked for since the last drop.
    std::vector<QString> capsule_texts() const {
        std::vector<QString> texts;
        for (const auto& [text, options] : ui.capsules) texts.push_back(text);
        return texts;
    }
    void drop_capsules() { ui.capsules.clear(); }
    std::unique_ptr<dashboard::Dashboard> make() {
        auto w = std::make_unique<dashboard::Dashboard>(ui, orvane::test::bare_frame(), &config, false,
                                                        dashboard::WindowStores{}, orvane::test::placeholder_pages());
        // Inside the offscreen screen, so the popover under the bell is not clamped.
        w->move(0, 0);
        w->resize(800, 600);
        w->show();
        QApplication::processEvents();
        return w;
    }
};

TEST(MessagesInTheWindow, NewMessagesPopUpOnceAndCountOnTheBell) {
    WindowRig rig;
    // One message kept from an earlier run.
    rig.config.set({"state", "notifications_inbox"},
                   json::array({json{{"id", "old"}, {"title", "Earlier"}, {"read", true}}}));
    auto w = rig.make();
    QPushButton* bell = w->header_parts().notif_btn;
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->text(), QString());
    EXPECT_EQ(bell->toolTip(), QStringLiteral("Messages from Orvane: replies and announcements."));

    const std::set<std::string> held = w->receive_notifications(
        json::array({note("old", "Earlier again"),
                     note("r1", "About the timer", std::string(141, 'b'),
                          {{"action_url", "https://orvane.example/changelog"}, {"action_label", "See what changed"}}),
                     note("r2", "Hello", "")}));
    EXPECT_EQ(held, (std::set<std::string>{"old", "r1", "r2"}));
    EXPECT_EQ(rig.capsule_texts(), (std::vector<QString>{QStringLiteral("About the timer\n") +
                                                             QString(139, QLatin1Char('b')) + QStringLiteral("\u2026"),
                                                         QStringLiteral("Hello")}));
    const auto& stack = rig.ui.capsules;
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].second.action_label, QStringLiteral("See what changed"));
    EXPECT_EQ(stack[0].second.duration_ms, CAPSULE_MS);
    EXPECT_EQ(stack[0].second.accent, QString::fromLatin1(CAPSULE_ACCENT));
    EXPECT_EQ(stack[1].second.action_label, QStringLiteral("Open"));
    EXPECT_EQ(bell->text(), QStringLiteral(" 2"));
    EXPECT_EQ(bell->toolTip(), QStringLiteral("2 unread messages from Orvane."));
    // Stored at once, newest first.
    const json stored = settings::notifications_inbox.get(rig.config);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]["id"], "r2");
    EXPECT_EQ(stored[2]["id"], "old");

    // The same ids again in a later poll: nothing new, no capsule.
    rig.drop_capsules();
    w->receive_notifications(json::array({note("r1", "About the timer"), note("r2", "Hello")}));
    EXPECT_TRUE(rig.capsule_texts().empty());
    EXPECT_EQ(settings::notifications_inbox.get(rig.config).size(), 3u);

    // The capsule's button runs the action and marks that one read.
    w->receive_notifications(
        json::array({note("r3", "Mail us", "", {{"action_url", "mailto:hi@orvane.example?subject=Sorted out"}})}));
    ASSERT_EQ(rig.ui.capsules.size(), 1u);
    ASSERT_TRUE(rig.ui.capsules[0].second.on_action);
    rig.ui.capsules[0].second.on_action();
    ASSERT_EQ(rig.ui.opened_links.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(rig.ui.opened_links[0])).query(QUrl::FullyDecoded),
              QStringLiteral("subject=Sorted out"));
    EXPECT_EQ(bell->text(), QStringLiteral(" 2"));
    EXPECT_TRUE(get_bool(settings::notifications_inbox.get(rig.config)[0], "read"));

    // The bell opens the popover under it; closing it marks everything read.
    rig.drop_capsules();
    bell->click();
    QPointer<NotificationsPopover> pop = w->notifications_popover();
    ASSERT_TRUE(pop);
    EXPECT_TRUE(pop->isVisible());
    const QPoint bell_bottom_right = bell->mapToGlobal(QPoint(bell->width(), bell->height()));
    EXPECT_EQ(pop->x() + pop->width() - SHADOW_PAD, bell_bottom_right.x());
    EXPECT_EQ(pop->action_buttons().size(), 4u);
    pop->close();
    QApplication::processEvents();
    EXPECT_EQ(bell->text(), QString());
    EXPECT_EQ(bell->toolTip(), QStringLiteral("Messages from Orvane: replies and announcements."));
    for (const json& e : settings::notifications_inbox.get(rig.config)) EXPECT_TRUE(get_bool(e, "read"));
}

TEST(MessagesInTheWindow, AFeedbackLinkOpensTheFormFilledIn) {
    WindowRig rig;
    auto w = rig.make();
    w->receive_notifications(json::array({note(
        "fb", "How was your week?", "Tell me",
        {{"action_url", "orvane://feedback?subject=Loved%20it&category=Praise"}, {"action_label", "Tell Quennet"}})}));
    rig.drop_capsules();
    QPointer<NotificationsPopover> pop = w->open_notifications_inbox();
    ASSERT_TRUE(pop);
    ASSERT_EQ(pop->action_buttons().size(), 1u);
    QString text, kind;
    bool popover_gone_first = false;
    rig.ui.dialog_with = [&](QDialog& dialog) {
        auto* form = qobject_cast<feedback::FeedbackDialog*>(&dialog);
        if (!form) return static_cast<int>(QDialog::Rejected);
        text = form->message_box()->toPlainText();
        kind = form->category();
        popover_gone_first = !pop || !pop->isVisible();
        return static_cast<int>(QDialog::Rejected);
    };
    pop->action_buttons()[0]->click();
    EXPECT_EQ(rig.ui.dialogs.size(), 1u);
    EXPECT_EQ(text, QStringLiteral("Loved it\n\n"));
    EXPECT_EQ(kind, QStringLiteral("praise"));
    EXPECT_TRUE(popover_gone_first);
    EXPECT_TRUE(rig.ui.opened_links.empty());
    EXPECT_EQ(w->notif_unread_count(), 0);
    // The vetting runs again for a row's action: a stored address that is not
    // allowed does nothing.
    w->run_notification_action(json{{"id", "fb"}, {"action_url", "file:///etc/passwd"}});
    EXPECT_TRUE(rig.ui.opened_links.empty());
}

TEST(MessagesInTheWindow, APollAcknowledgesOnlyAfterTheInboxStoredIt) {
    WindowRig rig;
    rig.sign_in();
    test::LogWatch log;
    rig.fake.add_direct("sam@example.org",
                        json{{"id", "d1"}, {"key", "k1"}, {"title", "Re: your note"}, {"body", "Private reply words"}});
    rig.fake.add_broadcast(json{{"id", "b1"}, {"title", "Announcement title"}}, 1234);
    // The acknowledgement is held at the server: by then the inbox has it stored.
    FakeBackend::Reply held = FakeBackend::json_reply(200, json{{"ok", true}});
    held.hold = true;
    rig.fake.queue("POST /v1/notifications/ack", held);
    auto w = rig.make();
    w->kick_notifications();
    ASSERT_TRUE(wait_until([&] { return rig.fake.wait_held("POST /v1/notifications/ack", 5); }));
    EXPECT_EQ(settings::notifications_inbox.get(rig.config).size(), 2u);
    rig.fake.release();
    const json ack{{"direct_keys", {"k1"}}, {"broadcast_ts", 1234}};
    EXPECT_EQ(rig.fake.requests("POST /v1/notifications/ack").front().json_body(), ack);
    QApplication::processEvents();
    EXPECT_EQ(w->notif_unread_count(), 2);
    EXPECT_EQ(w->header_parts().notif_btn->text(), QStringLiteral(" 2"));
    EXPECT_EQ(rig.capsule_texts().size(), 2u);

    // That answer was scripted, so the server kept everything and sends it
    // again: nothing pops up twice, and the keys go back once more.
    rig.drop_capsules();
    w->kick_notifications();
    ASSERT_TRUE(wait_until([&] { return rig.fake.count("POST /v1/notifications/ack") == 2; }));
    EXPECT_EQ(rig.fake.requests("POST /v1/notifications/ack").back().json_body(), ack);
    QApplication::processEvents();
    EXPECT_TRUE(rig.capsule_texts().empty());
    EXPECT_EQ(settings::notifications_inbox.get(rig.config).size(), 2u);
    // Now the server forgot them: the next poll brings nothing and acks nothing.
    ASSERT_TRUE(wait_until([&] { return rig.fake.broadcast_marker("sam@example.org") == 1234; }));
    w->kick_notifications();
    ASSERT_TRUE(wait_until([&] { return rig.fake.count("GET /v1/notifications") == 3; }));
    QTest::qWait(200);
    EXPECT_EQ(rig.fake.count("POST /v1/notifications/ack"), 2);
    EXPECT_EQ(log.line_with("Private reply"), "");
    EXPECT_EQ(log.line_with("Re: your note"), "");

    // The polls' timers: the first in 40 s, then every five minutes.
    w->start_outreach_polls();
    ASSERT_NE(w->outreach_polls(), nullptr);
    EXPECT_EQ(w->outreach_polls()->first_message_timer()->interval(), 40000);
    EXPECT_TRUE(w->outreach_polls()->first_message_timer()->isSingleShot());
    EXPECT_EQ(w->outreach_polls()->shared_timer()->interval(), 300000);
    EXPECT_FALSE(w->outreach_polls()->shared_timer()->isSingleShot());
}

TEST(MessagesInTheWindow, WithoutASessionNoPollReachesTheServer) {
    WindowRig rig;
    auto w = rig.make();
    w->kick_notifications();
    QTest::qWait(400);
    EXPECT_EQ(rig.fake.count("GET /v1/notifications"), 0);
}

// The poll's own thread: its name, the hand-over to the GUI thread, and a
// delivery that fails acknowledging nothing.
TEST(MessagePollThread, ADeliveryThatFailsAcknowledgesNothing) {
    WindowRig rig;
    rig.sign_in();
    test::LogWatch log;
    rig.fake.add_direct("sam@example.org", json{{"id", "d1"}, {"key", "k1"}, {"title", "T"}});
    struct Seen {
        std::mutex mu;
        QString poll_thread;
        bool on_gui = false;
    };
    auto seen = std::make_shared<Seen>();
    QObject context;
    MessagePollServices s;
    s.config = &rig.config;
    s.run_on_gui = [seen, &context](std::function<void()> fn) {
        {
            std::lock_guard lock(seen->mu);
            seen->poll_thread = QThread::currentThread()->objectName();
        }
        orvane::queue_on(&context, std::move(fn));
    };
    s.receive = [seen](const json&) -> std::set<std::string> {
        seen->on_gui = QThread::currentThread() == qApp->thread();
        throw std::runtime_error("the inbox is broken");
    };
    start_message_poll(s);
    ASSERT_TRUE(wait_until([&] { return log.line_with("receive_notifications failed: ") != ""; }));
    QTest::qWait(300);
    EXPECT_EQ(rig.fake.count("POST /v1/notifications/ack"), 0);
    {
        std::lock_guard lock(seen->mu);
        EXPECT_EQ(seen->poll_thread, QStringLiteral("notif-poll"));
    }
    EXPECT_TRUE(seen->on_gui);

    // A turn on the GUI thread that never comes (the window went first).
    s.run_on_gui = [](std::function<void()>) {};
    s.receive = [](const json&) { return std::set<std::string>{"d1"}; };
    start_message_poll(s);
    ASSERT_TRUE(rig.fake.wait_for("GET /v1/notifications", 2));
    QTest::qWait(300);
    EXPECT_EQ(rig.fake.count("POST /v1/notifications/ack"), 0);
}

}  // namespace
}  // namespace orvane::gui::notifications
