// One monitor tick's cost of the site focus with a browser in front: the
// idle banking and the read of the site in front, over a declared activity
// store at its caps (600 buckets a day, 30 days) with a fresh claim, the
// person's lists and a browser character.  Target: median under 50 µs, and
// no file touched (the store's writer counts every write; `writes` must
// stay 0).
//   orvane_site_focus_bench [--benchmark_repetitions=N ...]

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "agent/browser_focus.h"
#include "agent/declared_activity.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "monitor/ai_seam.h"
#include "oslayer/fake/fake_os.h"
#include "private_home_dir.h"
#include "run_registered.h"

using namespace orvane;
namespace bf = agent::browser_focus;

namespace {

class Profiles final : public ProfileStore {
public:
    json profile() const override {
        return json{{"productive_apps", json::array({"docs.example", "code.example", "mail.example"})},
                    {"distracting_apps", json::array({"games.example", "video.example"})},
                    {"user_permanent_allowlist", json::array({json{{"pattern", "wiki.example"}}})}};
    }
    json memory(const std::string&) const override { return json::array(); }
};

QTemporaryDir* g_dir = nullptr;

// 30 days of 600 sites from two browsers, the last report claiming
// site-17.example in front just now.
std::unique_ptr<agent::DeclaredActivityStore> full_store() {
    auto store = std::make_unique<agent::DeclaredActivityStore>(g_dir->filePath("declared_activity.json").toStdString());
    const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    for (int day = 29; day >= 0; --day) {
        const double at = now - day * 86400.0;
        for (int half = 0; half < 2; ++half) {
            json entries = json::array();
            for (int i = 0; i < 300; ++i)
                entries.push_back(json{{"label", "site-" + std::to_string(half * 300 + i) + ".example"},
                                       {"seconds", 30 + i}});
            const json current =
                day == 0 && half == 1 ? json{{"kind", "site"}, {"label", "site-17.example"}} : json();
            store->record(half ? "chrome" : "firefox", entries, "site", at - 60, at, current, at);
        }
    }
    store->flush();
    return store;
}

void BM_SiteFocusTick(benchmark::State& state) {
    os::fake::FakePlatform fake;
    os::set_platform(&fake.platform);
    auto store = full_store();
    bf::reset();
    ConfigManager config{g_dir->filePath("config.json").toStdString(), json::object()};
    config.set({"websites", "blocked"}, json::array({"news.example", "shop.example", "social.example"}));
    config.set({"websites", "moderated"}, json::array({"video.example"}));
    const Profiles profiles;
    const json mission = {{"tasks", json::array({json{{"allowed_keywords", json::array({"docs.example"})}}})},
                          {"distraction_rules", json::array({json{{"pattern", "forum.example"}}})}};
    const bf::Characters characters{{"chrome", "personal"}, {"firefox", "work"}};
    const std::uint64_t writes_before = store->writer().writes();
    for (auto _ : state) {
        const bf::Where where{store.get(), 0, &characters};
        benchmark::DoNotOptimize(bf::note_idle("chrome", 12.0, 300.0, where));
        BrowserFocus f = bf::read(&config, mission, &profiles, where);
        benchmark::DoNotOptimize(f);
        if (!f.known) state.SkipWithError("no site in front");
    }
    store->flush();
    std::size_t buckets = 0;
    for (const std::string& d : store->days()) buckets += store->count(d);
    state.counters["buckets"] = static_cast<double>(buckets);
    state.counters["writes"] = static_cast<double>(store->writer().writes() - writes_before);
    bf::reset();
    os::set_platform(nullptr);
}
BENCHMARK(BM_SiteFocusTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvane-bench-site-XXXXXX"));
    if (!dir.isValid()) return 2;
    g_dir = &dir;
    return orvane::bench::run_registered(argc, argv);
}
