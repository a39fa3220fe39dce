// The ambient tick, show_ambient_card, the preview, the cards-ready notice
// and the review opener, on a manual clock with a fake monitor reading, a
// real co-work store and a real flashcard store.
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "core/settings.h"
#include "data/cowork.h"
#include "fakes/ui_ports.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/ambient_state.h"
#include "gui/flashcards/learning/card_surface.h"
#include "gui/flashcards/learning/review_dialog.h"
#include "learning/learning_fixture.h"
#include "monitor/quieting.h"

using namespace orvane;
using namespace orvane::gui::learning;

namespace {

struct Said {
    QString message;
    QString action;
    std::function<void()> callback;
};

// The fake UI ports, keeping what was said and counting the review dialogs
// (with the front of the card each showed).
class AmbientPorts : public orvane::test::FakeUiPorts {
public:
    AmbientPorts(std::vector<Said>& said, int& dialogs, QString& front) : said_(said), dialogs_(dialogs), front_(front) {}
    bool say(QWidget*, const QString& m, const gui::surfaces::SayOptions& o) override {
        said_.push_back({m, o.action_label, o.action_callback});
        return true;
    }
    int run_dialog(QDialog& d) override {
        ++dialogs_;
        if (auto* review = qobject_cast<LearningReviewDialog*>(&d)) front_ = review->front_label()->text();
        return 0;
    }

private:
    std::vector<Said>& said_;
    int& dialogs_;
    QString& front_;
};

class AmbientTest : public test::LearningFixture {
public:
    AmbientTest() : cowork_(dir_.file("cowork.json")) {
        monitor_ = std::make_shared<test::FakeMonitor>();
        AmbientSources s = ambient_sources(&config_, &store_, &window_);
        s.cowork = &cowork_;
        s.monitor = [this] { return monitor_; };
        s.modal_up = [this] { return modal_; };
        s.overlays_held = [this] { return overlays_held_; };
        s.track_usage = [this](const QString& e) { usage_.push_back(e); };
        s.autosave = test::registry_autosave(config_);
        // The program's surfaces, their clips recorded.
        s.make_surface = [](LearningStore* store, const LearningItem& card, const QString& style,
                            const QString& corner) {
            return make_card_surface(store, card, style, corner, test::recording_players());
        };
        ambient_ = std::make_unique<AmbientLearning>(ui_, std::move(s));
        settings::learning_ambient_enabled.set(config_, true);
    }
    ~AmbientTest() override {
        if (CardSurface* up = ambient_->surface()) up->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void close_card() {
        if (CardSurface* up = ambient_->surface()) up->later_button()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    double stamp() const { return settings::last_ambient_card_ts.get(config_); }
    int count() const { return settings::ambient_cap_count.get(config_); }

    CoworkStore cowork_;
    std::shared_ptr<test::FakeMonitor> monitor_;
    bool modal_ = false;
    bool overlays_held_ = false;
    // The window the toasts and the review's dialog are over.
    QWidget window_;
    std::vector<QString> usage_;
    std::vector<Said> said_;
    int dialogs_ = 0;
    QString review_front_;
    AmbientPorts ui_{said_, dialogs_, review_front_};
    std::unique_ptr<AmbientLearning> ambient_;
};

}  // namespace

TEST(ActiveHours, SpansOverMidnightAndTheAllDayReadings) {
    struct Case {
        const char *start, *end, *at;
        bool active;
    };
    for (const Case& c : std::vector<Case>{
             {"22:00", "06:00", "23:30", true}, {"22:00", "06:00", "05:59", true},
             {"22:00", "06:00", "06:00", false}, {"22:00", "06:00", "12:00", false},
             {"09:00", "17:00", "09:00", true}, {"09:00", "17:00", "17:00", false},
             {"09:00", "17:00", "08:59", false}, {"08:00", "08:00", "03:00", true},
             {"09:00", "", "20:00", true}, {"09:00", "later", "20:00", true},
             {" 9:30 ", "17:00", "09:30", true}, {"24:00", "17:00", "20:00", true}}) {
        SCOPED_TRACE(std::string(c.start) + "-" + c.end + " at " + c.at);
        EXPECT_EQ(within_active_hours(c.start, c.end, *clock_minutes(c.at)), c.active);
    }
}

// Every ambient review is built with its modal check, its card surfaces and
// the settings' autosave; the check ambient_sources gives sees a modal
// window besides the main one.
TEST(AmbientLearningParts, TheModalCheckTheSurfacesAndTheAutosaveAreAlwaysGiven) {
    orvane::test::FakeUiPorts ui;
    const auto given = [] {
        AmbientSources s = ambient_sources(nullptr, nullptr, nullptr);
        s.autosave = [](const settings::Entry&, const json&) { return true; };
        return s;
    };
    AmbientSources no_check = given();
    no_check.modal_up = nullptr;
    AmbientSources no_surfaces = given();
    no_surfaces.make_surface = nullptr;
    AmbientSources no_autosave = given();
    no_autosave.autosave = nullptr;
    EXPECT_THROW(AmbientLearning(ui, no_check), std::invalid_argument);
    EXPECT_THROW(AmbientLearning(ui, no_surfaces), std::invalid_argument);
    EXPECT_THROW(AmbientLearning(ui, no_autosave), std::invalid_argument);
    EXPECT_NO_THROW(AmbientLearning(ui, given()));

    QWidget window;
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    const AmbientSources s = ambient_sources(nullptr, nullptr, &window);
    EXPECT_FALSE(s.modal_up()) << "the main window itself does not count";
    QDialog question;
    question.setModal(true);
    question.show();
    EXPECT_TRUE(s.modal_up());
    question.hide();
    EXPECT_FALSE(s.modal_up());
}

TEST_F(AmbientTest, EveryStopOfTheTick) {
    struct Case {
        const char* name;
        std::function<void(AmbientTest&)> arrange;
        TickStop stop;
    };
    const std::vector<Case> cases = {
        {"all clear", [](AmbientTest&) {}, TickStop::Shown},
        {"switched off", [](AmbientTest& t) { settings::learning_ambient_enabled.set(t.config_, false); },
         TickStop::Disabled},
        {"a card is up", [](AmbientTest& t) { t.ambient_->show_ambient_card(*t.store_.all().begin()); },
         TickStop::CardUp},
        {"setup holds the monitor", [](AmbientTest& t) { t.monitor_->held = true; }, TickStop::Held},
        {"a modal window is up", [](AmbientTest& t) { t.modal_ = true; }, TickStop::Held},
        {"monitoring paused", [](AmbientTest& t) { settings::monitoring_paused.set(t.config_, true); },
         TickStop::Paused},
        {"paused until later", [](AmbientTest& t) { settings::pause_until.set(t.config_, now() + 60); },
         TickStop::Paused},
        {"a pause that is over", [](AmbientTest& t) { settings::pause_until.set(t.config_, now() - 60); },
         TickStop::Shown},
        {"co-working", [](AmbientTest& t) { t.cowork_.start("write", 90); }, TickStop::Coworking},
        {"co-working, not paused for it",
         [](AmbientTest& t) {
             t.cowork_.start("write", 90);
             settings::learning_ambient_pause_in_cowork.set(t.config_, false);
         },
         TickStop::Shown},
        {"idle 61 s", [](AmbientTest& t) { t.monitor_->idle = 61; }, TickStop::Idle},
        {"idle 60 s", [](AmbientTest& t) { t.monitor_->idle = 60; }, TickStop::Shown},
        {"idle, but not only when active",
         [](AmbientTest& t) {
             t.monitor_->idle = 600;
             settings::learning_ambient_only_when_active.set(t.config_, false);
         },
         TickStop::Shown},
        {"a sensitive window", [](AmbientTest& t) { t.monitor_->sensitive = true; }, TickStop::NotNow},
        {"not a good moment", [](AmbientTest& t) { t.monitor_->good = false; }, TickStop::NotNow},
        {"the good-moment check fails: on we go", [](AmbientTest& t) { t.monitor_->good_throws = true; },
         TickStop::Shown},
        {"before the active hours", [](AmbientTest& t) { t.set_local(8, 59); }, TickStop::OutsideHours},
        {"today's cap reached",
         [](AmbientTest& t) {
             settings::ambient_cap_date.set(t.config_, "2026-03-02");
             settings::ambient_cap_count.set(t.config_, 30);
         },
         TickStop::DailyCap},
        {"yesterday's cap is no cap today",
         [](AmbientTest& t) {
             settings::ambient_cap_date.set(t.config_, "2026-03-01");
             settings::ambient_cap_count.set(t.config_, 30);
         },
         TickStop::Shown},
        {"a cap of 0 is no cap",
         [](AmbientTest& t) {
             settings::learning_ambient_daily_cap.set(t.config_, 0);
             settings::ambient_cap_date.set(t.config_, "2026-03-02");
             settings::ambient_cap_count.set(t.config_, 400);
         },
         TickStop::Shown},
        {"a card 19 minutes ago", [](AmbientTest& t) { settings::last_ambient_card_ts.set(t.config_, now() - 19 * 60); },
         TickStop::Spacing},
        {"no new cards today and no review due",
         [](AmbientTest& t) { settings::learning_new_per_day.set(t.config_, 0); }, TickStop::NothingDue},
        {"learning pop-ups quiet", [](AmbientTest& t) { quiet::set_muted(t.config_, quiet::LEARNING, true); },
         TickStop::NotShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh day of one new card and nothing written yet.
        for (const LearningItem& old : store_.all()) store_.remove(old.id);
        config_.update([](json& tree) {
            json s = tree["settings"];
            tree["state"] = json::object();
            for (const char* k : {"monitoring_paused", "pause_until", "learning_ambient_pause_in_cowork",
                                  "learning_ambient_only_when_active", "learning_ambient_daily_cap",
                                  "learning_new_per_day"})
                s.erase(k);
            s["learning_ambient_enabled"] = true;
            tree["settings"] = s;
        });
        quiet::clear_mutes(config_);
        if (auto running = cowork_.active()) cowork_.end(running->id);
        *monitor_ = test::FakeMonitor();
        modal_ = false;
        set_local(10, 0);
        add("hola", "hello");
        ui_.sounds.clear();

        c.arrange(*this);
        const double before_stamp = stamp();
        const int before_count = count();
        const bool card_was_up = ambient_->surface() != nullptr;
        const bool same_day = settings::ambient_cap_date.get(config_) == "2026-03-02";
        EXPECT_EQ(tick_stop_name(ambient_->ambient_tick()), std::string(tick_stop_name(c.stop)));
        if (c.stop == TickStop::Shown) {
            EXPECT_TRUE(ambient_->surface());
            EXPECT_EQ(stamp(), now());
            EXPECT_EQ(count(), same_day ? before_count + 1 : 1) << "another day counts from 0";
            EXPECT_EQ(settings::ambient_cap_date.get(config_), "2026-03-02");
            EXPECT_EQ(ui_.sounds, std::vector<std::string>{"subtle_chime"});
        } else {
            EXPECT_EQ(stamp(), before_stamp) << "only a shown card writes the stamp";
            EXPECT_EQ(count(), before_count);
            if (!card_was_up) {
                EXPECT_FALSE(ambient_->surface());
            }
        }
        close_card();
    }
}

TEST_F(AmbientTest, TheCapHoldsUntilTheLocalDateChanges) {
    add("uno", "one");
    settings::learning_ambient_daily_cap.set(config_, 2);
    settings::learning_ambient_interval_minutes.set(config_, 5);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ambient_->ambient_tick(), TickStop::Shown);
        close_card();
        clock_.advance(5 * 60);
    }
    EXPECT_EQ(ambient_->ambient_tick(), TickStop::DailyCap);
    set_local(16, 59);
    EXPECT_EQ(ambient_->ambient_tick(), TickStop::DailyCap);
    set_local(9, 0, 1);
    EXPECT_EQ(ambient_->ambient_tick(), TickStop::Shown);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(settings::ambient_cap_date.get(config_), "2026-03-03");
}

TEST_F(AmbientTest, AfterLaterTheSameCardReturnsOneIntervalLater) {
    const LearningItem first = add("uno", "one");
    clock_.advance(1);
    add("dos", "two");
    for (const int stored : {20, 0}) {
        SCOPED_TRACE(stored);
        settings::learning_ambient_interval_minutes.set(config_, stored);
        set_local(10, 0);
        settings::last_ambient_card_ts.set(config_, 0);
        ASSERT_EQ(ambient_->ambient_tick(), TickStop::Shown);
        ASSERT_TRUE(ambient_->surface());
        EXPECT_EQ(ambient_->surface()->card().id, first.id);
        close_card();  // Later: nothing graded, nothing counted in the store
        EXPECT_EQ(store_.daily_counts().reviews, 0);
        set_local(10, 19);
        EXPECT_EQ(ambient_->ambient_tick(), TickStop::Spacing);
        set_local(10, 20);
        ASSERT_EQ(ambient_->ambient_tick(), TickStop::Shown) << "an interval of 0 counts as 20";
        EXPECT_EQ(ambient_->surface()->card().id, first.id);
        close_card();
    }
}

TEST_F(AmbientTest, AFullScreenCardThatLosesItsPlacementStillCounts) {
    add("hola", "hello");
    ASSERT_EQ(ambient_->ambient_tick(), TickStop::Shown);
    auto* overlay = qobject_cast<LearningOverlay*>(ambient_->surface());
    ASSERT_TRUE(overlay) << "the full-screen card is the default";
    overlay->card_lost();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ambient_->surface()) << "the window forgets the card";
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(stamp(), now());
}

TEST_F(AmbientTest, ShowAmbientCardPicksTheSurfaceCountsReviewsAndRepaints) {
    const LearningItem card = add("hola", "hello");
    int repaints = 0;
    ambient_->refresh_learning = [&] { ++repaints; };
    settings::learning_ambient_style.set(config_, " Corner ");
    settings::learning_ambient_corner.set(config_, "bottom_left");
    ASSERT_TRUE(ambient_->show_ambient_card(card));
    auto* popup = qobject_cast<LearningPopup*>(ambient_->surface());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->corner(), "bottom_left");
    EXPECT_FALSE(ambient_->show_ambient_card(card)) << "one card at a time";
    popup->reveal();
    popup->good_button()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(usage_, std::vector<QString>{"learning_review"});
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(ambient_->surface());
    EXPECT_EQ(store_.get(card.id)->review_count, 1);

    // A card the store does not hold (the developer's demo) shows; its grade changes nothing.
    LearningItem demo;
    demo.front = "demo";
    settings::learning_ambient_style.set(config_, "anything else");
    ASSERT_TRUE(ambient_->show_ambient_card(demo));
    ASSERT_TRUE(qobject_cast<LearningOverlay*>(ambient_->surface()));
    const auto before = store_.all();
    ambient_->surface()->reveal();
    ambient_->surface()->grade(GRADE_EASY);
    EXPECT_EQ(store_.all(), before);
}

TEST_F(AmbientTest, QuietLearningPopUpsShowNothing) {
    quiet::set_muted(config_, quiet::LEARNING, true);
    EXPECT_FALSE(ambient_->show_ambient_card(add("hola")));
    EXPECT_FALSE(ambient_->surface());
    EXPECT_TRUE(ui_.sounds.empty());
}

TEST_F(AmbientTest, ThePreview) {
    ambient_->preview_ambient_card();
    ASSERT_EQ(ui_.toasts.size(), 1u);
    EXPECT_EQ(ui_.toasts[0], (std::pair<std::string, std::string>{"info", "Add a card first, then preview."}));
    EXPECT_EQ(ui_.toast_options[0].position, QStringLiteral("top")) << "at the top of the window";
    EXPECT_FALSE(ambient_->surface());

    const LearningItem a = add("first");
    clock_.advance(1);
    add("second");
    for (const LearningItem& c : store_.all()) store_.set_suspended(c.id, true);
    settings::learning_ambient_enabled.set(config_, false);
    set_local(23, 0);
    ambient_->preview_ambient_card();
    ASSERT_TRUE(ambient_->surface()) << "the switch and the hours do not hold a preview back";
    EXPECT_EQ(ambient_->surface()->card().id, a.id) << "only suspended cards: the first one";
    EXPECT_EQ(stamp(), 0.0);
    EXPECT_EQ(count(), 0);
}

TEST_F(AmbientTest, TheCardsReadyNotice) {
    struct Case {
        const char* name;
        int due;
        std::function<void(AmbientTest&)> arrange;
        bool told;
    };
    const std::vector<Case> cases = {
        {"three due by default", 3, [](AmbientTest&) {}, true},
        {"two are not enough by default", 2, [](AmbientTest&) {}, false},
        {"a minimum of 0 reads as 3", 2, [](AmbientTest& t) { settings::learning_reminder_min_due.set(t.config_, 0); },
         false},
        {"one is enough when set lower", 1,
         [](AmbientTest& t) { settings::learning_reminder_min_due.set(t.config_, 1); }, true},
        {"switched off", 5, [](AmbientTest& t) { settings::learning_reminders_enabled.set(t.config_, false); }, false},
        {"overlays held", 5, [](AmbientTest& t) { t.overlays_held_ = true; }, false},
        {"co-working", 5, [](AmbientTest& t) { t.cowork_.start("write", 60); }, false},
        {"monitoring paused", 5, [](AmbientTest& t) { settings::monitoring_paused.set(t.config_, true); }, false},
        {"learning pop-ups quiet do not matter", 5,
         [](AmbientTest& t) { quiet::set_muted(t.config_, quiet::LEARNING, true); }, true},
        {"the ambient switch does not matter", 5,
         [](AmbientTest& t) { settings::learning_ambient_enabled.set(t.config_, false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const LearningItem& old : store_.all()) store_.remove(old.id);
        config_.update([](json& tree) {
            tree["state"] = json::object();
            json s = tree["settings"];
            for (const char* k : {"learning_reminder_min_due", "learning_reminders_enabled", "monitoring_paused",
                                  "learning_ambient_enabled"})
                s.erase(k);
            tree["settings"] = s;
        });
        quiet::clear_mutes(config_);
        if (auto running = cowork_.active()) cowork_.end(running->id);
        overlays_held_ = false;
        said_.clear();
        for (int i = 0; i < c.due; ++i) add("card " + std::to_string(i));
        c.arrange(*this);
        EXPECT_EQ(ambient_->review_notice_tick(), c.told);
        ASSERT_EQ(said_.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(said_[0].message, c.due == 1 ? QStringLiteral("1 card ready to review.")
                                                   : QString::number(c.due) + " cards ready to review.");
            EXPECT_EQ(said_[0].action, "Review");
            EXPECT_EQ(settings::last_learning_reminder_ts.get(config_), now());
        } else {
            EXPECT_EQ(settings::last_learning_reminder_ts.get(config_), 0.0);
        }
    }
}

TEST_F(AmbientTest, NoticesAreAtLeast120MinutesApartAndReviewOpensTheReview) {
    for (int i = 0; i < 3; ++i) add("card " + std::to_string(i));
    ASSERT_TRUE(ambient_->review_notice_tick());
    clock_.advance(119 * 60);
    EXPECT_FALSE(ambient_->review_notice_tick());
    clock_.advance(60);
    ASSERT_TRUE(ambient_->review_notice_tick());
    ASSERT_EQ(said_.size(), 2u);

    said_.back().callback();  // "Review"
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(review_front_, "card 0");

    for (const LearningItem& c : store_.all()) store_.grade(c.id, GRADE_GOOD);
    said_.clear();
    ambient_->open_learning_review();
    EXPECT_EQ(dialogs_, 1) << "nothing due opens nothing";
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_EQ(said_[0].message, "Nothing due right now.  Nicely done.");
}

TEST_F(AmbientTest, StoppedAtQuitTheTicksDoNothing) {
    for (int i = 0; i < 3; ++i) add("card " + std::to_string(i));
    ambient_->stop();
    EXPECT_EQ(ambient_->ambient_tick(), TickStop::Disabled);
    EXPECT_FALSE(ambient_->review_notice_tick());
    EXPECT_FALSE(ambient_->surface());
}
