// The main window's Companion tab over a full conversation (100 stored
// messages, the last 30 drawn), offscreen: building the tab with its first
// layout, and its redraw when the conversation reports `cleared` (targets
// under 150 ms each).  Reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "gui/window/dashboard/real_ui_ports.h"
#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/companion_chat/companion_pages/companion_tab.h"
#include "gui/window/dashboard/dashboard.h"
#include "oslayer/fake/fake_os.h"
#include "private_home.h"
#include "timed_samples.h"
#include "fakes/frame_parts.h"
#include "fakes/placeholder_pages.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;

struct Setup {
    os::fake::ScopedFakePlatform fake;
    ConfigManager config{g_home->path().toStdString() + "/config.json", default_config()};
    ai::ConversationStore conversation{g_home->path().toStdString() + "/conversation.json"};
    std::unique_ptr<gui::dashboard::Dashboard> window;
    Setup() {
        if (conversation.size() == 0)
            for (int i = 0; i < 100; ++i)
                conversation.add(i % 2 ? "assistant" : "user",
                                 "Message number " + std::to_string(i) +
                                     ": a sentence or two of the kind people and the companion write to each "
                                     "other, long enough to wrap once in the column.");
        gui::dashboard::WindowStores stores;
        stores.conversation = &conversation;
        static orvane::gui::dashboard::RealUiPorts ports;  // the program's own boxes and steps
        window = std::make_unique<gui::dashboard::Dashboard>(ports, orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    }
};

gui::companion_pages::CompanionTab* shown_tab(gui::dashboard::Dashboard& w) {
    auto s = gui::companion_pages::CompanionTab::window_seams(w);
    s.engine = [] { return std::shared_ptr<ai::ChatEngine>(); };
    auto* tab = new gui::companion_pages::CompanionTab(w, std::move(s));
    tab->resize(900, 640);
    tab->show();
    QApplication::processEvents();
    return tab;
}

void BM_CompanionTabBuild(benchmark::State& state) {
    Setup s;
    gui::companion_pages::CompanionTab* tab = nullptr;
    orvane::bench::timed_samples(
        state, 20, [&] { tab = shown_tab(*s.window); }, [] {},
        [&] {
            delete tab;
            QApplication::processEvents();
        });
    state.counters["stored"] = 100;
}

void BM_CompanionTabClearedRedraw(benchmark::State& state) {
    Setup s;
    gui::companion_pages::CompanionTab* tab = shown_tab(*s.window);
    orvane::bench::timed_samples(state, 20, [&] {
        emit s.conversation.cleared();
        QApplication::processEvents();
    }, [] {}, [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
    state.counters["drawn"] = tab->bubbles().size();
    delete tab;
}

BENCHMARK(BM_CompanionTabBuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompanionTabClearedRedraw)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
