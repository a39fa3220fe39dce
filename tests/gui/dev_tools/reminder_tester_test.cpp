// The reminder detection tester over an engine whose provider is scripted:
// each answer's verdict line, the raw view, and that an empty field makes
// no call.  Each test runs on the tester's own thread and comes back
// through the hop, as in the program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "ai/ai_engine.h"
#include "ai/scripted_provider.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "fakes/test_util.h"
#include "gui/developer/dev_tools/reminder_tester.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace dev_reminder_tester_test {

struct TesterFixture : ::testing::Test {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::shared_ptr<test::ScriptedProvider> provider = std::make_shared<test::ScriptedProvider>();
    std::shared_ptr<ai::AIEngine> engine;
    std::unique_ptr<ReminderTester> tester;

    TesterFixture() {
        ai::EngineOptions o;
        o.vendor_base_url = "http://127.0.0.1:9";
        o.hosted_token = [] { return std::string(); };
        o.cloud_provider = test::ScriptedProvider::into(provider);
        engine = std::make_shared<ai::AIEngine>(config, o);
        ReminderTesterServices s;
        auto e = engine;
        s.detect = [e](const std::string& text) { return e->detect_reminder_in_text(text); };
        // The window's hop is a queued call onto the GUI thread.
        s.run_on_main = [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); };
        tester = std::make_unique<ReminderTester>(std::move(s));
    }

    static std::string local(double t) {
        return local_from_epoch(t).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    }
    static json reminder(double fire_at) {
        return json{{"is_reminder", true},           {"is_travel_aware", false}, {"content", "call mum"},
                    {"fire_at_iso", local(fire_at)}, {"appointment_at_iso", ""}, {"travel_minutes", 0},
                    {"prep_buffer_minutes", 0},      {"confidence", 0.9},        {"interpretation", "at six"}};
    }
    QString run(const QString& text) {
        tester->input()->setText(text);
        tester->test_button()->click();
        EXPECT_TRUE(tester->wait_for_tests(10000));
        return tester->summary()->text();
    }
};

TEST_F(TesterFixture, EmptyInputSaysSoAndMakesNoCall) {
    EXPECT_EQ(tester->summary()->text(), "(no test run yet)");
    EXPECT_EQ(run(QStringLiteral("   \t ")), "Empty input.");
    EXPECT_TRUE(tester->raw()->toPlainText().isEmpty());
    EXPECT_TRUE(provider->calls().empty());
}

TEST_F(TesterFixture, EachAnswerReadsAsItsVerdict) {
    const double now = orvane::now();
    json travel_unreadable = reminder(now + 2 * 3600);
    travel_unreadable["is_travel_aware"] = true;
    travel_unreadable["travel_minutes"] = 30;
    travel_unreadable["prep_buffer_minutes"] = 10;
    travel_unreadable["appointment_at_iso"] = "when the bus comes";
    const struct {
        const char* name;
        json scripted;
        QString summary;
    } cases[] = {
        {"gone by", reminder(now - 7200),
         QStringLiteral(
             "PAST-TIME: Claude detected a reminder but the resolved fire time is already gone.  User-facing "
             "toast: \"That time's already passed \u2014 did you mean tomorrow?\"")},
        {"too far", reminder(now + 40 * 86400.0),
         QStringLiteral("TOO FAR FUTURE: detected but rejected as more than 30 days out.")},
        {"travel with an unreadable time", travel_unreadable,
         QStringLiteral("REGULAR REMINDER: fire at %1").arg(QString::fromStdString(local(now + 2 * 3600)))},
        {"no detection", json(), QStringLiteral("NOT a reminder (Claude returned no detection).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        provider->answer("reminder", c.scripted);
        EXPECT_EQ(run(QStringLiteral("remind me of something")), c.summary);
        const QString raw = tester->raw()->toPlainText();
        if (c.scripted.is_null()) {
            EXPECT_EQ(raw, "(None)");
            continue;
        }
        const json shown = parse_or_discarded(raw.toStdString());
        EXPECT_TRUE(raw.contains(QStringLiteral("\n  \""))) << "indented by two";
        if (std::string(c.name) == "travel with an unreadable time") {
            EXPECT_EQ(shown["travel_minutes"], 0);
            EXPECT_EQ(shown["prep_buffer_minutes"], 0);
        }
    }
    EXPECT_EQ(provider->calls().size(), 4u);
    EXPECT_EQ((*provider->last("reminder"))["text"], "remind me of something") << "the trimmed text goes";
}

TEST_F(TesterFixture, AFailingCallIsAProviderErrorAndTheSummariesFollowTheirKeys) {
    ReminderTesterServices s;
    s.detect = [](const std::string&) -> std::optional<json> { throw std::runtime_error("socket closed"); };
    s.run_on_main = [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); };
    ReminderTester failing(std::move(s));
    failing.input()->setText(QStringLiteral("dentist at 4pm"));
    failing.run_test();
    ASSERT_TRUE(failing.wait_for_tests(5000));
    EXPECT_EQ(failing.summary()->text(), "Provider error: socket closed");
    EXPECT_EQ(failing.raw()->toPlainText(), "socket closed");

    EXPECT_EQ(reminder_summary(json{{"is_reminder", true},
                                    {"is_travel_aware", true},
                                    {"travel_minutes", 30},
                                    {"prep_buffer_minutes", 5},
                                    {"fire_at_iso", "2026-12-15T15:25"}}),
              "TRAVEL-AWARE REMINDER, math: travel=30min, buffer=5min.  Fire at: 2026-12-15T15:25");
    EXPECT_EQ(reminder_summary(json{{"is_reminder", false}}), "Detection returned is_reminder=False.");
}

TEST_F(TesterFixture, TheQuickFillsOnlyFillAndTheRawViewIsFixedWidth) {
    ASSERT_EQ(tester->quick_buttons().size(), 4u);
    tester->quick_buttons()[2]->click();
    EXPECT_EQ(tester->input()->text(), "dentist at 10am today, 30 minutes away");
    EXPECT_TRUE(provider->calls().empty()) << "a quick fill runs nothing";
    EXPECT_TRUE(QFontInfo(tester->raw()->font()).fixedPitch());
    EXPECT_TRUE(tester->raw()->isReadOnly());
    EXPECT_EQ(tester->windowTitle(), "Reminder detection tester");
    EXPECT_EQ(tester->size(), QSize(680, 500));
}

}  // namespace dev_reminder_tester_test
