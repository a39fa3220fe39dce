// The friction prompt offscreen, on the fake OS layer's window stack, a
// manual clock, a temporary configuration and a real day store.
#include "gui/companion_chat/companion/friction_prompt.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/app_names.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "monitor/presence.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::companion {
namespace {

class Friction : public ::testing::Test {
public:
    Friction() : scoped_(clk_) {
        clk_.set_local(QDateTime(QDate(2026, 6, 14), QTime(10, 0)));
        nudge_cooldown::reset();
        // The card is kept open rather than run modally.
        ui_.dialog_with = [this](QDialog& card) {
            ++runs;
            card_ = &card;
            return int(QDialog::Rejected);
        };
    }
    ~Friction() override {
        if (card_) delete card_.data();
        nudge_cooldown::reset();
    }
    QPushButton* button(const QString& text) const {
        for (QPushButton* b : card_->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    std::vector<ActivityEvent> events() const { return missions.today_events(50); }

    ManualClock clk_;
    ScopedClock scoped_;
    os::fake::ScopedFakePlatform fake;
    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    MissionStore missions{dir.file("missions.json")};
    orvane::test::FakeUiPorts ui_;
    FrictionPrompt prompt{ui_, &config, &missions, nullptr};
    QPointer<QDialog> card_;
    int runs = 0;
};

TEST_F(Friction, TheCardAsksAboutTheApplicationAndIgnoresASecondPrompt) {
    prompt.show_friction_prompt(QStringLiteral("discord.exe"));
    ASSERT_EQ(runs, 1);
    ASSERT_TRUE(card_);
    EXPECT_TRUE(prompt.card_open());
    EXPECT_EQ(card_->windowTitle(), "Quick check");
    EXPECT_GE(card_->minimumWidth(), 440);
    EXPECT_TRUE(card_->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(card_->windowFlags() & Qt::WindowStaysOnTopHint);
    const QString name = QString::fromStdString(app_names::shown_name("discord.exe"));
    QStringList labels;
    for (QLabel* l : card_->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("You just opened %1.").arg(name))) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("What's pulling you there right now?")));
    QStringList reasons;
    for (QPushButton* b : card_->findChildren<QPushButton*>(QStringLiteral("frictionReason"))) reasons << b->text();
    EXPECT_EQ(reasons, QStringList({"Bored - just looking for something", "Stuck - my real work feels hard right now",
                                    "Need a break - give me 15 min", "Just looking - I'll be quick"}));

    clk_.advance(120);
    prompt.show_friction_prompt(QStringLiteral("steam"));
    EXPECT_EQ(runs, 1);
}

TEST_F(Friction, WithinTheNudgeGapNothingShowsAndTheGapIsNotRenewed) {
    settings::min_seconds_between_nudges.set(config, 45.0);
    nudge_cooldown::note_fired();
    clk_.advance(10);
    prompt.show_friction_prompt(QStringLiteral("steam"));
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(prompt.card_open());
    EXPECT_DOUBLE_EQ(nudge_cooldown::seconds_since(), 10.0);
    clk_.advance(40);
    prompt.show_friction_prompt(QStringLiteral("steam"));
    EXPECT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(nudge_cooldown::seconds_since(), 0.0);
}

// Each way out: what is recorded, and whether a pause follows.
TEST_F(Friction, EachAnswerRecordsWhatItShould) {
    struct Case {
        const char* name;
        std::function<void(Friction&)> act;
        const char* notes;  // "" for no event
        bool pause;
        bool still_asking;
    } cases[] = {
        {"break", [](Friction& f) { QTest::mouseClick(f.button("Need a break - give me 15 min"), Qt::LeftButton); },
         "reason: break", true, true},
        {"bored", [](Friction& f) { QTest::mouseClick(f.button("Bored - just looking for something"), Qt::LeftButton); },
         "reason: bored", false, true},
        {"skip", [](Friction& f) { QTest::mouseClick(f.button("Skip"), Qt::LeftButton); }, "reason: skipped", false,
         true},
        {"stop", [](Friction& f) { QTest::mouseClick(f.button("Stop asking"), Qt::LeftButton); }, "", false, false},
        {"escape", [](Friction& f) { QTest::keyClick(f.card_.data(), Qt::Key_Escape); }, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvane::test::TempDir here;
        MissionStore store(here.file("missions.json"));
        ConfigManager cfg(here.file("config.json"));
        orvane::test::FakeUiPorts ui;
        QPointer<QDialog> card;
        ui.dialog_with = [&](QDialog& d) {
            card = &d;
            return int(QDialog::Rejected);
        };
        FrictionPrompt p(ui, &cfg, &store, nullptr);
        nudge_cooldown::reset();
        p.show_friction_prompt(QStringLiteral("steam"));
        ASSERT_TRUE(card);
        card_ = card;
        c.act(*this);
        QCoreApplication::processEvents();
        EXPECT_FALSE(p.card_open());
        EXPECT_FALSE(card && card->isVisible());
        const auto evs = store.today_events(50);
        if (*c.notes) {
            ASSERT_EQ(evs.size(), 1u);
            EXPECT_EQ(evs[0].app_name, "steam");
            EXPECT_EQ(evs[0].classification, "friction_prompt");
            EXPECT_EQ(evs[0].notes, c.notes);
        } else {
            EXPECT_TRUE(evs.empty());
        }
        if (c.pause) {
            EXPECT_NEAR(settings::pause_until.get(cfg), orvane::now() + 900, 1.0);
            EXPECT_EQ(settings::pause_reason.get(cfg), "user-requested 15-min break");
        } else {
            EXPECT_EQ(settings::pause_until.get(cfg), 0.0);
        }
        EXPECT_EQ(settings::friction_prompts_enabled.get(cfg), c.still_asking);
        if (card) delete card.data();
    }
}

TEST_F(Friction, CardPositionOverTheWindowOrTheScreen) {
    const PlacementScreens two{{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)}},
                               0,
                               QPoint(2500, 500)};
    const QSize card(440, 300);
    struct Case {
        const char* name;
        std::optional<QRect> window;
        QPoint pointer;
        std::optional<QPoint> expected;
    } cases[] = {
        {"centred on the window", QRect(100, 100, 1000, 700), {2500, 500}, QPoint(380, 300)},
        {"never left of or above a small window", QRect(200, 150, 300, 200), {2500, 500}, QPoint(200, 150)},
        {"no window: the screen under the pointer", std::nullopt, {2500, 500}, QPoint(1920 + 420, 30 + 347)},
        {"no window, pointer nowhere: the primary", std::nullopt, {-50, -50}, QPoint(740, 370)},
        {"an empty rectangle counts as none", QRect(10, 10, 0, 0), {100, 100}, QPoint(740, 370)},
        {"a window wholly under the panel: the usable area", QRect(300, 1045, 600, 30), {100, 100}, QPoint(740, 370)},
        {"a window off every screen keeps its own place", QRect(5000, 5000, 800, 600), {100, 100}, QPoint(5180, 5150)},
    };
    for (const Case& c : cases) {
        PlacementScreens s = two;
        s.pointer = c.pointer;
        EXPECT_EQ(card_position(card, c.window, s), c.expected) << c.name;
    }
    EXPECT_EQ(card_position(card, QRect(0, 0, 100, 100), PlacementScreens{}), std::nullopt);
}

// Through the OS layer: the window in front is read from the window stack.
TEST_F(Friction, PlacedOverTheForegroundWindow) {
    auto& stack = fake.fake.window_stack;
    os::fake::FakeStackWindow front;
    front.handle = 7;
    front.rect = os::ScreenRect{100, 80, 700, 560};
    stack.set_windows({front});
    stack.set_foreground(7);
    QDialog d;
    d.setFixedSize(300, 200);
    place_over_foreground(&d);
    EXPECT_EQ(d.pos(), card_position(d.size(), QRect(100, 80, 600, 480), current_screens()).value());
    EXPECT_EQ(d.pos(), QPoint(250, 220));

    // Nothing in front: the screen under the pointer.
    stack.set_foreground(0);
    EXPECT_EQ(foreground_rect(), std::nullopt);
    place_over_foreground(&d);
    EXPECT_EQ(d.pos(), card_position(d.size(), std::nullopt, current_screens()).value());
    place_over_foreground(nullptr);  // nothing to place, nothing fails
}

}  // namespace
}  // namespace orvane::gui::companion
