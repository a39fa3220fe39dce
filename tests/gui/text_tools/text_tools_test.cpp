// The transform, selection actions and rewrite popups offscreen: what each
// request sends, the busy guard, snippets, results and notes, Repeat last,
// Calculate, Replace; the microphone the transform and write popups are
// handed; and the transform worker over the scripted engine.
#include <gtest/gtest.h>

#include <QApplication>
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

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "ai/one_shot_worker.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/event_wait.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/scripted_speech_worker.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/text_tools/text_tools.h"
#include "gui/anywhere/text_tools/write_field.h"

namespace orvane::gui::text_tools {
namespace {

template <class Pred>
bool run_until(Pred done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        orvane::test::run_events_once();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

QString arg0(const QSignalSpy& spy, int i = 0, int a = 0) { return spy.at(i).at(a).toString(); }

TEST(TextToolsRequests, EnterOnAnEmptyInstructionSendsImproveThisInEveryPopup) {
    TextTransformPopup transform(QStringLiteral("  some text  "));
    QSignalSpy t(&transform, &TextTransformPopup::transform_requested);
    QTest::keyClick(transform.instruction_line(), Qt::Key_Return);
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(arg0(t), QStringLiteral("some text"));  // the input trimmed
    EXPECT_EQ(arg0(t, 0, 1), QStringLiteral("improve this"));
    EXPECT_EQ(transform.status()->text(), QStringLiteral("Working\u2026"));

    SelectionActionsPopup actions(QStringLiteral("hello"));
    QSignalSpy a(&actions, &SelectionActionsPopup::run_requested);
    actions.instruction_line()->setText(QStringLiteral("   "));
    QTest::keyClick(actions.instruction_line(), Qt::Key_Return);
    ASSERT_EQ(a.count(), 1);
    EXPECT_EQ(arg0(a), QStringLiteral("improve this"));

    // The rewrite sends the selection as it was given, untrimmed.
    RewriteSelectionPopup rewrite(QStringLiteral("  hi there \n"));
    QSignalSpy r(&rewrite, &RewriteSelectionPopup::rewrite_requested);
    QTest::keyClick(rewrite.instruction_line(), Qt::Key_Return);
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(arg0(r), QStringLiteral("  hi there \n"));
    EXPECT_EQ(arg0(r, 0, 1), QStringLiteral("improve this"));
    EXPECT_EQ(rewrite.status()->text(), QStringLiteral("Rewriting\u2026"));
}

TEST(TextToolsRequests, ASecondChipWhileBusyDoesNothingAndTheNextAfterTheResultIsTaken) {
    SelectionActionsPopup popup(QStringLiteral("The meeting moved to Friday."));
    QSignalSpy runs(&popup, &SelectionActionsPopup::run_requested);
    popup.chip(QStringLiteral("Summarize"))->click();
    popup.chip(QStringLiteral("Explain"))->click();
    ASSERT_EQ(runs.count(), 1);
    EXPECT_EQ(arg0(runs), QStringLiteral("Summarize this clearly and concisely."));
    EXPECT_FALSE(popup.replace_button()->isEnabled());
    popup.set_result(QStringLiteral("Friday."));
    popup.chip(QStringLiteral("Explain"))->click();
    ASSERT_EQ(runs.count(), 2);
    EXPECT_EQ(arg0(runs, 1), QStringLiteral("Explain this in plain, simple language."));
    // A request disables Replace until its result comes.
    EXPECT_FALSE(popup.replace_button()->isEnabled());

    RewriteSelectionPopup rewrite(QStringLiteral("hey"));
    QSignalSpy r(&rewrite, &RewriteSelectionPopup::rewrite_requested);
    rewrite.chip(QStringLiteral("Formal"))->click();
    rewrite.rewrite_button()->click();
    EXPECT_EQ(r.count(), 1);
    rewrite.set_result(QString());
    rewrite.rewrite_button()->click();
    EXPECT_EQ(r.count(), 2);

    TextTransformPopup transform(QStringLiteral("x"));
    QSignalSpy t(&transform, &TextTransformPopup::transform_requested);
    transform.chip(QStringLiteral("Shorter"))->click();
    transform.apply_button()->click();
    EXPECT_EQ(t.count(), 1);
    EXPECT_EQ(arg0(t, 0, 1), QStringLiteral("Make this significantly shorter while keeping the meaning."));
}

TEST(TextToolsRequests, BlankSelectionOrInputSaysSoAndSendsNothing) {
    SelectionActionsPopup actions(QStringLiteral(" \t\n  "));
    QSignalSpy a(&actions, &SelectionActionsPopup::run_requested);
    EXPECT_EQ(actions.snippet()->text(), QStringLiteral("(no selection)"));
    actions.chip(QStringLiteral("Summarize"))->click();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(actions.status()->text(), QStringLiteral("No text was selected."));
    EXPECT_FALSE(actions.busy());

    RewriteSelectionPopup rewrite(QStringLiteral("\n\n"));
    QSignalSpy r(&rewrite, &RewriteSelectionPopup::rewrite_requested);
    EXPECT_EQ(rewrite.snippet()->text(), QStringLiteral("(no selection)"));
    rewrite.chip(QStringLiteral("Casual"))->click();
    EXPECT_EQ(r.count(), 0);
    EXPECT_EQ(rewrite.status()->text(), QStringLiteral("No text was selected."));

    TextTransformPopup transform(QStringLiteral("   "));
    QSignalSpy t(&transform, &TextTransformPopup::transform_requested);
    transform.chip(QStringLiteral("Summarize"))->click();
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(transform.status()->text(), QStringLiteral("Add some text first."));
}

TEST(TextToolsSnippets, FoldedTrimmedAndCutPerPopup) {
    const QString long_text = QString(250, QLatin1Char('a'));
    EXPECT_EQ(SelectionActionsPopup(long_text).snippet()->text(), QString(200, QLatin1Char('a')) + QStringLiteral("\u2026"));
    EXPECT_EQ(RewriteSelectionPopup(long_text).snippet()->text(), QString(160, QLatin1Char('a')) + QStringLiteral("\u2026"));
    EXPECT_EQ(snippet_text(QStringLiteral("  one\t\ttwo\n\nthree  "), 200), QStringLiteral("one two three"));
    EXPECT_EQ(snippet_text(QString(200, QLatin1Char('b')), 200), QString(200, QLatin1Char('b')));
    // Shown as the words they are, never as markup.
    SelectionActionsPopup markup(QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(markup.snippet()->textFormat(), Qt::PlainText);
}

TEST(TextToolsRepeatLast, ShownOnlyAfterANonBlankInstructionWithItAsTooltip) {
    EXPECT_EQ(SelectionActionsPopup(QStringLiteral("x")).chip(QStringLiteral("\u21bb  Repeat last")), nullptr);
    EXPECT_EQ(SelectionActionsPopup(QStringLiteral("x"), QStringLiteral("   ")).chip(QStringLiteral("\u21bb  Repeat last")),
              nullptr);
    const QString last = QStringLiteral("Turn this into a haiku about the sea, with a cheerful last line please");
    SelectionActionsPopup popup(QStringLiteral("x"), last);
    QPushButton* repeat = popup.chip(QStringLiteral("\u21bb  Repeat last"));
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->toolTip(), last);
    QSignalSpy runs(&popup, &SelectionActionsPopup::run_requested);
    repeat->click();
    ASSERT_EQ(runs.count(), 1);
    EXPECT_EQ(arg0(runs), last);
    // An instruction that looks like markup is shown as itself.
    SelectionActionsPopup tagged(QStringLiteral("x"), QStringLiteral("<img src=x> wrap in <b>"));
    const QString tip = tagged.chip(QStringLiteral("\u21bb  Repeat last"))->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img src=x&gt;"))) << tip.toStdString();
}

TEST(TextToolsCalculate, PlainSumAnswersAtOnceElseAsksWithTheFallback) {
    SelectionActionsPopup sum(QStringLiteral("12 + 30"));
    QSignalSpy none(&sum, &SelectionActionsPopup::run_requested);
    sum.chip(QStringLiteral("Calculate"))->click();
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(sum.result_box()->toPlainText(), QStringLiteral("42"));
    EXPECT_TRUE(sum.replace_button()->isEnabled());
    EXPECT_EQ(sum.status()->text(), QStringLiteral("Ready."));

    SelectionActionsPopup words(QStringLiteral("three apples and four pears"));
    QSignalSpy asked(&words, &SelectionActionsPopup::run_requested);
    words.chip(QStringLiteral("Calculate"))->click();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(arg0(asked), QStringLiteral("Compute the result of this; show only the answer."));
}

TEST(TextToolsResults, NoteFailureLineAndButtonsPerPopup) {
    SelectionActionsPopup actions(QStringLiteral("x"));
    actions.chip(QStringLiteral("Summarize"))->click();
    actions.set_result(QString(), QStringLiteral("Fully Local Mode is on."));
    EXPECT_EQ(actions.result_box()->toPlainText(), QStringLiteral("Fully Local Mode is on."));
    EXPECT_FALSE(actions.replace_button()->isEnabled());
    EXPECT_TRUE(actions.status()->text().isEmpty());
    actions.set_result(QString());
    EXPECT_EQ(actions.result_box()->toPlainText(), QStringLiteral("Couldn't do that.  Check you're online and signed in."));

    TextTransformPopup transform(QStringLiteral("x"));
    transform.chip(QStringLiteral("Shorter"))->click();
    transform.set_result(QString(), QStringLiteral("A note"));
    EXPECT_EQ(transform.result_box()->toPlainText(), QStringLiteral("A note"));
    EXPECT_FALSE(transform.copy_button()->isEnabled());
    EXPECT_TRUE(transform.status()->text().isEmpty());
    transform.set_result(QString());
    EXPECT_EQ(transform.result_box()->toPlainText(),
              QStringLiteral("Couldn't transform that.  Check you're online and signed in (the Account tab)."));
    transform.set_result(QStringLiteral("short"));
    EXPECT_TRUE(transform.copy_button()->isEnabled());
    EXPECT_EQ(transform.status()->text(), QStringLiteral("Done."));

    RewriteSelectionPopup rewrite(QStringLiteral("x"));
    rewrite.set_result(QString());
    EXPECT_EQ(rewrite.result_box()->toPlainText(), QStringLiteral("Couldn't rewrite that.  Check you're online and signed in."));
    EXPECT_FALSE(rewrite.replace_button()->isEnabled());
}

TEST(TextToolsReplace, SendsTheEditedTextTrimmedAndNothingWhenBlank) {
    RewriteSelectionPopup popup(QStringLiteral("hey you"));
    QSignalSpy replaced(&popup, &RewriteSelectionPopup::replace_requested);
    popup.set_result(QStringLiteral("Hello there."));
    popup.result_box()->setPlainText(QStringLiteral("  Hello there, friend.  \n"));
    popup.replace_button()->click();
    ASSERT_EQ(replaced.count(), 1);
    EXPECT_EQ(arg0(replaced), QStringLiteral("Hello there, friend."));
    popup.result_box()->setPlainText(QStringLiteral(" \n\t "));
    popup.replace_button()->click();
    EXPECT_EQ(replaced.count(), 1);

    SelectionActionsPopup actions(QStringLiteral("x"));
    QSignalSpy r2(&actions, &SelectionActionsPopup::replace_requested);
    actions.set_result(QStringLiteral("y"));
    actions.result_box()->setPlainText(QStringLiteral("   "));
    actions.replace_button()->click();
    EXPECT_EQ(r2.count(), 0);
}

TEST(TextToolsCancel, CloseAndEscapeSignalCornerCloseDoesNot) {
    SelectionActionsPopup actions(QStringLiteral("x"));
    QSignalSpy c1(&actions, &SelectionActionsPopup::cancelled);
    actions.show();
    QTest::keyClick(actions.instruction_line(), Qt::Key_Escape);
    EXPECT_EQ(c1.count(), 1);
    EXPECT_FALSE(actions.isVisible());
    actions.show();
    actions.close_action()->click();
    EXPECT_EQ(c1.count(), 2);
    actions.show();
    actions.close_button()->click();  // the shell's corner button
    EXPECT_EQ(c1.count(), 2);
    EXPECT_FALSE(actions.isVisible());

    RewriteSelectionPopup rewrite(QStringLiteral("x"));
    QSignalSpy c2(&rewrite, &RewriteSelectionPopup::cancelled);
    rewrite.show();
    QTest::keyClick(&rewrite, Qt::Key_Escape);
    EXPECT_EQ(c2.count(), 1);
    rewrite.show();
    rewrite.close_button()->click();
    EXPECT_EQ(c2.count(), 1);

    // The transform popup has no cancel signal: Escape just closes it.
    TextTransformPopup transform(QStringLiteral("x"));
    transform.show();
    QTest::keyClick(transform.instruction_line(), Qt::Key_Escape);
    EXPECT_FALSE(transform.isVisible());
}

TEST(TextToolsTransform, FocusGoesToTheInstructionWhenTheInputHoldsText) {
    TextTransformPopup with(QStringLiteral("Dear team"));
    with.show_centered();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), with.instruction_line());
    with.close();
    TextTransformPopup without(QStringLiteral("  "));
    without.show_centered();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), without.input());
    without.close();
}

TEST(TextToolsTransform, ADictationButtonOnlyWithAConfiguration) {
    EXPECT_EQ(TextTransformPopup(QStringLiteral("x")).dictation_button(), nullptr);
    // Copy needs a result and puts the whole box on the clipboard.
    TextTransformPopup popup(QStringLiteral("x"));
    popup.set_result(QStringLiteral("line one\nline two"));
    popup.copy_button()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(popup.status()->text(), QStringLiteral("Copied \u2713"));
}

// A popup has a microphone only when it is handed one and a configuration
// to record with; the one it has records through the factory it was
// handed and says a failed recording through the ports handed with it.
TEST(TextToolsMicrophone, OnlyWhatThePopupIsHandedRecordsAndSpeaks) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    test::FakeUiPorts ui;
    std::vector<QPointer<test::ScriptedSpeechWorker>> workers;
    const dictation::MicServices mic{[&](orvane::dictation::SpeechOptions o) {
                                         auto* w = new test::ScriptedSpeechWorker(std::move(o));
                                         workers.push_back(w);
                                         return dictation::thread_handle<orvane::dictation::SpeechWorker>(w);
                                     },
                                     {}};
    EXPECT_EQ(TextTransformPopup(ui, QStringLiteral("x"), nullptr, mic).dictation_button(), nullptr);
    EXPECT_EQ(WriteRequestPopup(ui, nullptr, mic).dictation_button(), nullptr);
    EXPECT_EQ(WriteRequestPopup(&config).dictation_button(), nullptr) << "the gear's configuration alone";
    EXPECT_THROW(TextTransformPopup(ui, QStringLiteral("x"), &config, {}), std::invalid_argument);
    EXPECT_THROW(WriteRequestPopup(ui, &config, {}), std::invalid_argument);

    TextTransformPopup transform(ui, QStringLiteral("x"), &config, mic);
    WriteRequestPopup write(ui, &config, mic);
    for (QWidget* button : {transform.dictation_button(), write.dictation_button()}) {
        auto* tool = qobject_cast<QToolButton*>(button);
        ASSERT_NE(tool, nullptr);
        tool->click();
        ASSERT_FALSE(workers.empty());
        workers.back()->fail(QStringLiteral("NO_SPEECH: Too quiet."));
        workers.back()->end();
    }
    EXPECT_EQ(workers.size(), 2u);
    using Toast = std::pair<std::string, std::string>;
    EXPECT_EQ(ui.toasts, (std::vector<Toast>{{"info", "Too quiet."}, {"info", "Too quiet."}}));
    run_until([&] { return std::all_of(workers.begin(), workers.end(), [](const auto& w) { return !w; }); }, 2000);
}

// The worker: one emission whatever the engine does, and a popup closed
// or gone before the answer comes gets nothing shown.
TEST(TransformWorkerTest, EmitsOnceWithTheTextOrEmptyForAnyFailure) {
    auto engine = std::make_shared<test::ScriptedCaptureEngine>();
    engine->answer("transform", "Shorter text.");
    engine->fail("transform", "boom");
    engine->empty("transform");
    for (const QString& want : {QStringLiteral("Shorter text."), QString(), QString()}) {
        auto* w = new TransformWorker(engine, QStringLiteral("long text"), QStringLiteral("Shorter"));
        QSignalSpy done(w, &TransformWorker::done);
        QPointer<QThread> alive(w);
        ai::live_workers().start(w);
        ASSERT_TRUE(run_until([&] { return !alive; }));
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).toString(), want);
    }
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"long text", "Shorter"}));
    // No engine at all is a failure too.
    auto* w = new TransformWorker(nullptr, QStringLiteral("t"), QStringLiteral("i"));
    QSignalSpy done(w, &TransformWorker::done);
    QPointer<QThread> alive(w);
    ai::live_workers().start(w);
    ASSERT_TRUE(run_until([&] { return !alive; }));
    ASSERT_EQ(done.count(), 1);
    EXPECT_TRUE(done.at(0).at(0).toString().isEmpty());
}

TEST(TransformWorkerTest, OutlivesAClosedPopupWhoseLateResultShowsNothing) {
    auto engine = std::make_shared<test::ScriptedCaptureEngine>();
    engine->answer("transform", "late");
    engine->answer("transform", "later");
    engine->hold();
    // One popup closed, one deleted, while their requests are out.
    auto* closed = new RewriteSelectionPopup(QStringLiteral("hey"));
    auto* deleted = new RewriteSelectionPopup(QStringLiteral("hey"));
    QPointer<RewriteSelectionPopup> closed_ptr(closed), deleted_ptr(deleted);
    int started = 0;
    for (auto* p : {closed, deleted}) {
        p->show();
        QObject::connect(p, &RewriteSelectionPopup::rewrite_requested, p,
                         [&, ptr = QPointer<RewriteSelectionPopup>(p)](const QString& sel, const QString& ins) {
                             auto* w = new TransformWorker(engine, sel, ins);
                             QObject::connect(w, &TransformWorker::done, &ai::live_workers(),
                                              [ptr](const QString& text) {
                                                  if (ptr) ptr->set_result(text);
                                              });
                             ai::live_workers().start(w);
                             ++started;
                         });
        p->chip(QStringLiteral("Concise"))->click();
    }
    ASSERT_EQ(started, 2);
    closed->close();
    delete deleted;
    const std::size_t before = ai::live_workers().size();
    EXPECT_GE(before, 2u);
    engine->release();
    ASSERT_TRUE(run_until([&] { return ai::live_workers().size() == before - 2; }));
    ASSERT_TRUE(closed_ptr);
    EXPECT_FALSE(closed->isVisible());  // the result arrived and stayed hidden
    EXPECT_FALSE(deleted_ptr);
    delete closed;
}

}  // namespace
}  // namespace orvane::gui::text_tools
