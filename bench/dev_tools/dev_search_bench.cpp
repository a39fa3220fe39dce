// The developer section's testing suite at full size, offscreen: 312
// buttons in 42 families of the catalogue's sizes.  One search applied
// (the buttons shown or hidden, every grid whose list changed re-packed,
// the section's layout settled; target under 5 ms) and one change of the
// column count (every grid re-packed and the layout settled; under 20 ms).
// Each reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "gui/developer/dev_tools/dev_page.h"
#include "private_home.h"
#include "timed_samples.h"

namespace {

using namespace orvane::gui::dev_tools;

// The number of buttons of each family, in page order.
const std::vector<int> kFamilySizes = {27, 17, 4, 21, 101, 8, 5, 4, 4, 7, 18, 10, 7, 3, 3, 3, 2, 3, 4, 2, 2,
                                       2,  2,  3, 3,  1,   1, 2, 2, 1, 1, 5,  3,  3, 4, 3, 6, 3, 3, 3, 1, 5};

const char* const kWords[] = {"Preview", "nudge",   "Calendar",  "Sync",   "Dictation", "Browser",
                              "Timers",  "Seed",    "Dump",      "status", "reset",     "sample",
                              "overlay", "capsule", "companion", "pairing"};

struct Suite {
    QWidget host;
    DevPage page;

    Suite() {
        auto* col = new QVBoxLayout(&host);
        col->setSpacing(10);
        col->addLayout(page.build_search_box(&host));
        auto* suite = new QWidget(&host);
        auto* families = new QVBoxLayout(suite);
        families->setContentsMargins(0, 0, 0, 0);
        families->setSpacing(10);
        col->addWidget(suite);
        page.set_suite(suite);
        int n = 0;
        for (std::size_t f = 0; f < kFamilySizes.size(); ++f) {
            families->addWidget(page.subheader(QStringLiteral("Family %1 (item %2)").arg(f + 1).arg(f * 3), suite));
            std::vector<DevButtonItem> items;
            for (int i = 0; i < kFamilySizes[f]; ++i, ++n) {
                const QString label =
                    QStringLiteral("%1: %2 %3 %4")
                        .arg(QString::fromLatin1(kWords[n % 16]), QString::fromLatin1(kWords[(n * 7) % 16]))
                        .arg(n)
                        .arg(QString::fromLatin1(kWords[(n * 3) % 16]).toLower());
                const QString tip = QStringLiteral(
                                        "Shows the %1 of the %2 as it would appear. Changes nothing. The same control "
                                        "lives in Settings, About and advanced.")
                                        .arg(QString::fromLatin1(kWords[(n * 5) % 16]).toLower(),
                                             QString::fromLatin1(kWords[(n * 11) % 16]).toLower());
                items.push_back({label, tip, [] {}, true});
            }
            families->addLayout(page.button_grid(items, suite));
        }
        col->addStretch(1);
        host.resize(900, 700);
        host.show();
        QCoreApplication::processEvents();
    }
    void settle() { host.layout()->activate(); }
};

void BM_DevSearchApply(benchmark::State& state) {
    Suite s;
    const QString texts[] = {QStringLiteral("preview nudge"), QStringLiteral("calendar"), QStringLiteral("sample"),
                             QString()};
    int i = 0;
    std::pair<int, int> counts;
    orvane::bench::timed_samples(
        state, 400,
        [&] {
            counts = s.page.apply_search();
            s.settle();
        },
        [&] {
            QSignalBlocker quiet(s.page.search_field());
            s.page.search_field()->setText(texts[i++ % 4]);
        });
    state.counters["buttons"] = counts.second;
    state.SetLabel("target: < 5 ms");
}

void BM_DevColumnChange(benchmark::State& state) {
    Suite s;
    const int edge = 2 * s.page.widest_button() + kGridHSpacing;
    bool narrow = true;
    int grids = 0;
    orvane::bench::timed_samples(state, 200, [&] {
        s.page.reflow_columns(narrow ? edge - 1 : edge);
        narrow = !narrow;
        grids = s.page.repacked();
        s.settle();
    });
    state.counters["grids_repacked"] = grids;
    state.SetLabel("target: < 20 ms");
}

BENCHMARK(BM_DevSearchApply)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DevColumnChange)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv); }
