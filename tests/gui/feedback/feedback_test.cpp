// The feedback form offscreen against the backend stand-in: starting it part
// way, what Send refuses, what it posts, how failures read, the thank-you
// in place, the stars and the review places, a form closed while its post
// is in flight; the first-launch note's once-per-install rule; and the form
// reached from the main window's header.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/account_settings.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/feedback_client.h"
#include "core/feedback_welcome_settings.h"
#include "core/rating_capsule.h"
#include "core/review_ask.h"
#include "core/session.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/preferences/feedback/feedback_welcome.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/theme/motion.h"
#include "orvane_version.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/fake/fake_os_version.h"

namespace orvane::gui::feedback {
namespace {

using test::FakeBackend;

constexpr char kRoute[] = "POST /v1/feedback";

bool wait_until(const std::function<bool()>& pred, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        orvane::test::run_events_once();
    }
    return true;
}

FeedbackSetup setup_for(const std::string& base) {
    FeedbackSetup s;
    s.base_url = base;
    s.account_id = "profile-7";
    s.app_version = "9.8.7";
    return s;
}

// The footer's buttons a person can see, by their words.
QStringList visible_footer(const FeedbackDialog& form) {
    QStringList words;
    for (QPushButton* b : {form.review_button(), form.cancel_button(), form.send_button()})
        if (b->isVisibleTo(const_cast<FeedbackDialog*>(&form))) words << b->text();
    return words;
}

TEST(FeedbackForm, StartsPartWayFromASubjectAndAKind) {
    orvane::test::FakeUiPorts ui;
    struct Case {
        const char* subject;
        const char* kind;
        const char* want_text;
        const char* want_kind;
    };
    const Case cases[] = {
        {"Loved it", "BUG", "Loved it\n\n", "bug"},
        {"  Loved it  ", " Praise ", "Loved it\n\n", "praise"},
        {"An idea", "feature", "An idea\n\n", "feature"},
        {"What is this?", "question", "What is this?\n\n", "other"},
        {"   ", "", "", "other"},
        {"", "praise", "", "praise"},
    };
    for (const Case& c : cases) {
        FeedbackSetup s = setup_for("https://backend.example.test");
        s.subject = QString::fromUtf8(c.subject);
        s.kind = QString::fromUtf8(c.kind);
        FeedbackDialog form(ui, std::move(s));
        EXPECT_EQ(form.message_box()->toPlainText(), QString::fromUtf8(c.want_text)) << c.subject;
        EXPECT_EQ(form.category(), QString::fromUtf8(c.want_kind)) << c.kind;
        EXPECT_TRUE(form.kind_button(QString::fromUtf8(c.want_kind))->isChecked());
        EXPECT_EQ(form.message_box()->textCursor().position(), form.message_box()->toPlainText().size()) << c.subject;
    }
    // A later prefill with an unknown kind keeps the choice made.
    FeedbackDialog form(ui, setup_for("https://backend.example.test"));
    form.kind_button(QStringLiteral("feature"))->setChecked(true);
    form.prefill({}, QStringLiteral("survey"));
    EXPECT_EQ(form.category(), QStringLiteral("feature"));
    // The four kinds in order, "Not sure" checked at the start.
    QStringList labels;
    for (const auto& [key, text] : KINDS) labels << form.kind_button(QString::fromLatin1(key))->text();
    EXPECT_EQ(labels, (QStringList{"Bug", "Idea", "Praise", "Not sure"}));
    EXPECT_TRUE(FeedbackDialog(ui, setup_for("x")).kind_button(QStringLiteral("other"))->isChecked());
}

TEST(FeedbackForm, RefusesBlanksAndAMissingBackendWithoutSending) {
    orvane::test::FakeUiPorts ui;
    os::fake::ScopedFakePlatform fp;
    FakeBackend fake;
    {
        FeedbackDialog form(ui, setup_for(fake.base_url()));
        form.message_box()->setPlainText(QStringLiteral(" \n\t  \n"));
        form.send();
        EXPECT_EQ(form.status_text(), QString::fromLatin1(NOTHING_IN_THE_BOX));
        EXPECT_EQ(form.focusWidget(), form.message_box());
        EXPECT_FALSE(form.sending());
        EXPECT_TRUE(form.send_button()->isEnabled());
    }
    for (const char* base : {"", "   "}) {
        FeedbackDialog form(ui, setup_for(base));
        form.message_box()->setPlainText(QStringLiteral("It froze"));
        form.send();
        EXPECT_EQ(form.status_text(), QString::fromLatin1(NO_BACKEND));
        EXPECT_FALSE(form.sending());
    }
    QApplication::processEvents();
    EXPECT_EQ(fake.count(kRoute), 0);
    EXPECT_EQ(FeedbackWorker::live(), 0);
}

TEST(FeedbackForm, PostsAllSixFieldsWithoutASessionAndThanksInPlace) {
    orvane::test::FakeUiPorts ui;
    os::fake::ScopedFakePlatform fp;
    os::fake::ScopedOsVersion version({.name = "Linux", .release = "6.1.0-test", .build = 0, .major = 0});
    FakeBackend fake;
    test::LogWatch log;
    struct Case {
        const char* email;
        const char* kind;
        const char* want_email;
        const char* want_kind;
    };
    const Case cases[] = {
        {"", "feature", "", "feature"},
        {"  reply@example.org ", "other", "reply@example.org", "other"},
    };
    int sent = 0;
    for (const Case& c : cases) {
        FeedbackDialog form(ui, setup_for(fake.base_url() + "/"));
        form.show();
        form.message_box()->setPlainText(QStringLiteral("  The timer skipped a minute \n"));
        form.email_field()->setText(QString::fromUtf8(c.email));
        form.kind_button(QString::fromUtf8(c.kind))->setChecked(true);
        form.send();
        EXPECT_TRUE(form.sending());
        ASSERT_TRUE(wait_until([&] { return form.thanked(); })) << form.status_text().toStdString();
        ++sent;

        const auto requests = fake.requests(kRoute);
        ASSERT_EQ(static_cast<int>(requests.size()), sent);
        const FakeBackend::Recorded& r = requests.back();
        EXPECT_EQ(r.json_body(), (json{{"category", c.want_kind},
                                       {"message", "The timer skipped a minute"},
                                       {"email", c.want_email},
                                       {"account_id", "profile-7"},
                                       {"app_version", "9.8.7"},
                                       {"os", "Linux 6.1.0-test"}}));
        EXPECT_FALSE(r.has_header("x-session-token"));
        EXPECT_FALSE(r.has_header("authorization"));
        EXPECT_EQ(r.header("user-agent"), "Orvane/1");
        EXPECT_EQ(r.header("content-type"), "application/json");

        // The thank-you in place: the stars and the review stay.
        EXPECT_EQ(form.title_label()->text(), QString::fromLatin1(SENT_TITLE));
        EXPECT_EQ(visible_footer(form), (QStringList{"Leave a review", "Close"}));
        EXPECT_TRUE(form.cancel_button()->isDefault());
        EXPECT_TRUE(form.star_pill()->isVisible());
        EXPECT_FALSE(form.message_box()->isVisible());
        EXPECT_FALSE(form.email_field()->isVisible());
        EXPECT_FALSE(form.kind_button(QStringLiteral("bug"))->isVisible());
        const auto titles = form.findChildren<QLabel*>(QStringLiteral("fbThanksTitle"));
        ASSERT_EQ(titles.size(), 1);
        EXPECT_TRUE(titles.front()->isVisible());
        EXPECT_EQ(titles.front()->text(), QString::fromLatin1(THANKS_TITLE));
        EXPECT_EQ(form.shimmer(), nullptr);
        // Close ends it.
        form.cancel_button()->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // The person's words and address never reach the log.
    EXPECT_EQ(log.line_with("timer skipped"), "");
    EXPECT_EQ(log.line_with("reply@example.org"), "");
}

TEST(FeedbackForm, AFailureSaysWhyAndKeepsEverythingTyped) {
    orvane::test::FakeUiPorts ui;
    os::fake::ScopedFakePlatform fp;
    FakeBackend fake;
    struct Case {
        const char* name;
        FakeBackend::Reply reply;
        QString reported;  // what friendly_error is given
        bool reaches_server;
        std::string base;  // empty: the stand-in
    };
    const std::vector<Case> cases = {
        {"500 with the server's message",
         FakeBackend::json_reply(500, FakeBackend::error_body("internal", "The inbox is resting")),
         QStringLiteral("The inbox is resting"), true, ""},
        {"502 with a page of HTML", FakeBackend::raw_reply(502, "<html><body>Bad gateway</body></html>"),
         QStringLiteral("HTTP 502"), true, ""},
        {"400 whose error has no message", FakeBackend::json_reply(400, json{{"error", json{{"code", "x"}}}}),
         QStringLiteral("HTTP 400"), true, ""},
        {"plain http to another machine is never sent", {}, QStringLiteral("The Orvane server's address must start with https://."),
         false, "http://feedback.example.invalid"},
    };
    for (const Case& c : cases) {
        if (c.reaches_server) fake.queue(kRoute, c.reply);
        const int before = fake.count(kRoute);
        FeedbackDialog form(ui, setup_for(c.base.empty() ? fake.base_url() : c.base));
        form.message_box()->setPlainText(QStringLiteral("Keep me"));
        form.email_field()->setText(QStringLiteral("me@example.org"));
        form.kind_button(QStringLiteral("bug"))->setChecked(true);
        form.send();
        ASSERT_TRUE(wait_until([&] { return !form.sending(); })) << c.name;
        EXPECT_EQ(fake.count(kRoute) - before, c.reaches_server ? 1 : 0) << c.name;
        EXPECT_EQ(form.status_text(), friendly_error(c.reported, QStringLiteral("send")) + QStringLiteral("  ") +
                                          QString::fromLatin1(STILL_HERE))
            << c.name;
        EXPECT_FALSE(form.thanked());
        EXPECT_EQ(form.title_label()->text(), QString::fromLatin1(TITLE));
        EXPECT_EQ(form.message_box()->toPlainText(), QStringLiteral("Keep me")) << c.name;
        EXPECT_EQ(form.email_field()->text(), QStringLiteral("me@example.org"));
        EXPECT_EQ(form.category(), QStringLiteral("bug"));
        EXPECT_TRUE(form.send_button()->isEnabled());
        EXPECT_EQ(form.shimmer(), nullptr);
    }
    // A bad gateway reads as the servers being out of reach, and sending
    // feedback pauses no nudge.
    EXPECT_EQ(friendly_error(QStringLiteral("HTTP 502"), QStringLiteral("send")), QString::fromUtf8(kServersOutage));
}

TEST(FeedbackForm, WhileSendingOneShimmerAndNoSecondPost) {
    orvane::test::FakeUiPorts ui;
    os::fake::ScopedFakePlatform fp;
    FakeBackend fake;
    FakeBackend::Reply held = FakeBackend::json_reply(200, json{{"ok", true}});
    held.hold = true;
    fake.queue(kRoute, held);
    FeedbackDialog form(ui, setup_for(fake.base_url()));
    form.message_box()->setPlainText(QStringLiteral("Once"));
    form.send();
    ASSERT_TRUE(fake.wait_held(kRoute));
    EXPECT_FALSE(form.send_button()->isEnabled());
    EXPECT_EQ(form.status_text(), QString::fromUtf8(SENDING));
    ASSERT_NE(form.shimmer(), nullptr);
    EXPECT_EQ(form.shimmer()->size(), QSize(SHIMMER_W, SHIMMER_H));
    form.send();  // a second press while one is on its way
    EXPECT_EQ(form.findChildren<theme::motion::LoadingShimmer*>().size(), 1);
    fake.release();
    ASSERT_TRUE(wait_until([&] { return form.thanked(); }));
    EXPECT_EQ(fake.count(kRoute), 1);
}

// The form is gone before its post comes back: the post still reaches the
// server, and nothing touches the form afterwards (AddressSanitizer would
// see it).
TEST(FeedbackForm, APostInFlightOutlivesTheForm) {
    orvane::test::FakeUiPorts ui;
    // The posts of the tests before this one (same process) wind down on their own.
    ASSERT_TRUE(wait_until([] { return FeedbackWorker::live() == 0; }));
    os::fake::ScopedFakePlatform fp;
    FakeBackend fake;
    FakeBackend::Reply held = FakeBackend::json_reply(500, FakeBackend::error_body("slow", "Took too long"));
    held.hold = true;
    fake.queue(kRoute, held);
    auto form = std::make_unique<FeedbackDialog>(ui, setup_for(fake.base_url()));
    form->show();
    form->message_box()->setPlainText(QStringLiteral("Sent as the form closes"));
    form->send();
    ASSERT_TRUE(fake.wait_held(kRoute));
    form->reject();
    form.reset();
    EXPECT_EQ(FeedbackWorker::live(), 1);
    fake.release();
    ASSERT_TRUE(wait_until([] { return FeedbackWorker::live() == 0; }));
    ASSERT_EQ(fake.count(kRoute), 1);
    EXPECT_EQ(get_str(fake.requests(kRoute).front().json_body(), "message"), "Sent as the form closes");
    QApplication::processEvents();
}

TEST(FeedbackForm, ReviewPlacesPutAnotherListingFirstUnderItsHost) {
    orvane::test::FakeUiPorts ui;
    const std::vector<Place> defaults = review_ask::default_review_places();
    ASSERT_EQ(defaults.size(), 2u);
    const std::string elsewhere = "https://www.producthunt.com/products/orvane";
    struct Case {
        std::string address;
        std::vector<Place> want;
    };
    const std::vector<Case> cases = {
        {"", defaults},
        {"   ", defaults},
        {review_ask::EXTENSION_STORE_URL, defaults},
        {" " + std::string(review_ask::EXTENSION_STORE_URL) + " ", defaults},
        {review_ask::default_listing_url(), defaults},
        {"  " + elsewhere + "  ", {{"www.producthunt.com", elsewhere}, defaults[0], defaults[1]}},
    };
    for (const Case& c : cases) EXPECT_EQ(places_for(c.address), c.want) << c.address;

    // The menu lists them under the button; a choice opens it, and the form stays.
    FeedbackSetup s = setup_for("https://backend.example.test");
    s.review_address = elsewhere;
    FeedbackDialog form(ui, std::move(s));
    form.show();
    form.review_button()->click();
    ASSERT_NE(form.review_menu(), nullptr);
    QStringList labels;
    for (QAction* a : form.review_menu()->actions()) labels << a->text();
    EXPECT_EQ(labels, (QStringList{"www.producthunt.com", "AlternativeTo", "Chrome Web Store"}));
    form.review_menu()->actions().at(1)->trigger();
    EXPECT_EQ(ui.opened_links, std::vector<std::string>{review_ask::default_listing_url()});
    EXPECT_TRUE(form.isVisible());
}

TEST(FeedbackForm, StarsSendThroughTheRatingPopup) {
    orvane::test::FakeUiPorts ui;
    std::mutex mu;
    std::vector<std::tuple<int, std::string, bool>> sends;
    std::vector<int> taken;
    FeedbackSetup s = setup_for("https://backend.example.test");
    s.rating_sender = [&](int rating, const std::string& note, bool publish) -> std::optional<json> {
        std::lock_guard lock(mu);
        sends.emplace_back(rating, note, publish);
        return json{{"ok", true}};
    };
    s.on_rated = [&](int rating) { taken.push_back(rating); };
    FeedbackDialog form(ui, std::move(s));
    form.show();
    rating::StarRow* stars = form.star_pill()->stars;
    const int star = stars->star_px() + stars->gap();
    QTest::mouseMove(stars, QPoint(3 * star + 2, stars->height() / 2));
    QTest::mouseClick(stars, Qt::LeftButton, {}, QPoint(3 * star + 2, stars->height() / 2));
    ASSERT_NE(form.rating_popup(), nullptr);
    EXPECT_TRUE(form.rating_popup()->isVisible());
    EXPECT_EQ(form.star_pill()->stars->rating(), 4);
    ASSERT_TRUE(wait_until([&] { return !taken.empty(); }));
    EXPECT_EQ(taken, std::vector<int>{4});
    {
        std::lock_guard lock(mu);
        ASSERT_EQ(sends.size(), 1u);
        EXPECT_EQ(sends[0], std::make_tuple(4, std::string(), false));
    }
    // The popup's own stars move the form's too.
    form.rating_popup()->form->choose(2);
    EXPECT_EQ(form.star_pill()->stars->rating(), 2);
    ASSERT_TRUE(wait_until([&] { return taken.size() == 2; }));
}

// ------------------------------------------------------------ the first-launch note

struct NoteRig {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    int shown = 0;
    QWidget* parent_seen = reinterpret_cast<QWidget*>(1);
    welcome::Runner runner() {
        return [this](welcome::FeedbackWelcomeDialog& note) {
            ++shown;
            parent_seen = note.parentWidget();
            note.show();
            note.ok_button()->click();
        };
    }
};

TEST(FeedbackWelcome, ShowsOncePerInstallAndForcedShowingsStampNothing) {
    NoteRig rig;
    EXPECT_FALSE(welcome::already_shown(rig.config));
    EXPECT_FALSE(welcome::maybe_show(nullptr, &rig.config, false, false, rig.runner()));  // not a fresh install
    EXPECT_EQ(rig.shown, 0);
    EXPECT_TRUE(welcome::maybe_show(nullptr, &rig.config, true, false, rig.runner()));
    EXPECT_EQ(rig.shown, 1);
    EXPECT_TRUE(welcome::already_shown(rig.config));
    EXPECT_TRUE(settings::feedback_welcome_shown.get(rig.config));
    // The flag is in the file: the next start does not show it.
    ConfigManager again(rig.dir.file("config.json"), default_config());
    EXPECT_FALSE(welcome::maybe_show(nullptr, &again, true, false, rig.runner()));
    EXPECT_EQ(rig.shown, 1);
    // Forced: shown either way, the flag left as it was.
    for (bool flag : {true, false}) {
        settings::feedback_welcome_shown.set(rig.config, flag);
        EXPECT_TRUE(welcome::maybe_show(nullptr, &rig.config, true, true, rig.runner()));
        EXPECT_EQ(settings::feedback_welcome_shown.get(rig.config), flag);
    }
    EXPECT_EQ(rig.shown, 3);
    welcome::reset(rig.config);
    EXPECT_FALSE(welcome::already_shown(rig.config));
}

TEST(FeedbackWelcome, EveryWayOfClosingCountsAsShown) {
    const std::vector<std::pair<const char*, std::function<void(welcome::FeedbackWelcomeDialog&)>>> ways = {
        {"the button", [](welcome::FeedbackWelcomeDialog& n) { n.ok_button()->click(); }},
        {"the X", [](welcome::FeedbackWelcomeDialog& n) { n.close_btn()->click(); }},
        {"Escape", [](welcome::FeedbackWelcomeDialog& n) { QTest::keyClick(&n, Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : ways) {
        NoteRig rig;
        bool closed = false;
        EXPECT_TRUE(welcome::maybe_show(nullptr, &rig.config, true, false, [&, close = close](welcome::FeedbackWelcomeDialog& n) {
            n.show();
            close(n);
            closed = !n.isVisible();
        })) << name;
        EXPECT_TRUE(closed) << name;
        EXPECT_TRUE(welcome::already_shown(rig.config)) << name;
    }
}

TEST(FeedbackWelcome, FailuresNeverStopAFirstLaunch) {
    {  // The note itself fails: not shown, the flag not set.
        NoteRig rig;
        test::LogWatch log;
        EXPECT_FALSE(welcome::maybe_show(nullptr, &rig.config, true, false, [](welcome::FeedbackWelcomeDialog&) {
            throw std::runtime_error("no screen");
        }));
        EXPECT_FALSE(welcome::already_shown(rig.config));
        EXPECT_NE(log.line_with("feedback welcome failed (std::runtime_error)"), "");
    }
    {  // A state section of another kind is mended by the write: shown once, and the flag kept.
        NoteRig rig;
        rig.config.update([](json& tree) { tree["state"] = "not a mapping"; });
        test::LogWatch log;
        EXPECT_TRUE(welcome::maybe_show(nullptr, &rig.config, true, false, rig.runner()));
        EXPECT_EQ(log.line_with("feedback welcome: could not save the shown flag"), "");
        EXPECT_TRUE(welcome::already_shown(rig.config));
        EXPECT_FALSE(welcome::maybe_show(nullptr, &rig.config, true, false, rig.runner()));
    }
    {  // No configuration at all: not due, nothing raised.
        NoteRig rig;
        EXPECT_FALSE(welcome::maybe_show(nullptr, nullptr, true, false, rig.runner()));
        EXPECT_EQ(rig.shown, 0);
    }
}

// At start the note is opened, not run: the call returns with the note on
// screen and the program's own loop carries it, so a quit is honoured
// while it is up.  What follows it (the wizard) waits for its close.
TEST(FeedbackWelcome, TheStartOpensItWithoutALoopAndGoesOnOnlyOnceItIsClosed) {
    NoteRig rig;
    int went_on = 0;
    const auto then = [&went_on] { ++went_on; };
    EXPECT_EQ(welcome::open_at_start(&rig.config, false, then), nullptr) << "setup finished: no note";
    EXPECT_EQ(went_on, 1);

    QPointer<welcome::FeedbackWelcomeDialog> note = welcome::open_at_start(&rig.config, true, then);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->parentWidget(), nullptr);
    EXPECT_TRUE(note->isModal()) << "nothing comes up over or behind it meanwhile";
    EXPECT_EQ(went_on, 1) << "the wizard waits for the note";
    EXPECT_FALSE(welcome::already_shown(rig.config));
    note->ok_button()->click();
    // An Enter queued behind the first answers the note again before it goes.
    note->accept();
    EXPECT_TRUE(welcome::already_shown(rig.config));
    EXPECT_EQ(went_on, 1) << "on the loop's next turn, which a quit never takes";
    ASSERT_TRUE(QTest::qWaitFor([&] { return went_on == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return note.isNull(); }, 5000)) << "it deletes itself once closed";
    QTest::qWait(50);
    EXPECT_EQ(went_on, 2) << "answered twice, the wizard still opens once";

    EXPECT_EQ(welcome::open_at_start(&rig.config, true, then), nullptr) << "shown once per install";
    EXPECT_EQ(went_on, 3);

    // A quit while it is up destroys it unclosed: nothing stamped, nothing after.
    NoteRig fresh;
    int after_quit = 0;
    QPointer<welcome::FeedbackWelcomeDialog> left = welcome::open_at_start(&fresh.config, true, [&] { ++after_quit; });
    ASSERT_TRUE(left);
    delete left.data();
    EXPECT_EQ(after_quit, 0);
    EXPECT_FALSE(welcome::already_shown(fresh.config));
}

TEST(FeedbackWelcome, TheNoteReadsInOrder) {
    EXPECT_EQ(welcome::copy_lines(),
              (QStringList{"A note from Quennet", "I want ALL of your feedback",
                           "The good and the bad, about anything and everything.", QString::fromUtf8(welcome::BODY),
                           QString::fromUtf8(welcome::BODY_2), "Quennet", "Okay, I'll tell you"}));
    welcome::FeedbackWelcomeDialog note;
    EXPECT_EQ(note.title_label()->text(), QStringLiteral("A note from Quennet"));
    EXPECT_TRUE(note.ok_button()->isDefault());
    EXPECT_FALSE(QString::fromUtf8(welcome::BODY_2).endsWith(QLatin1Char('.')));
}

// ------------------------------------------------------------ from the main window

struct WindowRig {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    FakeBackend fake;
    WindowRig() {
        forget_session_memory();
        settings::zuveve_backend_url.set(config, fake.base_url());
    }
    ~WindowRig() { forget_session_memory(); }
    // The window runs the form through its ports; `on_form` answers it.
    orvane::test::AnsweredDialogs ports;
    std::unique_ptr<dashboard::Dashboard> make() {
        return std::make_unique<dashboard::Dashboard>(ports, orvane::test::bare_frame(), &config, false, dashboard::WindowStores{}, orvane::test::placeholder_pages());
    }
    // Runs `act` on the form the window runs, shown as the modal run would
    // show it, then closes it.
    void on_form(const std::function<void(FeedbackDialog&)>& act, bool* seen) {
        ports.answer = [act, seen](QDialog& dialog) {
            auto* form = qobject_cast<FeedbackDialog*>(&dialog);
            if (!form) return static_cast<int>(QDialog::Rejected);
            *seen = true;
            form->show();
            act(*form);
            form->reject();
            return form->result();
        };
    }
};

TEST(FeedbackFromTheWindow, TheHeaderButtonOpensTheFormUnderItAndItSends) {
    WindowRig rig;
    auto w = rig.make();
    w->resize(1400, 700);
    w->show();
    QApplication::processEvents();
    auto* button = w->header_parts().feedback_btn.data();
    ASSERT_NE(button, nullptr);
    bool seen = false;
    rig.on_form(
        [&](FeedbackDialog& form) {
            EXPECT_EQ(form.parentWidget(), w.get());
            EXPECT_EQ(form.anchor(), button);
            EXPECT_EQ(form.message_box()->toPlainText(), QString());
            form.message_box()->setPlainText(QStringLiteral("From the header"));
            form.send();
            EXPECT_TRUE(wait_until([&] { return form.thanked(); }));
        },
        &seen);
    button->click();
    EXPECT_TRUE(seen);
    ASSERT_EQ(rig.fake.count(kRoute), 1);
    const json body = rig.fake.requests(kRoute).front().json_body();
    EXPECT_EQ(get_str(body, "message"), "From the header");
    EXPECT_EQ(get_str(body, "app_version"), ORVANE_VERSION);
}

TEST(FeedbackFromTheWindow, AMessageLinkStartsTheFormAndARatingThereHidesTheHeaderStars) {
    WindowRig rig;
    rig.fake.add_account("a@example.org", "a long password");
    ASSERT_TRUE(save_session(rig.config, "a@example.org", rig.fake.session_for("a@example.org")));
    auto w = rig.make();
    w->show();
    QApplication::processEvents();
    bool seen = false;
    rig.on_form(
        [&](FeedbackDialog& form) {
            EXPECT_EQ(form.message_box()->toPlainText(), QStringLiteral("Loved it\n\n"));
            EXPECT_EQ(form.category(), QStringLiteral("praise"));
            rating::StarRow* stars = form.star_pill()->stars;
            const QPoint fifth(4 * (stars->star_px() + stars->gap()) + 2, stars->height() / 2);
            QTest::mouseClick(stars, Qt::LeftButton, {}, fifth);
            EXPECT_TRUE(wait_until([&] { return rating_capsule::rated(rig.config) == 5; }));
            if (form.rating_popup()) form.rating_popup()->close();
        },
        &seen);
    w->show_feedback_dialog(QStringLiteral("Loved it"), QStringLiteral("Praise"));
    EXPECT_TRUE(seen);
    ASSERT_EQ(rig.fake.reviews().size(), 1u);
    EXPECT_EQ(rig.fake.reviews().front().value("rating", 0), 5);
    QApplication::processEvents();
    EXPECT_FALSE(w->header_parts().rating_capsule->isVisible());
}

}  // namespace
}  // namespace orvane::gui::feedback
