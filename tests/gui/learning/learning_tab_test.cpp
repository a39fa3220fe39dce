#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/flashcards/learning/learning_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QAbstractAnimation>
#include <QParallelAnimationGroup>

#include "gui/window/dashboard/dashboard.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/ambient_settings_card.h"
#include "gui/flashcards/learning/ambient_state.h"
#include "gui/flashcards/learning/card_rows.h"
#include "gui/flashcards/learning/deck_cards_dialog.h"
#include "gui/flashcards/learning/deck_generator.h"
#include "gui/flashcards/learning/deck_import.h"
#include "gui/flashcards/learning/find_deck_dialog.h"
#include "gui/flashcards/learning/learning_page.h"
#include "gui/flashcards/learning/learning_wiring.h"
#include "gui/flashcards/learning/review_dialog.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "learning_fixture.h"

namespace orvane::gui::learning {
namespace {

using surfaces::CollapsibleSection;

struct Asked {
    QString title, body;
    bool danger, cancel_default;
};

// The fake UI ports in the tab's and the review's terms: what was said,
// each dialog run by class and title, each question with its answer, each
// toast as "kind: text".
class TabPorts : public orvane::test::FakeUiPorts {
public:
    std::vector<QString> said, opened, toasts;
    std::vector<Asked> asked;
    bool answer = true;

    bool say(QWidget*, const QString& m, const surfaces::SayOptions&) override {
        said.push_back(m);
        return true;
    }
    int run_dialog(QDialog& d) override {
        opened.push_back(QString::fromLatin1(d.metaObject()->className()) + ": " + d.windowTitle());
        return 0;
    }
    bool confirm(QWidget*, const QString& title, const QString& body, const QString&, const QString&, bool danger,
                 bool cancel_default) override {
        asked.push_back({title, body, danger, cancel_default});
        return answer;
    }
    void toast(QWidget*, const QString& kind, const QString& text) override { toasts.push_back(kind + ": " + text); }
};

class LearningTabTest : public test::LearningFixture {
public:
    LearningTabTest() {
        AmbientSources a = ambient_sources(&config_, &store_, nullptr);
        a.autosave = test::registry_autosave(config_);
        ambient_ = std::make_unique<AmbientLearning>(ui_, std::move(a));
    }
    ~LearningTabTest() override {
        tab_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    LearningTab& tab() {
        if (!tab_) {
            LearningTabServices s;
            s.store = &store_;
            s.config = &config_;
            s.make_settings_card = [this](QWidget* parent) { return ambient_->make_ambient_settings_card(parent); };
            s.autosave = [this](const settings::Entry& e, const json& v) {
                saved_.push_back(v);
                return e.set_json(config_, v);
            };
            s.open_review = [this] { ambient_->open_learning_review(); };
            s.import_deck = [this] { ++imports_; };
            tab_ = std::make_unique<LearningTab>(ui_, std::move(s));
            tab_->resize(900, 700);
        }
        return *tab_;
    }
    // The repaint the debounce runs, now.
    void settle() {
        if (tab_) tab_->refresh_learning_now();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList titles() {
        QStringList out;
        for (CollapsibleSection* s : tab().sections()) out << s->header()->text().trimmed();
        return out;
    }
    QStringList deck_rows() {
        QStringList out;
        for (QCheckBox* box : tab().ambient_deck_boxes()) out << box->text();
        return out;
    }
    template <class W>
    static W* with_text(QWidget* root, const QString& text) {
        for (W* w : root->findChildren<W*>())
            if (w->text() == text) return w;
        return nullptr;
    }
    void add_many(int n, const std::string& deck, const std::string& prefix = "q") {
        std::vector<json> cards;
        for (int i = 0; i < n; ++i) cards.push_back({{"front", prefix + std::to_string(i)}, {"back", "a"}});
        store_.add_many(cards, deck);
    }

    TabPorts ui_;
    std::vector<QString>& said_ = ui_.said;
    std::vector<QString>& opened_ = ui_.opened;
    std::vector<QString>& toasts_ = ui_.toasts;
    std::vector<Asked>& asked_ = ui_.asked;
    bool& answer_ = ui_.answer;
    std::unique_ptr<AmbientLearning> ambient_;
    std::unique_ptr<LearningTab> tab_;
    std::vector<json> saved_;
    int imports_ = 0;
};

TEST_F(LearningTabTest, CountsLineAndDeckSections) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(add("front " + std::to_string(i), "back", "French").id);
    for (int i = 0; i < 7; ++i) store_.grade(ids[i], GRADE_GOOD);
    store_.grade(ids[7], GRADE_AGAIN);
    clock_.advance(601);
    settle();
    EXPECT_EQ(tab().counts_label()->text(), QStringLiteral("3 due  \u00b7  10 cards  \u00b7  2 new"));

    struct Case {
        const char* what;
        std::function<void()> arrange;
        QStringList titles;
        std::vector<bool> open;
    };
    const std::string sixty(60, 'w');
    const std::vector<Case> cases = {
        {"one deck, nothing remembered: open", [] {}, {"French"}, {true}},
        {"two decks, nothing remembered: folded", [&] { add("hola", "hi", "spanish"); }, {"French", "spanish"},
         {false, false}},
        {"remembered open", [&] { settings::learning_decks_open.set(config_, json{{"spanish", true}}); },
         {"French", "spanish"}, {false, true}},
        {"manual sorts by its stored name; no deck comes last",
         [&] {
             add("by hand", "", "manual");
             add("loose");
         },
         {"French", "Added by hand", "spanish", "No deck"}, {false, false, true, false}},
        {"a long name is cut",
         [&] {
             store_.delete_deck("French");
             store_.delete_deck("spanish");
             store_.delete_deck("manual");
             settings::learning_decks_open.set(config_, json::object());
             add("x", "", sixty);
         },
         {QString(47, 'w') + QStringLiteral("\u2026"), "No deck"}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        settle();
        EXPECT_EQ(titles(), c.titles);
        std::vector<bool> open;
        for (CollapsibleSection* s : tab().sections()) open.push_back(s->is_expanded());
        EXPECT_EQ(open, c.open);
        for (CollapsibleSection* s : tab().sections())
            EXPECT_EQ(LearningTab::card_rows(s) > 0, s->is_expanded()) << s->header()->text().toStdString();
    }
    EXPECT_EQ(tab().sections()[0]->header()->toolTip(), QString::fromStdString(sixty));
    EXPECT_EQ(tab().sections()[0]->detail_text(), QStringLiteral("1 card  \u00b7  1 due"));
}

TEST_F(LearningTabTest, ALongDeckBuildsThreeHundredRowsAndSendsToTheBrowser) {
    add_many(301, "Big");
    clock_.advance(1);
    add_many(301, "");
    settle();
    ASSERT_EQ(tab().sections().size(), 2u);
    for (CollapsibleSection* s : tab().sections()) {
        EXPECT_EQ(LearningTab::card_rows(s), 0);
        s->setExpanded(true);
        s->setExpanded(false);
        s->setExpanded(true);  // built once
        EXPECT_EQ(LearningTab::card_rows(s), 300);
        EXPECT_TRUE(with_text<QLabel>(s, QStringLiteral("Showing the newest 300 of 301 cards.")));
    }
    QPushButton* link = with_text<QPushButton>(tab().sections()[0], QStringLiteral("See every card in this deck"));
    ASSERT_TRUE(link);
    EXPECT_FALSE(with_text<QPushButton>(tab().sections()[1], QStringLiteral("See every card in this deck")));
    link->click();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], QStringLiteral("orvane::gui::learning::DeckCardsDialog: Deck: Big"));
    // Cards added in one go share their time and keep their order: the
    // last of them is the one left to the browser.
    const auto& rows = LearningTab::card_list(tab().sections()[0])->rows();
    EXPECT_EQ(rows.front().front, QStringLiteral("q0"));
    EXPECT_EQ(rows.back().front, QStringLiteral("q299"));
}

// An opening animates to the rows' height measured before they were laid
// out; once it settles the body fits the rows as laid out.
TEST_F(LearningTabTest, AnOpenedSectionFitsItsRowsOnceSettled) {
    // Rows without a back, and one long enough to wrap: an estimate of one
    // row height for all would leave room or cut rows off.
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    for (int i = 0; i < 12; ++i) add("front " + std::to_string(i), i == 7 ? words : "", i < 6 ? "French" : "Words");
    gui::theme::motion::set_reduce_motion(false);
    tab().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab()));
    settle();
    CollapsibleSection* section = tab().sections()[1];
    section->setExpanded(true);
    QTRY_VERIFY_WITH_TIMEOUT(section->animation()->state() != QAbstractAnimation::Running, 3000);
    QTest::qWait(50);
    CardRowList* list = LearningTab::card_list(section);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->height(), list->rows_height());
    const int spare = section->body()->height() - list->height();
    EXPECT_GE(spare, 0);
    EXPECT_LT(spare, 30) << "the body keeps room the rows do not use";
    gui::theme::motion::set_reduce_motion(true);
}

TEST_F(LearningTabTest, FoldingRemembersOnlyDecksOnScreen) {
    add("a", "", "French");
    add("b", "", "Words");
    settings::learning_decks_open.set(config_, json{{"Gone", true}, {"French", false}});
    settle();
    tab().sections()[1]->setExpanded(true);
    EXPECT_EQ(settings::learning_decks_open.get(config_), (json{{"French", false}, {"Words", true}}));
    tab().sections()[0]->setExpanded(true);
    EXPECT_EQ(settings::learning_decks_open.get(config_), (json{{"French", true}, {"Words", true}}));
}

TEST_F(LearningTabTest, AmbientDeckRowsSaveTheTickedNamesAndDeleteADeck) {
    add("a", "", "manual");
    add("b", "", "French");
    add("c", "", "French");
    add("d", "", "Words");
    settings::learning_ambient_decks.set(config_, json{"Words", "French"});
    settle();
    ASSERT_TRUE(tab().settings_card());
    EXPECT_TRUE(tab().settings_card()->decks_caption()->isVisibleTo(&tab()));
    EXPECT_EQ(deck_rows(), (QStringList{"French", "Words", "Added by hand"}));
    EXPECT_TRUE(tab().ambient_deck_boxes()[0]->isChecked());
    EXPECT_FALSE(tab().ambient_deck_boxes()[2]->isChecked());
    EXPECT_TRUE(with_text<QPushButton>(tab().settings_card(), QStringLiteral("View cards (2)")));

    tab().ambient_deck_boxes()[2]->setChecked(true);
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0], (json{"French", "Words", "manual"}));  // row order

    // Deleting "manual": its label in the question, the pruned list, the toast.
    QPushButton* del = nullptr;
    for (QPushButton* b : tab().settings_card()->findChildren<QPushButton*>())
        if (b->toolTip() == QStringLiteral("Delete the entire \"Added by hand\" deck")) del = b;
    ASSERT_TRUE(del);
    answer_ = false;
    del->click();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].title, "Delete deck");
    // The deck's name is outside text: escaped in the box's rich text.
    EXPECT_EQ(asked_[0].body, "Delete the entire &quot;Added by hand&quot; deck?<br><br>This removes all 1 card(s) in "
                              "it. It can't be undone.");
    EXPECT_TRUE(asked_[0].danger && asked_[0].cancel_default) << "Enter answers Cancel";
    EXPECT_EQ(store_.all().size(), 4u);
    answer_ = true;
    const int before = tab().repaints();
    del->click();
    EXPECT_EQ(tab().repaints(), before + 1);  // at once, not debounced
    EXPECT_EQ(store_.all().size(), 3u);
    EXPECT_EQ(settings::learning_ambient_decks.get(config_), (json{"French", "Words"}));
    ASSERT_FALSE(toasts_.empty());
    EXPECT_EQ(toasts_.back(), "success: Deleted \"Added by hand\" (1 card).");
    EXPECT_EQ(deck_rows(), (QStringList{"French", "Words"}));

    // Deleting the last decks leaves the empty state and no deck rows.
    tab().delete_deck("French", 0);
    EXPECT_TRUE(asked_.back().body.endsWith("<br><br>This removes all 2 card(s) in it. It can't be undone."));
    tab().delete_deck("Words", 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tab().sections().empty());
    ASSERT_TRUE(tab().empty_state());
    EXPECT_TRUE(with_text<QLabel>(tab().empty_state(), QStringLiteral("No learning cards yet")));
    EXPECT_TRUE(tab().ambient_deck_boxes().empty());
    EXPECT_FALSE(tab().settings_card()->decks_caption()->isVisibleTo(&tab()));
    // A list that named only gone decks is empty again: every deck.
    EXPECT_EQ(settings::learning_ambient_decks.get(config_), json::array());
}

TEST_F(LearningTabTest, DeckNamesAndCardTextsArePlainText) {
    const std::string name = "<b>Rock</b> & Roll";
    add("<i>front</i>", "<u>back</u>", name);
    settle();
    ASSERT_EQ(tab().sections().size(), 1u);
    EXPECT_EQ(tab().sections()[0]->header()->text().trimmed(), QStringLiteral("<b>Rock</b> && Roll"));
    const auto& rows = LearningTab::card_list(tab().sections()[0])->rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].front, QStringLiteral("<i>front</i>"));  // painted as it stands
    EXPECT_EQ(rows[0].back, QStringLiteral("<u>back</u>"));
    ASSERT_EQ(tab().ambient_deck_boxes().size(), 1u);
    EXPECT_EQ(tab().ambient_deck_boxes()[0]->text(), QStringLiteral("<b>Rock</b> && Roll"));
    bool escaped = false;
    for (QPushButton* b : tab().settings_card()->findChildren<QPushButton*>())
        escaped |= b->toolTip().contains(QStringLiteral("&lt;b&gt;Rock&lt;/b&gt; &amp; Roll"));
    EXPECT_TRUE(escaped);
}

TEST_F(LearningTabTest, CardRowsPauseAndDeleteAndTheLastCardLeavesTheEmptyState) {
    const auto card = add("only card", std::string(150, 'b'), "French");
    tab().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab()));
    settle();
    CardRowList* list = LearningTab::card_list(tab().sections()[0]);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0].state, CardState::Due);
    EXPECT_EQ(list->rows()[0].back, QString(140, 'b') + QStringLiteral("\u2026"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->link_rect(0, CardRowList::Link::Pause).center());
    QTRY_VERIFY(store_.get(card.id)->suspended);
    settle();
    list = LearningTab::card_list(tab().sections()[0]);
    EXPECT_EQ(list->rows()[0].state, CardState::Paused);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->link_rect(0, CardRowList::Link::Delete).center());
    QTRY_VERIFY(store_.all().empty());
    settle();
    EXPECT_TRUE(tab().empty_state());
    EXPECT_TRUE(tab().ambient_deck_boxes().empty());
    EXPECT_EQ(tab().counts_label()->text(), QStringLiteral("0 due  \u00b7  0 cards  \u00b7  0 new"));
}

TEST_F(LearningTabTest, AddingACardByHand) {
    tab().show();
    tab().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab()));
    tab().back_box()->setFocus();
    tab().back_box()->setPlainText(QStringLiteral("an answer"));
    tab().front_box()->setPlainText(QStringLiteral("   "));
    tab().add_button()->click();
    EXPECT_TRUE(store_.all().empty());
    EXPECT_TRUE(tab().front_box()->hasFocus());
    EXPECT_EQ(tab().back_box()->toPlainText(), QStringLiteral("an answer"));

    tab().back_box()->setFocus();
    tab().back_box()->clear();
    tab().front_box()->setPlainText(QStringLiteral("  la pomme  "));
    tab().add_button()->click();
    ASSERT_EQ(store_.all().size(), 1u);
    EXPECT_EQ(store_.all()[0].front, "la pomme");
    EXPECT_EQ(store_.all()[0].back, "");
    EXPECT_EQ(store_.all()[0].deck, "manual");
    EXPECT_TRUE(tab().front_box()->toPlainText().isEmpty());
    EXPECT_TRUE(tab().front_box()->hasFocus());
}

TEST_F(LearningTabTest, TheButtonsOpenTheirWindows) {
    tab().review_button()->click();
    EXPECT_EQ(said_, std::vector<QString>{QStringLiteral("Nothing due right now.  Nicely done.")});
    EXPECT_TRUE(opened_.empty());

    add("due card", "", "French");
    tab().review_button()->click();
    tab().generate_button()->click();
    tab().find_button()->click();
    tab().import_button()->click();
    EXPECT_EQ(opened_, (std::vector<QString>{"orvane::gui::learning::LearningReviewDialog: Review",
                                              "orvane::gui::learning::DeckGeneratorDialog: Generate a deck",
                                              "orvane::gui::learning::FindDeckDialog: Find a deck online"}));
    EXPECT_EQ(imports_, 1);
}

TEST_F(LearningTabTest, ABulkAddRepaintsOnceAfterTheDebounce) {
    settle();
    const int before = tab().repaints();
    add_many(5000, "Big");
    add("one more", "", "Big");
    EXPECT_EQ(tab().repaints(), before);
    QTest::qWait(LEARNING_REPAINT_MS + 200);
    EXPECT_EQ(tab().repaints(), before + 1);
    QTest::qWait(LEARNING_REPAINT_MS + 50);
    EXPECT_EQ(tab().repaints(), before + 1);
    EXPECT_EQ(tab().counts_label()->text(), QStringLiteral("5000 due  \u00b7  5000 cards  \u00b7  5000 new"));
}

TEST(LearningPage, TheWindowsLearningPageIsTheTabWithItsRepaintHook) {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    LearningStore store{dir.file("learning.json")};
    store.add("q", "a", "French");
    dashboard::WindowStores stores;
    stores.learning_store = &store;
    dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.learning = [](dashboard::Dashboard& w) { return make_learning_tab(w); };
    dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, pages);
    LearningTab* tab = learning_tab_of(window);
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->settings_card());
    ASSERT_EQ(tab->sections().size(), 1u);
    EXPECT_TRUE(tab->sections()[0]->is_expanded());
    const int before = tab->repaints();
    refresh_learning(window);
    QTest::qWait(LEARNING_REPAINT_MS + 200);
    EXPECT_EQ(tab->repaints(), before + 1);
    // The start-up's jobs come after the page made the ambient review: they
    // still hand it the shell's hold on overlays.
    AmbientWindowParts parts;
    parts.overlays_held = [] { return true; };
    AmbientLearning* ambient = install_ambient_learning(window, std::move(parts));
    ASSERT_EQ(ambient, ambient_learning_of(window));
    ASSERT_TRUE(ambient->sources().overlays_held);
    EXPECT_TRUE(ambient->sources().overlays_held());
    // The page sits under the sidebar's "Learning".
    bool found = false;
    for (int i = 0; i < window.tabs()->count(); ++i)
        if (window.tabs()->tabText(i) == QStringLiteral("Learning"))
            found = window.tabs()->widget(i)->isAncestorOf(tab) || window.tabs()->widget(i) == tab;
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace orvane::gui::learning
