// The setup's question widgets and where their answers go, on a real
// profile store in a temporary folder and a temporary configuration.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/onboarding_questions.h"
#include "core/settings.h"
#include "gui/window/onboarding/question_widget.h"

namespace orvane::gui::onboarding {
namespace {

namespace ob = ::orvane::onboarding;

struct AnswerRig {
    QTemporaryDir dir;
    std::unique_ptr<ai::ProfileStore> profiles;
    std::unique_ptr<ConfigManager> config;
    AnswerRig() {
        profiles = std::make_unique<ai::ProfileStore>(dir.filePath("profile.json").toStdString());
        config = std::make_unique<ConfigManager>(dir.filePath("config.json").toStdString(), default_config());
    }
    AnswerTargets to() { return {profiles.get(), config.get()}; }
    json field(const char* name) { return profiles->profile().value(name, json()); }
    std::string instructions() { return field("user_custom_instructions").get<std::string>(); }
    std::unique_ptr<QuestionWidget> widget(const std::string& key) {
        return std::make_unique<QuestionWidget>(key, ob::QUESTIONS.at(key));
    }
    void answer(const std::string& key, const std::function<void(QuestionWidget&)>& fill) {
        auto w = widget(key);
        fill(*w);
        persist_answer(*w, to());
    }
};

void click_choice(QuestionWidget& w, const json& value) {
    for (const auto& [button, v] : w.choices())
        if (v == value) button->click();
}

TEST(QuestionWidgets, EachKindWritesWhatItShouldOrNothing) {
    struct Case {
        const char* name;
        const char* key;
        std::function<void(AnswerRig&)> before;
        std::function<void(QuestionWidget&)> fill;
        std::function<void(AnswerRig&)> check;
    };
    const auto none = [](AnswerRig&) {};
    const Case cases[] = {
        {"a name of blanks is no answer", "display_name", none,
         [](QuestionWidget& w) { w.line_edit()->setText(QStringLiteral("   ")); },
         [](AnswerRig& r) {
             EXPECT_EQ(r.field("display_name"), "");
         }},
        {"a name is trimmed", "display_name", none,
         [](QuestionWidget& w) { w.line_edit()->setText(QStringLiteral("  Gwen ")); },
         [](AnswerRig& r) { EXPECT_EQ(r.field("display_name"), "Gwen"); }},
        {"a blank long text is no answer", "current_project", none,
         [](QuestionWidget& w) { w.text_edit()->setPlainText(QStringLiteral(" \n ")); },
         [](AnswerRig& r) { EXPECT_EQ(r.field("computer_goals"), ""); }},
        {"a scale left where it starts writes nothing", "focused_hours_per_day", none, [](QuestionWidget& w) {
             EXPECT_EQ(w.slider()->value(), 4);
             EXPECT_FALSE(w.is_answered());
         },
         [](AnswerRig& r) { EXPECT_EQ(r.instructions(), ""); }},
        {"a scale moved to 6 and back writes 4", "focused_hours_per_day", none,
         [](QuestionWidget& w) {
             w.slider()->setValue(6);
             w.slider()->setValue(4);
             EXPECT_EQ(w.scale_number()->text(), "4");
         },
         [](AnswerRig& r) { EXPECT_EQ(r.instructions(), "## Realistic focused hours per day\n4"); }},
        {"days all unticked write nothing", "computer_days", none,
         [](QuestionWidget& w) {
             for (const auto& [b, d] : w.day_buttons()) b->setChecked(false);
             EXPECT_FALSE(w.is_answered());
         },
         [](AnswerRig& r) {
             EXPECT_EQ(settings::chat_widget_days.get(*r.config), settings::chat_widget_days.default_value());
         }},
        {"Monday to Friday are written as numbers", "computer_days", none,
         [](QuestionWidget& w) {
             for (const auto& [b, d] : w.day_buttons()) b->setChecked(d < 5);
         },
         [](AnswerRig& r) { EXPECT_EQ(settings::chat_widget_days.get(*r.config), json::array({0, 1, 2, 3, 4})); }},
        {"an untouched time range is an answer", "computer_hours",
         [](AnswerRig& r) {
             settings::chat_widget_start_time.set(*r.config, "07:00");
             settings::chat_widget_end_time.set(*r.config, "23:30");
         },
         [](QuestionWidget&) {},
         [](AnswerRig& r) {
             EXPECT_EQ(settings::chat_widget_start_time.get(*r.config), "09:00");
             EXPECT_EQ(settings::chat_widget_end_time.get(*r.config), "21:00");
         }},
        {"screen awareness off is stored as false", "screen_awareness", none,
         [](QuestionWidget& w) { click_choice(w, json(false)); },
         [](AnswerRig& r) {
             const json v = r.config->get({"settings", "cloud_screenshot_analysis_enabled"});
             EXPECT_TRUE(v.is_boolean() && !v.get<bool>()) << v.dump();
         }},
        {"fully local is stored as chosen", "privacy_mode", none,
         [](QuestionWidget& w) { click_choice(w, json("fully_local")); },
         [](AnswerRig& r) { EXPECT_EQ(settings::privacy_mode.get(*r.config), "fully_local"); }},
        {"app names are split, trimmed and empty pieces dropped", "distracting_apps", none,
         [](QuestionWidget& w) { w.line_edit()->setText(QStringLiteral("Twitter, , YouTube,")); },
         [](AnswerRig& r) { EXPECT_EQ(r.field("distracting_apps"), json::array({"Twitter", "YouTube"})); }},
        {"a chip stores its value, not its label", "best_work_time", none,
         [](QuestionWidget& w) { click_choice(w, json("early_morning")); },
         [](AnswerRig& r) { EXPECT_EQ(r.instructions(), "## Best work window\nearly_morning"); }},
        {"no chip chosen writes nothing", "coaching_tone", none, [](QuestionWidget&) {},
         [](AnswerRig& r) { EXPECT_EQ(r.field("preferred_coaching_tone"), "gentle"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerRig rig;
        c.before(rig);
        rig.answer(c.key, c.fill);
        c.check(rig);
    }
}

TEST(QuestionWidgets, AnUnsupportedKindShowsAHintAndWritesNothing) {
    AnswerRig rig;
    ob::Question record{.prompt = "When?", .type = ob::TYPE_TIME, .target = {"profile", "display_name"}};
    QuestionWidget w("a_time", record);
    ASSERT_NE(w.hint(), nullptr);
    EXPECT_EQ(w.hint()->text(), "(unsupported type: time)");
    EXPECT_FALSE(w.value().has_value());
    persist_answer(w, rig.to());
    EXPECT_EQ(rig.field("display_name"), "");
}

TEST(QuestionWidgets, StanzasMergeByHeading) {
    AnswerRig rig;
    const auto text = [](const char* t) { return [t](QuestionWidget& w) { w.line_edit()->setText(QString::fromUtf8(t)); }; };
    const auto words = [](const char* t) {
        return [t](QuestionWidget& w) { w.text_edit()->setPlainText(QString::fromUtf8(t)); };
    };
    rig.answer("role", text("Founder"));
    rig.answer("custom_instructions", words("Be kind on Mondays."));
    EXPECT_EQ(rig.instructions(), "Be kind on Mondays.\n\n## Role\nFounder");
    rig.answer("role", text("Founder"));
    EXPECT_EQ(rig.instructions(), "Be kind on Mondays.\n\n## Role\nFounder");
    rig.answer("chronotype", [](QuestionWidget& w) { click_choice(w, json("morning")); });
    rig.answer("role", text("Head chef"));
    EXPECT_EQ(rig.instructions(), "Be kind on Mondays.\n\n## Role\nHead chef\n\n## Chronotype\nmorning");
    // Free words that carry a stanza of their own merge it by heading.
    rig.answer("custom_instructions", words("Short replies.\n\n## Chronotype\nnight"));
    EXPECT_EQ(rig.instructions(), "Short replies.\n\n## Role\nHead chef\n\n## Chronotype\nnight");
}

TEST(QuestionWidgets, StartingFromTheConfigurationIsNoTouch) {
    auto days = std::make_unique<QuestionWidget>("computer_days", ob::QUESTIONS.at("computer_days"));
    days->start_from(json::array({"monday", "Tue", 6, "someday", 9}));
    EXPECT_EQ(days->value(), json::array({0, 1, 6}));
    auto mode = std::make_unique<QuestionWidget>("privacy_mode", ob::QUESTIONS.at("privacy_mode"));
    EXPECT_EQ(mode->value(), json("balanced"));
    mode->start_from(json("fully_local"));
    EXPECT_EQ(mode->value(), json("fully_local"));
    mode->start_from(json("no such mode"));
    EXPECT_EQ(mode->value(), json("fully_local"));
    auto hours = std::make_unique<QuestionWidget>("computer_hours", ob::QUESTIONS.at("computer_hours"));
    hours->start_from({{"start", "7:15"}, {"end", "late"}});
    EXPECT_EQ(hours->value(), (json{{"start", "07:15"}, {"end", "21:00"}}));
}

// A privacy card's height follows its width: narrow, it grows taller
// instead of collapsing to the sliver a text-less push button would be.
TEST(QuestionWidgets, WrapButtonHeightFollowsWidth) {
    QuestionWidget w("screen_awareness", ob::QUESTIONS.at("screen_awareness"));
    ASSERT_EQ(w.choices().size(), 2u);
    auto* card = qobject_cast<WrapButton*>(w.choices()[1].first);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->hasHeightForWidth());
    const int wide = card->heightForWidth(700);
    const int narrow = card->heightForWidth(220);
    EXPECT_GT(wide, 30);
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(card->minimumSizeHint().width(), 1);
    EXPECT_GT(card->minimumSizeHint().height(), 20);
    // Laid out in a narrow column, it gets the height its words need.
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    col->addWidget(&w);
    host.resize(260, 900);
    host.show();
    QApplication::processEvents();
    EXPECT_GE(card->height(), card->heightForWidth(card->width()) - 1);
    col->removeWidget(&w);
    w.setParent(nullptr);
    WrapButton plain;
    plain.setText(QStringLiteral("plain"));
    EXPECT_FALSE(plain.hasHeightForWidth());
}

}  // namespace
}  // namespace orvane::gui::onboarding
