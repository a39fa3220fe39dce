// Reading deck packages: a full 5000-note package with 200 clips into an
// empty media folder (target under 2 s), and a collection that expands
// past its cap, refused (target under 1 s).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "data/deck_package.h"
#include "fakes/apkg_fixture.h"

namespace {

void BM_DeckPackageFullImportRead(benchmark::State& state) {
    QTemporaryDir work;
    const std::string dir = work.path().toStdString();
    std::vector<std::string> notes;
    for (int i = 0; i < 5000; ++i)
        notes.push_back("<div>word " + std::to_string(i) + " [sound:clip" + std::to_string(i % 200) +
                        ".mp3]</div>\x1f<b>meaning</b> &amp; more<br>line");
    std::vector<std::pair<std::string, std::string>> entries{
        {"collection.anki2", orvane::test::make_collection(dir + "/c.sqlite", notes)}};
    std::string manifest = "{";
    for (int i = 0; i < 200; ++i) {
        entries.emplace_back(std::to_string(i), std::string(20000, static_cast<char>('a' + i % 26)));
        manifest += (i ? ",\"" : "\"") + std::to_string(i) + "\":\"clip" + std::to_string(i) + ".mp3\"";
    }
    entries.emplace_back("media", manifest + "}");
    orvane::test::make_zip(dir + "/deck.apkg", entries);
    int round = 0;
    for (auto _ : state) {
        const std::string media = dir + "/media" + std::to_string(round++);
        const auto cards = orvane::parse_apkg(dir + "/deck.apkg", orvane::APKG_MAX_CARDS, media);
        benchmark::DoNotOptimize(cards.size());
    }
}
BENCHMARK(BM_DeckPackageFullImportRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeckPackageBombRefused(benchmark::State& state) {
    QTemporaryDir work;
    const std::string dir = work.path().toStdString();
    orvane::test::make_zip(dir + "/bomb.apkg",
                           {{"collection.anki21b", orvane::test::zstd_zero_bomb(orvane::APKG_COLLECTION_CAP + (1u << 20))}});
    for (auto _ : state) benchmark::DoNotOptimize(orvane::parse_apkg(dir + "/bomb.apkg").size());
}
BENCHMARK(BM_DeckPackageBombRefused)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
