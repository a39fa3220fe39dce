// The setup wizard's flows offscreen, on a real profile store in a
// temporary folder and a temporary configuration: the name check, every
// way out ending in the one finish, the sign-in against the backend
// stand-in, the sample nudge's hide-and-return and the footer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <memory>

#include "agent/browser_discovery.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/session.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/pretend_system.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/account/auth_dialog.h"
#include "gui/preferences/account/auth_worker.h"
#include "gui/preferences/get_extension/get_extension_dialog.h"
#include "gui/window/onboarding/wizard.h"
#include "gui/nudges/overlay/overlay_window.h"

namespace orvane::gui::onboarding {
namespace {

namespace ob = ::orvane::onboarding;
using Wizard = OnboardingWizardV2;

bool wizard_wait(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        orvane::test::run_events_once();
    }
    return true;
}


int open_cards() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<overlay::OverlayWindow*>(w) && w->isVisible()) ++n;
    return n;
}

class WizardTest : public ::testing::Test {
protected:
    WizardTest()
        : profiles(dir.filePath("profile.json").toStdString()),
          config(dir.filePath("config.json").toStdString(), default_config()) {
        ui.asked = [this](const QString& title, const QString& body) {
            ++asks;
            ask_title = title;
            ask_body = body;
            return name_answer;
        };
    }
    ~WizardTest() override {
        wizard_wait([] { return account::AuthWorker::live() == 0; });
        for (const char* secret : {"Zelda", "lighthouse", "pw-secret-123", "gwen@example.test"})
            EXPECT_EQ(log.line_with(secret), "") << secret;
    }
    std::unique_ptr<Wizard> make(WizardServices services = {}) {
        return std::make_unique<Wizard>(ui, profiles, &config, nullptr, std::move(services));
    }
    json field(const char* name) { return profiles.profile().value(name, json()); }
    // Runs `fn` on the sign-in dialog the wizard runs, shown as its modal run
    // shows it, and answers with how it closed (waiting for it to close).
    void on_auth_dialog(std::function<void(account::AuthDialog&)> fn) {
        ui.dialog_with = [fn](QDialog& dialog) {
            auto* d = qobject_cast<account::AuthDialog*>(&dialog);
            if (!d) return static_cast<int>(QDialog::Rejected);
            d->show();
            fn(*d);
            wizard_wait([d] { return !d->isVisible(); });
            return d->result();
        };
    }
    void click(Wizard& w, const QString& text) {
        QPushButton* b = w.footer_button(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        b->click();
    }

    QTemporaryDir dir;
    test::LogWatch log;
    ai::ProfileStore profiles;
    ConfigManager config;
    int asks = 0;
    QString ask_title, ask_body;
    std::optional<QString> name_answer;
    // The name question answered with `name_answer` each time it is asked.
    struct NamePorts : test::FakeUiPorts {
        std::function<std::optional<QString>(const QString& title, const QString& body)> asked;
        std::optional<QString> prompt(QWidget* parent, const QString& title, const QString& body,
                                      const QString& default_text, const QString& placeholder) override {
            FakeUiPorts::prompt(parent, title, body, default_text, placeholder);
            return asked(title, body);
        }
    } ui;
};

TEST_F(WizardTest, ABlankNameStopsTheEssentialsAndWritesNothing) {
    auto w = make();
    w->show();
    w->show_step(2);
    w->question("current_project")->text_edit()->setPlainText(QStringLiteral("the lighthouse book"));
    click(*w, QStringLiteral("Continue"));
    EXPECT_EQ(w->current_step(), 2);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(Wizard::NAME_TOOLTIP));
    EXPECT_TRUE(w->question("display_name")->line_edit()->hasFocus() || !QApplication::focusWidget());
    EXPECT_EQ(field("computer_goals"), "");
    // With a name the screen is saved and the extras come next.
    w->question("display_name")->line_edit()->setText(QStringLiteral("Zelda"));
    click(*w, QStringLiteral("Continue"));
    EXPECT_EQ(w->current_step(), 3);
    EXPECT_EQ(field("display_name"), "Zelda");
    EXPECT_EQ(field("computer_goals"), "the lighthouse book");
}

TEST_F(WizardTest, EscOnTheGreetingFinishesWithoutTheTour) {
    // A re-run over earlier choices: the screens never seen keep them.
    settings::privacy_mode.set(config, "fully_local");
    settings::cloud_screenshot_analysis_enabled.set(config, false);
    settings::chat_widget_start_time.set(config, "07:30");
    auto w = make();
    QSignalSpy done(w.get(), &Wizard::completed);
    QSignalSpy tour(w.get(), &Wizard::tour_requested);
    w->show();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(ask_title, "One last thing");
    EXPECT_EQ(ask_body, "What should Orvane call you?  Just a first name is plenty.");
    EXPECT_TRUE(profiles.is_onboarded());
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toString(), "");
    ASSERT_EQ(tour.count(), 1);
    EXPECT_FALSE(tour.at(0).at(0).toBool());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(settings::privacy_mode.get(config), "fully_local");
    EXPECT_FALSE(settings::cloud_screenshot_analysis_enabled.get(config));
    EXPECT_EQ(settings::chat_widget_start_time.get(config), "07:30");
    // A second close of a finished wizard finishes nothing again.
    w->reject();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(asks, 1);
}

TEST_F(WizardTest, TheNameAskedAtTheFinishIsSavedTrimmed) {
    name_answer = QStringLiteral("  Zelda ");
    auto w = make();
    w->show();
    w->show_step(2);
    click(*w, QStringLiteral("Skip rest of setup"));
    EXPECT_EQ(w->current_step(), w->day_screen_index());
    EXPECT_EQ(asks, 0);
    w->show_step(w->final_screen_index());
    click(*w, QStringLiteral("Just take me in"));
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(field("display_name"), "Zelda");
    // A stored name is not asked for again on a later run.
    auto again = make();
    again->reject();
    EXPECT_EQ(asks, 1);
}

// The last screen says the answers were saved only when there were any.
TEST_F(WizardTest, TheLastScreenSaysSavedOnlyWhenSomethingWasAnswered) {
    const auto final_text = [](Wizard& w) {
        auto* label = w.findChild<QLabel*>(QStringLiteral("onbFinalText"));
        return label ? label->text() : QString();
    };
    auto skipped = make();
    skipped->show();
    skipped->show_step(2);
    click(*skipped, QStringLiteral("Skip rest of setup"));
    click(*skipped, QStringLiteral("Continue"));
    ASSERT_EQ(skipped->current_step(), skipped->final_screen_index());
    EXPECT_FALSE(final_text(*skipped).contains(QStringLiteral("All your answers were saved")));
    EXPECT_TRUE(final_text(*skipped).contains(QStringLiteral("nothing to save")));

    auto answered = make();
    answered->show();
    answered->show_step(2);
    answered->question("display_name")->line_edit()->setText(QStringLiteral("Zelda"));
    click(*answered, QStringLiteral("Skip rest of setup"));
    click(*answered, QStringLiteral("Continue"));
    EXPECT_TRUE(final_text(*answered).contains(QStringLiteral("All your answers were saved")));
}

TEST_F(WizardTest, SignInCancelledGoesToHowADayWorks) {
    test::FakeBackend fake;
    config.set({"zuveve_backend_url"}, fake.base_url());
    auto w = make();
    w->show();
    w->show_step(1);
    on_auth_dialog([](account::AuthDialog& d) { d.cancel_button()->click(); });
    w->signin_button()->click();
    EXPECT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(w->current_step(), w->day_screen_index());
    click(*w, QStringLiteral("Back"));
    EXPECT_EQ(w->current_step(), w->day_screen_index() - 1);
    EXPECT_FALSE(load_session(config).has_value());
}

TEST_F(WizardTest, SignInSavesTheSessionAndChoosesHostedMode) {
    test::FakeBackend fake;
    fake.add_account("gwen@example.test", "pw-secret-123");
    config.set({"zuveve_backend_url"}, fake.base_url() + "/");
    settings::auth_mode.set(config, "personal_key");
    auto w = make();
    w->show();
    w->show_step(1);
    on_auth_dialog([](account::AuthDialog& d) {
        d.signin_email()->setText(QStringLiteral("gwen@example.test"));
        d.signin_password()->setText(QStringLiteral("pw-secret-123"));
        d.sign_in();
    });
    w->signin_button()->click();
    EXPECT_EQ(w->current_step(), w->day_screen_index());
    const auto session = load_session(config);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->first, "gwen@example.test");
    EXPECT_FALSE(session->second.empty());
    EXPECT_EQ(settings::auth_mode.get(config), "hosted");
}

TEST_F(WizardTest, TheSampleNudgeHidesTheWizardAndBringsItBack) {
    auto w = make();
    w->show();
    w->show_step(w->final_screen_index());
    click(*w, QStringLiteral("See a nudge in action"));
    ASSERT_NE(w->sample_card(), nullptr);
    EXPECT_FALSE(w->isVisible());
    // Pressed again (through the footer of the hidden wizard): still one card.
    w->show_sample_nudge();
    EXPECT_EQ(open_cards(), 1);
    auto* card = qobject_cast<overlay::OverlayWindow*>(w->sample_card());
    ASSERT_NE(card, nullptr);
    card->answer(QStringLiteral("ack"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->current_step(), w->final_screen_index());
    EXPECT_EQ(w->sample_card(), nullptr);
    EXPECT_TRUE(wizard_wait([] { return open_cards() == 0; }));

    // Finishing with the card open closes it, and the wizard stays closed.
    QSignalSpy done(w.get(), &Wizard::completed);
    w->show_sample_nudge();
    QPointer<QWidget> second = w->sample_card();
    ASSERT_TRUE(second);
    name_answer = QStringLiteral("Zelda");
    w->finish(false);
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(wizard_wait([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return second.isNull();
    }));
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WizardTest, CompletedHandlersReadTheTourChoice) {
    struct Case {
        const char* name;
        std::function<void(Wizard&)> end;
        bool tour;
    };
    const Case cases[] = {
        {"Show me around", [this](Wizard& w) { click(w, QStringLiteral("Show me around")); }, true},
        {"Just take me in", [this](Wizard& w) { click(w, QStringLiteral("Just take me in")); }, false},
        {"the close button", [](Wizard& w) { w.close(); }, false},
    };
    name_answer = QStringLiteral("Zelda");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profiles.reset_onboarding();
        auto w = make();
        w->show();
        w->show_step(w->final_screen_index());
        std::optional<bool> read;
        QString text;
        QObject::connect(w.get(), &Wizard::completed, [&, wp = w.get()](const QString& t) {
            read = wp->tour_choice();
            text = t;
        });
        w->question("current_project")->text_edit()->setPlainText(QStringLiteral("  the lighthouse book \n"));
        c.end(*w);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.tour);
        EXPECT_EQ(text, "the lighthouse book");
        EXPECT_TRUE(profiles.is_onboarded());
    }
}

TEST_F(WizardTest, ProgressFooterAndDayBlocks) {
    auto w = make();
    EXPECT_EQ(w->screen_count(), 6);
    EXPECT_EQ(w->day_screen_index(), 4);
    EXPECT_EQ(w->windowTitle(), "Welcome to Orvane");
    EXPECT_EQ(w->progress()->value(), 0);
    EXPECT_NE(w->footer_button(QStringLiteral("Continue")), nullptr);
    w->show_step(2);
    EXPECT_NE(w->footer_button(QStringLiteral("Continue")), nullptr);
    EXPECT_NE(w->footer_button(QStringLiteral("Skip rest of setup")), nullptr);
    w->show_step(3);
    EXPECT_NE(w->footer_button(QStringLiteral("Save & finish")), nullptr);
    EXPECT_EQ(w->footer_button(QStringLiteral("Continue")), nullptr);
    w->show_step(99);
    EXPECT_EQ(w->progress()->value(), 5);
    std::vector<QString> texts;
    for (QPushButton* b : w->footer_buttons()) texts.push_back(b->text());
    EXPECT_EQ(texts, (std::vector<QString>{"Back", "See a nudge in action", "Show me around", "Just take me in"}));
    const auto blocks = w->day_blocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].first, "Your day is a list.");
    EXPECT_EQ(blocks[3].first, "Dictation types what you say.");
    EXPECT_TRUE(blocks[3].second.startsWith(QStringLiteral("In any app, tap Ctrl + Shift + Super and talk")))
        << blocks[3].second.toStdString();
    // Without a configuration the chord is the default one too.
    Wizard preview(ui, profiles, nullptr);
    EXPECT_EQ(preview.day_blocks()[3].second, blocks[3].second);
    // The Claude app is on this computer here, on this PC on Windows.
    EXPECT_EQ(blocks[2].second, QStringLiteral("If you use the Claude app on this computer, connect it in Settings, "
                                               "About and advanced, and ask it to plan your week.  Nothing changes "
                                               "until you say yes."));
    {
        ::orvane::test::PretendWindows windows(true);
        EXPECT_TRUE(w->day_blocks()[2].second.startsWith(QStringLiteral("If you use the Claude app on this PC,")));
    }
}

TEST_F(WizardTest, AScreenKeyWithoutARecordChangesNothing) {
    WizardServices services;
    services.screens = ob::SCREENS;
    services.screens[0].questions.insert(services.screens[0].questions.begin() + 2, "no_such_question");
    auto with_stray = make(std::move(services));
    auto plain = make();
    EXPECT_EQ(with_stray->question_keys(), plain->question_keys());
    EXPECT_EQ(plain->question_keys().size(), 24u);
}

TEST_F(WizardTest, TheExtensionOfferShowsOnlyWithAStorePageAndOpensThePicker) {
    {
        agent::browser_discovery::ScopedBuiltinStoreUrl none("");
        EXPECT_EQ(make()->extension_button(), nullptr);
        // The person's own store page is enough.
        config.set({"settings", agent::browser_discovery::STORE_URL_SETTING}, "https://store.example/orvane");
        EXPECT_NE(make()->extension_button(), nullptr);
        config.set({"settings", agent::browser_discovery::STORE_URL_SETTING}, "");
    }
    agent::browser_discovery::ScopedBuiltinStoreUrl built_in("https://store.example/built-in");
    auto w = make();
    ASSERT_NE(w->extension_button(), nullptr);
    // The button opens the browser picker over the wizard, not a page.
    QWidget* parent = nullptr;
    int pickers = 0;
    ui.dialog_with = [&](QDialog& dialog) {
        if (auto* picker = qobject_cast<get_extension::GetExtensionDialog*>(&dialog)) {
            ++pickers;
            parent = picker->parentWidget();
        }
        return static_cast<int>(QDialog::Rejected);
    };
    w->extension_button()->click();
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(parent, w.get());
    EXPECT_TRUE(ui.opened_links.empty());
}

}  // namespace
}  // namespace orvane::gui::onboarding
