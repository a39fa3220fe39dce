// The Rhythm and Insights pages over the real rhythm store and the scripted
// engine: what each kind of report draws, Refresh on a worker with the
// stamp written whatever came of it, one pass at a time whoever runs it,
// and the developer line when there is no engine.
#include <QTabWidget>

#include "ai/ai_state.h"
#include "gui/goals_view/older_pages_fixture.h"

namespace orvane::gui {
namespace {

using namespace older_testing;
using looking_back::RhythmPage;

json full_report(bool insights) {
    json r{{"generated_at", 1772700300.0},
           {"window_days", 14},
           {"has_enough_data", true},
           {"peak_focus_hours", json::array({10, 11})},
           {"best_weekday", "Tuesday"},
           {"drift_weekday", "Friday"},
           {"missions_set", 5},
           {"missions_completed", 3},
           {"mission_completion_rate", 0.6},
           {"top_drift_apps", json::array({json::array({"<b>Discord</b>", 12}), json::array({"YouTube", 7})})}};
    if (insights) r["insights"] = json::array({"You focus best <i>before</i> lunch.", "Fridays drift."});
    return r;
}

struct RhythmPageTest : OlderPagesTest {
    QWidget* page = nullptr;
    RhythmPage* rhythm() { return pages_->rhythm_page(); }
    void open() {
        // The developer actions open it with the section's status line.
        page = pages_->make_rhythm_tab(
            [this](const QString& message, bool error) { developer_.toast(*window_, message, error); });
        page->resize(800, 700);
    }
    ~RhythmPageTest() override { delete page; }
    QStringList content() { return texts(rhythm()->content()); }
    double stamp() { return settings::last_rhythm_refresh_at.get(config_); }
};

TEST_F(RhythmPageTest, EachKindOfReportDrawsItsOwnParts) {
    build();
    open();
    // No report: the empty state and nothing else.
    EXPECT_EQ(rhythm()->meta_label()->text(), QStringLiteral("Never refreshed"));
    EXPECT_TRUE(content().contains(QStringLiteral("No rhythm yet")));
    ASSERT_NE(rhythm()->refresh_now_button(), nullptr);

    struct Case {
        const char* name;
        json report;
        bool note, insights, numbers, drift;
    };
    json thin = full_report(true);
    thin["has_enough_data"] = false;
    json no_apps = full_report(false);
    no_apps["top_drift_apps"] = json::array();
    const Case cases[] = {
        {"too little data", thin, true, false, false, false},
        {"no insights", full_report(false), false, false, true, true},
        {"insights", full_report(true), false, true, true, true},
        {"no drift apps", no_apps, false, false, true, false},
    };
    for (const Case& c : cases) {
        rhythm_.replace(RhythmReport::from_json(c.report));  // the store's signal draws again
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList shown = content();
        EXPECT_EQ(shown.contains(QString::fromLatin1(looking_back::kNotEnoughData)), c.note) << c.name;
        EXPECT_EQ(shown.contains(QStringLiteral("Patterns worth knowing")), c.insights) << c.name;
        EXPECT_EQ(shown.contains(QStringLiteral("The numbers")), c.numbers) << c.name;
        EXPECT_EQ(shown.contains(QStringLiteral("When you drift, you go here")), c.drift) << c.name;
        EXPECT_FALSE(shown.contains(QStringLiteral("No rhythm yet"))) << c.name;
        EXPECT_TRUE(rhythm()->meta_label()->text().startsWith(QStringLiteral("Last refreshed "))) << c.name;
    }
    // The last full report: its numbers, and model and app words as plain text.
    rhythm_.replace(RhythmReport::from_json(full_report(true)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList shown = content();
    for (const char* want : {"10am-12pm", "Tuesday", "Friday", "3 of 5 (60%)", "You focus best <i>before</i> lunch.",
                             "  <b>Discord</b>  \u00b7  12 drift events"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(want))) << want;
    for (QLabel* l : rhythm()->content()->findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);
}

TEST_F(RhythmPageTest, RefreshNowStoresAReportFillsThePageAndStamps) {
    build();
    open();
    engine_->answer("rhythm", full_report(true));
    rhythm()->refresh_now_button()->click();
    ASSERT_TRUE(wait_until([&] { return content().contains(QStringLiteral("The numbers")); }));
    EXPECT_TRUE(rhythm_.has_report());
    EXPECT_GT(stamp(), 0);
    ASSERT_TRUE(wait_until([&] { return rhythm()->refresh_button()->isEnabled(); }));
    EXPECT_EQ(rhythm()->refresh_button()->text(), QStringLiteral("Refresh"));
}

TEST_F(RhythmPageTest, OnePassAtATimeAndTheStampWhateverCameOfIt) {
    build();
    open();
    engine_->fail("rhythm", "model down");
    engine_->hold();
    rhythm()->refresh_button()->click();
    ASSERT_TRUE(engine_->wait_for_calls(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(rhythm()->refresh_button()->isEnabled());
    EXPECT_EQ(rhythm()->refresh_button()->text(), QStringLiteral("Refreshing\u2026"));
    EXPECT_FALSE(rhythm()->refresh_now_button()->isEnabled());
    // A second press and the weekly job find the pass running and do nothing.
    rhythm()->refresh_rhythm_now();
    EXPECT_FALSE(RhythmPass(&rhythm_).held());
    engine_->release();
    ASSERT_TRUE(wait_until([&] { return rhythm()->refresh_button()->isEnabled(); }));
    EXPECT_EQ(engine_->calls().size(), 1u);
    EXPECT_EQ(rhythm()->refresh_button()->text(), QStringLiteral("Refresh"));
    // The pass failed: the page keeps what it had, and the stamp is written.
    EXPECT_EQ(rhythm()->meta_label()->text(), QStringLiteral("Never refreshed"));
    EXPECT_GT(stamp(), 0);

    // A pass the weekly job runs disables the buttons too.
    {
        RhythmPass weekly(&rhythm_);
        QCoreApplication::processEvents();
        EXPECT_FALSE(rhythm()->refresh_button()->isEnabled());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(rhythm()->refresh_button()->isEnabled());
}

TEST_F(RhythmPageTest, WithoutAnEngineTheDeveloperLineSaysSoAndNothingRuns) {
    build(false);
    open();
    rhythm()->refresh_button()->click();
    EXPECT_EQ(dev_toasts_, QStringList{QStringLiteral("AI engine not ready")});
    EXPECT_TRUE(engine_->calls().empty());
    EXPECT_EQ(stamp(), 0);
    EXPECT_TRUE(rhythm()->refresh_button()->isEnabled());
}

TEST_F(RhythmPageTest, InsightsHoldsRhythmBesideHistoryAndDeveloperActionsOpenThePages) {
    build();
    std::unique_ptr<QWidget> insights(pages_->make_insights_tab(new QWidget));
    auto* tabs = qobject_cast<QTabWidget*>(insights.get());
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Rhythm"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("History"));
    insights.reset();

    for (const char* name : {presets::kDevOpenRhythm, presets::kDevOpenInsights, presets::kDevOpenRoadmap}) {
        window_->run_dev_action(name);
        QWidget* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("olderPageWindow") && w->isVisible()) shown = w;
        ASSERT_NE(shown, nullptr) << name;
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace orvane::gui
