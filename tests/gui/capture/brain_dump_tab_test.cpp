// The Brain Dump tab offscreen over a real store in a temporary folder: the
// list and its filters as one table, typed capture with the scripted
// engine, and voice with a worker that records nothing.
#include "gui/notes/capture/brain_dump_tab.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "capture_rig.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "data/dictation_history.h"
#include "ai/model_setup.h"
#include "fakes/ui_ports.h"
#include "gui/notes/capture/month_grid.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/anywhere/speech/mic_pulser.h"

namespace orvane::gui::capture {
namespace {

struct TabRig : rig::Stores {
    bool with_engine = true;
    std::vector<std::pair<QString, std::string>> detections;
    // What the reminder detection answers: whether a model could look.
    bool model_set_up = true;
    // The chime is asked of the ports; a transcript lands in the lent history.
    orvane::test::FakeUiPorts ui;
    DictationHistory history{dir.file("dictation_history.json")};
    int topic_passes = 0;
    int workers_made = 0;
    std::shared_ptr<std::atomic<bool>> speech_end = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<BrainDumpTab> tab;

    ~TabRig() {
        speech_end->store(true);
        tab.reset();
        rig::poll_until([] { return false; }, 50);
    }

    BrainDumpTab& make() {
        TabServices s;
        s.store = &store;
        s.config = &config;
        s.engine = [this]() -> std::shared_ptr<ai::CaptureEngine> {
            if (!with_engine) return nullptr;
            return engine;
        };
        s.run_on_main = rig::queued;
        s.detect_reminder = [this](const QString& text, const std::string& id) {
            detections.emplace_back(text, id);
            return model_set_up;
        };
        s.make_speech_worker = [this]() -> dictation::SpeechWorker* {
            ++workers_made;
            return new rig::QuietSpeech(speech_end);
        };
        s.speech = [this] { return dictation::SpeechServices{.history = &history}; };
        s.actions.schedule_topics = [this] { ++topic_passes; };
        tab = std::make_unique<BrainDumpTab>(ui, std::move(s));
        tab->resize(900, 700);
        return *tab;
    }

    // A capture made at a local time.
    std::string add_at(const QDateTime& when, const std::string& text, const std::string& category = "note",
                       const json& fields = json::object()) {
        clock.set_local(when);
        const auto c = store.add(text, category);
        if (!fields.empty()) store.update(c.id, fields);
        return c.id;
    }
    int card_count() const {
        int n = 0;
        for (int i = 0; i < tab->card_list()->count(); ++i)
            if (auto* w = tab->card_list()->itemAt(i)->widget(); w && w->objectName() == QLatin1String("captureCard"))
                ++n;
        return n;
    }
    controls::EmptyState* empty() const {
        for (int i = 0; i < tab->card_list()->count(); ++i)
            if (auto* e = qobject_cast<controls::EmptyState*>(tab->card_list()->itemAt(i)->widget())) return e;
        return nullptr;
    }
    QString empty_title() const { return empty() ? empty()->title_label()->text() : QString(); }
    void show(const char* value) {
        tab->filter()->setCurrentIndex(tab->filter()->findData(QString::fromLatin1(value)));
    }
    QString label_in(const std::string& id, const char* name) const {
        QFrame* card = tab->card_for(id);
        if (!card) return {};
        auto* l = card->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QString();
    }
    QStringList chips() const {
        QStringList out;
        for (auto* b : tab->topic_row()->findChildren<QPushButton*>(QStringLiteral("topicChip")))
            if (!b->isHidden()) out << b->text() + (b->isChecked() ? QStringLiteral(" *") : QString());
        return out;
    }
};

const QDateTime kToday(QDate(2026, 6, 15), QTime(9, 0));

TEST(BrainDumpTabList, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(TabRig&)> run;
    };
    const std::vector<Case> cases = {
        {"60 captures page 25, 50, 60",
         [](TabRig& r) {
             for (int i = 0; i < 60; ++i) r.add_at(kToday.addSecs(i * 60), "thought " + std::to_string(i));
             r.make();
             EXPECT_EQ(r.card_count(), 25);
             ASSERT_TRUE(r.tab->earlier_button());
             EXPECT_EQ(r.tab->visible_ids().size(), 25u);
             QTest::mouseClick(r.tab->earlier_button(), Qt::LeftButton);
             EXPECT_EQ(r.card_count(), 50);
             QTest::mouseClick(r.tab->earlier_button(), Qt::LeftButton);
             EXPECT_EQ(r.card_count(), 60);
             EXPECT_FALSE(r.tab->earlier_button());
             // Newest first.
             EXPECT_EQ(r.label_in(r.tab->visible_ids().front(), "captureText"), QStringLiteral("thought 59"));
         }},
        {"one search letter after expanding returns to 25",
         [](TabRig& r) {
             for (int i = 0; i < 60; ++i) r.add_at(kToday.addSecs(i), "thought " + std::to_string(i));
             r.make();
             r.tab->show_earlier();
             EXPECT_EQ(r.card_count(), 50);
             r.tab->search()->setText(QStringLiteral("t"));
             EXPECT_EQ(r.card_count(), 25);
             EXPECT_EQ(r.tab->built(), 25);
         }},
        {"capitals find lower case; no match shows the search in lower case",
         [](TabRig& r) {
             r.add_at(kToday, "email the landlord");
             r.add_at(kToday, "buy stamps", "task");
             r.make();
             r.tab->search()->setText(QStringLiteral("  EMAIL "));
             EXPECT_EQ(r.card_count(), 1);
             r.tab->search()->setText(QStringLiteral("TASK"));  // the category is not searched
             EXPECT_EQ(r.card_count(), 0);
             EXPECT_EQ(r.empty_title(), QStringLiteral("Nothing matches \"task\""));
         }},
        {"the four empty states",
         [](TabRig& r) {
             r.make();
             EXPECT_EQ(r.empty_title(), QStringLiteral("Nothing captured yet"));
             EXPECT_EQ(r.empty()->body_label()->text(),
                       QStringLiteral("Anything pulling at you: a task, a half-formed idea, a reminder.  Type it in "
                                      "the field above and hit Enter.  Orvane auto-categorizes it."));
             r.tab->search()->setText(QStringLiteral("Zebra"));
             EXPECT_EQ(r.empty_title(), QStringLiteral("Nothing matches \"zebra\""));
             EXPECT_EQ(r.empty()->body_label()->text(),
                       QStringLiteral("Try a shorter or different search term, or clear the search to see "
                                      "everything."));
             r.tab->set_topic(QStringLiteral("Garden"));
             EXPECT_EQ(r.empty_title(), QStringLiteral("Nothing here about Garden"));
             EXPECT_EQ(r.empty()->body_label()->text(),
                       QStringLiteral("That topic has captures under a different filter.  Try All, or switch what "
                                      "Show is set to."));
             r.tab->on_day_selected(QDate(2026, 9, 6));
             EXPECT_EQ(r.tab->view(), QStringLiteral("calendar"));
             EXPECT_EQ(r.empty_title(), QStringLiteral("Nothing captured on Sep 6"));
             EXPECT_EQ(r.empty()->body_label()->text(),
                       QStringLiteral("Pick another day, or hit Clear to see the whole month again."));
         }},
        {"Tasks lists open tasks only; a done one only under Done",
         [](TabRig& r) {
             const auto open = r.add_at(kToday, "book flights", "task");
             const auto done = r.add_at(kToday, "pay rent", "task");
             r.add_at(kToday, "an idea", "idea");
             r.store.mark_done(done);
             r.make();
             r.show("task");
             EXPECT_EQ(r.tab->visible_ids(), std::vector<std::string>{open});
             r.show("done");
             EXPECT_EQ(r.tab->visible_ids(), std::vector<std::string>{done});
             r.show("archived");
             EXPECT_EQ(r.card_count(), 0);
             r.show("open");
             EXPECT_EQ(r.card_count(), 2);
         }},
        {"a chosen topic stays at 0 under a Show choice without it",
         [](TabRig& r) {
             r.add_at(kToday, "swap the tyres", "task", json{{"topic", "Car"}});
             r.add_at(kToday, "wash the car", "note", json{{"topic", "Car"}});
             r.add_at(kToday, "seed the lawn", "idea", json{{"topic", "Garden"}});
             r.make();
             EXPECT_EQ(r.chips(), (QStringList{"All  3 *", "Car  2", "Garden  1"}));
             r.tab->set_topic(QStringLiteral("Garden"));
             EXPECT_EQ(r.card_count(), 1);
             r.show("task");
             EXPECT_EQ(r.chips(), (QStringList{"All  1", "Car  1", "Garden  0 *"}));
             EXPECT_EQ(r.empty_title(), QStringLiteral("Nothing here about Garden"));
         }},
        {"a pinned capture of last month sorts above today's",
         [](TabRig& r) {
             const auto old = r.add_at(kToday.addDays(-35), "renew passport", "note", json{{"pinned", true}});
             const auto fresh = r.add_at(kToday, "call the bank");
             r.make();
             EXPECT_EQ(r.tab->visible_ids(), (std::vector<std::string>{old, fresh}));
             EXPECT_EQ(r.label_in(old, "capturePinned"), QStringLiteral("PINNED"));
         }},
        {"travel-aware: when alone and the Alarm at chip; an alarm alone follows the when",
         [](TabRig& r) {
             const double appointment = static_cast<double>(kToday.addSecs(6 * 3600).toSecsSinceEpoch());
             const double alarm = appointment - 30 * 60;
             const auto travel = r.add_at(kToday, "dentist", "reminder",
                                          json{{"extra", {{"when", "today 3pm"},
                                                          {"alarm_at_ts", alarm},
                                                          {"appointment_at_ts", appointment}}}});
             const auto plain = r.add_at(kToday, "call Mom", "reminder",
                                         json{{"extra", {{"when", "tonight"}, {"alarm_at_ts", alarm}}}});
             const auto bare = r.add_at(kToday, "water plants", "task", json{{"extra", {{"alarm_at_ts", alarm}}}});
             r.make();
             EXPECT_EQ(r.label_in(travel, "captureWhen"), QStringLiteral("today 3pm"));
             EXPECT_EQ(r.label_in(travel, "captureAlarm"), QStringLiteral("Alarm at 2:30 PM"));
             EXPECT_EQ(r.label_in(plain, "captureWhen"), QStringLiteral("tonight 2:30 PM"));
             EXPECT_TRUE(r.label_in(plain, "captureAlarm").isEmpty());
             EXPECT_EQ(r.label_in(bare, "captureWhen"), QStringLiteral("2:30 PM"));
             EXPECT_EQ(r.label_in(bare, "captureCategory"), QStringLiteral("TASK"));
         }},
        {"a stored 45 days is offered between 30 and 60",
         [](TabRig& r) {
             settings::brain_dump_auto_archive_days.set(r.config, 45);
             r.make();
             QComboBox* box = r.tab->archive_choice();
             QStringList labels;
             for (int i = 0; i < box->count(); ++i) labels << box->itemText(i);
             EXPECT_EQ(labels, (QStringList{"Never", "7 days", "14 days", "30 days", "45 days", "60 days", "90 days",
                                            "180 days", "365 days"}));
             EXPECT_EQ(box->currentData().toInt(), 45);
             r.tab->on_archive_days_changed(7);
             EXPECT_EQ(settings::brain_dump_auto_archive_days.get(r.config), 7);
         }},
        {"the topic row hides while no capture of any status has a topic",
         [](TabRig& r) {
             const auto c = r.add_at(kToday, "plain");
             r.make();
             EXPECT_TRUE(r.tab->topic_row()->isHidden());
             r.store.update(c, json{{"topic", "Home"}, {"status", "archived"}});
             EXPECT_FALSE(r.tab->topic_row()->isHidden());  // an archived one counts
             EXPECT_EQ(r.chips(), (QStringList{"All  0 *"}));
         }},
        {"the day chip reads Sep 6, 1 capture; list view forgets the day",
         [](TabRig& r) {
             r.add_at(QDateTime(QDate(2026, 9, 6), QTime(23, 30)), "late idea", "idea");
             r.add_at(QDateTime(QDate(2026, 9, 7), QTime(0, 30)), "early idea", "idea");
             r.make();
             r.tab->set_view(QStringLiteral("calendar"));
             ASSERT_TRUE(r.tab->calendar());
             EXPECT_FALSE(r.tab->calendar()->isHidden());
             EXPECT_TRUE(r.tab->day_chip()->isHidden());
             r.tab->calendar()->set_selected(QDate(2026, 9, 6), true);
             EXPECT_FALSE(r.tab->day_chip()->isHidden());
             EXPECT_EQ(r.tab->day_chip_label()->text(), QStringLiteral("Sep 6, 1 capture"));
             EXPECT_EQ(r.card_count(), 1);
             // The month keeps counting what the filters leave.
             EXPECT_EQ(r.tab->calendar()->model().total(), 2);
             r.tab->set_view(QStringLiteral("list"));
             EXPECT_FALSE(r.tab->day().isValid());
             EXPECT_FALSE(r.tab->calendar()->selected().isValid());
             EXPECT_TRUE(r.tab->calendar()->isHidden());
             EXPECT_EQ(r.card_count(), 2);
         }},
        {"edit mode ticks, selects what shows and hides the menus",
         [](TabRig& r) {
             for (int i = 0; i < 30; ++i) r.add_at(kToday.addSecs(i), "thing " + std::to_string(i));
             r.make();
             EXPECT_TRUE(r.tab->bulk_bar()->isHidden());
             QTest::mouseClick(r.tab->edit_button(), Qt::LeftButton);
             EXPECT_TRUE(r.tab->select_mode());
             EXPECT_EQ(r.tab->edit_button()->text(), QStringLiteral("Done"));
             EXPECT_FALSE(r.tab->bulk_bar()->isHidden());
             QFrame* card = r.tab->card_for(r.tab->visible_ids().front());
             EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("captureTick")));
             EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("captureMenu")));
             QTest::mouseClick(r.tab->bulk_bar()->findChild<QPushButton*>(QStringLiteral("bulk_select_all")),
                               Qt::LeftButton);
             EXPECT_EQ(r.tab->selected().size(), 25u);
             QTest::mouseClick(r.tab->bulk_bar()->findChild<QPushButton*>(QStringLiteral("bulk_cancel")),
                               Qt::LeftButton);
             EXPECT_FALSE(r.tab->select_mode());
             EXPECT_TRUE(r.tab->selected().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabRig r;
        c.run(r);
    }
}

// A card's age moves on while the tab is on screen: "just now" does not
// stay "just now" an hour later.
TEST(BrainDumpTabList, AgesMoveOnWhileTheTabShows) {
    TabRig r;
    const std::string id = r.add_at(kToday, "call the bank");
    r.make();
    EXPECT_EQ(r.label_in(id, "captureAge"), QStringLiteral("just now"));
    EXPECT_FALSE(r.tab->age_timer()->isActive()) << "nothing ticks while the tab is hidden";
    r.tab->show();
    EXPECT_TRUE(r.tab->age_timer()->isActive());
    EXPECT_EQ(r.tab->age_timer()->interval(), kAgeRefreshMs);
    r.clock.advance(5 * 60);
    r.tab->refresh_ages();  // what the timer runs
    EXPECT_EQ(r.label_in(id, "captureAge"), QStringLiteral("5 min ago"));
    // Hidden and shown again (another page, then back): the age is right at once.
    r.tab->hide();
    EXPECT_FALSE(r.tab->age_timer()->isActive());
    r.clock.advance(2 * 3600);
    r.tab->show();
    EXPECT_NE(r.label_in(id, "captureAge"), QStringLiteral("5 min ago"));
    EXPECT_TRUE(r.label_in(id, "captureAge").contains(QStringLiteral("ago")));
}

TEST(BrainDumpTabCapture, TypedCaptureIsSortedInTheBackground) {
    TabRig r;
    r.make();
    r.engine->answer("categorize", json{{"category", "task"}, {"extra", {{"estimated_minutes", 20}}}});
    r.engine->hold();
    r.tab->input()->setPlainText(QStringLiteral("  draft the budget email \n"));
    QTest::keyClick(r.tab->input(), Qt::Key_Return);  // Enter captures
    EXPECT_EQ(r.tab->status()->text(), QStringLiteral("Categorizing\u2026"));
    EXPECT_TRUE(r.tab->input()->toPlainText().isEmpty());
    auto all = r.store.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].content, "draft the budget email");
    EXPECT_EQ(all[0].category, "note");
    EXPECT_EQ(r.topic_passes, 1);
    EXPECT_EQ(r.ui.sounds, std::vector<std::string>{"subtle_chime"});
    ASSERT_EQ(r.detections.size(), 1u);
    EXPECT_EQ(r.detections[0].second, all[0].id);
    // Detection's alarm lands first; the category answer keeps it.
    r.store.merge_extra(all[0].id, json{{"alarm_at_ts", 1'780'003'600.0}});
    r.engine->release();
    ASSERT_TRUE(rig::poll_until([&] { return r.tab->status()->text() == QStringLiteral("Captured as task."); }));
    all = r.store.all();
    EXPECT_EQ(all[0].category, "task");
    EXPECT_EQ(all[0].extra.value("estimated_minutes", 0), 20);
    EXPECT_EQ(all[0].extra.value("alarm_at_ts", 0.0), 1'780'003'600.0);
    const auto calls = r.engine->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(json::parse(calls[0].texts[0]),
              json({{"text", "draft the budget email"}, {"app", ""}, {"window_title", ""}}));

    // The other order: the category answer first, then the alarm.
    r.engine->answer("categorize", json{{"category", "reminder"}, {"extra", {{"when", "at 5"}}}});
    r.tab->input()->setPlainText(QStringLiteral("collect the parcel at 5"));
    r.tab->capture();
    ASSERT_TRUE(rig::poll_until([&] { return r.tab->status()->text() == QStringLiteral("Captured as reminder."); }));
    const std::string second = r.detections.back().second;
    r.store.merge_extra(second, json{{"alarm_at_ts", 1'780'010'000.0}});
    for (const auto& c : r.store.all())
        if (c.id == second) {
            EXPECT_EQ(c.category, "reminder");
            EXPECT_EQ(c.extra.value("when", ""), "at 5");
            EXPECT_EQ(c.extra.value("alarm_at_ts", 0.0), 1'780'010'000.0);
        }

    // Shift+Enter starts a new line instead.
    r.tab->input()->setPlainText(QStringLiteral("two"));
    r.tab->input()->moveCursor(QTextCursor::End);
    QTest::keyClick(r.tab->input(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(r.tab->input()->toPlainText(), QStringLiteral("two\n"));
}

// With no model to spot a reminder the capture is kept as ever and a small
// line under the input says why and names both ways to set one up; it goes
// once a model can look.
TEST(BrainDumpTabCapture, WithoutAModelALineSaysRemindersCantBeSpotted) {
    TabRig r;
    r.make();
    r.tab->show();
    EXPECT_FALSE(r.tab->reminder_no_model_line()->isVisible());
    r.model_set_up = false;
    r.tab->input()->setPlainText(QStringLiteral("call the dentist at 3pm"));
    r.tab->capture();
    EXPECT_TRUE(r.tab->reminder_no_model_line()->isVisible());
    EXPECT_EQ(r.tab->reminder_no_model_line()->text(),
              QString::fromUtf8(kReminderNoModel) + QString::fromUtf8(ai::NO_MODEL_SET_UP));
    EXPECT_TRUE(r.ui.boxes.empty());
    EXPECT_EQ(r.store.all().size(), 1u);
    r.model_set_up = true;
    r.tab->input()->setPlainText(QStringLiteral("buy stamps at 5"));
    r.tab->capture();
    EXPECT_FALSE(r.tab->reminder_no_model_line()->isVisible());
}

TEST(BrainDumpTabCapture, NoEngineBlanksAndDeletedCaptures) {
    TabRig r;
    r.with_engine = false;
    r.make();
    r.tab->input()->setPlainText(QStringLiteral("milk"));
    r.tab->capture();
    EXPECT_EQ(r.tab->status()->text(), QStringLiteral("Captured."));
    EXPECT_EQ(r.store.all().at(0).category, "note");

    // Blanks and line breaks: nothing saved, the status as it was.
    r.tab->input()->setPlainText(QStringLiteral("  \n\n  "));
    QTest::mouseClick(r.tab->capture_button(), Qt::LeftButton);
    EXPECT_EQ(r.store.all().size(), 1u);
    EXPECT_EQ(r.tab->status()->text(), QStringLiteral("Captured."));

    // An engine with no answer says Captured.; a capture deleted before its
    // answer is not made again, and the status still names the category.
    r.with_engine = true;
    r.tab->input()->setPlainText(QStringLiteral("eggs"));
    r.tab->capture();
    ASSERT_TRUE(rig::poll_until([&] { return r.tab->status()->text() == QStringLiteral("Captured."); }));
    r.engine->answer("categorize", json{{"category", "idea"}, {"extra", json::object()}});
    r.engine->hold();
    r.tab->input()->setPlainText(QStringLiteral("bread"));
    r.tab->capture();
    const std::string id = r.detections.back().second;
    ASSERT_TRUE(r.store.remove(id));
    r.engine->release();
    ASSERT_TRUE(rig::poll_until([&] { return r.tab->status()->text() == QStringLiteral("Captured as idea."); }));
    for (const auto& c : r.store.all(std::nullopt)) EXPECT_NE(c.id, id);
    EXPECT_EQ(r.store.all(std::nullopt).size(), 2u);
}

TEST(BrainDumpTabVoice, SpokenWordsLandAfterTheTypedOnes) {
    TabRig r;
    r.make();
    r.tab->input()->setPlainText(QStringLiteral("call the vet   \n"));
    QTest::mouseClick(r.tab->mic_button(), Qt::LeftButton);
    ASSERT_EQ(r.workers_made, 1);
    QPointer<dictation::SpeechWorker> worker = r.tab->speech_worker();
    ASSERT_TRUE(worker);
    EXPECT_EQ(r.tab->status()->text(), QStringLiteral("Listening\u2026"));
    EXPECT_TRUE(r.tab->mic_button()->isChecked());
    ASSERT_TRUE(r.tab->mic_pulser());
    EXPECT_TRUE(r.tab->mic_button()->graphicsEffect());  // it breathes while recording

    emit worker->partial_text(QStringLiteral("about the"));
    EXPECT_EQ(r.tab->input()->toPlainText(), QStringLiteral("call the vet about the"));
    emit worker->partial_text(QStringLiteral("   "));
    EXPECT_EQ(r.tab->input()->toPlainText(), QStringLiteral("call the vet about the"));

    // Off: the worker writes up; on again meanwhile starts nothing.
    QTest::mouseClick(r.tab->mic_button(), Qt::LeftButton);
    EXPECT_FALSE(r.tab->mic_button()->isChecked());
    QTest::mouseClick(r.tab->mic_button(), Qt::LeftButton);
    EXPECT_EQ(r.workers_made, 1);

    emit worker->text_ready(QStringLiteral("about the booster shot"));
    EXPECT_EQ(r.tab->input()->toPlainText(), QStringLiteral("call the vet about the booster shot"));
    EXPECT_EQ(r.tab->status()->text(), QStringLiteral("Review, then Capture."));
    EXPECT_FALSE(r.tab->mic_button()->isChecked());
    const auto kept = r.history.items();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "about the booster shot");
    EXPECT_TRUE(r.store.all().empty());  // nothing captured by itself

    r.speech_end->store(true);
    ASSERT_TRUE(rig::poll_until([&] { return !worker; }));
}

TEST(BrainDumpTabVoice, ErrorsAreShownShortAndWithoutTheirMarker) {
    TabRig r;
    r.make();
    const struct {
        const char* error;
        const char* shown;
    } cases[] = {
        {"NO_SPEECH: Too quiet. Turn up your mic level in Windows Sound settings, or move a little closer.",
         "Too quiet. Turn up your mic level in Windows Sound settings, or move a little cl"},
        {"NO_SPEECH:   ", "Didn't catch that."},
        {"No audio came through. Try again.", "No audio came through. Try again."},
    };
    for (const auto& c : cases) {
        r.tab->mic_button()->setChecked(true);
        r.tab->on_speech_error(QString::fromUtf8(c.error));
        EXPECT_EQ(r.tab->status()->text(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(r.tab->mic_button()->isChecked());
        r.speech_end->store(true);
        ASSERT_TRUE(rig::poll_until([&] { return !r.tab->speech_worker(); }));
        r.speech_end->store(false);
    }
    r.tab->on_speech_result(QStringLiteral("  "));
    EXPECT_EQ(r.tab->status()->text(), QStringLiteral("Didn't catch that."));
}

}  // namespace
}  // namespace orvane::gui::capture
