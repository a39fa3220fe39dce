// The selection flows offscreen over the fake key injector, a clipboard
// with a change count, the scripted engine and a manual clock: when the
// clipboard is read and the paste chord goes out, every success and
// failure line, the cloud gate, the remembered instruction across a
// restart, the two captures, smart paste, the snippet picker and inline
// expansion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/handover.h"
#include "ai/one_shot_worker.h"
#include "core/config_manager.h"
#include "core/selection_settings.h"
#include "core/settings.h"
#include "data/snippet_store.h"
#include "dictation/speech_worker.h"
#include "fakes/event_wait.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/anywhere_lists/snippet_manager.h"
#include "gui/anywhere/anywhere_lists/snippet_picker.h"
#include "gui/anywhere/selection_flows/selection_flows.h"
#include "gui/anywhere/shortcuts/snippet_expander.h"
#include "gui/anywhere/text_tools/text_tools.h"
#include "gui/anywhere/text_tools/write_field.h"
#include "oslayer/fake/fake_injection.h"

namespace orvane::gui::selection_flows {
namespace {

constexpr std::uint64_t kTarget = 0x100;  // the fake's window in front
constexpr std::uint64_t kPopup = 0x200;   // a popup of ours in front
const QString kLocalLine = QStringLiteral("Fully local mode is on, so this cloud feature is off.");

template <class Pred>
bool run_until(Pred done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        orvane::test::run_events_once();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

// The clipboard of the tests: a copy made by the other application bumps
// the count, as the system's change notice does.
class FakeClipboard final : public ClipboardPort {
public:
    QString text() override { return text_; }
    void set_text(const QString& text) override {
        text_ = text;
        ++count_;
        ++writes;
    }
    std::uint64_t change_count() override { return count_; }
    void copied_by_other_app(const QString& text) {
        text_ = text;
        ++count_;
    }
    int writes = 0;

private:
    QString text_;
    std::uint64_t count_ = 0;
};

// One-shot timers on a clock that moves only when the test says so.
struct Said {
    QString text;
    int duration_ms;
};

struct Reminder {
    QString content;
    double fire_at;
    QString source;
    double appointment;
    long long travel, prep;
};

class SelectionFlowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = std::make_unique<ConfigManager>(dir_.file("config.json"));
        snippets_ = std::make_unique<SnippetStore>(dir_.file("snippets.json"));
        make_flows();
    }
    void TearDown() override {
        flows_.reset();
        run_until([] { return ai::live_workers().size() == 0; });
    }

    FlowServices services() {
        FlowServices s;
        s.config = config_.get();
        s.snippets = snippets_.get();
        s.clipboard = clip_;
        s.engine = [this]() -> std::shared_ptr<ai::CaptureEngine> { return signed_in_ ? engine_ : nullptr; };
        s.cloud_off_note = [this] { return note_; };
        s.say_floating = [this](const QString& m, int ms) { said_.push_back({m, ms}); };
        s.confirm_reminder = [this](const QString& c, double at, const QString& src, double appt, long long travel,
                                    long long prep) {
            reminders_.push_back({c, at, src, appt, travel, prep});
            return true;
        };
        s.add_action_items = [this](const QStringList& lines) -> std::pair<int, QString> {
            if (items_throw_) throw std::runtime_error("boom");
            items_ = lines;
            return {static_cast<int>(lines.size()), QStringLiteral("Added %1 tasks to today's list").arg(lines.size())};
        };
        s.close_helm = [this] { ++helm_closed_; };
        s.start_background = background_thread;
        s.run_on_main = [](std::function<void()> fn) { queue_on(QCoreApplication::instance(), std::move(fn)); };
        // Nobody clicks the write request's microphone here.
        s.mic.make_worker = [](orvane::dictation::SpeechOptions) -> std::shared_ptr<orvane::dictation::SpeechWorker> {
            return nullptr;
        };
        return s;
    }
    void make_flows() { flows_ = std::make_unique<SelectionFlows>(ui_, services()); }

    // "copy", "paste" or "back×N" for every batch the injector got.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& b : keys_.batches()) {
            if (b.size() == 4 && b[1].code == 0x43) out.push_back("copy");
            else if (b.size() == 4 && b[1].code == 0x56) out.push_back("paste");
            else if (!b.empty() && b[0].code == os::vk::BACK) out.push_back("back\u00d7" + std::to_string(b.size() / 2));
            else out.push_back("other");
        }
        return out;
    }
    QString last_said() const { return said_.empty() ? QString() : said_.back().text; }

    // The rewrite hotkey over a field whose selection is `selected` (empty:
    // nothing selected, the copy changes nothing).
    text_tools::RewriteSelectionPopup* rewrite_over(const QString& selected) {
        flows_->start_rewrite_selection();
        if (!selected.isEmpty()) clip_->copied_by_other_app(selected);
        ui_.advance(kCopyReadMs);
        return flows_->rewrite_popup();
    }
    text_tools::SelectionActionsPopup* actions_over(const QString& selected) {
        flows_->start_selection_actions();
        if (!selected.isEmpty()) clip_->copied_by_other_app(selected);
        ui_.advance(kCopyReadMs);
        return flows_->actions_popup();
    }

    test::TempDir dir_;
    os::fake::FakeKeyInjector keys_;
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<SnippetStore> snippets_;
    std::shared_ptr<FakeClipboard> clip_ = std::make_shared<FakeClipboard>();
    std::shared_ptr<test::ScriptedCaptureEngine> engine_ = std::make_shared<test::ScriptedCaptureEngine>();
    bool signed_in_ = true;
    QString note_;
    // The flows' timers (moved by hand) and the snippet manager's run.
    test::FakeUiPorts ui_;
    std::vector<Said> said_;
    std::vector<Reminder> reminders_;
    QStringList items_;
    bool items_throw_ = false;
    int helm_closed_ = 0;
    std::unique_ptr<SelectionFlows> flows_;
};

// What every flow uses is handed in: the flows refuse to be built without
// it rather than quietly putting up a card or asking the cloud on their own.
TEST_F(SelectionFlowsTest, TheFlowsRefuseServicesWithoutWhatEveryFlowUses) {
    const std::pair<const char*, void (*)(FlowServices&)> rows[] = {
        {"clipboard", [](FlowServices& s) { s.clipboard.reset(); }},
        {"fully-local line", [](FlowServices& s) { s.cloud_off_note = {}; }},
        {"floating card", [](FlowServices& s) { s.say_floating = {}; }},
        {"GUI thread", [](FlowServices& s) { s.run_on_main = {}; }},
        {"microphone's workers", [](FlowServices& s) { s.mic.make_worker = {}; }},
    };
    for (const auto& [name, take] : rows) {
        SCOPED_TRACE(name);
        FlowServices s = services();
        take(s);
        EXPECT_THROW(SelectionFlows(ui_, std::move(s)), std::invalid_argument);
    }
}

TEST_F(SelectionFlowsTest, RewriteCopiesThenReads170msLaterAndPastesTheResult150msAfterTheFocus) {
    flows_->start_rewrite_selection();
    EXPECT_EQ(keys(), std::vector<std::string>{"copy"});
    clip_->copied_by_other_app(QStringLiteral("hi there"));
    ui_.advance(kCopyReadMs - 1);
    EXPECT_EQ(flows_->rewrite_popup(), nullptr);
    ui_.advance(1);
    auto* popup = flows_->rewrite_popup();
    ASSERT_NE(popup, nullptr);

    engine_->answer("transform", "Hello there, friend.");
    popup->chip(QStringLiteral("Friendly"))->click();
    ASSERT_TRUE(run_until([&] { return popup->replace_button()->isEnabled(); }));
    ASSERT_EQ(engine_->calls().size(), 1u);
    EXPECT_EQ(engine_->calls()[0].texts[0], "hi there");

    popup->replace_button()->click();
    EXPECT_EQ(clip_->text(), QStringLiteral("Hello there, friend."));
    EXPECT_EQ(keys_.focus_requests(), std::vector<std::uint64_t>{kTarget});
    EXPECT_EQ(last_said(), QString::fromUtf8(kReplaced));
    ui_.advance(kPasteBackMs - 1);
    EXPECT_EQ(keys(), std::vector<std::string>{"copy"});
    ui_.advance(1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"copy", "paste"}));
    EXPECT_TRUE(run_until([&] { return flows_->rewrite_popup() == nullptr; }));
}

TEST_F(SelectionFlowsTest, NothingSelectedNeverTakesTheEarlierClipboardText) {
    // Text copied long ago sits on the clipboard; the copy chord finds no
    // selection and changes nothing.
    clip_->copied_by_other_app(QStringLiteral("an old password"));
    EXPECT_EQ(rewrite_over(QString()), nullptr);
    EXPECT_EQ(last_said(), QString::fromUtf8(kSelectForRewrite));
    EXPECT_EQ(actions_over(QString()), nullptr);
    EXPECT_EQ(last_said(), QString::fromUtf8(kSelectForActions));
    // A selection of white space only is no selection either.
    EXPECT_EQ(rewrite_over(QStringLiteral("  \n ")), nullptr);
    EXPECT_EQ(last_said(), QString::fromUtf8(kSelectForRewrite));
    EXPECT_TRUE(engine_->calls().empty());
}

TEST_F(SelectionFlowsTest, PuttingBackSaysEachFlowsLinesAndKeepsTheResultOnTheClipboard) {
    struct Case {
        const char* flow;
        bool focus_works;
        const char* line;
    };
    const Case cases[] = {
        {"rewrite", true, kReplaced},       {"rewrite", false, kRewriteNoFocus},
        {"actions", true, kReplaced},       {"actions", false, kActionsNoFocus},
        {"write", true, kWriteInserted},    {"write", false, kWriteNoFocus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flow) + (c.focus_works ? " focus" : " no focus"));
        // The field is in front when the hotkey fires; the popup is when its
        // button is pressed, and the field comes back only when focus works.
        keys_.set_foreground(kTarget);
        keys_.set_focus_works(c.focus_works);
        const auto before = keys().size();
        engine_->answer(c.flow == std::string("write") ? "generate" : "transform", "RESULT");
        if (c.flow == std::string("rewrite")) {
            auto* p = rewrite_over(QStringLiteral("text"));
            ASSERT_NE(p, nullptr);
            p->chip(QStringLiteral("Concise"))->click();
            ASSERT_TRUE(run_until([&] { return p->replace_button()->isEnabled(); }));
            keys_.set_foreground(kPopup);
            p->replace_button()->click();
        } else if (c.flow == std::string("actions")) {
            auto* p = actions_over(QStringLiteral("text"));
            ASSERT_NE(p, nullptr);
            p->instruction_line()->setText(QStringLiteral("shout it"));
            QTest::keyClick(p->instruction_line(), Qt::Key_Return);
            ASSERT_TRUE(run_until([&] { return p->replace_button()->isEnabled(); }));
            keys_.set_foreground(kPopup);
            p->replace_button()->click();
        } else {
            flows_->start_write_into_field();
            ASSERT_NE(flows_->write_request(), nullptr);
            emit flows_->write_request()->requested(QStringLiteral("a thank-you note"));
            auto* preview = flows_->write_preview();
            ASSERT_NE(preview, nullptr);
            ASSERT_TRUE(run_until([&] { return preview->current_text() == QStringLiteral("RESULT"); }));
            keys_.set_foreground(kPopup);
            preview->insert_button()->click();
        }
        EXPECT_EQ(last_said(), QString::fromUtf8(c.line));
        EXPECT_EQ(clip_->text(), QStringLiteral("RESULT"));
        ui_.advance(kPasteBackMs);
        const auto now = keys();
        const bool pasted = now.size() > before && now.back() == "paste";
        EXPECT_EQ(pasted, c.focus_works);
    }
}

TEST_F(SelectionFlowsTest, TheCloudGateShowsTheFullyLocalLineAndCallsNothing) {
    note_ = kLocalLine;
    auto* rewrite = rewrite_over(QStringLiteral("text"));
    ASSERT_NE(rewrite, nullptr);
    rewrite->chip(QStringLiteral("Concise"))->click();
    EXPECT_EQ(rewrite->result_box()->toPlainText(), kLocalLine);
    EXPECT_FALSE(rewrite->replace_button()->isEnabled());

    auto* actions = actions_over(QStringLiteral("text"));
    ASSERT_NE(actions, nullptr);
    QTest::keyClick(actions->instruction_line(), Qt::Key_Return);
    EXPECT_EQ(actions->result_box()->toPlainText(), kLocalLine);

    // Signed out (no engine): the popup's own failure line.
    note_.clear();
    signed_in_ = false;
    rewrite = rewrite_over(QStringLiteral("text"));
    ASSERT_NE(rewrite, nullptr);
    rewrite->chip(QStringLiteral("Concise"))->click();
    EXPECT_TRUE(rewrite->result_box()->toPlainText().startsWith(QStringLiteral("Couldn't rewrite that.")));
    EXPECT_TRUE(engine_->calls().empty());
}

TEST_F(SelectionFlowsTest, SelectionActionsRemembersTheLastInstructionAcrossARestartAndSendsTheCopiedText) {
    engine_->answer("transform", "done");
    auto* actions = actions_over(QStringLiteral("  the copied text  "));
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->chip(QStringLiteral("\u21bb  Repeat last")), nullptr);
    actions->instruction_line()->setText(QStringLiteral("make it rhyme"));
    QTest::keyClick(actions->instruction_line(), Qt::Key_Return);
    ASSERT_TRUE(run_until([&] { return actions->replace_button()->isEnabled(); }));
    ASSERT_EQ(engine_->calls().size(), 1u);
    EXPECT_EQ(engine_->calls()[0].texts, (std::vector<std::string>{"  the copied text  ", "make it rhyme"}));

    // A restart: the configuration is read again from its file.
    config_->save();
    flows_.reset();
    config_.reset();
    config_ = std::make_unique<ConfigManager>(dir_.file("config.json"));
    EXPECT_EQ(settings::last_selection_instruction.get(*config_), "make it rhyme");
    make_flows();
    actions = actions_over(QStringLiteral("other text"));
    ASSERT_NE(actions, nullptr);
    QPushButton* repeat = actions->chip(QStringLiteral("\u21bb  Repeat last"));
    ASSERT_NE(repeat, nullptr);
    engine_->answer("transform", "again");
    repeat->click();
    ASSERT_TRUE(run_until([&] { return actions->replace_button()->isEnabled(); }));
    EXPECT_EQ(engine_->calls().back().texts[1], "make it rhyme");
}

TEST_F(SelectionFlowsTest, RemindersCaptureConfirmsWithTheSelectionSourceOrSaysNoClearTime) {
    auto* actions = actions_over(QStringLiteral("dentist tomorrow at 3pm"));
    ASSERT_NE(actions, nullptr);
    engine_->answer("reminder", json{{"content", "Dentist"},
                                     {"fire_at_ts", 1765000000.0},
                                     {"appointment_at_ts", 1765001500.0},
                                     {"travel_minutes", 20.4},
                                     {"prep_buffer_minutes", 5}});
    actions->chip(QStringLiteral("\u2192 Reminders"))->click();
    EXPECT_EQ(actions->status()->text(), QString::fromUtf8(kWorking));
    ASSERT_TRUE(run_until([&] { return !reminders_.empty(); }));
    EXPECT_EQ(reminders_[0].content, QStringLiteral("Dentist"));
    EXPECT_EQ(reminders_[0].fire_at, 1765000000.0);
    EXPECT_EQ(reminders_[0].source, QStringLiteral("selection"));
    EXPECT_EQ(reminders_[0].appointment, 1765001500.0);
    EXPECT_EQ(reminders_[0].travel, 20);
    EXPECT_EQ(reminders_[0].prep, 5);
    EXPECT_EQ(actions->status()->text(), QString::fromUtf8(kReminderSet));

    // An answer in the past, a failure and no time at all: nothing stored.
    engine_->answer("reminder", json{{"content", "x"}, {"fire_at_ts", 100.0}, {"error_reason", "past_time"}});
    engine_->fail("reminder", "offline");
    engine_->answer("reminder", json{{"content", "x"}, {"fire_at_ts", 0}});
    for (int i = 0; i < 3; ++i) {
        actions->set_status(QString());
        actions->chip(QStringLiteral("\u2192 Reminders"))->click();
        ASSERT_TRUE(run_until([&] { return actions->status()->text() == QString::fromUtf8(kNoReminder); })) << i;
    }
    EXPECT_EQ(reminders_.size(), 1u);

    // A blank content is "reminder"; a long one is cut to 200 characters.
    engine_->answer("reminder", json{{"content", "  "}, {"fire_at_ts", 1765000000.0}});
    actions->chip(QStringLiteral("\u2192 Reminders"))->click();
    ASSERT_TRUE(run_until([&] { return reminders_.size() == 2; }));
    EXPECT_EQ(reminders_[1].content, QStringLiteral("reminder"));
    engine_->answer("reminder", json{{"content", std::string(300, 'a')}, {"fire_at_ts", 1765000000.0}});
    actions->chip(QStringLiteral("\u2192 Reminders"))->click();
    ASSERT_TRUE(run_until([&] { return reminders_.size() == 3; }));
    EXPECT_EQ(reminders_[2].content.size(), 200);
}

TEST_F(SelectionFlowsTest, TasksCaptureAddsCleanLinesAndInFullyLocalModeAnswersAtOnce) {
    auto* actions = actions_over(QStringLiteral("notes from the meeting"));
    ASSERT_NE(actions, nullptr);
    engine_->answer("transform", "1. email Sam\n- finish chapter 3\n\n* 2) book room 12\n");
    actions->chip(QStringLiteral("\u2192 Tasks"))->click();
    ASSERT_TRUE(run_until([&] { return !items_.isEmpty(); }));
    EXPECT_EQ(items_, (QStringList{QStringLiteral("email Sam"), QStringLiteral("finish chapter 3"),
                                   QStringLiteral("2) book room 12")}));
    EXPECT_EQ(engine_->calls().back().texts[1], kTasksInstruction);
    EXPECT_EQ(actions->status()->text(), QStringLiteral("Added 3 tasks to today's list"));

    engine_->answer("transform", " - \n");
    actions->chip(QStringLiteral("\u2192 Tasks"))->click();
    ASSERT_TRUE(run_until([&] { return actions->status()->text() == QString::fromUtf8(kNoActionItems); }));

    items_throw_ = true;
    engine_->answer("transform", "call mum");
    actions->chip(QStringLiteral("\u2192 Tasks"))->click();
    ASSERT_TRUE(run_until([&] { return actions->status()->text() == QString::fromUtf8(kActionItemsFailed); }));

    // Fully local: tasks answer with the line at once, reminders still ask.
    const auto calls = engine_->calls().size();
    note_ = kLocalLine;
    actions->chip(QStringLiteral("\u2192 Tasks"))->click();
    EXPECT_EQ(actions->result_box()->toPlainText(), kLocalLine);
    EXPECT_EQ(engine_->calls().size(), calls);
    actions->chip(QStringLiteral("\u2192 Reminders"))->click();
    ASSERT_TRUE(run_until([&] { return engine_->calls().size() == calls + 1; }));
    EXPECT_EQ(engine_->calls().back().op, "reminder");

    // Signed out: both ask the person to sign in.
    signed_in_ = false;
    actions->chip(QStringLiteral("\u2192 Reminders"))->click();
    EXPECT_EQ(actions->status()->text(), QString::fromUtf8(kSignIn));
}

TEST(ActionItemLines, OnlyALeadingBulletOrListNumberGoes) {
    EXPECT_EQ(action_item_lines(QStringLiteral("finish chapter 3")), QStringList{QStringLiteral("finish chapter 3")});
    EXPECT_EQ(action_item_lines(QStringLiteral("\u2022 buy milk\n10) pay rent.\n3 pigs to feed")),
              (QStringList{QStringLiteral("buy milk"), QStringLiteral("pay rent."), QStringLiteral("3 pigs to feed")}));
    EXPECT_TRUE(action_item_lines(QStringLiteral("  \n-\n1.")).isEmpty());
}

TEST_F(SelectionFlowsTest, WriteIntoFieldAutoInsertGoesStraightInButNotInFullyLocalMode) {
    settings::write_auto_insert.set(*config_, true);
    engine_->answer("generate", "Dear team, thank you.");
    flows_->start_write_into_field();
    emit flows_->write_request()->requested(QStringLiteral("thank the team"));
    EXPECT_EQ(flows_->write_preview(), nullptr);
    ASSERT_FALSE(said_.empty());
    EXPECT_EQ(said_.back().text, QString::fromUtf8(kWriting));
    EXPECT_EQ(said_.back().duration_ms, kWritingNoticeMs);
    ASSERT_TRUE(run_until([&] { return last_said() == QString::fromUtf8(kWriteInserted); }));
    EXPECT_EQ(clip_->text(), QStringLiteral("Dear team, thank you."));
    ui_.advance(kPasteBackMs);
    EXPECT_EQ(keys(), std::vector<std::string>{"paste"});

    // A blank answer.
    flows_->start_write_into_field();
    emit flows_->write_request()->requested(QStringLiteral("again"));
    ASSERT_TRUE(run_until([&] { return last_said() == QString::fromUtf8(kGenerateFailed); }));

    // Signed out.
    signed_in_ = false;
    flows_->start_write_into_field();
    emit flows_->write_request()->requested(QStringLiteral("again"));
    EXPECT_EQ(last_said(), QString::fromUtf8(kSignIn));

    // Fully local: the preview opens with the line in its empty text box.
    signed_in_ = true;
    note_ = kLocalLine;
    const auto calls = engine_->calls().size();
    flows_->start_write_into_field();
    emit flows_->write_request()->requested(QStringLiteral("again"));
    ASSERT_NE(flows_->write_preview(), nullptr);
    EXPECT_TRUE(flows_->write_preview()->current_text().isEmpty());
    EXPECT_EQ(flows_->write_preview()->text_box()->placeholderText(), kLocalLine);
    EXPECT_EQ(engine_->calls().size(), calls);
}

TEST_F(SelectionFlowsTest, OnlyTheNewestStraightInWritingGoesIntoTheField) {
    settings::write_auto_insert.set(*config_, true);
    engine_->answer("generate", "first answer");
    flows_->start_write_into_field();
    emit flows_->write_request()->requested(QStringLiteral("one"));
    // The first answer is on its way (its delivery waits for this thread's
    // events) when the second request comes.
    QElapsedTimer t;
    t.start();
    while (engine_->calls().size() < 1 && t.elapsed() < 10000) QThread::msleep(5);
    ASSERT_EQ(engine_->calls().size(), 1u);
    engine_->answer("generate", "second answer");
    flows_->start_write_into_field();
    emit flows_->write_request()->requested(QStringLiteral("two"));
    ASSERT_TRUE(run_until([] { return ai::live_workers().size() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(clip_->writes, 1);
    EXPECT_EQ(clip_->text(), QStringLiteral("second answer"));
}

TEST_F(SelectionFlowsTest, AToolInvokedAgainClosesItsOlderPopupAndDropsItsLateResult) {
    auto* first = rewrite_over(QStringLiteral("one"));
    ASSERT_NE(first, nullptr);
    QPointer<text_tools::RewriteSelectionPopup> old(first);
    engine_->hold();
    engine_->answer("transform", "late");
    first->chip(QStringLiteral("Concise"))->click();
    ASSERT_TRUE(run_until([&] { return engine_->calls().size() == 1; }));
    auto* second = rewrite_over(QStringLiteral("two"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(run_until([&] { return old.isNull(); }));
    engine_->release();
    ASSERT_TRUE(run_until([] { return ai::live_workers().size() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->result_box()->toPlainText().isEmpty());
}

TEST_F(SelectionFlowsTest, SmartPasteCleansTheClipboardForGoodAndPastes120msAfterTheFocus) {
    flows_->smart_paste();
    EXPECT_EQ(last_said(), QString::fromUtf8(kClipboardEmpty));
    EXPECT_TRUE(keys_.focus_requests().empty());

    clip_->copied_by_other_app(QStringLiteral("This line was broken\nin the middle of a sentence."));
    flows_->smart_paste();
    EXPECT_EQ(clip_->text(), QStringLiteral("This line was broken in the middle of a sentence."));
    EXPECT_EQ(last_said(), QString::fromUtf8(kCleanedPasted));
    ui_.advance(kSmartPasteMs - 1);
    EXPECT_TRUE(keys().empty());
    ui_.advance(1);
    EXPECT_EQ(keys(), std::vector<std::string>{"paste"});

    // The window in front has gone.
    keys_.set_foreground(0);
    keys_.set_focus_works(false);
    clip_->copied_by_other_app(QStringLiteral("a\nb"));
    flows_->smart_paste();
    EXPECT_EQ(last_said(), QString::fromUtf8(kCleanedNoFocus));
    ui_.advance(1000);
    EXPECT_EQ(keys().size(), 1u);
}

TEST_F(SelectionFlowsTest, SnippetPickerClosesTheReraAndPastes130msAfterTheFocus) {
    snippets_->add(";sig", "Best, Ann", "Signature");
    flows_->show_snippet_picker();
    EXPECT_EQ(helm_closed_, 1);
    auto* picker = flows_->snippet_picker();
    ASSERT_NE(picker, nullptr);
    emit picker->chosen(QStringLiteral("Best, Ann"));
    EXPECT_EQ(clip_->text(), QStringLiteral("Best, Ann"));
    ui_.advance(kPasteIntoMs - 1);
    EXPECT_TRUE(keys().empty());
    ui_.advance(1);
    EXPECT_EQ(keys(), std::vector<std::string>{"paste"});
    EXPECT_TRUE(said_.empty());

    // A target that will not come back: on the clipboard, nothing pasted, nothing said.
    keys_.set_foreground(kPopup);
    keys_.set_focus_works(false);
    flows_->_paste_into(kTarget, QStringLiteral("x"));
    ui_.advance(1000);
    EXPECT_EQ(keys().size(), 1u);
    EXPECT_EQ(clip_->text(), QStringLiteral("x"));

    bool manager = false;
    ui_.dialog_with = [&manager](QDialog& d) {
        manager = qobject_cast<anywhere::SnippetManagerDialog*>(&d) != nullptr;
        return 0;
    };
    emit flows_->snippet_picker()->manage_requested();
    EXPECT_TRUE(manager);
}

TEST_F(SelectionFlowsTest, InlineExpansionErasesOnlyTheLongerShortcutAndLeavesAnEmptyBodyAsTyped) {
    snippets_->add("sig", "short body", "");
    snippets_->add(";sig", "Best, Ann", "");
    const std::string empty_id = snippets_->add(";empty", "placeholder", "").id;
    snippets_->update(empty_id, SnippetChange{.body = std::string()});

    std::vector<std::string> matched;
    shortcuts::SnippetExpander watch([this] { return snippets_->shortcuts(); },
                                     [&](const std::string& s) {
                                         matched.push_back(s);
                                         flows_->_expand(s);
                                     });
    for (char32_t c : std::u32string(U";sig")) watch.on_key({.vk = 0, .down = true, .ch = c});
    ASSERT_EQ(matched, std::vector<std::string>{";sig"});
    EXPECT_EQ(keys(), std::vector<std::string>{"back\u00d74"});
    ASSERT_TRUE(run_until([&] { return keys().size() == 2; }));
    EXPECT_EQ(keys().back(), "paste");
    EXPECT_EQ(clip_->text(), QStringLiteral("Best, Ann"));
    EXPECT_TRUE(keys_.focus_requests().empty());

    for (char32_t c : std::u32string(U";empty")) watch.on_key({.vk = 0, .down = true, .ch = c});
    EXPECT_EQ(matched.back(), ";empty");
    QCoreApplication::processEvents();
    EXPECT_EQ(keys().size(), 2u);  // nothing erased, nothing pasted
    flows_->_expand(";unknown");
    EXPECT_EQ(keys().size(), 2u);
}

TEST(SnippetWatchGuards, TheBufferStartsAfreshInAnotherWindowAndStaysEmptyWhileSensitive) {
    std::vector<std::string> matched;
    std::atomic<std::uint64_t> window{1};
    std::atomic<bool> sensitive{false};
    shortcuts::SnippetExpander watch([] { return std::vector<std::string>{";sig"}; },
                                     [&](const std::string& s) { matched.push_back(s); });
    watch.set_guards([&] { return window.load(); }, [&] { return sensitive.load(); });
    const auto type = [&](std::u32string text) {
        for (char32_t c : text) watch.on_key({.vk = 0, .down = true, .ch = c});
    };
    type(U";s");
    window = 2;  // the rest goes to another window
    type(U"ig");
    EXPECT_TRUE(matched.empty());
    EXPECT_EQ(watch.buffer(), U"ig");

    sensitive = true;
    type(U";sig");
    EXPECT_TRUE(matched.empty());
    EXPECT_TRUE(watch.buffer().empty());
    sensitive = false;
    type(U";sig");
    EXPECT_EQ(matched, std::vector<std::string>{";sig"});
}

}  // namespace
}  // namespace orvane::gui::selection_flows
