// The ambient settings card offscreen over a real configuration: it shows
// what is stored without writing, every control saves at once, an
// unlisted cadence stays selected, an unreadable time shows its default,
// and the two note slots are placed and registered.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

#include "core/settings.h"
#include "gui/flashcards/learning/ambient_settings_card.h"
#include "learning/learning_fixture.h"

using namespace orvane;
using namespace orvane::gui::learning;

namespace {

class SettingsCardTest : public test::LearningFixture {
protected:
    std::unique_ptr<AmbientSettingsCard> make() {
        SettingsCardServices s;
        s.config = &config_;
        s.autosave = [this](const settings::Entry& e, const json& v) {
            saves_.emplace_back(std::string(e.path()), v);
            return e.set_json(config_, v);
        };
        s.conflict_slot = [this](const QStringList& anchors, QWidget* parent) {
            slots_ << anchors;
            auto* w = new QWidget(parent);
            w->setObjectName(anchors.join(','));
            return w;
        };
        s.register_target = [this](const QString& anchor, QWidget* control, const QString& page) {
            targets_.emplace_back(anchor, control, page);
        };
        s.preview = [this] { ++previews_; };
        return std::make_unique<AmbientSettingsCard>(std::move(s));
    }
    std::vector<std::pair<std::string, json>> saves_;
    QStringList slots_;
    std::vector<std::tuple<QString, QWidget*, QString>> targets_;
    int previews_ = 0;
};

}  // namespace

TEST_F(SettingsCardTest, ShowsTheStoredValuesWithoutWritingAndAnUnlistedCadenceStays) {
    config_.set({"settings", "learning_ambient_interval_minutes"}, 25);
    config_.set({"settings", "learning_ambient_style"}, "CORNER");
    config_.set({"settings", "learning_ambient_corner"}, "middle");
    config_.set({"settings", "learning_ambient_active_start"}, "7:05");
    config_.set({"settings", "learning_ambient_active_end"}, "half past five");
    config_.set({"settings", "learning_ambient_daily_cap"}, 7);
    auto card = make();
    EXPECT_TRUE(saves_.empty()) << "opening the card writes nothing";

    QComboBox* every = card->interval_combo();
    QStringList items;
    for (int i = 0; i < every->count(); ++i) items << every->itemText(i);
    EXPECT_EQ(items, (QStringList{"5 min", "10 min", "15 min", "20 min", "25 min", "30 min", "45 min", "60 min",
                                  "90 min", "120 min"}));
    EXPECT_EQ(every->currentText(), "25 min");
    EXPECT_EQ(card->style_combo()->currentData().toString(), "corner");
    EXPECT_EQ(card->corner_combo()->currentData().toString(), "top_right") << "an unknown corner: the first item";
    EXPECT_EQ(card->start_field()->time(), QTime(7, 5));
    EXPECT_EQ(card->end_field()->time(), QTime(17, 0)) << "an unreadable time shows its default";
    EXPECT_EQ(card->cap_box()->value(), 7);
    EXPECT_EQ(card->cap_box()->maximum(), 500);
    EXPECT_EQ(card->new_box()->maximum(), 999);
    EXPECT_EQ(card->reviews_box()->maximum(), 9999);
    EXPECT_FALSE(card->enabled_box()->isChecked());
    EXPECT_TRUE(card->cowork_box()->isChecked());
    EXPECT_TRUE(card->decks_caption()->isHidden()) << "the Learning tab shows it with the deck rows";
    EXPECT_TRUE(saves_.empty());
}

TEST_F(SettingsCardTest, EveryControlSavesAtOnce) {
    auto card = make();
    struct Case {
        const char* key;
        std::function<void()> change;
        json value;
    };
    const std::vector<Case> cases = {
        {"settings.learning_ambient_enabled", [&] { card->enabled_box()->setChecked(true); }, true},
        {"settings.learning_ambient_style", [&] { card->style_combo()->setCurrentIndex(1); }, "corner"},
        {"settings.learning_ambient_corner", [&] { card->corner_combo()->setCurrentIndex(3); }, "bottom_left"},
        {"settings.learning_ambient_interval_minutes",
         [&] { card->interval_combo()->setCurrentIndex(card->interval_combo()->findData(45)); }, 45},
        {"settings.learning_ambient_active_start", [&] { card->start_field()->setTime(QTime(8, 30)); }, "08:30"},
        {"settings.learning_ambient_active_end", [&] { card->end_field()->setTime(QTime(22, 15)); }, "22:15"},
        {"settings.learning_ambient_daily_cap", [&] { card->cap_box()->setValue(0); }, 0},
        {"settings.learning_new_per_day", [&] { card->new_box()->setValue(999); }, 999},
        {"settings.learning_max_reviews_per_day", [&] { card->reviews_box()->setValue(12); }, 12},
        {"settings.learning_ambient_pause_in_cowork", [&] { card->cowork_box()->setChecked(false); }, false},
        {"settings.learning_ambient_only_when_active", [&] { card->only_active_box()->setChecked(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        saves_.clear();
        c.change();
        ASSERT_EQ(saves_.size(), 1u);
        EXPECT_EQ(saves_[0].first, c.key);
        EXPECT_EQ(saves_[0].second, c.value);
        EXPECT_EQ(settings::find(c.key)->get_json(config_), c.value) << "stored";
    }
    card->preview_button()->click();
    EXPECT_EQ(previews_, 1);
}

TEST_F(SettingsCardTest, PlacesAndRegistersItsTwoNotes) {
    auto card = make();
    EXPECT_EQ(slots_, (QStringList{"learning.ambient", "learning.only_when_active"}));
    EXPECT_EQ(card->ambient_slot()->objectName(), "learning.ambient");
    EXPECT_EQ(card->ambient_slot()->parentWidget(), card.get());
    ASSERT_EQ(targets_.size(), 2u);
    EXPECT_EQ(targets_[0], std::make_tuple(QString("learning.ambient"), static_cast<QWidget*>(card->enabled_box()),
                                           QString("learning")));
    EXPECT_EQ(targets_[1], std::make_tuple(QString("learning.only_when_active"),
                                           static_cast<QWidget*>(card->only_active_box()), QString("learning")));
}

// Every write goes through the autosave it is handed; without note slots
// the anchors get hidden placeholders.
TEST_F(SettingsCardTest, WithOnlyItsAutosaveItWritesAndHidesTheNoteSlots) {
    SettingsCardServices s;
    s.config = &config_;
    EXPECT_THROW(AmbientSettingsCard{s}, std::invalid_argument);
    s.autosave = test::registry_autosave(config_);
    AmbientSettingsCard card(std::move(s));
    card.cap_box()->setValue(3);
    EXPECT_EQ(settings::learning_ambient_daily_cap.get(config_), 3);
    EXPECT_TRUE(card.ambient_slot()->isHidden());
}
