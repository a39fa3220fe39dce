// The Learning tab and the deck browser, offscreen, over a real flashcard
// store in a temporary folder:
// - the tab's repaint with 5000 cards in 10 decks, one of them open (its
//   300 newest rows built; target under 50 ms);
// - the deck browser over one deck of 5000 cards: opening it with every
//   row laid out (Latin text, and text that must be shaped to measure),
//   and one keystroke of its search (target under 200 ms each).
// Each reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/learning_store.h"
#include "fakes/ui_ports.h"
#include "gui/flashcards/learning/ambient_state.h"
#include "gui/flashcards/learning/card_rows.h"
#include "gui/flashcards/learning/deck_cards_dialog.h"
#include "gui/flashcards/learning/learning_tab.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/motion.h"
#include "private_home.h"
#include "timed_samples.h"

namespace {

using namespace orvane;
namespace gl = orvane::gui::learning;
QTemporaryDir* g_home = nullptr;

// Cards with fronts and backs of everyday length; one in ten mentions a verb.
std::vector<json> cards(int n, int offset) {
    std::vector<json> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int k = offset + i;
        out.push_back({{"front", "Card " + std::to_string(k) + (k % 10 == 0 ? ": a verb of motion" : ": a noun")},
                       {"back", "The answer to card " + std::to_string(k) + ", with a few words of context."}});
    }
    return out;
}

void BM_LearningTabRepaint(benchmark::State& state) {
    gui::theme::motion::set_reduce_motion(true);
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    LearningStore store(dir.path().toStdString() + "/learning.json");
    for (int d = 0; d < 10; ++d) store.add_many(cards(500, d * 500), "Deck " + std::to_string(d));
    settings::learning_decks_open.set(config, json{{"Deck 3", true}});
    gl::LearningTabServices s;
    s.store = &store;
    s.config = &config;
    s.autosave = [&config](const settings::Entry& e, const json& v) { return e.set_json(config, v); };
    orvane::test::FakeUiPorts ui;
    gl::LearningTab tab(ui, std::move(s));
    tab.resize(1000, 900);
    tab.show();
    QCoreApplication::processEvents();
    orvane::bench::timed_samples(state, 30, [&] {
        tab.refresh_learning_now();
        // The old sections go at the next turn of the event loop, as they
        // do in the running program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    });
    int rows = 0;
    for (auto* section : tab.sections()) rows += gl::LearningTab::card_rows(section);
    state.counters["rows"] = rows;
    state.counters["sections"] = static_cast<double>(tab.sections().size());
    state.SetLabel("target: < 50 ms with 5000 cards in 10 decks, one open");
}

struct BigDeck {
    QTemporaryDir dir{g_home->path() + QStringLiteral("/case-XXXXXX")};
    LearningStore store{dir.path().toStdString() + "/learning.json"};
    explicit BigDeck(bool shaped = false) {
        if (!shaped) {
            store.add_many(cards(5000, 0), "Everything");
            return;
        }
        // Text that must be laid out to learn its height: Japanese fronts
        // and Russian backs, each long enough that it may wrap.
        const std::string jp = "\u65e5\u672c\u8a9e\u306e\u5358\u8a9e\u3092\u899a\u3048\u308b ";
        const std::string ru = "\u041e\u0442\u0432\u0435\u0442 \u043d\u0430 \u0432\u043e\u043f\u0440\u043e\u0441 ";
        std::vector<json> out;
        for (int i = 0; i < 5000; ++i)
            out.push_back({{"front", jp + jp + jp + jp + std::to_string(i)}, {"back", ru + ru + ru + std::to_string(i)}});
        store.add_many(out, "Everything");
    }
};

void BM_DeckBrowserOpen(benchmark::State& state) {
    BigDeck deck(state.range(0) == 1);
    std::size_t shown = 0;
    orvane::bench::timed_samples(state, 10, [&] {
        gl::DeckCardsDialog d(&deck.store, "Everything");
        d.resize(640, 600);
        d.show();
        // Every row measured and placed, and the first screen painted.
        QCoreApplication::processEvents();
        shown = d.shown_ids().size();
    });
    state.counters["rows"] = static_cast<double>(shown);
    state.SetLabel(state.range(0) == 1 ? "target: < 200 ms for a 5000-card deck (text that shapes)"
                                       : "target: < 200 ms for a 5000-card deck");
}

void BM_DeckBrowserKeystroke(benchmark::State& state) {
    BigDeck deck;
    gl::DeckCardsDialog d(&deck.store, "Everything");
    d.resize(640, 600);
    d.show();
    QCoreApplication::processEvents();
    // One character more, then one less: "" to "c", which every card
    // holds, so all 5000 rows are rebuilt each time (the worst keystroke).
    bool typed = false;
    std::size_t rows = 0;
    orvane::bench::timed_samples(state, 30, [&] {
        d.search_field()->setText(typed ? QString() : QStringLiteral("c"));
        typed = !typed;
        QCoreApplication::processEvents();
        rows = d.shown_ids().size();
    });
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel("target: < 200 ms per keystroke over 5000 cards");
}

BENCHMARK(BM_LearningTabRepaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckBrowserOpen)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckBrowserKeystroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
