// Screenshots of flashcard review on a private X display with openbox, in
// the product's look: the corner card before and after the reveal, the
// full-screen card (roomy and compact), the review dialog mid-review and
// done, the ambient settings card, the finder and the import's boxes, the
// Learning tab (two decks, one open, with the settings card) and empty,
// the deck generator with its cards and the deck browser.
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <tuple>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/learning_store.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/flashcards/learning/ambient_settings_card.h"
#include "ai/ai_engine.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/ambient_state.h"
#include "gui/flashcards/learning/card_surface.h"
#include "gui/flashcards/learning/deck_cards_dialog.h"
#include "gui/flashcards/learning/deck_generator.h"
#include "gui/flashcards/learning/learning_page.h"
#include "gui/flashcards/learning/learning_tab.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/flashcards/learning/deck_import.h"
#include "gui/flashcards/learning/find_deck_dialog.h"
#include "gui/flashcards/learning/review_dialog.h"
#include "gui/nudges/takeover/overlay_fit.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace gl = orvane::gui::learning;

namespace {

// A plain page behind the corner card, so the picture shows it over work.
QFrame* backdrop_page(const QRect& area) {
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("shotBackdrop"));
    gui::theme::palettes::set_stylesheet(page, QStringLiteral("QFrame#shotBackdrop { background: %1; }")
                                                   .arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    page->setGeometry(area);
    page->show();
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("learning-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x900x24", "learning")) return 77;

    ManualClock clock(1'765'000'000.0);
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);
    gui::theme::motion::set_reduce_motion(true);

    LearningStore store(home.path().toStdString() + "/learning.json");
    const auto weather = store.add("Quel temps fait-il ?", "What's the weather like?", "French");
    clock.advance(1);
    const auto capital = store.add("What is the capital of Australia?",
                                   "Canberra, chosen in 1908 as a compromise between Sydney and Melbourne.",
                                   "Geography");
    clock.advance(1);
    store.add("ephemeral", "Lasting for a very short time.", "Words");

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QFrame* page = backdrop_page(area);

    // The corner card, bottom right, before and after the reveal.
    QPointer<gl::LearningPopup> popup =
        new gl::LearningPopup(&store, *weather, gui::card_audio::clip_players(), QStringLiteral("bottom_right"));
    popup->show_in_corner();
    // The card alone: the window's free space above it is see-through.
    const auto card_area = [&popup] {
        QWidget* card = popup->card_frame();
        return QRect(card->mapToGlobal(QPoint(0, 0)), card->size());
    };
    settle_still(popup);
    save_area(card_area(), QStringLiteral("learning-corner-card"));
    popup->reveal();
    settle_still(popup);
    save_area(card_area(), QStringLiteral("learning-corner-card-revealed"));
    popup->dismiss();
    settle(200);
    page->hide();

    // The full-screen card: roomy, revealed; then compact, on its front.
    {
        QPointer<gl::LearningOverlay> overlay =
            new gl::LearningOverlay(&store, *capital, gui::card_audio::clip_players());
        overlay->show_overlay();
        overlay->reveal();
        settle(600);
        save_window(overlay, QStringLiteral("learning-full-screen-card"));
        overlay->dismiss();
        settle(200);
    }
    {
        gui::overlay_fit::force_height(700);
        QPointer<gl::LearningOverlay> overlay =
            new gl::LearningOverlay(&store, *weather, gui::card_audio::clip_players());
        gui::overlay_fit::force_height(0);
        overlay->show_overlay();
        settle(600);
        save_window(overlay, QStringLiteral("learning-full-screen-card-compact"));
        overlay->dismiss();
        settle(200);
    }

    // The review dialog: the second card revealed, then the end.
    {
        gl::LearningReviewDialog dialog(&store);
        dialog.move(area.center() - QPoint(300, 240));
        dialog.show();
        dialog.reveal();
        dialog.grade(GRADE_GOOD);
        dialog.reveal();
        save_window(&dialog, QStringLiteral("learning-review-mid"));
        dialog.grade(GRADE_EASY);
        dialog.grade(GRADE_GOOD);
        save_window(&dialog, QStringLiteral("learning-review-done"));
        dialog.close();
    }

    // The settings card as the Learning tab places it.
    {
        QFrame holder;
        holder.setObjectName(QStringLiteral("shotPage"));
        gui::theme::palettes::set_stylesheet(&holder, QStringLiteral("QFrame#shotPage { background: %1; }")
                                                          .arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
        auto* col = new QVBoxLayout(&holder);
        col->setContentsMargins(24, 24, 24, 24);
        gl::SettingsCardServices s;
        s.config = &config;
        s.autosave = [&config](const settings::Entry& e, const json& v) { return e.set_json(config, v); };
        auto* card = new gl::AmbientSettingsCard(std::move(s), &holder);
        col->addWidget(card);
        col->addStretch(1);
        holder.resize(720, 560);
        holder.move(60, 60);
        holder.show();
        save_window(&holder, QStringLiteral("learning-ambient-settings"));
    }
    // Find a deck online: watching after a search (the page only recorded,
    // no browser starts), then a package offered; and where no browser could
    // be opened, the address to copy.
    for (const bool opens : {true, false}) {
        orvane::test::FakeUiPorts ports;
        ports.real_boxes = true;
        ports.links_open = opens;
        gl::FindDeckDialog finder(ports, &store, {});
        finder.watch_folder = home.path();
        finder.move(area.center() - QPoint(280, 160));
        finder.show();
        finder.topic_field()->setText(QStringLiteral("Spanish travel phrases"));
        finder.search();
        if (!opens) {
            save_window(&finder, QStringLiteral("learning-find-deck-no-browser"));
            finder.reject();
            continue;
        }
        save_window(&finder, QStringLiteral("learning-find-deck-watching"));
        finder.offer(QStringLiteral("/home/you/Downloads/Spanish Travel Phrases.apkg"));
        save_window(&finder, QStringLiteral("learning-find-deck-offered"));
        finder.reject();
    }

    // The deck import's two result boxes.
    for (const auto& [title, text, name] :
         {std::tuple{gl::kImportDoneTitle, QStringLiteral("Imported 240 card(s) from Spanish Travel."),
                     QStringLiteral("learning-import-complete")},
          std::tuple{gl::kImportTitle, QString::fromUtf8(gl::kImportNoCards), QStringLiteral("learning-import-no-cards")}}) {
        gui::controls::MessageDialog box(nullptr, QString::fromUtf8(title), text);
        box.add_button(QStringLiteral("OK"), gui::controls::MessageDialog::Role::Accept);
        box.setModal(false);
        box.show();
        box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
        save_window(&box, name);
        box.close();
    }
    // The Learning tab: empty, then two decks (French open) under the
    // settings card.  The page is rendered whole, as far as it scrolls.
    const auto tab_shot = [&](LearningStore& over, const QString& name, int height) {
        const auto autosave = [&config](const settings::Entry& e, const json& v) { return e.set_json(config, v); };
        gl::AmbientSources a = gl::ambient_sources(&config, &over, nullptr);
        a.autosave = autosave;
        gl::AmbientLearning ambient(orvane::test::program_ports(), std::move(a));
        gl::LearningTabServices s;
        s.store = &over;
        s.config = &config;
        s.autosave = autosave;
        s.make_settings_card = [&ambient](QWidget* parent) { return ambient.make_ambient_settings_card(parent); };
        QFrame holder;
        holder.setObjectName(QStringLiteral("shotPage"));
        gui::theme::palettes::set_stylesheet(&holder, QStringLiteral("QFrame#shotPage { background: %1; }")
                                                          .arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
        auto* col = new QVBoxLayout(&holder);
        col->setContentsMargins(0, 0, 0, 0);
        auto* tab = new gl::LearningTab(orvane::test::program_ports(), std::move(s), &holder);
        col->addWidget(tab);
        holder.resize(960, height);
        holder.move(20, 0);
        holder.show();
        save_widget(&holder, name);
    };
    {
        LearningStore empty(home.path().toStdString() + "/empty_learning.json");
        tab_shot(empty, QStringLiteral("learning-tab-empty"), 1150);
    }
    // Two decks: French (open) and Words.
    LearningStore decks(home.path().toStdString() + "/decks_learning.json");
    decks.add("Quel temps fait-il ?", "What's the weather like?", "French");
    decks.add("Je voudrais un café, s'il vous plaît.", "I'd like a coffee, please.", "French");
    decks.add("Où est la gare ?", "Where is the train station?", "French");
    decks.add("l'addition", "the bill (at a restaurant)", "French");
    if (const auto known = decks.add("ephemeral", "Lasting for a very short time.", "Words"))
        decks.grade(known->id, GRADE_GOOD);
    decks.add("ubiquitous", "Present, appearing, or found everywhere.", "Words");
    if (const auto paused = decks.add("sonder", "The realisation that each passer-by has a life as vivid as your own.",
                                      "Words"))
        decks.set_suspended(paused->id, true);
    settings::learning_decks_open.set(config, json{{"French", true}});
    settings::learning_ambient_decks.set(config, json{"French"});
    tab_shot(decks, QStringLiteral("learning-tab"), 1500);

    // The main window on its Learning page, as a person reaches it.
    {
        gui::dashboard::WindowStores stores;
        stores.learning_store = &decks;
        gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        pages.learning = [](gui::dashboard::Dashboard& w) { return gl::make_learning_tab(w); };
        gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, pages);
        window.resize(1200, 860);
        window.move(20, 10);
        window.show_and_raise();
        settle(600);
        for (int i = 0; i < window.tabs()->count(); ++i)
            if (window.tabs()->tabText(i) == QStringLiteral("Learning")) window.tabs()->setCurrentIndex(i);
        settle(500);
        if (auto* tab = gl::learning_tab_of(window)) {
            // Scrolled to the decks, below the settings card.
            if (auto* scroll = tab->findChild<QScrollArea*>()) scroll->verticalScrollBar()->setValue(560);
        }
        save_window(&window, QStringLiteral("learning-window"));
        window.hide();
    }

    // The deck generator with the cards the engine wrote.
    {
        gl::DeckGeneratorDialog generator(orvane::test::program_ports(), &decks, nullptr);
        generator.request_field()->setText(QStringLiteral("Spanish travel phrases"));
        ai::Deck deck;
        deck.deck_name = "Spanish travel phrases";
        deck.cards = {{"¿Dónde está el baño?", "Where is the bathroom?"},
                      {"¿Cuánto cuesta?", "How much does it cost?"},
                      {"Una mesa para dos, por favor.", "A table for two, please."},
                      {"¿A qué hora sale el tren?", "What time does the train leave?"},
                      {"La cuenta, por favor.", "The bill, please."},
                      {"No entiendo.", "I don't understand."}};
        generator.on_result(deck);
        generator.card_list()->setCurrentRow(1);
        generator.move(area.center() - QPoint(300, 280));
        generator.show();
        save_window(&generator, QStringLiteral("learning-deck-generator"));
        generator.reject();
    }
    // The deck browser over the French deck, one card reviewed, one paused.
    {
        for (const auto& card : decks.all()) {
            if (card.front == "Où est la gare ?") decks.grade(card.id, GRADE_GOOD);
            if (card.front == "l'addition") decks.set_suspended(card.id, true);
        }
        gl::DeckCardsDialog browser(&decks, "French");
        browser.resize(620, 560);
        browser.move(area.center() - QPoint(310, 280));
        browser.show();
        save_window(&browser, QStringLiteral("learning-deck-browser"));
        browser.reject();
    }

    delete page;
    return finish("learning");
}
