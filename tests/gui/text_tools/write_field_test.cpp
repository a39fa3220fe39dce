// The write-into-field popups offscreen: the request, the settings panel
// and the preview through working, results, failures and notes; and the
// generate worker over the scripted engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ai/one_shot_worker.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/test_util.h"
#include "gui/anywhere/text_tools/write_field.h"
#include "gui/theme/motion.h"

namespace orvane::gui::text_tools {
namespace {

template <class Pred>
bool wait_for(Pred done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        orvane::test::run_events_once();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

int shimmers(const QWidget* w) {
    int n = 0;
    for (auto* s : w->findChildren<theme::motion::LoadingShimmer*>())
        if (!s->isHidden()) ++n;
    return n;
}

TEST(WriteRequest, SpacesDoNothingAndTheTrimmedRequestIsSentOnce) {
    WriteRequestPopup popup;
    QSignalSpy requested(&popup, &WriteRequestPopup::requested);
    popup.show();
    popup.input()->setText(QStringLiteral("    "));
    QTest::keyClick(popup.input(), Qt::Key_Return);
    EXPECT_EQ(requested.count(), 0);
    EXPECT_TRUE(popup.isVisible());
    popup.input()->setText(QStringLiteral("  a thank-you note  "));
    QTest::keyClick(popup.input(), Qt::Key_Return);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), QStringLiteral("a thank-you note"));
    EXPECT_FALSE(popup.isVisible());
}

TEST(WriteRequest, EscapeCancelsAndTheGearNeedsAConfiguration) {
    WriteRequestPopup popup;
    QSignalSpy cancelled(&popup, &WriteRequestPopup::cancelled);
    popup.show();
    QTest::keyClick(popup.input(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.gear()->toolTip(), QStringLiteral("Settings for this popup"));
    popup.gear()->click();
    EXPECT_EQ(popup.settings_panel(), nullptr);
    EXPECT_EQ(popup.dictation_button(), nullptr);
}

TEST(WriteSettings, TheBoxWritesAutoInsertAtOnceForTheNextRequest) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    WriteRequestPopup popup(&config);
    popup.show_centered();
    popup.gear()->click();
    WritePopupSettings* panel = popup.settings_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->auto_insert_box()->isChecked());
    panel->auto_insert_box()->click();
    EXPECT_TRUE(settings::write_auto_insert.get(config));
    // Saved on the write: a fresh read of the file sees it.
    ConfigManager again(dir.file("config.json"), default_config());
    EXPECT_TRUE(settings::write_auto_insert.get(again));
    panel->done_button()->click();
    EXPECT_FALSE(panel->isVisible());
    popup.gear()->click();  // the same panel again, showing the stored value
    EXPECT_EQ(popup.settings_panel(), panel);
    EXPECT_TRUE(panel->auto_insert_box()->isChecked());
    panel->auto_insert_box()->click();
    EXPECT_FALSE(settings::write_auto_insert.get(config));
}

TEST(WritePreview, ALongLabelShowsItsFirstNinetyBetweenCurlyQuotes) {
    const QString label = QString(90, QLatin1Char('x')) + QString(30, QLatin1Char('y'));
    WritePreviewPopup popup(label);
    EXPECT_EQ(popup.request_label()->text(), QStringLiteral("\u201c") + QString(90, QLatin1Char('x')) + QStringLiteral("\u201d"));
    EXPECT_EQ(popup.request_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(WritePreviewPopup().request_label(), nullptr);
}

TEST(WritePreview, StartsWorkingWithOneShimmerAndResultsSetTheButtons) {
    WritePreviewPopup popup(QStringLiteral("a note"));
    EXPECT_EQ(popup.status()->text(), QStringLiteral("Generating\u2026"));
    EXPECT_EQ(popup.text_box()->placeholderText(), QStringLiteral("Generating\u2026"));
    EXPECT_FALSE(popup.insert_button()->isEnabled());
    EXPECT_FALSE(popup.regenerate_button()->isEnabled());
    EXPECT_EQ(shimmers(&popup), 1);
    popup.set_working();  // a second call adds none
    EXPECT_EQ(shimmers(&popup), 1);

    popup.set_text(QStringLiteral("Dear Sam, thank you."));
    EXPECT_EQ(popup.shimmer(), nullptr);
    EXPECT_EQ(popup.status()->text(), QStringLiteral("Ready."));
    EXPECT_TRUE(popup.text_box()->placeholderText().isEmpty());
    EXPECT_TRUE(popup.insert_button()->isEnabled());
    EXPECT_TRUE(popup.regenerate_button()->isEnabled());

    // Regenerating keeps the text, editable, until the new one replaces it.
    QSignalSpy regen(&popup, &WritePreviewPopup::regenerate_requested);
    popup.regenerate_button()->click();
    EXPECT_EQ(regen.count(), 1);
    popup.set_working();
    EXPECT_EQ(popup.text_box()->toPlainText(), QStringLiteral("Dear Sam, thank you."));
    EXPECT_FALSE(popup.text_box()->isReadOnly());
    EXPECT_FALSE(popup.insert_button()->isEnabled());
    EXPECT_FALSE(popup.regenerate_button()->isEnabled());
    EXPECT_EQ(shimmers(&popup), 1);
}

TEST(WritePreview, AfterAFailureTypingDoesNotEnableInsertALaterResultDoes) {
    WritePreviewPopup popup(QStringLiteral("x"));
    QSignalSpy inserted(&popup, &WritePreviewPopup::insert_requested);
    popup.set_text(QString());
    EXPECT_EQ(popup.text_box()->placeholderText(), QStringLiteral("Nothing was written. Press Regenerate to try again."));
    EXPECT_EQ(popup.status()->text(), QStringLiteral("Couldn't generate that. Check you're online and signed in."));
    EXPECT_TRUE(popup.regenerate_button()->isEnabled());
    QTest::keyClicks(popup.text_box(), QStringLiteral("my own words"));
    EXPECT_FALSE(popup.insert_button()->isEnabled());
    popup.set_working();
    popup.set_text(QStringLiteral("Generated."));
    EXPECT_TRUE(popup.insert_button()->isEnabled());
    popup.insert_button()->click();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toString(), QStringLiteral("Generated."));
}

TEST(WritePreview, AGoodResultClearedByHandKeepsInsertEnabledAndSendsNothing) {
    WritePreviewPopup popup(QStringLiteral("x"));
    QSignalSpy inserted(&popup, &WritePreviewPopup::insert_requested);
    popup.set_text(QStringLiteral("Something"));
    popup.text_box()->setPlainText(QStringLiteral("  \n "));
    EXPECT_TRUE(popup.insert_button()->isEnabled());
    popup.insert_button()->click();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_TRUE(popup.current_text().isEmpty());
    // Edits are what is inserted, trimmed.
    popup.text_box()->setPlainText(QStringLiteral("  Edited words \n"));
    popup.insert_button()->click();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toString(), QStringLiteral("Edited words"));
}

TEST(WritePreview, FullyLocalNoteIsThePlaceholderWithNoStatusAndNothingInsertable) {
    WritePreviewPopup popup(QStringLiteral("x"));
    const QString note = QStringLiteral("Fully Local Mode is on, so writing with AI is off.");
    popup.set_text(QString(), note);
    EXPECT_EQ(popup.text_box()->placeholderText(), note);
    EXPECT_TRUE(popup.text_box()->toPlainText().isEmpty());
    EXPECT_TRUE(popup.status()->text().isEmpty());
    EXPECT_FALSE(popup.insert_button()->isEnabled());
    EXPECT_EQ(popup.shimmer(), nullptr);
}

TEST(WritePreview, CopyCloseAndEscape) {
    WritePreviewPopup popup(QStringLiteral("x"));
    QSignalSpy cancelled(&popup, &WritePreviewPopup::cancelled);
    popup.set_text(QStringLiteral("  Copied text "));
    popup.copy_button()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Copied text"));
    EXPECT_EQ(popup.status()->text(), QStringLiteral("Copied \u2713"));
    popup.show();
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    popup.show();
    popup.close_action()->click();
    EXPECT_EQ(cancelled.count(), 2);
    EXPECT_FALSE(popup.isVisible());
}

TEST(GenerateWorkerTest, EmitsOnceAndOutlivesAGonePreview) {
    auto engine = std::make_shared<test::ScriptedCaptureEngine>();
    engine->fail("generate", "network down");
    engine->answer("generate", "An essay.");
    {
        auto* w = new GenerateWorker(engine, QStringLiteral("an essay"));
        QSignalSpy done(w, &GenerateWorker::done);
        QPointer<QThread> alive(w);
        ai::live_workers().start(w);
        ASSERT_TRUE(wait_for([&] { return !alive; }));
        ASSERT_EQ(done.count(), 1);
        EXPECT_TRUE(done.at(0).at(0).toString().isEmpty());
    }
    engine->hold();
    auto* preview = new WritePreviewPopup(QStringLiteral("an essay"));
    QPointer<WritePreviewPopup> ptr(preview);
    auto* w = new GenerateWorker(engine, QStringLiteral("an essay"));
    int delivered = 0;
    QObject::connect(w, &GenerateWorker::done, &ai::live_workers(), [&, ptr](const QString& text) {
        ++delivered;
        if (ptr) ptr->set_text(text);
    });
    QPointer<QThread> alive(w);
    ai::live_workers().start(w);
    ASSERT_TRUE(wait_for([&] { return engine->calls().size() >= 2u; }));
    delete preview;
    engine->release();
    ASSERT_TRUE(wait_for([&] { return !alive; }));
    EXPECT_EQ(delivered, 1);
    EXPECT_FALSE(ptr);
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].texts, (std::vector<std::string>{"an essay", ""}));  // never a context
}

}  // namespace
}  // namespace orvane::gui::text_tools
