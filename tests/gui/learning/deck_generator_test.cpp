#include "gui/flashcards/learning/deck_generator.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ai/one_shot_worker.h"
#include "core/settings.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/theme/motion.h"
#include "learning_fixture.h"
#include "monitor/privacy.h"

namespace orvane::gui::learning {
namespace {

json deck(const std::string& name, const std::vector<std::pair<std::string, std::string>>& cards) {
    json out = {{"deck_name", name}, {"cards", json::array()}};
    for (const auto& [f, b] : cards) out["cards"].push_back({{"front", f}, {"back", b}});
    return out;
}

class DeckGeneratorTest : public test::LearningFixture {
public:
    DeckGeneratorTest() : engine_(std::make_shared<test::ScriptedCaptureEngine>()) {
        engine_->configuration = &config_;
    }
    ~DeckGeneratorTest() override {
        engine_->release();
        QTRY_COMPARE_WITH_TIMEOUT(ai::live_workers().size(), std::size_t(0), 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<DeckGeneratorDialog> dialog(bool with_engine = true) {
        return std::make_unique<DeckGeneratorDialog>(ui_, &store_, with_engine ? engine_ : nullptr);
    }
    // Generates for the request and waits for the answer.
    void generate(DeckGeneratorDialog& d, const QString& request) {
        d.request_field()->setText(request);
        d.generate();
        QTRY_VERIFY_WITH_TIMEOUT(!d.generating(), 5000);
    }

    std::shared_ptr<test::ScriptedCaptureEngine> engine_;
    // The fully local notice is shown through these.
    test::FakeUiPorts ui_;
};

TEST_F(DeckGeneratorTest, NothingStartsWithoutARequestTwiceWithoutAnEngineOrInFullyLocalMode) {
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Generate a deck"));
    EXPECT_EQ(d->count_box()->currentText(), QStringLiteral("15 cards"));
    EXPECT_FALSE(d->add_button()->isEnabled());

    d->request_field()->setText(QStringLiteral("   "));
    d->generate();
    EXPECT_FALSE(d->generating());

    // Enter while a deck is being written does nothing more.
    engine_->hold();
    engine_->answer("deck", deck("Spanish", {{"hola", "hello"}}));
    d->request_field()->setText(QStringLiteral("Spanish travel"));
    QTest::keyClick(d->request_field(), Qt::Key_Return);
    EXPECT_TRUE(d->generating());
    EXPECT_EQ(d->status_label()->text(), QStringLiteral("Generating\u2026"));
    ASSERT_TRUE(d->shimmer());
    EXPECT_FALSE(d->generate_button()->isEnabled());
    QTest::keyClick(d->request_field(), Qt::Key_Return);
    d->generate();
    engine_->release();
    QTRY_VERIFY_WITH_TIMEOUT(!d->generating(), 5000);
    ASSERT_EQ(engine_->calls().size(), 1u);
    EXPECT_EQ(engine_->calls()[0].texts, (std::vector<std::string>{"Spanish travel", "15"}));
    EXPECT_FALSE(d->shimmer());
    EXPECT_TRUE(d->generate_button()->isEnabled());

    auto bare = dialog(false);
    bare->request_field()->setText(QStringLiteral("Spanish"));
    bare->generate();
    EXPECT_FALSE(bare->generating());
    // The sentence every surface says without a model, naming both ways out.
    EXPECT_EQ(bare->status_label()->text(), QString::fromUtf8(ai::NO_MODEL_SET_UP));

    // Fully local, set after the dialog opened: asked at Generate.
    auto local = dialog();
    settings::privacy_mode.set(config_, "fully_local");
    local->request_field()->setText(QStringLiteral("Spanish"));
    local->generate();
    EXPECT_FALSE(local->generating());
    EXPECT_EQ(ui_.boxes, std::vector<std::string>{"alert: Generate a deck | " +
                                                  controls::plain_html(QString::fromUtf8(privacy::FULLY_LOCAL_NOTICE))
                                                      .toStdString()});
    EXPECT_TRUE(local->status_label()->text().isEmpty());
    EXPECT_EQ(engine_->calls().size(), 1u);

    // Neither signed in nor an own key: said at once, nothing asked.
    settings::privacy_mode.set(config_, "balanced");
    engine_->model = false;
    auto none = dialog();
    none->request_field()->setText(QStringLiteral("Spanish"));
    none->generate();
    EXPECT_FALSE(none->generating());
    EXPECT_EQ(none->status_label()->text(), QString::fromUtf8(GENERATOR_NO_AI));
    EXPECT_EQ(engine_->calls().size(), 1u);
}

// A status sentence reads on a line or two across the dialog, not in a
// column squeezed beside the buttons.
TEST_F(DeckGeneratorTest, TheStatusLineSpansTheDialog) {
    auto d = dialog();
    d->resize(560, 520);
    d->show();
    engine_->answer("deck", json::object());
    generate(*d, QStringLiteral("Spanish"));
    QApplication::processEvents();
    EXPECT_EQ(d->status_label()->text(), QString::fromUtf8(GENERATOR_FAILED));
    EXPECT_GE(d->status_label()->width(), 400);
    EXPECT_LE(d->status_label()->height(), 3 * d->status_label()->fontMetrics().lineSpacing());
}

TEST_F(DeckGeneratorTest, ResultsFillTheListAndTheDeckName) {
    struct Case {
        const char* what;
        json answer;
        QString typed_name;
        int cards;
        QString name_after;
        QString status;
    };
    const QString fail = QString::fromUtf8(GENERATOR_FAILED);
    const std::vector<Case> cases = {
        {"engine's name fills an empty field", deck("Spanish basics", {{"hola", "hello"}, {"adiós", "bye"}}), "", 2,
         "Spanish basics", "2 cards: review, then add."},
        {"a typed name stays", deck("Spanish basics", {{"hola", "hello"}}), "Mine", 1, "Mine",
         "1 card: review, then add."},
        {"no engine name: the request", deck("", {{"hola", "hello"}}), "", 1, "Spanish travel",
         "1 card: review, then add."},
        {"no cards: empty list, failure line, name from the request", json::object(), "", 0, "Spanish travel", fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = dialog();
        d->name_field()->setText(c.typed_name);
        engine_->answer("deck", c.answer);
        generate(*d, QStringLiteral("  Spanish travel "));
        EXPECT_EQ(d->card_list()->count(), c.cards);
        EXPECT_EQ(d->name_field()->text(), c.name_after);
        EXPECT_EQ(d->status_label()->text(), c.status);
        EXPECT_EQ(d->add_button()->isEnabled(), c.cards > 0);
    }
    // A second generation replaces the list, also with nothing.
    auto d = dialog();
    engine_->answer("deck", deck("D", {{"  q  ", " a "}}));
    generate(*d, QStringLiteral("x"));
    EXPECT_EQ(d->card_list()->item(0)->text(), QStringLiteral("Q:  q\nA:  a"));
    engine_->empty("deck");
    generate(*d, QStringLiteral("x"));
    EXPECT_EQ(d->card_list()->count(), 0);
    EXPECT_FALSE(d->add_button()->isEnabled());
}

TEST_F(DeckGeneratorTest, RemovingAndAdding) {
    auto d = dialog();
    engine_->answer("deck", deck("Verbs", {{"ser", "to be"}, {"ir", "to go"}, {"tener", "to have"}}));
    const QString request = QString(90, QChar(u'r'));
    generate(*d, request);
    d->remove_selected();  // nothing selected: only the status
    EXPECT_EQ(d->status_label()->text(), QStringLiteral("3 cards."));
    d->card_list()->setCurrentRow(1);
    d->remove_selected();
    ASSERT_EQ(d->cards().size(), 2u);
    EXPECT_EQ(d->cards()[1].first, "tener");
    EXPECT_EQ(d->status_label()->text(), QStringLiteral("2 cards."));
    EXPECT_TRUE(d->add_button()->isEnabled());

    // The name emptied: the request cut to 80 characters.
    d->name_field()->setText(QStringLiteral("  "));
    d->add_button()->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(store_.all().size(), 2u);
    EXPECT_EQ(store_.all()[0].deck, std::string(80, 'r'));
    EXPECT_EQ(store_.all()[1].front, "tener");
    EXPECT_EQ(d->status_label()->text(), QStringLiteral("Added 2 cards to \u201c%1\u201d.").arg(QString(80, QChar(u'r'))));

    auto e = dialog();
    engine_->answer("deck", deck("Two", {{"a", "1"}, {"b", "2"}}));
    generate(*e, QStringLiteral("two"));
    for (int i = 0; i < 2; ++i) {
        e->card_list()->setCurrentRow(0);
        e->remove_selected();
    }
    EXPECT_EQ(e->status_label()->text(), QStringLiteral("0 cards."));
    EXPECT_FALSE(e->add_button()->isEnabled());
    e->add_to_learning();
    EXPECT_EQ(store_.all().size(), 2u);
    engine_->answer("deck", deck("One", {{"a", "1"}}));
    generate(*e, QStringLiteral("one"));
    EXPECT_EQ(e->status_label()->text(), QStringLiteral("1 card: review, then add."));
    e->card_list()->setCurrentRow(0);
    e->remove_selected();
    e->remove_selected();
    EXPECT_EQ(e->status_label()->text(), QStringLiteral("0 cards."));
}

TEST_F(DeckGeneratorTest, AddingThatFailsKeepsTheCardsAndTheDialog) {
    auto d = dialog();
    d->show();
    // Cards the store refuses: nothing is added.
    engine_->answer("deck", deck("Blank", {{"", "x"}, {"  ", "y"}}));
    generate(*d, QStringLiteral("blank"));
    d->add_button()->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->status_label()->text(), QStringLiteral("Couldn't add those cards. Try again."));
    EXPECT_EQ(d->cards().size(), 2u);
    EXPECT_TRUE(store_.all().empty());
}

TEST_F(DeckGeneratorTest, ADialogClosedMidGenerationAddsNothingAndItsWorkerRunsOut) {
    engine_->hold();
    engine_->answer("deck", deck("Late", {{"q", "a"}}));
    {
        auto d = dialog();
        d->request_field()->setText(QStringLiteral("late"));
        d->generate();
        ASSERT_TRUE(engine_->calls().size() == 1u || QTest::qWaitFor([&] { return engine_->calls().size() == 1u; }));
        d->reject();
        EXPECT_EQ(ai::live_workers().size(), 1u);
        engine_->release();
        QTest::qWait(100);
        EXPECT_EQ(d->card_list()->count(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ai::live_workers().size(), std::size_t(0), 5000);
    EXPECT_TRUE(store_.all().empty());

    // Gone altogether before the answer: nothing either.
    engine_->hold();
    engine_->answer("deck", deck("Later", {{"q", "a"}}));
    {
        auto d = dialog();
        d->request_field()->setText(QStringLiteral("later"));
        d->generate();
    }
    engine_->release();
    QTRY_COMPARE_WITH_TIMEOUT(ai::live_workers().size(), std::size_t(0), 5000);
    EXPECT_TRUE(store_.all().empty());
}

TEST(DeckWorkerText, ReadsTheDeckOrNothing) {
    EXPECT_TRUE(deck_from_text(QStringLiteral("not json")).cards.empty());
    EXPECT_TRUE(deck_from_text(QStringLiteral("[1,2]")).cards.empty());
    const ai::Deck d = deck_from_text(QString::fromStdString(
        json{{"deck_name", "N"}, {"cards", json::array({json{{"front", "f"}, {"back", "b"}}, 5})}}.dump()));
    EXPECT_EQ(d.deck_name, "N");
    ASSERT_EQ(d.cards.size(), 1u);
    EXPECT_EQ(d.cards[0], std::make_pair(std::string("f"), std::string("b")));
}

}  // namespace
}  // namespace orvane::gui::learning
