// The notes beside settings that disagree, offscreen, with all fourteen
// kinds of disagreement firing and fourteen slots placed, one beside a
// control of each kind.  No one configuration can make every kind fire
// (some ask for a switch on that another asks for off), so the finder here
// reads three configurations and joins their answers: its cost is that of
// three reads, an upper bound on the one read a real poll makes.
//   - an idle poll: the finder and the signature compare, nothing repainted
//     (target under 0.5 ms);
//   - a full repaint after a change: every slot's notes come or go (target
//     under 10 ms).
// Each reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "monitor/setting_conflicts.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace sc = orvane::setting_conflicts;
QTemporaryDir* g_notes_home = nullptr;

// Widgets a repaint let go of are deleted outside the timing.
void notes_delete_let_go() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Three configurations that together make every kind fire.
struct NotesBenchConfigs {
    QTemporaryDir dir{g_notes_home->path() + QStringLiteral("/case-XXXXXX")};
    std::unique_ptr<ConfigManager> a, b, c;

    NotesBenchConfigs() {
        const std::string root = dir.path().toStdString();
        a = std::make_unique<ConfigManager>(root + "/a.json", default_config());
        b = std::make_unique<ConfigManager>(root + "/b.json", default_config());
        c = std::make_unique<ConfigManager>(root + "/c.json", default_config());
        // Everything but the reflection's hours, vision chat and the weekly one.
        a->set({"settings", "auto_enforce_enabled"}, true);
        a->set({"settings", "block_behavior"}, "never_close");
        a->set({"settings", "warn_after_minutes"}, 7);
        a->set({"settings", "hard_block_after_minutes"}, 7);
        a->set({"settings", "dnd_categories"}, json{{"nudges", true}, {"self_care", true}, {"learning", true}});
        a->set({"settings", "privacy_mode"}, "fully_local");
        a->set({"apps", "blocked"}, json::array({"chrome"}));
        a->set({"apps", "fullscreen_only"}, json::array({"vlc"}));
        a->set({"settings", "active_app_tracking_enabled"}, false);
        a->set({"settings", "suppress_when_fullscreen"}, true);
        a->set({"settings", "idle_tracking_enabled"}, false);
        a->set({"settings", "learning_ambient_enabled"}, true);
        a->set({"chat_widget", "enabled"}, false);
        b->set({"settings", "daily_reflection_time"}, "22:30");
        b->set({"settings", "cloud_screenshot_analysis_enabled"}, false);
        c->set({"settings", "daily_reflection_enabled"}, false);
    }
    gs::Conflicts find() const {
        gs::Conflicts all = sc::find_setting_conflicts(*a);
        for (const ConfigManager* more : {b.get(), c.get()})
            for (auto& one : sc::find_setting_conflicts(*more)) all.push_back(std::move(one));
        return all;
    }
};

// Fourteen slots, one beside a control of each kind, in a shown page.
struct NotesBenchPage {
    NotesBenchConfigs configs;
    bool quiet = false;  // the finder answers nothing (for the repaint's flip)
    std::unique_ptr<gs::SettingConflictNotes> notes;
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    std::size_t kinds = 0;

    NotesBenchPage() {
        gs::NotesServices n;
        n.config = configs.a.get();
        n.find = [this](const ConfigManager&) { return quiet ? gs::Conflicts{} : configs.find(); };
        notes = std::make_unique<gs::SettingConflictNotes>(std::move(n));
        auto* column = new QVBoxLayout(page.get());
        std::set<std::string> seen;
        std::set<std::string> used;
        for (const auto& c : configs.find()) {
            seen.insert(c.kind);
            // A control of its own for each kind.
            for (const std::string& anchor : c.anchors()) {
                if (!used.insert(anchor).second) continue;
                column->addWidget(notes->setting_conflict_slot({QString::fromStdString(anchor)}));
                break;
            }
        }
        kinds = seen.size();
        page->resize(900, 1400);
        page->show();
        QCoreApplication::processEvents();
        notes->refresh_setting_conflicts();
    }
};

void BM_SettingNotesIdlePoll(benchmark::State& state) {
    NotesBenchPage bench;
    int rebuilt = 0;
    orvane::bench::timed_samples(
        state, 2000,
        [&] {
            bench.notes->poll_setting_conflicts();
            rebuilt += bench.notes->last_rebuilt();
        },
        orvane::bench::NoStep{}, notes_delete_let_go);
    state.counters["kinds"] = static_cast<double>(bench.kinds);
    state.counters["slots"] = static_cast<double>(bench.notes->slot_count());
    state.SetLabel("target: < 0.5 ms (three configuration reads)");
}

void BM_SettingNotesRepaintAfterChange(benchmark::State& state) {
    NotesBenchPage bench;
    int rebuilt = 0;
    std::vector<double> painting;  // the samples that put every note up
    // Each sample flips every note on or off: all fourteen slots repaint.
    orvane::bench::timed_samples(
        state, 200,
        [&] {
            bench.quiet = !bench.quiet;
            const auto t0 = std::chrono::steady_clock::now();
            bench.notes->poll_setting_conflicts();
            if (!bench.quiet) painting.push_back(orvane::bench::elapsed_ms(t0, std::chrono::steady_clock::now()));
            rebuilt += bench.notes->last_rebuilt();
        },
        orvane::bench::NoStep{}, notes_delete_let_go);
    std::sort(painting.begin(), painting.end());
    state.counters["painting_median_ms"] = painting.empty() ? 0 : painting[painting.size() / 2];
    state.counters["slots_rebuilt_per_repaint"] = rebuilt / 200.0;
    state.counters["kinds"] = static_cast<double>(bench.kinds);
    state.SetLabel("target: < 10 ms");
}

BENCHMARK(BM_SettingNotesIdlePoll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingNotesRepaintAfterChange)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_notes_home); }
